#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) on our C++ files, with the compile
# commands of a configured and built build folder (generated sources exist).
#
#   bash scripts/tidy.sh BUILD_DIR [all]
#
# By default it checks the files the last commit changed (for a merge, all
# it brought in) and the uncommitted ones, with the sources beside changed
# headers; `all` or MORVALIS_TIDY_BASE=all checks every file, and
# MORVALIS_TIDY_BASE=<commit> every file changed since that commit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
base=${2:-${MORVALIS_TIDY_BASE:-HEAD~1}}
cd "$root"

if ! command -v clang-tidy >/dev/null; then
    echo "clang-tidy is missing (bash scripts/install-deps.sh installs it)" >&2
    exit 1
fi

# The compile commands without the precompiled header: clang cannot read
# GCC's, and every file must build without it anyway.
db="$build/tidy"
mkdir -p "$db"
sed -E 's/ -Winvalid-pch//g; s/ -include [^ ]*cmake_pch\.hxx//g' "$build/compile_commands.json" >"$db/compile_commands.json"

tracked() { git ls-files -- 'src/*.cpp' 'tests/*.cpp' 'bench/*.cpp'; }
if [ "$base" = all ]; then
    files=$(tracked)
else
    if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
        changed=$(tracked) # no such commit (a clone of one commit): all files
    else
        changed=$( (git diff --name-only "$base" -- src tests bench; git ls-files --others --exclude-standard -- src tests bench) | sort -u)
    fi
    files=$(for f in $changed; do
        case "$f" in
            *.cpp) [ -f "$f" ] && echo "$f" ;;
            *.h) [ -f "${f%.h}.cpp" ] && echo "${f%.h}.cpp" ;;
        esac
    done | sort -u)
fi
# Only files the build compiles (a file of a disabled part has no command).
files=$(for f in $files; do grep -qF "\"file\": \"$root/$f\"" "$db/compile_commands.json" && echo "$f"; done || true)
if [ -z "$files" ]; then
    echo "clang-tidy: no changed C++ files to check"
    exit 0
fi
count=$(echo "$files" | wc -l)
echo "clang-tidy: checking $count files"
status=0
echo "$files" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$db" --quiet >"$db/findings.txt" 2>&1 || status=$?
# Without clang's counts of the warnings it hid (those of other checks and
# of headers that are not ours).
grep -v -E '^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$' "$db/findings.txt" || true
if [ "$status" != 0 ]; then
    echo "clang-tidy: fix the findings above, or mark a deliberate exception with NOLINT(check) and its reason" >&2
    exit 1
fi
echo "clang-tidy: no findings"

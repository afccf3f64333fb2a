#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) on our C++ code, with the compile
# commands of a configured and built build folder (generated sources and the
# compiler's dependency lists exist).
#
#   bash scripts/tidy.sh BUILD_DIR [all|COMMIT]
#
# By default it checks what changed since the last commit CI passed on: the
# merge base of HEAD and the commit named in .ci/last-green, plus uncommitted
# and untracked files. A unit is checked when it compiles a changed file or
# includes a changed header, directly or not. `all` (or MORVALIS_TIDY_BASE=all)
# checks every unit; a commit (or MORVALIS_TIDY_BASE=<commit>) what changed
# since that commit. Where the base cannot be found (a shallow clone), every
# unit is checked.
#
# The units are those of the build: in a unity build, a batch of files is one
# unit, so the Qt headers are read once per batch and not once per file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
cd "$root"
base=${2:-${MORVALIS_TIDY_BASE:-}}

if ! command -v clang-tidy >/dev/null; then
    echo "clang-tidy is missing (bash scripts/install-deps.sh installs it)" >&2
    exit 1
fi

if [ -z "$base" ]; then
    green=$(head -n1 .ci/last-green 2>/dev/null || true)
    if [ -n "$green" ] && git rev-parse -q --verify "$green^{commit}" >/dev/null; then
        base=$(git merge-base HEAD "$green")
    else
        base=all
    fi
elif [ "$base" != all ] && ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
    base=all
fi

db="$build/tidy"
mkdir -p "$db"
if [ "$base" = all ]; then
    echo "clang-tidy: every unit"
    which=all
else
    echo "clang-tidy: what changed since $(git log -1 --format='%h %s' "$base")"
    which="$db/changed.txt"
    (git diff --name-only "$base"; git ls-files --others --exclude-standard) | sort -u | sed "s|^|$root/|" >"$which"
fi
mapfile -t units < <(python3 "$root/scripts/tidy-units.py" "$build" "$db" "$root" "$which")
if [ ${#units[@]} -eq 0 ]; then
    echo "clang-tidy: no changed C++ files to check"
    exit 0
fi
echo "clang-tidy: checking ${#units[@]} units"
status=0
# A unity batch includes its files, which is what this check is against.
printf '%s\n' "${units[@]}" |
    xargs -P "$(nproc)" -n 1 clang-tidy -p "$db" --quiet --checks=-bugprone-suspicious-include \
        >"$db/findings.txt" 2>&1 || status=$?
# Without clang's counts of the warnings it hid (those of other checks and
# of headers that are not ours).
grep -v -E '^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$' "$db/findings.txt" || true
if [ "$status" != 0 ]; then
    echo "clang-tidy: fix the findings above, or mark a deliberate exception with NOLINT(check) and its reason" >&2
    exit 1
fi
echo "clang-tidy: no findings"

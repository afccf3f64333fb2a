#!/usr/bin/env bash
# Builds everything once, with AddressSanitizer + UndefinedBehaviorSanitizer,
# and runs every test there. Each ctest run starts its own throw-away
# PostgreSQL server for the PostgreSQL engine tests.
#
#   bash scripts/test.sh           format check, sanitized build, clang-tidy, tests
#   bash scripts/test.sh --plain   the same, with a plain Debug build and its tests first
#
# The plain build finds nothing the sanitized one does not; it is there for a
# developer who wants a build without the sanitizers' slowness.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
plain=
for arg in "$@"; do
    case $arg in
    --plain) plain=1 ;;
    *)
        echo "usage: bash scripts/test.sh [--plain]" >&2
        exit 2
        ;;
    esac
done
jobs=$(nproc)

# Runs a command and says how long it took.
timed() {
    local what=$1 start=$SECONDS
    shift
    "$@"
    echo "-- $what: $((SECONDS - start)) s"
}

timed "packages" bash "$root/scripts/install-deps.sh"
# shellcheck source=scripts/compiler-cache.sh
source "$root/scripts/compiler-cache.sh"

build() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja "${cache_args[@]}" -DMORVALIS_BENCHMARKS=ON "$@" >/dev/null
    timed "build $(basename "$dir")" cmake --build "$dir" -j"$jobs"
}

run_tests() {
    (cd "$1" && export QT_QPA_PLATFORM=offscreen && timed "tests $(basename "$1")" ctest --output-on-failure -j"$jobs" --timeout 600)
}

echo "== Format check"
format_check() {
    if ! (cd "$root" && git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror); then
        echo "clang-format: the files above need formatting (clang-format -i)" >&2
        return 1
    fi
}
timed "format check" format_check

if [ -n "$plain" ]; then
    echo "== Plain Debug build"
    build "$root/build-test" -DCMAKE_BUILD_TYPE=Debug
    run_tests "$root/build-test"
fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
build "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DMORVALIS_SANITIZE=ON -DCMAKE_CXX_FLAGS=-O1

echo "== clang-tidy"
timed "clang-tidy" bash "$root/scripts/tidy.sh" "$root/build-asan"

echo "== Tests under the sanitizers"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp
run_tests "$root/build-asan"

echo "All tests passed ($SECONDS s in all)."
if [ ${#cache_args[@]} -gt 0 ]; then
    ccache --show-stats | grep -E 'Hits|Misses' || true
fi

#!/usr/bin/env bash
# Builds everything and runs every test twice: in a normal build and under
# AddressSanitizer + UndefinedBehaviorSanitizer. Each ctest run starts its own
# throw-away PostgreSQL server for the PostgreSQL engine tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
jobs=$(nproc)
# shellcheck source=scripts/compiler-cache.sh
source "$root/scripts/compiler-cache.sh"

run_suite() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja "${cache_args[@]}" "$@" >/dev/null
    timed "build $(basename "$dir")" cmake --build "$dir" -j"$jobs"
    if [ -n "${tidy_after_build:-}" ]; then
        echo "== clang-tidy"
        timed "clang-tidy" bash "$root/scripts/tidy.sh" "$dir"
    fi
    (cd "$dir" && export QT_QPA_PLATFORM=offscreen && timed "tests $(basename "$dir")" ctest --output-on-failure -j"$jobs" --timeout 600)
}

# Runs a command and says how long it took.
timed() {
    local what=$1 start=$SECONDS
    shift
    "$@"
    echo "-- $what: $((SECONDS - start)) s"
}

echo "== Format check"
if ! (cd "$root" && git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror); then
    echo "clang-format: the files above need formatting (clang-format -i)" >&2
    exit 1
fi

echo "== Normal build"
tidy_after_build=1 run_suite "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -DMORVALIS_BENCHMARKS=ON

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp
run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DMORVALIS_SANITIZE=ON -DCMAKE_CXX_FLAGS=-O1
echo "All tests passed in both builds ($SECONDS s in all)."
if [ ${#cache_args[@]} -gt 0 ]; then
    ccache --show-stats | grep -E 'Hits|Misses' || true
fi

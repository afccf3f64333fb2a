# Sourced by start.sh and test.sh: compile through ccache when it is
# installed. Paths are hashed relative to the repository root, so a fresh
# clone in another folder reuses what an earlier build compiled. Leaves the
# CMake arguments in cache_args (empty without ccache).
cache_args=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$root"
    export CCACHE_NOHASHDIR=1
    # The precompiled headers: ccache may reuse a result when the header's
    # contents, not its time stamps, are the same.
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    cache_args=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

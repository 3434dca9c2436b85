# Sourced by the scripts that build. Every build compiles with clang: the sanitizer builds take half
# the time gcc takes, the fuzz targets need it anyway, and what runs is what CI tested. Builds from any
# clone share one compiler cache: paths are hashed relative to the clone.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}

# `marlune_configure SOURCE BUILD [cmake arguments...]` configures BUILD with clang. A folder another
# compiler configured starts afresh: CMake would reset its cache on the change of compiler and drop
# the options given with it (a sanitizer build would quietly become a plain one).
marlune_configure() {
  local source=$1 build=$2
  shift 2
  local cache=$build/CMakeCache.txt
  if [ -f "$cache" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++-14$' "$cache"; then
    rm -rf "$cache" "$build/CMakeFiles"
  fi
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_UNITY_BUILD="${MARLUNE_UNITY:-ON}" "$@"
}

# `marlune_release_configure` configures the optimised build scripts/run, scripts/tour and scripts/bench
# share (MARLUNE_BUILD_DIR, default build/release) and sets `build` to it: one set of options, so each
# script reuses what another compiled.
marlune_release_configure() {
  build=${MARLUNE_BUILD_DIR:-build/release}
  marlune_configure . "$build" -DCMAKE_BUILD_TYPE=Release -DMARLUNE_BENCH=ON >/dev/null
}

# Sourced by the scripts that build. Every build compiles with clang: the sanitizer builds take half
# the time gcc takes, the fuzz targets need it anyway, and what runs is what CI tested. Builds from any
# clone share one compiler cache: paths are hashed relative to the clone.
marlune_compilers=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14)
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}

# The headers most sources include, compiled once into a precompiled header that the large targets
# share, rather than parsed again in every unity batch. There are two: the libraries' and the test
# programs' (these add gtest, and compile with its definitions: a precompiled header is only reused
# under the definitions it was made with). CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them.
set(MARLUNE_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string>
  <string_view> <thread> <unordered_map> <utility> <vector> <nlohmann/json.hpp>)
set(MARLUNE_TEST_PCH_HEADERS ${MARLUNE_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# marlune_pch_host(NAME HEADERS... LINK libraries...) makes a small target whose only work is the
# precompiled header: it compiles as the targets that reuse it do (the libraries it links give it their
# options and definitions), and they depend on it alone, not on one another.
function(marlune_pch_host name)
  cmake_parse_arguments(HOST "" "" "HEADERS;LINK" ${ARGN})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch_host.cpp CONTENT "")
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/pch_host.cpp)
  target_link_libraries(${name} PRIVATE ${HOST_LINK})
  target_compile_options(${name} PRIVATE -pthread)
  target_precompile_headers(${name} PRIVATE ${HOST_HEADERS})
  # Without its headers' times the header compiles the same in every clone, so the compiler cache
  # serves it and everything compiled with it (see scripts/lib/toolchain.sh).
  target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
endfunction()

# marlune_use_pch(HOST targets...): the targets include the host's precompiled header. They all
# compile with -pthread, as some get it from GLib's flags: a header made without it is refused.
function(marlune_use_pch host)
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM ${host})
    target_compile_options(${target} PRIVATE -pthread)
  endforeach()
endfunction()

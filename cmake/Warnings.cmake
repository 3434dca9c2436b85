# The project's warnings, for the main build and the fuzz build alike. A local name hiding another is an
# error: in a unity batch it may hide another file's file-local name, and a use meant for one would
# compile against the other.
add_compile_options(-Wall -Wextra -Wshadow -Werror=shadow)
# Thread rules are written as attributes (platform/foundation/ThreadSafety.h) and checked at compile time.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wthread-safety -Werror=thread-safety)
endif()

# Flags for our own code. Bit-for-bit repeatable floating point matters (collision,
# physics and replays must give the same results on every machine), so no contraction
# into fused multiply-adds and never fast-math or -march=native.
add_library(velmora_flags INTERFACE)
target_compile_options(velmora_flags INTERFACE
  -Wall -Wextra -Wno-unused-parameter
  -ffp-contract=off -fno-fast-math)
# Warnings stop the build (CI builds with the default). A compiler the code has not met yet
# may warn about things the project's compilers do not; -DVELMORA_WERROR=OFF lets such a
# build finish while its warnings are looked at.
option(VELMORA_WERROR "Treat warnings in the project's code as errors" ON)
if(VELMORA_WERROR)
  target_compile_options(velmora_flags INTERFACE -Werror)
endif()

if(VELMORA_ASAN AND VELMORA_TSAN)
  message(FATAL_ERROR "VELMORA_ASAN and VELMORA_TSAN cannot be combined")
endif()
if(VELMORA_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VELMORA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(VELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELMORA_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

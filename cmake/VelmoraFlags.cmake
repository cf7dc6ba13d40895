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
# A batched (unity) translation unit includes the sources like headers, and GCC then warns
# about a class of one file that holds a type of that file's anonymous namespace, as it
# would in a real header. Within one source file that is sound, so the warning is off
# when sources are batched.
if(VELMORA_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(velmora_flags INTERFACE -Wno-subobject-linkage)
endif()
option(VELMORA_WERROR "Treat warnings in the project's code as errors" ON)
if(VELMORA_WERROR)
  target_compile_options(velmora_flags INTERFACE -Werror)
endif()

# A clean build links some seventy programs against the same static libraries; lld links
# them several times faster than the system's default linker. VELMORA_LINKER names the
# linker given to -fuse-ld (lld when it is installed; empty for the compiler's default).
find_program(VELMORA_LLD_PROGRAM ld.lld)
mark_as_advanced(VELMORA_LLD_PROGRAM)
if(VELMORA_LLD_PROGRAM)
  set(_velmora_default_linker lld)
else()
  set(_velmora_default_linker "")
endif()
set(VELMORA_LINKER "${_velmora_default_linker}" CACHE STRING "Linker for -fuse-ld= (empty: the compiler's default)")
if(VELMORA_LINKER)
  add_link_options(-fuse-ld=${VELMORA_LINKER})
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

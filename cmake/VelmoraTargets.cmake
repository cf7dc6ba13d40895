# velmora_library(<target> [EXCLUDE <files>...] [DEPS <targets>...])
# A subsystem library made of every .cpp in the calling folder but the EXCLUDE ones (files
# another library of ours builds). Headers are included from src/ as "folder/File.h".
function(velmora_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    get_filename_component(excluded ${excluded} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT excluded IN_LIST _srcs)
      message(FATAL_ERROR "velmora_library(${target}): ${excluded} is not a source of this folder")
    endif()
    list(REMOVE_ITEM _srcs ${excluded})
  endforeach()
  if(NOT _srcs)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${_srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE velmora_flags)
endfunction()

# velmora_test(<name> LABEL <label> [SERIAL] [LOCK <resource>] SOURCES <files>... LIBS <targets>...
#              [ENVIRONMENT <VAR=value>...])
# One GoogleTest executable; every test in it becomes a ctest entry with the label.
# SERIAL: its tests run while no other test runs (for tests that need the shared X
# display's input focus to themselves).
# LOCK: its tests never run at the same time as any other test holding the same resource
# (a fixed file they all write), though others may run beside them.
# Every test program starts from one precompiled GoogleTest and GoogleMock: parsing
# their headers was most of the compile time of a test file. A program whose own flags
# make the compiler refuse the shared header (it says so in a warning) reads the headers
# as text instead, only slower. VELMORA_TEST_PCH=OFF leaves precompiling out.
option(VELMORA_TEST_PCH "Precompile the GoogleTest headers once for every test program" ON)
# The test programs' own code (the checks, fixtures and tables, not the libraries under test,
# which keep the build type's optimisation) is compiled at this level: it runs once per test,
# and optimising GoogleTest's expanded assertions at -O3 costs a fifth of a clean build's test
# compile for nothing the tests check. Floating point keeps its exact semantics at any level
# (no contraction, no fast-math), so results are the same. Empty: the build type's flags.
set(VELMORA_TEST_OPTIMIZE "-O1" CACHE STRING "Optimisation flag for the test programs' own sources (empty: the build type's)")
function(_velmora_test_optimize target)
  if(VELMORA_TEST_OPTIMIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE ${VELMORA_TEST_OPTIMIZE})
  endif()
endfunction()
function(_velmora_test_pch)
  if(TARGET velmora_test_pch)
    return()
  endif()
  set(_source ${CMAKE_BINARY_DIR}/velmora_test_pch.cpp)
  if(NOT EXISTS ${_source})
    file(WRITE ${_source} "// The precompiled GoogleTest headers every test program uses.\n")
  endif()
  add_library(velmora_test_pch OBJECT ${_source})
  target_link_libraries(velmora_test_pch PRIVATE GTest::gtest GTest::gmock velmora_flags)
  # The compiler takes the header only where the macros match. SDL's flags define
  # _REENTRANT, which glibc no longer gives any meaning: every test program defines it,
  # so that those with SDL and those without share the one header.
  target_compile_definitions(velmora_test_pch PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" _REENTRANT)
  target_precompile_headers(velmora_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  # The header is taken only by a compile at the same optimisation level.
  _velmora_test_optimize(velmora_test_pch)
endfunction()

function(velmora_test name)
  cmake_parse_arguments(ARG "SERIAL" "LABEL;TIMEOUT;LOCK" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock velmora_flags)
  target_compile_definitions(${name} PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  _velmora_test_optimize(${name})
  if(VELMORA_TEST_PCH)
    _velmora_test_pch()
    target_precompile_headers(${name} REUSE_FROM velmora_test_pch)
    target_compile_definitions(${name} PRIVATE _REENTRANT)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-error=invalid-pch)
    endif()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(_serial)
  if(ARG_SERIAL)
    set(_serial RUN_SERIAL TRUE)
  endif()
  # Before the environment: the discovered tests' properties come out as one flat list, in
  # which the environment's values would swallow any property after them.
  if(ARG_LOCK)
    list(APPEND _serial RESOURCE_LOCK ${ARG_LOCK})
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND _serial ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${_serial})
endfunction()

# velmora_bench(<name> SOURCES <files>... LIBS <targets>...)
function(velmora_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark velmora_flags)
endfunction()

# velmora_fuzz(<name> SOURCES <files>... LIBS <targets>...)
# Every target made here is listed, with the folder that keeps its seeds, in
# fuzz-targets.tsv of the build folder (tools/fuzz.sh reads it), so a new target is run
# by the fuzz smoke pass without being named anywhere else.
function(velmora_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmora_flags)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY VELMORA_FUZZ_TARGETS "${name}\t${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

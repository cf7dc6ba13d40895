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
# Every test program starts from a precompiled header shared by many programs: parsing the
# headers again in every program was most of the compile time of a test file. Programs that
# reach the framework (directly or through the game) share one that holds GoogleTest,
# GoogleMock and the framework's and its libraries' most included headers; the others share
# one of GoogleTest and GoogleMock alone. A program whose own flags make the compiler refuse
# the shared header (it says so in a warning) reads the headers as text instead, only
# slower. VELMORA_TEST_PCH=OFF leaves precompiling out.
option(VELMORA_TEST_PCH "Precompile the headers the test programs share" ON)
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

# The framework's headers in its shared header: those included by many of the test files
# that use the framework. A header here is seen by every such test file, so only the
# framework's and the libraries' below it (never a test's or the game's) belong here.
set(VELMORA_TEST_PCH_FRAMEWORK_HEADERS
  framework/Orvane_Game.h framework/Orvane_Level.h framework/Orvane_Layer.h
  framework/Orvane_Sprite.h framework/Orvane_GameObject.h framework/Orvane_Camera.h
  framework/Orvane_Sound.h framework/Orvane_SpriteAnimation.h framework/Orvane_Viewport.h
  framework/Orvane_TileMap.h framework/Orvane_Text.h framework/net/Orvane_OrvNet.h
  collision2d/Collision_Actor.h collision2d/Collision_Engine.h collision2d/Collision_DynamicObject.h
  physics2d/Physics_PhysicsEngine.h
  core/Core_File.h core/Core_MemoryFile.h core/Core_ClassRegistry.h
  input/Input_Keyboard.h input/Input_Mouse.h
  engine/scene/Engine_SceneGraph.h renderer/Renderer_Surface.h)

# _velmora_test_pch(<target> <libs>...): makes <target> the shared header (once), holding
# GoogleTest, GoogleMock and, with libs given, the headers of VELMORA_TEST_PCH_<...>_HEADERS.
function(_velmora_test_pch target)
  if(TARGET ${target})
    return()
  endif()
  set(_source ${CMAKE_BINARY_DIR}/${target}.cpp)
  if(NOT EXISTS ${_source})
    file(WRITE ${_source} "// The precompiled headers test programs share.\n")
  endif()
  add_library(${target} OBJECT ${_source})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock velmora_flags ${ARGN})
  # The compiler takes the header only where the macros match. SDL's flags define
  # _REENTRANT, which glibc no longer gives any meaning: every test program defines it,
  # so that those with SDL and those without share the one header.
  target_compile_definitions(${target} PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" _REENTRANT)
  set(_headers <gtest/gtest.h> <gmock/gmock.h>)
  if(ARGN)
    foreach(h IN LISTS VELMORA_TEST_PCH_FRAMEWORK_HEADERS)
      list(APPEND _headers "\"${h}\"")
    endforeach()
  endif()
  target_precompile_headers(${target} PRIVATE ${_headers})
  # The header is taken only by a compile at the same optimisation level.
  _velmora_test_optimize(${target})
endfunction()

# _velmora_reaches(<out> <target> <libs>...): whether <target> is among <libs> or what they
# pass on to their users (their public links, followed down).
function(_velmora_reaches out target)
  set(_seen)
  set(_todo ${ARGN})
  while(_todo)
    list(POP_FRONT _todo lib)
    if(lib IN_LIST _seen OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND _seen ${lib})
    if(lib STREQUAL target)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(_next ${lib} INTERFACE_LINK_LIBRARIES)
    if(_next)
      list(FILTER _next EXCLUDE REGEX "[$<>]")
      list(APPEND _todo ${_next})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(velmora_test name)
  cmake_parse_arguments(ARG "SERIAL" "LABEL;TIMEOUT;LOCK" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock velmora_flags)
  target_compile_definitions(${name} PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  _velmora_test_optimize(${name})
  if(VELMORA_TEST_PCH)
    _velmora_reaches(_framework velmora_framework ${ARG_LIBS})
    if(_framework)
      _velmora_test_pch(velmora_test_pch_framework velmora_framework)
      target_precompile_headers(${name} REUSE_FROM velmora_test_pch_framework)
    else()
      _velmora_test_pch(velmora_test_pch)
      target_precompile_headers(${name} REUSE_FROM velmora_test_pch)
    endif()
    target_compile_definitions(${name} PRIVATE _REENTRANT)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-error=invalid-pch)
    endif()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # ctest starts the costliest tests first, and in a fresh build folder it has no times of
  # its own yet: the time limit stands in for the cost, so the long tests (and the chains of
  # tests that take turns on a lock, which one core must run end to end) start at once
  # instead of last, when they would run on with the other cores idle.
  set(_props COST ${ARG_TIMEOUT})
  if(ARG_SERIAL)
    list(APPEND _props RUN_SERIAL TRUE)
  endif()
  # Before the environment: the discovered tests' properties come out as one flat list, in
  # which the environment's values would swallow any property after them.
  if(ARG_LOCK)
    list(APPEND _props RESOURCE_LOCK ${ARG_LOCK})
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND _props ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${_props})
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

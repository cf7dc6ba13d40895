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

# velmora_test(<name> LABEL <label> [SERIAL] [ALONE] [LOCK <resource>] [TIMEOUT <seconds>]
#              SOURCES <files>... LIBS <targets>... [INCLUDES <dirs>...] [DEFINITIONS <defs>...]
#              [DEPENDS <targets>...] [ENVIRONMENT <VAR=value>...])
# A group of GoogleTest tests; every test in it becomes a ctest entry with the label, the
# time limit, the lock and the environment given here.
# The groups of one folder are compiled and linked as one program, test_ and the folder's
# path below tests/ with _ for / (tests/framework/net makes test_framework_net): each test
# runs in a process of its own anyway, and one program compiles the shared headers once and
# links the big libraries once, where a program per group did it again for each. A group
# knows its tests by the suites its sources declare (TEST(Suite, ...), TEST_F, TEST_P and
# the typed forms), so two groups of a folder never share a suite name.
# ALONE: the group is a program of its own, named <name>, for tests that set the process up
# before main (an environment variable OpenAL reads at its first call, a static that runs at
# start) or that must link nothing but their own libraries.
# INCLUDES, DEFINITIONS, DEPENDS: include folders, compile definitions and targets built
# first, for the program the group joins.
# OWN_BATCH: in the unity build the group's files are batched apart from the rest of the
# folder's, for files whose file-local names or using-directives would clash with theirs.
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
# and optimising GoogleTest's expanded assertions costs most of a clean build's test compile
# for nothing the tests check. -Og compiles a test file in about two thirds of the time -O1
# takes, and the time the tests run is spent in the libraries. Floating point keeps its exact
# semantics at any level (no contraction, no fast-math), so results are the same. Empty: the
# build type's flags.
set(VELMORA_TEST_OPTIMIZE "-Og" CACHE STRING "Optimisation flag for the test programs' own sources (empty: the build type's)")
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

# _velmora_test_suites(<out> <files>...): the test suites the files declare.
function(_velmora_test_suites out)
  set(_suites)
  foreach(f IN LISTS ARGN)
    if(NOT f MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    # A suite added to a file must reach its group's filter: the folder is read again when
    # one of its test files changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${f})
    file(STRINGS ${f} _lines REGEX "(^|[^A-Za-z0-9_])(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
    foreach(line IN LISTS _lines)
      string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\([ \t]*[A-Za-z_][A-Za-z0-9_]*"
             _found "${line}")
      foreach(m IN LISTS _found)
        string(REGEX REPLACE ".*\\([ \t]*" "" m "${m}")
        list(APPEND _suites ${m})
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES _suites)
  set(${out} ${_suites} PARENT_SCOPE)
endfunction()

# _velmora_test_filter(<out> <suites>...): a GoogleTest filter for every test of the suites,
# plain, typed (Suite/0.Name) and instantiated (Prefix/Suite.Name/0, Prefix/Suite/0.Name).
function(_velmora_test_filter out)
  set(_patterns)
  foreach(suite IN LISTS ARGN)
    list(APPEND _patterns "${suite}.*" "${suite}/*" "*/${suite}.*" "*/${suite}/*")
  endforeach()
  string(JOIN ":" _filter ${_patterns})
  set(${out} "${_filter}" PARENT_SCOPE)
endfunction()

# _velmora_test_discover(<program> <group> [<filter>]): the ctest entries of a group's tests.
function(_velmora_test_discover program group)
  get_property(_label GLOBAL PROPERTY VELMORA_TEST_${group}_LABEL)
  get_property(_timeout GLOBAL PROPERTY VELMORA_TEST_${group}_TIMEOUT)
  get_property(_serial GLOBAL PROPERTY VELMORA_TEST_${group}_SERIAL)
  get_property(_lock GLOBAL PROPERTY VELMORA_TEST_${group}_LOCK)
  get_property(_environment GLOBAL PROPERTY VELMORA_TEST_${group}_ENVIRONMENT)
  # ctest starts the costliest tests first, and in a fresh build folder it has no times of
  # its own yet: the time limit stands in for the cost, so the long tests (and the chains of
  # tests that take turns on a lock, which one core must run end to end) start at once
  # instead of last, when they would run on with the other cores idle.
  set(_props COST ${_timeout})
  if(_serial)
    list(APPEND _props RUN_SERIAL TRUE)
  endif()
  # Before the environment: the discovered tests' properties come out as one flat list, in
  # which the environment's values would swallow any property after them.
  if(_lock)
    list(APPEND _props RESOURCE_LOCK ${_lock})
  endif()
  if(_environment)
    list(APPEND _props ENVIRONMENT "${_environment}")
  endif()
  set(_filter)
  if(ARGC GREATER 2)
    set(_filter TEST_FILTER "${ARGV2}")
  endif()
  gtest_discover_tests(${program}
    DISCOVERY_MODE PRE_TEST
    # The listing runs when ctest starts; a loaded machine may take a while to start a program.
    DISCOVERY_TIMEOUT 60
    ${_filter}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES LABELS ${_label} TIMEOUT ${_timeout} ${_props})
endfunction()

# _velmora_test_batches(<program> <groups>...): where a group keeps its files in batches of
# their own (OWN_BATCH), the program's unity batches are made here: the files of those
# groups in batches apart, every other file in batches of the rest, each batch at most the
# usual size.
function(_velmora_test_batches program)
  set(_apart FALSE)
  foreach(group IN LISTS ARGN)
    get_property(_own GLOBAL PROPERTY VELMORA_TEST_${group}_OWN_BATCH)
    if(_own)
      set(_apart TRUE)
    endif()
  endforeach()
  if(NOT _apart OR NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${program} PROPERTIES UNITY_BUILD_MODE GROUP)
  set(_size ${CMAKE_UNITY_BUILD_BATCH_SIZE})
  set(_placed)
  set(_lists shared)
  set(_shared)
  foreach(group IN LISTS ARGN)
    get_property(_own GLOBAL PROPERTY VELMORA_TEST_${group}_OWN_BATCH)
    get_property(_sources GLOBAL PROPERTY VELMORA_TEST_${group}_SOURCES)
    set(_mine)
    foreach(f IN LISTS _sources)
      if(f IN_LIST _placed OR NOT f MATCHES "\\.(cpp|cc|cxx|c)$")
        continue()
      endif()
      list(APPEND _placed ${f})
      if(_own)
        list(APPEND _mine ${f})
      else()
        list(APPEND _shared ${f})
      endif()
    endforeach()
    if(_own)
      set(_files_${group} ${_mine})
      list(APPEND _lists ${group})
    endif()
  endforeach()
  set(_files_shared ${_shared})
  foreach(l IN LISTS _lists)
    set(_n 0)
    set(_batch 0)
    foreach(f IN LISTS _files_${l})
      set_source_files_properties(${f} TARGET_DIRECTORY ${program} PROPERTIES UNITY_GROUP ${l}_${_batch})
      math(EXPR _n "${_n} + 1")
      if(_n EQUAL _size)
        set(_n 0)
        math(EXPR _batch "${_batch} + 1")
      endif()
    endforeach()
  endforeach()
endfunction()

# Runs at the end of the folder that made <program>, once every group has joined it.
function(_velmora_test_program_done program)
  get_property(_groups TARGET ${program} PROPERTY VELMORA_TEST_GROUPS)
  get_property(_libs TARGET ${program} PROPERTY VELMORA_TEST_LIBS)
  if(VELMORA_TEST_PCH)
    _velmora_reaches(_framework velmora_framework ${_libs})
    if(_framework)
      _velmora_test_pch(velmora_test_pch_framework velmora_framework)
      target_precompile_headers(${program} REUSE_FROM velmora_test_pch_framework)
    else()
      _velmora_test_pch(velmora_test_pch)
      target_precompile_headers(${program} REUSE_FROM velmora_test_pch)
    endif()
    target_compile_definitions(${program} PRIVATE _REENTRANT)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${program} PRIVATE -Wno-error=invalid-pch)
    endif()
  endif()
  _velmora_test_batches(${program} ${_groups})
  list(LENGTH _groups _count)
  if(_count EQUAL 1)
    _velmora_test_discover(${program} ${_groups})
    return()
  endif()
  set(_all)
  foreach(group IN LISTS _groups)
    get_property(_sources GLOBAL PROPERTY VELMORA_TEST_${group}_SOURCES)
    _velmora_test_suites(_suites ${_sources})
    foreach(suite IN LISTS _suites)
      get_property(_owner GLOBAL PROPERTY VELMORA_TEST_SUITE_${program}_${suite})
      if(_owner)
        message(FATAL_ERROR "${program}: the suite ${suite} is declared by the groups ${_owner} and "
          "${group}; rename one (the groups of a folder share one program)")
      endif()
      set_property(GLOBAL PROPERTY VELMORA_TEST_SUITE_${program}_${suite} ${group})
    endforeach()
    if(NOT _suites)
      message(FATAL_ERROR "${group}: no TEST, TEST_F, TEST_P or typed test found in its sources")
    endif()
    list(APPEND _all ${_suites})
    _velmora_test_filter(_filter ${_suites})
    _velmora_test_discover(${program} ${group} "${_filter}")
  endforeach()
  # A test declared some other way (a macro of the test's own) still runs, with the first
  # group's settings.
  _velmora_test_filter(_filter ${_all})
  list(GET _groups 0 _first)
  _velmora_test_discover(${program} ${_first} "-${_filter}")
endfunction()

function(velmora_test name)
  cmake_parse_arguments(ARG "SERIAL;ALONE;OWN_BATCH" "LABEL;TIMEOUT;LOCK"
    "SOURCES;LIBS;ENVIRONMENT;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velmora_test(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(ARG_ALONE)
    set(program ${name})
  else()
    file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" _folder "${_folder}")
    set(program test_${_folder})
  endif()
  get_property(_made GLOBAL PROPERTY VELMORA_TEST_PROGRAM_${program})
  if(NOT _made)
    if(TARGET ${program})
      message(FATAL_ERROR "velmora_test(${name}): ${program} is already a target of its own")
    endif()
    set_property(GLOBAL PROPERTY VELMORA_TEST_PROGRAM_${program} ${CMAKE_CURRENT_SOURCE_DIR})
    add_executable(${program})
    target_link_libraries(${program} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock velmora_flags)
    target_compile_definitions(${program} PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    _velmora_test_optimize(${program})
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _velmora_test_program_done [[${program}]])")
  elseif(ARG_ALONE OR NOT _made STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    message(FATAL_ERROR "velmora_test(${name}): ${program} is made in ${_made}")
  endif()
  target_sources(${program} PRIVATE ${ARG_SOURCES})
  target_link_libraries(${program} PRIVATE ${ARG_LIBS})
  if(ARG_INCLUDES)
    target_include_directories(${program} PRIVATE ${ARG_INCLUDES})
  endif()
  if(ARG_DEFINITIONS)
    target_compile_definitions(${program} PRIVATE ${ARG_DEFINITIONS})
  endif()
  if(ARG_DEPENDS)
    add_dependencies(${program} ${ARG_DEPENDS})
  endif()
  set_property(TARGET ${program} APPEND PROPERTY VELMORA_TEST_GROUPS ${name})
  set_property(TARGET ${program} APPEND PROPERTY VELMORA_TEST_LIBS ${ARG_LIBS})

  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  foreach(p LABEL TIMEOUT SERIAL LOCK ENVIRONMENT OWN_BATCH)
    set_property(GLOBAL PROPERTY VELMORA_TEST_${name}_${p} ${ARG_${p}})
  endforeach()
  set(_sources)
  foreach(f IN LISTS ARG_SOURCES)
    get_filename_component(f ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND _sources ${f})
  endforeach()
  set_property(GLOBAL PROPERTY VELMORA_TEST_${name}_SOURCES ${_sources})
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

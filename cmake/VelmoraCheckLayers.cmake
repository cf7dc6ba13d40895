cmake_minimum_required(VERSION 3.20)
# The libraries of src/ and what each may include: a file may include headers of its own
# library and of the libraries its row names, nothing else of ours. The rows say the design
# (what depends on what), so a sibling that starts leaning on another, physics on collision
# or the network on sound, is caught as surely as an include that points upwards. An
# Internal_* header belongs to its own library: no other library includes it.
#
#   cmake -DSOURCE_ROOT=<folder holding the libraries, e.g. src> [-DRULES=order|internal|all]
#         -P cmake/VelmoraCheckLayers.cmake
#
# Prints one line per offending include ("file:line: ...") and exits non-zero when there
# is any. A file in a folder no row names is an offence too, so a new library must take
# its row first. A row may name a library the tree does not hold (a fixture tree is small).

# library | the libraries it may include. Bottom first, as in the README's layout table.
# script sits below input because the input classes' script surface includes the glue; the
# framework and its network room lean on each other (records of game objects travel, and the
# game runs the session); only the room speaks to the transport, and nothing above the
# framework reaches into the room. The levels stand on the game's classes; the game never
# names a level.
set(_rows
  "core|"
  "pal|core"
  "math|core"
  "script|core pal math"
  "input|core math script"
  "renderer|core pal math"
  "engine/app|core pal math input renderer"
  "engine/scene|core pal math renderer engine/app"
  "collision2d|core math script"
  "physics2d|core math script"
  "sound|core pal"
  "network|core pal"
  "gui|core pal math script input renderer engine/scene"
  "framework|core pal math script input renderer engine/app engine/scene collision2d physics2d sound gui framework/net"
  "framework/net|core pal math script input engine/app network framework"
  "game/navigation|core math"
  "game|core math input engine/app physics2d gui framework game/navigation"
  "game/levels|core pal math renderer collision2d framework game"
  "main|core pal math renderer engine/app game")

# A room is a folder of a library's own: its files are built into that library, so the two
# share their Internal_ headers (the room's script faces use the framework's argument readers).
set(_rooms "framework/net|framework")
foreach(room IN LISTS _rooms)
  string(REPLACE "|" ";" fields "${room}")
  list(GET fields 0 folder)
  list(GET fields 1 owner)
  set("_library_of_${folder}" "${owner}")
endforeach()

set(_layers)
foreach(row IN LISTS _rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 library)
  list(LENGTH fields n)
  set(allowed "")
  if(n GREATER 1)
    list(GET fields 1 allowed)
    string(REPLACE " " ";" allowed "${allowed}")
  endif()
  list(APPEND _layers "${library}")
  set("_may_${library}" "${allowed}")
endforeach()

if(DEFINED SOURCE_ROOT)
  get_filename_component(SOURCE_ROOT "${SOURCE_ROOT}" ABSOLUTE)
endif()
if(NOT DEFINED SOURCE_ROOT OR NOT IS_DIRECTORY "${SOURCE_ROOT}")
  message(FATAL_ERROR "SOURCE_ROOT must name the folder that holds the libraries")
endif()
if(NOT DEFINED RULES)
  set(RULES all)
endif()
if(NOT RULES MATCHES "^(order|internal|all)$")
  message(FATAL_ERROR "RULES must be order, internal or all")
endif()

# _library_of(<path relative to SOURCE_ROOT> <out var>): the library with the longest
# matching folder, or "" for none.
function(_library_of path out)
  set(found "")
  set(found_length 0)
  foreach(layer IN LISTS _layers)
    string(LENGTH "${layer}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${layer}/" AND length GREATER found_length)
      set(found "${layer}")
      set(found_length ${length})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _files RELATIVE "${SOURCE_ROOT}" "${SOURCE_ROOT}/*.h" "${SOURCE_ROOT}/*.hpp"
     "${SOURCE_ROOT}/*.c" "${SOURCE_ROOT}/*.cpp")
list(SORT _files)
set(_offences 0)
foreach(file IN LISTS _files)
  _library_of("${file}" from)
  if(from STREQUAL "")
    message("${file}: its folder is not a library of the table")
    math(EXPR _offences "${_offences} + 1")
    continue()
  endif()
  file(STRINGS "${SOURCE_ROOT}/${file}" lines)
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    _library_of("${included}" to)
    if(to STREQUAL "")
      continue()   # not one of ours (a library header or a file beside this one)
    endif()
    if(RULES MATCHES "^(order|all)$" AND NOT to STREQUAL from AND NOT to IN_LIST "_may_${from}")
      message("${file}:${line_number}: includes ${included}: ${from} may not use ${to}")
      math(EXPR _offences "${_offences} + 1")
    endif()
    get_filename_component(included_name "${included}" NAME)
    set(from_library "${from}")
    set(to_library "${to}")
    if(DEFINED "_library_of_${from}")
      set(from_library "${_library_of_${from}}")
    endif()
    if(DEFINED "_library_of_${to}")
      set(to_library "${_library_of_${to}}")
    endif()
    if(RULES MATCHES "^(internal|all)$" AND included_name MATCHES "^Internal_" AND NOT to_library STREQUAL from_library)
      message("${file}:${line_number}: includes ${included}: an Internal_ header of ${to}, not of ${from}")
      math(EXPR _offences "${_offences} + 1")
    endif()
  endforeach()
endforeach()

if(_offences GREATER 0)
  message(FATAL_ERROR "${_offences} include(s) break the layers of ${SOURCE_ROOT}")
endif()
list(LENGTH _files _count)
message("${_count} files of ${SOURCE_ROOT} keep their layers (${RULES})")

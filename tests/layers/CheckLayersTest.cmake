# The layer check on small fixture trees: it passes a tree that keeps its layers and fails,
# naming the include, on each kind of offence: an include upwards, one between siblings
# whose rows do not name each other, another library's Internal_ header, a stray folder.
#   cmake -DCHECK=<cmake/VelmoraCheckLayers.cmake> -DFIXTURES=<fixtures folder> -P CheckLayersTest.cmake

# fixture | rules | expected exit (0 or 1) | text the output must hold
set(_cases
  "clean|all|0|4 files of .*clean keep their layers"
  "upward|order|1|core/Core_A.cpp:3: includes pal/PAL_B.h: core may not use pal"
  "upward|internal|0|keep their layers"
  "internal|internal|1|engine/scene/Engine_Sprite.cpp:1: includes renderer/Internal_Texture.h: an Internal_ header of renderer, not of engine/scene"
  "internal|order|0|keep their layers"
  "sibling|order|1|physics2d/Physics_C.cpp:2: includes collision2d/Collision_B.h: physics2d may not use collision2d"
  "sibling|internal|0|keep their layers"
  "stray|all|1|tools/Tool.cpp: its folder is not a library of the table")

set(_failures 0)
foreach(case IN LISTS _cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 fixture)
  list(GET fields 1 rules)
  list(GET fields 2 expected)
  list(GET fields 3 text)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${FIXTURES}/${fixture} -DRULES=${rules} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    set(failed 0)
  else()
    set(failed 1)
  endif()
  if(NOT failed EQUAL expected OR NOT output MATCHES "${text}")
    message("FAILED ${fixture} (${rules}): exit ${result}, expected ${expected} and \"${text}\"; output:\n${output}")
    math(EXPR _failures "${_failures} + 1")
  else()
    message("ok ${fixture} (${rules})")
  endif()
endforeach()
if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} case(s) of the layer check went wrong")
endif()

# The layer check: no file includes a header of a layer its own may not
# include (Layers.cmake). Included from a CMakeLists.txt it gives
# knotwell_add_layer_check(); run as a script it checks one part:
#
#   cmake -DROOT=<source root> -DPART=<part> [-DSTAMP=<file>] -P LayerCheck.cmake
#
# Each wrong include is named with its file, line and the two layers, and
# the script fails; with none it touches STAMP.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# knotwell_layer_part(<out> <path>): the longest part holding <path>
# (relative to the source root), or "" when none does.
function(knotwell_layer_part out path)
  get_property(parts GLOBAL PROPERTY KNOTWELL_LAYER_PARTS)
  set(found "")
  foreach(part IN LISTS parts)
    string(LENGTH "${part}" length)
    string(LENGTH "${found}" found_length)
    if((path STREQUAL part OR path MATCHES "^${part}/") AND length GREATER found_length)
      set(found ${part})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# knotwell_add_layer_check(<target>): <target>, part of ALL, checks every
# part again when one of its files changes.
function(knotwell_add_layer_check target)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  get_property(parts GLOBAL PROPERTY KNOTWELL_LAYER_PARTS)
  set(stamps)
  foreach(part IN LISTS parts)
    set(path ${PROJECT_SOURCE_DIR}/${part})
    if(IS_DIRECTORY ${path})
      file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${path}/*.h ${path}/*.cpp)
    else()
      set(sources ${path})
    endif()
    string(MAKE_C_IDENTIFIER ${part} name)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layer_check/${name}.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DPART=${part} -DSTAMP=${stamp} -P ${script}
      DEPENDS ${sources} ${script} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Layers.cmake
      COMMENT "Checking the includes of ${part} against its layer"
      VERBATIM)
    list(APPEND stamps ${stamp})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${stamps})
endfunction()

# knotwell_check_includes(<out> <file>): the wrong includes of <file>,
# which lies in the source root, one message each.
function(knotwell_check_includes out file)
  file(RELATIVE_PATH relative ${ROOT} ${file})
  knotwell_layer_part(part ${relative})
  get_property(layer GLOBAL PROPERTY KNOTWELL_LAYER_OF_${part})
  get_property(allowed GLOBAL PROPERTY KNOTWELL_LAYER_${layer}_MAY_INCLUDE)
  get_property(for_all GLOBAL PROPERTY KNOTWELL_LAYERS_FOR_ALL)
  get_filename_component(folder ${file} DIRECTORY)
  # One list element a line: the characters that would split or join
  # elements are put out of the way first.
  file(READ ${file} text)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(found)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(header ${CMAKE_MATCH_1})
    # As the compiler looks: beside the file first, then from the root.
    if(EXISTS ${folder}/${header})
      file(RELATIVE_PATH header_path ${ROOT} ${folder}/${header})
    else()
      set(header_path ${header})
    endif()
    knotwell_layer_part(header_part ${header_path})
    if(header_part STREQUAL "")
      if(header_path MATCHES "^headless_host/")
        list(APPEND found "${relative}:${number}: ${header} belongs to no layer: enter its folder in cmake/Layers.cmake")
      endif()
      continue()
    endif()
    get_property(header_layer GLOBAL PROPERTY KNOTWELL_LAYER_OF_${header_part})
    if(header_layer STREQUAL layer OR header_layer IN_LIST allowed OR header_layer IN_LIST for_all)
      continue()
    endif()
    list(APPEND found
      "${relative}:${number}: the ${layer} layer includes ${header} of the ${header_layer} layer, which lies above it or beside it")
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT ROOT OR NOT PART)
    message(FATAL_ERROR "usage: cmake -DROOT=<source root> -DPART=<part> [-DSTAMP=<file>] -P LayerCheck.cmake")
  endif()
  get_property(layer GLOBAL PROPERTY KNOTWELL_LAYER_OF_${PART})
  if(NOT layer)
    message(FATAL_ERROR "${PART} is no part of a layer in cmake/Layers.cmake")
  endif()
  if(IS_DIRECTORY ${ROOT}/${PART})
    file(GLOB_RECURSE files ${ROOT}/${PART}/*.h ${ROOT}/${PART}/*.cpp)
  elseif(EXISTS ${ROOT}/${PART})
    set(files ${ROOT}/${PART})
  else()
    message(FATAL_ERROR "${ROOT}/${PART} does not exist")
  endif()
  set(problems)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH relative ${ROOT} ${file})
    knotwell_layer_part(part ${relative})
    # Tests may include any layer; a file of a longer part is that part's.
    if(relative MATCHES "^${PART}/(.*/)?tests/" OR NOT part STREQUAL PART)
      continue()
    endif()
    knotwell_check_includes(found ${file})
    list(APPEND problems ${found})
  endforeach()
  # Each on a line of its own, unwrapped, as a compiler names a place.
  foreach(problem IN LISTS problems)
    message(NOTICE "${problem}")
  endforeach()
  list(LENGTH problems count)
  if(count GREATER 0)
    message(FATAL_ERROR "${count} include(s) across the layers of cmake/Layers.cmake")
  endif()
  if(STAMP)
    file(TOUCH ${STAMP})
  endif()
endif()

# knotwell_check_source_ownership([ALLOW <target>:<file>...])
#
# Every target of the project compiles only sources under the folder whose
# CMakeLists.txt made it; code that several folders need is a library of
# its own folder, which they link. Sources generated into the build tree
# are exempt. A source of another folder is a configure error that names
# the target and the file. Call it once all targets are made.
#
# ALLOW names a known exception until its owner moves it, as a target and
# a file relative to the project. An exception that no longer occurs is an
# error too, so that it is removed with the fault.

# The folders of `dir` and below, in the order CMake added them.
function(knotwell_project_folders dir out)
  set(folders ${dir})
  get_property(subfolders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    knotwell_project_folders(${subfolder} below)
    list(APPEND folders ${below})
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# The sources of `target`, made in `folder`, that lie outside it.
function(knotwell_foreign_sources target folder out)
  set(foreign "")
  get_target_property(sources ${target} SOURCES)
  if(NOT sources)
    set(sources "")
  endif()
  foreach(source IN LISTS sources)
    # Objects of another target ($<TARGET_OBJECTS:...>) belong to that one.
    if(source MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE file)
    if(NOT EXISTS ${file})
      # A relative name of a file yet to be generated is resolved in the
      # target's build folder.
      get_target_property(build_folder ${target} BINARY_DIR)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${build_folder} NORMALIZE OUTPUT_VARIABLE file)
    endif()
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${file} NORMALIZE generated)
    cmake_path(IS_PREFIX folder ${file} NORMALIZE owned)
    if(NOT generated AND NOT owned)
      list(APPEND foreign ${file})
    endif()
  endforeach()
  set(${out} ${foreign} PARENT_SCOPE)
endfunction()

function(knotwell_check_source_ownership)
  cmake_parse_arguments(PARSE_ARGV 0 CHECK "" "" "ALLOW")
  knotwell_project_folders(${PROJECT_SOURCE_DIR} folders)
  set(violations "")
  set(unused_allowances ${CHECK_ALLOW})
  foreach(folder IN LISTS folders)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      knotwell_foreign_sources(${target} ${folder} foreign)
      foreach(file IN LISTS foreign)
        cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
        if("${target}:${file}" IN_LIST CHECK_ALLOW)
          list(REMOVE_ITEM unused_allowances "${target}:${file}")
          continue()
        endif()
        cmake_path(RELATIVE_PATH folder BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE owner)
        string(APPEND violations "\n  ${target} (made in ${owner}/) compiles ${file}")
      endforeach()
    endforeach()
  endforeach()
  if(violations)
    message(FATAL_ERROR "Targets compile sources of another folder; link that folder's library instead:"
                        "${violations}")
  endif()
  if(unused_allowances)
    list(JOIN unused_allowances "\n  " unused)
    message(FATAL_ERROR "Allowed sources of another folder that no target compiles any more:\n  ${unused}")
  endif()
endfunction()

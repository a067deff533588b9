# The layers of the tree, from the bottom up, and which layers each one's
# files may include (a layer may always include its own). LayerCheck.cmake
# holds every file of a layer's parts to this table as the build runs.
#
# knotwell_layer(<name> PARTS <path>... [MAY_INCLUDE <layer>...] [FOR_ALL])
#   PARTS: folders (with their subfolders, except tests/) or single files,
#   as paths from the source root; the longest part that holds a file
#   decides its layer. FOR_ALL: every layer may include this one.
#
# An include of a headless_host/ file that no part holds fails too, so a
# new folder there must be entered here.

function(knotwell_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "FOR_ALL" "" "PARTS;MAY_INCLUDE")
  if(NOT arg_PARTS)
    message(FATAL_ERROR "knotwell_layer(${name}): no PARTS")
  endif()
  foreach(layer IN LISTS arg_MAY_INCLUDE)
    if(NOT layer IN_LIST KNOTWELL_LAYERS)
      message(FATAL_ERROR "knotwell_layer(${name}): ${layer} is not a layer below it")
    endif()
  endforeach()
  foreach(part IN LISTS arg_PARTS)
    set_property(GLOBAL APPEND PROPERTY KNOTWELL_LAYER_PARTS ${part})
    set_property(GLOBAL PROPERTY KNOTWELL_LAYER_OF_${part} ${name})
  endforeach()
  if(arg_FOR_ALL)
    set_property(GLOBAL APPEND PROPERTY KNOTWELL_LAYERS_FOR_ALL ${name})
  endif()
  set_property(GLOBAL PROPERTY KNOTWELL_LAYER_${name}_MAY_INCLUDE ${arg_MAY_INCLUDE})
  set(KNOTWELL_LAYERS ${KNOTWELL_LAYERS} ${name} PARENT_SCOPE)
endfunction()

set(KNOTWELL_LAYERS)
# The host interface's declarations and the frame: under every layer, and
# holding nothing from above.
knotwell_layer(frame PARTS frame FOR_ALL)
# The plug-ins: Knotwell's code, which the maker and the baker share, and
# the baker, whose controls the maker sets on the baker it applies.
knotwell_layer(vertex_editor PARTS vertex_editor)
knotwell_layer(baker PARTS baker MAY_INCLUDE vertex_editor)
knotwell_layer(maker PARTS maker MAY_INCLUDE vertex_editor baker)
# What the host and its users say of the interface and its releases.
knotwell_layer(basics
  PARTS headless_host/generation.h headless_host/releases.h headless_host/releases.cpp)
knotwell_layer(core PARTS headless_host/core MAY_INCLUDE basics)
knotwell_layer(model PARTS headless_host/model MAY_INCLUDE basics core)
knotwell_layer(loading PARTS headless_host/loading MAY_INCLUDE basics core model)
knotwell_layer(pixels PARTS headless_host/pixels MAY_INCLUDE basics core model)
knotwell_layer(params PARTS headless_host/params MAY_INCLUDE basics core model)
knotwell_layer(expressions PARTS headless_host/expressions MAY_INCLUDE basics core model)
knotwell_layer(picture PARTS headless_host/picture MAY_INCLUDE basics core model)
# The host at work: the suite tables, the instances that serve them and the
# live project they both act on, which the Host object holds together.
knotwell_layer(runtime
  PARTS headless_host/host.h headless_host/host.cpp
        headless_host/suites headless_host/driving headless_host/evaluation
  MAY_INCLUDE basics core model loading pixels params expressions)
knotwell_layer(check
  PARTS headless_host/check
  MAY_INCLUDE basics core model loading pixels params expressions runtime)
# The project-file format, which knows the host's model only.
knotwell_layer(project_file PARTS headless_host/project_file MAY_INCLUDE basics core model expressions)
# A run of a project file, and the command line over it and the check.
knotwell_layer(application
  PARTS headless_host/application
  MAY_INCLUDE basics core model loading pixels params expressions picture runtime project_file vertex_editor)
knotwell_layer(cli
  PARTS headless_host/cli
  MAY_INCLUDE basics core model loading pixels params expressions picture runtime check project_file application)

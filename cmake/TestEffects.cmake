# knotwell_add_test_effect(<target> <source> <out flags> <out flags 2>)
#
# One of the small effects the tests drive through the host, whose global
# setup reports the out flags given. Natively a bare module that the tests
# install with a property list of their own; in a Windows cross-build an
# .aex in test_effects/ whose property list declares those flags and the
# build's interface generation, for the check under Wine.
function(knotwell_add_test_effect target source out_flags out_flags2)
  add_library(${target} MODULE ${source})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE knotwell_warnings)
  set_target_properties(${target} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden)
  if(CMAKE_CROSSCOMPILING)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test_effects)
    knotwell_add_plugin_resources(${target} ${target} "${target}" "Knotwell ${target}" ${KNOTWELL_INTERFACE}
      ${out_flags} ${out_flags2})
  endif()
endfunction()

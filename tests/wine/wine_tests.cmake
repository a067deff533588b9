# The Windows cross-build run for real under the side of Debian's Wine of its
# word size, in a throw-away prefix of that size in this folder: its tool's
# version, its list of the plug-ins, every example project, whose result.json
# must equal the native build's run with the plug-ins of the same interface
# generation, and the check of the plug-ins and of the test effects. The
# tests are labelled wine64 or wine32 and need the native build
# (KNOTWELL_NATIVE_BUILD_DIR): its tool, its plug-ins and compare_results.
set(KNOTWELL_NATIVE_BUILD_DIR "" CACHE PATH "The native build, whose runs the tests under Wine compare with")
include(${CMAKE_CURRENT_LIST_DIR}/WineEnvironment.cmake)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(bits 64)
  # Doubles round as the native build's do: the largest difference measured
  # is 1.8e-19.
  set(tolerance 1e-9)
  # The current libraries are also checked in the newest release, where their
  # work moves to the UI thread; the legacy ones know no other.
  set(releases --release newest)
else()
  set(bits 32)
  # The code computes in the x87 unit's 80-bit registers and so rounds some
  # results differently in the last place: the largest difference measured
  # is 2.8e-14, the last place of an angle near 214; 1e-13 allows that for
  # values up to 512.
  set(tolerance 1e-13)
  set(releases)
endif()

set(tool $<TARGET_FILE:knotwell-host>)
set(plugins ${CMAKE_BINARY_DIR}/plugins/${KNOTWELL_INTERFACE})
set(native_tool ${KNOTWELL_NATIVE_BUILD_DIR}/headless_host/cli/knotwell-host)
set(native_plugins ${KNOTWELL_NATIVE_BUILD_DIR}/plugins/${KNOTWELL_INTERFACE})
set(compare ${KNOTWELL_NATIVE_BUILD_DIR}/tests/wine/compare_results)
knotwell_wine_environment(environment ${bits} ${CMAKE_CURRENT_BINARY_DIR}/prefix)

# knotwell_add_wine_test(<name> <wine_test arguments>...): the test
# wine<bits>.<name> in the prefix, which the fixture wine<bits> makes.
function(knotwell_add_wine_test name)
  set(test wine${bits}.${name})
  add_test(NAME ${test} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine_test ${ARGN})
  set_tests_properties(${test} PROPERTIES
    LABELS wine${bits}
    FIXTURES_REQUIRED wine${bits}
    SKIP_RETURN_CODE 77
    TIMEOUT 600
    ENVIRONMENT "${environment}")
endfunction()

knotwell_add_wine_test(start start)
knotwell_add_wine_test(stop stop)
set_tests_properties(wine${bits}.start PROPERTIES FIXTURES_REQUIRED "" FIXTURES_SETUP wine${bits})
set_tests_properties(wine${bits}.stop PROPERTIES FIXTURES_REQUIRED "" FIXTURES_CLEANUP wine${bits})

knotwell_add_wine_test(version version ${tool} ${native_tool})
knotwell_add_wine_test(list list ${tool} ${plugins})
knotwell_add_wine_test(release_layout release-layout ${tool} ${plugins} ${CMAKE_CURRENT_BINARY_DIR}/release_layout)
file(GLOB projects CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.json)
foreach(project IN LISTS projects)
  get_filename_component(name ${project} NAME_WE)
  knotwell_add_wine_test(example.${name}
    example ${tool} ${plugins} ${native_tool} ${native_plugins} ${compare} ${tolerance} ${project}
    ${CMAKE_CURRENT_BINARY_DIR}/runs/${name})
endforeach()
# Our plug-ins at level 10, as the native tests check them: no findings.
get_property(plugin_targets GLOBAL PROPERTY KNOTWELL_PLUGIN_TARGETS)
list(TRANSFORM plugin_targets REPLACE "(.+)" "$<TARGET_FILE:\\1>")
knotwell_add_wine_test(check.plugins run ${tool} check --level 10 ${releases} ${plugin_targets})
# A library named as a Linux shell names it, "/" first.
list(GET plugin_targets 0 first_plugin)
knotwell_add_wine_test(linux_path linux-path ${tool} ${first_plugin})
# The test effects at the default level, each with the findings expected of it.
knotwell_add_wine_test(check.test_effects
  check-effects ${tool} ${CMAKE_BINARY_DIR}/test_effects ${CMAKE_CURRENT_SOURCE_DIR}/expected_findings.txt)

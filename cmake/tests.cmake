# Unit tests: one program per file, in-process against the simulated board. Each test runs in a
# process of its own, as the simulator runs each power-on in one, so the firmware's variables
# start at their power-on values in every test: unit.<file>.<Suite>.<Test>.
include(GoogleTest)
file(GLOB UNIT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*_test.cpp)
foreach(source ${UNIT_TEST_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    string(REGEX REPLACE "_test$" "" file ${name})
    add_executable(${name} ${source})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VEKA5_BIN_DIR}/tests)
    target_link_libraries(${name} PRIVATE veka5_sim_app GTest::gtest GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name} TEST_PREFIX unit.${file}. NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST)
endforeach()

# Scenarios: the host's view, byte for byte, through veka5-sim --script.
file(GLOB SCENARIOS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenarios/*.scn)
foreach(scenario ${SCENARIOS})
    get_filename_component(name ${scenario} NAME_WE)
    add_test(NAME scenario.${name} COMMAND veka5-sim --script ${scenario})
endforeach()
add_test(NAME scenario.same_bytes_every_run
    COMMAND ${CMAKE_SOURCE_DIR}/tests/scenarios/check_determinism.sh $<TARGET_FILE:veka5-sim>
            ${CMAKE_SOURCE_DIR}/tests/scenarios ${CMAKE_BINARY_DIR}/determinism)

add_test(NAME scenario.readme_example
    COMMAND ${CMAKE_SOURCE_DIR}/tests/scenarios/readme_example.sh $<TARGET_FILE:veka5-sim>
            ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/readme_example.scn)

# End-to-end: real clients of the simulated board.
find_program(SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)

# Every C++ source is laid out as .clang-format says.
add_test(NAME format.clang_format COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-format)

# The firmware's folders include one another only downwards (docs/ARCHITECTURE.md).
add_test(NAME layers.folder_graph COMMAND ${SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/check-layers ${CMAKE_SOURCE_DIR})
file(GLOB E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/test_*.py)
foreach(test ${E2E_TESTS})
    get_filename_component(name ${test} NAME_WE)
    add_test(NAME e2e.${name} COMMAND ${SYSTEM_PYTHON} ${test} $<TARGET_FILE:veka5-sim>)
endforeach()

# The browser view's page in headless Chromium, against a fake board (tests/web; scripts/install-deps
# brings Chromium, Node.js and the test's npm packages).
add_test(NAME web.page COMMAND node tests/web/page_test.mjs WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
# ... and against veka5-sim itself, with a host program on port 0.
add_test(NAME web.simulator COMMAND node tests/web/sim_test.mjs $<TARGET_FILE:veka5-sim>
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})

# Tools: the built-in font data are what the generator makes of the fonts, byte for byte.
add_test(NAME tools.fontgen_reproduces
    COMMAND ${CMAKE_SOURCE_DIR}/tests/fontgen/regenerate_matches.sh $<TARGET_FILE:veka5-fontgen>
            ${CMAKE_SOURCE_DIR}/firmware/graphics/fonts ${CMAKE_BINARY_DIR}/fontgen)

# Every program reports the one version the firmware carries.
foreach(program veka5-sim veka5-fontgen)
    add_test(NAME tools.${program}_version COMMAND ${program} --version)
    set_tests_properties(tools.${program}_version PROPERTIES PASS_REGULAR_EXPRESSION "^${program} ${PROJECT_VERSION}\n$")
endforeach()

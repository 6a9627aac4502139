# Resource images made by veka5-res: the demo resources `make run` loads, and one image per
# fixture folder in tests/resources/, each with the scenarios in that folder run on it.
set(DEMO_RESOURCES ${VEKA5_BIN_DIR}/demo-resources.bin)
file(GLOB DEMO_INPUTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/* ${CMAKE_SOURCE_DIR}/assets/macros/*)
add_custom_command(OUTPUT ${DEMO_RESOURCES}
    COMMAND veka5-res build ${CMAKE_SOURCE_DIR}/assets/demo.toml -o ${DEMO_RESOURCES}
    DEPENDS veka5-res ${DEMO_INPUTS}
    COMMENT "Demo resource image")
add_custom_target(demo-resources DEPENDS ${DEMO_RESOURCES})   # what `make run` needs beside veka5-sim

set(TEST_IMAGE_DIR ${CMAKE_BINARY_DIR}/test-images)
set(TEST_IMAGES)
file(GLOB RESOURCE_FIXTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/resources/*/manifest.toml)
foreach(manifest ${RESOURCE_FIXTURES})
    get_filename_component(folder ${manifest} DIRECTORY)
    get_filename_component(fixture ${folder} NAME)
    set(image ${TEST_IMAGE_DIR}/${fixture}.bin)
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${folder}/*)
    list(FILTER inputs EXCLUDE REGEX "\\.scn$")
    add_custom_command(OUTPUT ${image}
        COMMAND veka5-res build ${manifest} -o ${image}
        DEPENDS veka5-res ${inputs}
        COMMENT "Test resource image ${fixture}")
    list(APPEND TEST_IMAGES ${image})
    file(GLOB scenarios CONFIGURE_DEPENDS ${folder}/*.scn)
    foreach(scenario ${scenarios})
        get_filename_component(name ${scenario} NAME_WE)
        add_test(NAME scenario.${fixture}.${name}
            COMMAND veka5-sim --flash-image ${image} --script ${scenario}
            WORKING_DIRECTORY ${TEST_IMAGE_DIR})
    endforeach()
endforeach()
add_custom_target(resource-images ALL DEPENDS ${DEMO_RESOURCES} ${TEST_IMAGES})

# The demo macros the README offers newcomers, run on the demo resources themselves.
file(GLOB DEMO_SCENARIOS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/demo/*.scn)
foreach(scenario ${DEMO_SCENARIOS})
    get_filename_component(name ${scenario} NAME_WE)
    add_test(NAME scenario.demo.${name}
        COMMAND veka5-sim --flash-image ${DEMO_RESOURCES} --script ${scenario}
        WORKING_DIRECTORY ${TEST_IMAGE_DIR})
endforeach()

# The basic fixture's bitmaps on the screen, read back by Pillow, equal their PNG sources.
find_program(SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
add_test(NAME e2e.resource_screen
    COMMAND ${SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/tests/e2e/resource_screen.py $<TARGET_FILE:veka5-sim>
            ${TEST_IMAGE_DIR}/basic.bin ${CMAKE_SOURCE_DIR}/tests/resources/basic
            1 plain.png 2 runs.png 3 sprite.png 4 bands.png)

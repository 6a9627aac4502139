# The firmware for the board itself: every file compiled for the ARM926EJ-S, then a size report.
add_library(veka5_firmware_arm OBJECT ${FIRMWARE_SOURCES})
target_include_directories(veka5_firmware_arm PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(veka5_firmware_arm PRIVATE -Wall -Wextra -Wno-missing-field-initializers -Werror=format-security)
add_custom_target(firmware-size ALL
    COMMAND ${CMAKE_SIZE} --totals $<TARGET_OBJECTS:veka5_firmware_arm>
    COMMAND_EXPAND_LISTS
    DEPENDS veka5_firmware_arm
    COMMENT "Firmware size (text = code and constants, data = initialised data, bss = zero-initialised data)")

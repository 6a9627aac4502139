# The firmware for the board itself: every firmware file and the board port (firmware/board/arm)
# linked into one image, veka5.elf, with its flash image veka5.bin beside it; then one line of
# its size. The link fails when the image does not fit the board's memory (veka5.ld).
enable_language(ASM)

set(ARM_BOARD_DIR ${CMAKE_SOURCE_DIR}/firmware/board/arm)
set(ARM_LINKER_SCRIPT ${ARM_BOARD_DIR}/veka5.ld)
file(GLOB ARM_BOARD_SOURCES CONFIGURE_DEPENDS ${ARM_BOARD_DIR}/*.cpp ${ARM_BOARD_DIR}/*.S)

add_executable(veka5-firmware ${FIRMWARE_SOURCES} ${ARM_BOARD_SOURCES})
set_target_properties(veka5-firmware PROPERTIES OUTPUT_NAME veka5 SUFFIX .elf LINK_DEPENDS ${ARM_LINKER_SCRIPT})
target_include_directories(veka5-firmware PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(veka5-firmware PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-missing-field-initializers -Werror -Wconversion -Wsign-conversion>)
target_link_options(veka5-firmware PRIVATE
    -nostartfiles -T${ARM_LINKER_SCRIPT} -Wl,--gc-sections -Wl,-Map=${CMAKE_BINARY_DIR}/veka5.map)
add_custom_command(TARGET veka5-firmware POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:veka5-firmware> ${CMAKE_BINARY_DIR}/veka5.bin)

add_custom_target(firmware-size ALL
    COMMAND ${CMAKE_COMMAND} -DSIZE=${CMAKE_SIZE} -DIMAGE=$<TARGET_FILE:veka5-firmware>
            -P ${CMAKE_SOURCE_DIR}/cmake/firmware_size.cmake
    DEPENDS veka5-firmware
    COMMENT "Firmware size (text = code and constants, data = initialised data, bss = zero-initialised data)"
    VERBATIM)

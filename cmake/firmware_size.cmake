# One line of the firmware image's size: cmake -DSIZE=<size program> -DIMAGE=<elf> -P firmware_size.cmake
execute_process(COMMAND ${SIZE} -B ${IMAGE} OUTPUT_VARIABLE report RESULT_VARIABLE failed)
string(REGEX MATCH "\n *([0-9]+)[ \t]+([0-9]+)[ \t]+([0-9]+)" totals "${report}")
if(failed OR NOT totals)
    message(FATAL_ERROR "cannot read the size of ${IMAGE}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo
    "${IMAGE}: text ${CMAKE_MATCH_1}, data ${CMAKE_MATCH_2}, bss ${CMAKE_MATCH_3} bytes")

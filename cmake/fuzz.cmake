# libFuzzer harnesses, built with clang under the address and undefined-behaviour sanitizers.
file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
foreach(source ${FUZZ_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(name MATCHES "^fuzz_res_")
        target_link_libraries(${name} PRIVATE veka5_res_lib)   # the off-board tool
    elseif(name STREQUAL "fuzz_page_commands")
        # The browser view's parser of the page's messages: the one piece of the host side built here.
        target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/sim/host/web/page_commands.cpp)
        target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    else()
        target_link_libraries(${name} PRIVATE veka5_firmware)
    endif()
endforeach()

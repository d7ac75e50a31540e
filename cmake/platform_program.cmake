# SPDX-License-Identifier: MIT
# quendal_platform_program(TARGET PLATFORM OUTPUT [ALL] SOURCES ... [DEPENDS ...]):
# a program for another platform, DOS, WINDOWS, WINDOWS32 or LINUX_STATIC, built
# from SOURCES and the platform's own file, by that platform's compiler and
# flags, as given by cmake/dos.cmake, cmake/windows.cmake and
# cmake/linux_static.cmake: PLATFORM_CXX, PLATFORM_FLAGS, PLATFORM_LINK_FLAGS,
# PLATFORM_LIBRARIES (after the sources), PLATFORM_SOURCE and PLATFORM_DEPENDS.
# quendal.com, quendal.exe and the static quendal are built so, and so are
# the programs that test their builds of the calculation.
function(quendal_platform_program target platform output)
    cmake_parse_arguments(PARSE_ARGV 3 program "ALL" "" "SOURCES;DEPENDS")
    set(sources ${program_SOURCES} ${${platform}_SOURCE})
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        # The Windows linker dates the PE header by SOURCE_DATE_EPOCH.
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QUENDAL_SOURCE_DATE_EPOCH}
                ${${platform}_CXX} ${${platform}_FLAGS} ${${platform}_LINK_FLAGS}
                -I${PROJECT_SOURCE_DIR}/src ${sources} ${${platform}_LIBRARIES} -o ${output}
        DEPENDS ${sources} ${QUENDAL_HEADERS} ${${platform}_DEPENDS} ${program_DEPENDS}
                ${QUENDAL_SOURCE_DATE_EPOCH_FILE}
        COMMENT "Building ${output}"
        VERBATIM)
    if(program_ALL)
        add_custom_target(${target} ALL DEPENDS ${output})
    else()
        add_custom_target(${target} DEPENDS ${output})
    endif()
endfunction()

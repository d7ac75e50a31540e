# SPDX-License-Identifier: MIT
# The Debian packages that build quendal on every platform and CPU and run
# every test, one a line, in order: what builds and tests the native
# program, what the build declares for each platform and each CPU's
# toolchain file, and what tests/tools.txt names for the tools the tests
# run (node's only where there is no node: any will do).
#
#   cmake -P cmake/test_packages.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(sources "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

set(packages cmake ninja-build g++ clang libgtest-dev)

include(${sources}/cmake/platform_packages.cmake)
list(APPEND packages ${DOS_PACKAGES} ${WINDOWS_PACKAGES} ${WINDOWS32_PACKAGES}
     ${LINUX_STATIC_PACKAGES})

function(toolchain_packages file out_variable)
    include("${file}")
    set(${out_variable} ${QUENDAL_PACKAGES} PARENT_SCOPE)
endfunction()
file(GLOB toolchains ${sources}/cmake/toolchains/linux-*.cmake)
foreach(toolchain IN LISTS toolchains)
    toolchain_packages(${toolchain} cpu_packages)
    list(APPEND packages ${cpu_packages})
endforeach()

file(STRINGS ${sources}/tests/tools.txt tools)
find_program(node node)
foreach(line IN LISTS tools)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(REGEX MATCHALL "[^ \t]+" words "${line}")
    list(POP_FRONT words tool)
    if(words AND NOT (tool STREQUAL "node" AND node))
        list(APPEND packages ${words})
    endif()
endforeach()

list(REMOVE_DUPLICATES packages)
list(SORT packages)
list(JOIN packages "\n" packages)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${packages}")

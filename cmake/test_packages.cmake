# SPDX-License-Identifier: MIT
# The Debian packages that build quendal on every platform and CPU and run
# every test, one a line, in order: what builds and tests the native
# program, what the build declares for each platform and each CPU's
# toolchain file, and what tests/tools.txt names for the tools the tests
# run (node's only where there is no node: any will do). With
# -DBROUGHT=ON, what they must bring instead, one a line: "program NAME" for
# each compiler, emulator and tool that the build and the tests run, and
# "file PATH" for each musl that a static build links, a tab, then the
# packages that its own place names, which must hold it: what the tests
# hold the list to, by the packages that hold them.
#
#   cmake [-DBROUGHT=ON] -P cmake/test_packages.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(sources "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The native program's, and this CPU's qemu-user, which runs its static
# quendal, as faketime cannot reach it, and its quendal in a root of a
# test's own.
set(packages cmake ninja-build g++ clang libgtest-dev qemu-user)
set(brought "")
# What a place names: each of what it brings, the packages it names.
function(brings out_variable names)
    list(JOIN names " " names)
    set(lines ${${out_variable}})
    foreach(what IN LISTS ARGN)
        list(APPEND lines "${what}	${names}")
    endforeach()
    set(${out_variable} ${lines} PARENT_SCOPE)
endfunction()
execute_process(COMMAND uname -m OUTPUT_VARIABLE machine OUTPUT_STRIP_TRAILING_WHITESPACE)
brings(brought "${packages}" "program cmake" "program ninja" "program g++" "program clang++"
       "file /usr/include/gtest/gtest.h" "program qemu-${machine}")

include(${sources}/cmake/platform_packages.cmake)
list(APPEND packages ${DOS_PACKAGES} ${WINDOWS_PACKAGES} ${WINDOWS32_PACKAGES}
     ${LINUX_STATIC_PACKAGES})
brings(brought "${DOS_PACKAGES}" "program ${DOS_COMPILER}")
brings(brought "${WINDOWS_PACKAGES}" "program ${WINDOWS_COMPILER}")
brings(brought "${WINDOWS32_PACKAGES}" "program ${WINDOWS32_COMPILER}")
if(BROUGHT)
    execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE multiarch
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "-linux-gnu" "-linux-musl" musl "${multiarch}")
    brings(brought "${LINUX_STATIC_PACKAGES}" "file /usr/lib/${musl}/libc.a")
endif()

# A CPU's packages, and its compiler, emulator and musl, which they bring.
function(toolchain_packages file packages_variable brought_variable)
    unset(QUENDAL_MUSL_TRIPLET)
    include("${file}")
    list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator)
    set(cpu_brings "program ${CMAKE_CXX_COMPILER}" "program ${emulator}")
    if(QUENDAL_MUSL_TRIPLET)
        list(APPEND cpu_brings "file /usr/lib/${QUENDAL_MUSL_TRIPLET}/libc.a")
    endif()
    set(brought ${${brought_variable}})
    brings(brought "${QUENDAL_PACKAGES}" ${cpu_brings})
    set(${packages_variable} ${QUENDAL_PACKAGES} PARENT_SCOPE)
    set(${brought_variable} ${brought} PARENT_SCOPE)
endfunction()
file(GLOB toolchains ${sources}/cmake/toolchains/linux-*.cmake)
foreach(toolchain IN LISTS toolchains)
    toolchain_packages(${toolchain} cpu_packages brought)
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
        brings(brought "${words}" "program ${tool}")
    endif()
endforeach()

if(BROUGHT)
    set(packages ${brought})
endif()
list(REMOVE_DUPLICATES packages)
list(SORT packages)
list(JOIN packages "\n" packages)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${packages}")

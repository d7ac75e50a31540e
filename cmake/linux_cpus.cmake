# SPDX-License-Identifier: MIT
# quendal for Linux on the other CPUs that Debian ships, each cross-built in a
# build tree of its own, build/linux-CPU, by its toolchain file under
# cmake/toolchains, and packaged there as quendal_VERSION_CPU.deb. Each is
# built whenever its cross compiler is present.
include(ExternalProject)

# Every CPU that has a toolchain file, by its Debian name.
file(GLOB toolchains RELATIVE ${PROJECT_SOURCE_DIR}/cmake/toolchains
     ${PROJECT_SOURCE_DIR}/cmake/toolchains/linux-*.cmake)
list(TRANSFORM toolchains REPLACE "^linux-(.*)\\.cmake$" "\\1" OUTPUT_VARIABLE known_cpus)
list(JOIN known_cpus " " known_cpus_text)

set(QUENDAL_LINUX_CPUS ${known_cpus_text}
    CACHE STRING "The CPUs besides this one to build quendal for, where their compilers are")
# Blanks or semicolons between the names: "arm64 s390x" as a shell gives it.
string(REPLACE " " ";" QUENDAL_LINUX_CPU_LIST "${QUENDAL_LINUX_CPUS}")
list(REMOVE_ITEM QUENDAL_LINUX_CPU_LIST "")
list(REMOVE_DUPLICATES QUENDAL_LINUX_CPU_LIST)
foreach(cpu IN LISTS QUENDAL_LINUX_CPU_LIST)
    if(NOT cpu IN_LIST known_cpus)
        message(FATAL_ERROR "QUENDAL_LINUX_CPUS names '${cpu}', which quendal has no toolchain "
                            "file for; the CPUs it knows are: ${known_cpus_text}")
    endif()
endforeach()

# The compiler and the emulator that a toolchain file names; read in a
# function, so that nothing else of it reaches this build.
function(read_toolchain file compiler_var emulator_var)
    include("${file}")
    set(${compiler_var} ${CMAKE_CXX_COMPILER} PARENT_SCOPE)
    set(${emulator_var} ${CMAKE_CROSSCOMPILING_EMULATOR} PARENT_SCOPE)
endfunction()

# What a cross build is made of: it is built again when any of them changes,
# and is otherwise left alone, so that the packaging's builds of everything,
# several at a time, find nothing to do there.
file(GLOB_RECURSE cross_build_inputs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*
     ${PROJECT_SOURCE_DIR}/cmake/* ${PROJECT_SOURCE_DIR}/doc/*)
list(APPEND cross_build_inputs ${PROJECT_SOURCE_DIR}/CMakeLists.txt ${PROJECT_SOURCE_DIR}/LICENSE)

set(QUENDAL_FOREIGN_BUILDS "") # cpu|program|emulator..., for the tests
set(built_cpus "")
foreach(cpu IN LISTS QUENDAL_LINUX_CPU_LIST)
    set(toolchain ${PROJECT_SOURCE_DIR}/cmake/toolchains/linux-${cpu}.cmake)
    read_toolchain(${toolchain} compiler emulator)
    find_program(QUENDAL_CXX_${cpu} ${compiler})
    if(NOT QUENDAL_CXX_${cpu})
        string(REGEX REPLACE "-g\\+\\+$" "" triple ${compiler})
        message(STATUS "quendal for ${cpu} is not built: apt-get install g++-${triple}")
        continue()
    endif()
    set(tree ${PROJECT_BINARY_DIR}/linux-${cpu})
    ExternalProject_Add(quendal_${cpu}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${tree}
        CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
                   -DBUILD_TESTING=OFF -DQUENDAL_MAINTAINER=${QUENDAL_MAINTAINER}
        INSTALL_COMMAND "")
    ExternalProject_Add_StepDependencies(quendal_${cpu} build ${cross_build_inputs})
    ExternalProject_Add_Step(quendal_${cpu} package
        COMMAND ${CMAKE_CPACK_COMMAND} --config ${tree}/CPackConfig.cmake -B ${tree}
        DEPENDEES build DEPENDERS install)
    string(REPLACE ";" "|" emulator "${emulator}")
    list(APPEND QUENDAL_FOREIGN_BUILDS "${cpu}|${tree}/quendal|${emulator}")
    list(APPEND built_cpus ${cpu})
endforeach()

# A CPU no longer built leaves nothing behind: no tree and no package that
# an older source made.
foreach(cpu IN LISTS known_cpus)
    if(NOT cpu IN_LIST built_cpus)
        file(REMOVE_RECURSE ${PROJECT_BINARY_DIR}/linux-${cpu}
             ${PROJECT_BINARY_DIR}/quendal_${cpu}-prefix)
    endif()
endforeach()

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
list(JOIN known_cpus " " QUENDAL_KNOWN_CPUS_TEXT)

if(NOT DEFINED QUENDAL_LINUX_CPUS)
    set(QUENDAL_LINUX_CPUS ${QUENDAL_KNOWN_CPUS_TEXT})
endif()
# Blanks or semicolons between the names: "arm64 s390x" as a shell gives it.
string(REPLACE " " ";" QUENDAL_LINUX_CPU_LIST "${QUENDAL_LINUX_CPUS}")
list(REMOVE_ITEM QUENDAL_LINUX_CPU_LIST "")
list(REMOVE_DUPLICATES QUENDAL_LINUX_CPU_LIST)
foreach(cpu IN LISTS QUENDAL_LINUX_CPU_LIST)
    if(NOT cpu IN_LIST known_cpus)
        message(FATAL_ERROR "QUENDAL_LINUX_CPUS names '${cpu}', which quendal has no toolchain "
                            "file for; the CPUs it knows are: ${QUENDAL_KNOWN_CPUS_TEXT}")
    endif()
endforeach()

# What a toolchain file tells of its CPU, as PREFIX_COMPILER, _EMULATOR,
# _RPM_ARCHITECTURE, _PACKAGES, _MACHINE (as uname -m names it),
# _MUSL_TRIPLET and _STATIC_PIE (as the file says it, "" where it
# says nothing) in the caller; read in a function, so that nothing else of it
# reaches this build.
function(read_toolchain file prefix)
    unset(QUENDAL_STATIC_PIE)
    include("${file}")
    set(${prefix}_COMPILER ${CMAKE_CXX_COMPILER} PARENT_SCOPE)
    set(${prefix}_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR} PARENT_SCOPE)
    set(${prefix}_RPM_ARCHITECTURE ${QUENDAL_RPM_ARCHITECTURE} PARENT_SCOPE)
    set(${prefix}_PACKAGES ${QUENDAL_PACKAGES} PARENT_SCOPE)
    set(${prefix}_MACHINE ${CMAKE_SYSTEM_PROCESSOR} PARENT_SCOPE)
    set(${prefix}_MUSL_TRIPLET ${QUENDAL_MUSL_TRIPLET} PARENT_SCOPE)
    set(${prefix}_STATIC_PIE "${QUENDAL_STATIC_PIE}" PARENT_SCOPE)
endfunction()

# What a cross build is made of: it is built again when any of them changes,
# and is otherwise left alone, so that the packaging's builds of everything,
# several at a time, find nothing to do there.
file(GLOB_RECURSE cross_build_inputs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*
     ${PROJECT_SOURCE_DIR}/cmake/* ${PROJECT_SOURCE_DIR}/doc/*)
list(APPEND cross_build_inputs ${PROJECT_SOURCE_DIR}/CMakeLists.txt ${PROJECT_SOURCE_DIR}/LICENSE)

# For the tests: the CPUs built, and of each, QUENDAL_CROSS_cpu_PROGRAM and
# the facts of its toolchain file as QUENDAL_CROSS_cpu_EMULATOR, ...
set(QUENDAL_CROSS_CPUS "")
foreach(cpu IN LISTS QUENDAL_LINUX_CPU_LIST)
    set(toolchain ${PROJECT_SOURCE_DIR}/cmake/toolchains/linux-${cpu}.cmake)
    read_toolchain(${toolchain} QUENDAL_CROSS_${cpu})
    find_program(QUENDAL_CXX_${cpu} ${QUENDAL_CROSS_${cpu}_COMPILER})
    if(NOT QUENDAL_CXX_${cpu})
        list(JOIN QUENDAL_CROSS_${cpu}_PACKAGES " " packages)
        message(STATUS "quendal for ${cpu} is not built: apt-get install ${packages}")
        continue()
    endif()
    set(tree ${PROJECT_BINARY_DIR}/linux-${cpu})
    ExternalProject_Add(quendal_${cpu}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${tree}
        CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
                   -DBUILD_TESTING=OFF -DQUENDAL_MAINTAINER=${QUENDAL_MAINTAINER}
                   -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
                   -DQUENDAL_DRIVING_BUILDS_DATE=${QUENDAL_SOURCE_DATE_EPOCH}
        INSTALL_COMMAND "")
    # Built again, and packaged, when the release's date changes too.
    ExternalProject_Add_StepDependencies(quendal_${cpu} build ${cross_build_inputs}
                                         ${QUENDAL_SOURCE_DATE_EPOCH_FILE})
    ExternalProject_Add_Step(quendal_${cpu} package
        COMMAND ${CMAKE_CPACK_COMMAND} --config ${tree}/CPackConfig.cmake -B ${tree}
        DEPENDEES build DEPENDERS install)
    set(QUENDAL_CROSS_${cpu}_PROGRAM ${tree}/quendal)
    list(APPEND QUENDAL_CROSS_CPUS ${cpu})
endforeach()

# A CPU no longer built leaves nothing behind: no tree and no package that
# an older source made, whether it is no longer asked for or its toolchain
# file is gone. What goes is what a cross build made and nothing else of the
# folder: the folder of its steps' stamps, and its tree, which those stamps
# say was made for it, or which its cache says was configured by its
# toolchain file.
# The build's folder is taken as it is, not as a pattern: a * or a ? in its
# name is put in brackets, which the name cannot hold (cmake/build_folder.cmake).
string(REGEX REPLACE "([*?])" "[\\1]" build_folder "${PROJECT_BINARY_DIR}")
file(GLOB made LIST_DIRECTORIES true ${build_folder}/linux-* ${build_folder}/quendal_*-prefix)
set(leftovers "")
foreach(folder IN LISTS made)
    get_filename_component(name ${folder} NAME)
    string(REGEX REPLACE "^linux-|^quendal_|-prefix$" "" cpu "${name}")
    if(cpu IN_LIST QUENDAL_CROSS_CPUS OR NOT IS_DIRECTORY ${folder} OR NOT cpu MATCHES "^[a-z0-9]+$")
        continue()
    endif()
    set(configured_by "")
    if(EXISTS ${folder}/CMakeCache.txt)
        file(STRINGS ${folder}/CMakeCache.txt configured_by
             REGEX "^CMAKE_TOOLCHAIN_FILE:[A-Z]+=.*/cmake/toolchains/linux-${cpu}\\.cmake$")
    endif()
    if(configured_by OR EXISTS ${PROJECT_BINARY_DIR}/quendal_${cpu}-prefix/src/quendal_${cpu}-stamp)
        list(APPEND leftovers ${folder})
    endif()
endforeach()
foreach(folder IN LISTS leftovers)
    file(REMOVE_RECURSE ${folder})
endforeach()

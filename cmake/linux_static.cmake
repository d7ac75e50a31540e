# SPDX-License-Identifier: MIT
# static/quendal: quendal linked statically against musl, for any Linux of
# this tree's CPU whatever its C library or its age, and its release archive,
# quendal-VERSION-linux-MACHINE.tar.gz, MACHINE as `uname -m` names the CPU.
# The same sources, by this CPU's g++, with musl's headers and library in
# glibc's place; built wherever Debian's musl for the CPU is installed.
#
# Debian has no libstdc++ built for musl. quendal needs libstdc++'s headers
# alone, none of its library, so they are taken as they are, in front of
# musl's. Their configuration asks glibc's version through __GLIBC_PREREQ,
# which musl does not have; 0, "not glibc", is the answer for musl.

# Where Debian's musl of a triplet is, "" where it is not installed; and the
# archive's name for a CPU, as uname -m names it. This tree's build and the
# main build's tests of the other trees take both from here.
function(quendal_musl_folder triplet out_variable)
    set(folder "")
    if(triplet AND EXISTS /usr/lib/${triplet}/libc.a)
        set(folder /usr/lib/${triplet})
    endif()
    set(${out_variable} ${folder} PARENT_SCOPE)
endfunction()
function(quendal_static_archive machine out_variable)
    set(${out_variable} quendal-${PROJECT_VERSION}-linux-${machine}.tar.gz PARENT_SCOPE)
endfunction()

if(CMAKE_CROSSCOMPILING)
    set(musl_triplet ${QUENDAL_MUSL_TRIPLET}) # from the toolchain file
else()
    string(REPLACE "-linux-gnu" "-linux-musl" musl_triplet "${CMAKE_LIBRARY_ARCHITECTURE}")
endif()
quendal_musl_folder("${musl_triplet}" musl)
set(QUENDAL_STATIC ${PROJECT_BINARY_DIR}/static/quendal)
quendal_static_archive("${CMAKE_SYSTEM_PROCESSOR}" archive)
set(QUENDAL_STATIC_ARCHIVE ${PROJECT_BINARY_DIR}/${archive})
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
    set(LINUX_STATIC_CXX ${CMAKE_CXX_COMPILER})
else()
    find_program(LINUX_STATIC_CXX g++)
endif()
if(NOT DEFINED QUENDAL_STATIC_PIE)
    set(QUENDAL_STATIC_PIE ON)
endif()
if(NOT musl OR NOT LINUX_STATIC_CXX)
    set(musl_package ${LINUX_STATIC_PACKAGES})
    if(CMAKE_CROSSCOMPILING)
        list(TRANSFORM musl_package APPEND :${QUENDAL_DEBIAN_ARCHITECTURE})
    endif()
    if(NOT musl_triplet)
        set(why "Debian has no musl for it")
    elseif(NOT musl)
        set(why "no musl for it in /usr/lib/${musl_triplet}: apt-get install ${musl_package}")
    else()
        set(why "no g++ to build it with: apt-get install g++")
    endif()
    message(STATUS "The static quendal for ${CMAKE_SYSTEM_PROCESSOR} is not built: ${why}")
    set(QUENDAL_STATIC "")
    return()
endif()

# g++'s own parts: libstdc++'s header folders, its header folder, and what
# its static-pie programs start and end with.
execute_process(COMMAND ${LINUX_STATIC_CXX} -x c++ -E -v /dev/null
                OUTPUT_QUIET ERROR_VARIABLE search ERROR_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCHALL "\n (/[^\n]*/c\\+\\+/[^\n]*)" cxx_folders "${search}")
list(TRANSFORM cxx_folders REPLACE "^\n " "-isystem")
foreach(part include crtbeginS.o crtendS.o crtbeginT.o crtend.o libgcc.a)
    execute_process(COMMAND ${LINUX_STATIC_CXX} -print-file-name=${part}
                    OUTPUT_VARIABLE gcc_${part} OUTPUT_STRIP_TRAILING_WHITESPACE)
endforeach()

set(LINUX_STATIC_SOURCE ${QUENDAL_POSIX})
set(LINUX_STATIC_DEPENDS "")
# Debian's hardening, as it applies to a static program: PIE where the
# CPU's g++ links a static one, relocated by the program itself at start
# (musl's rcrt1.o), then read-only; the glibc quendal's protected stack,
# stack-clash and control-flow protection, RELRO and immediate binding
# (cmake/hardening.cmake). musl has no fortified calls.
if(QUENDAL_STATIC_PIE)
    set(pie -fPIE)
    set(start -static-pie ${musl}/rcrt1.o ${musl}/crti.o ${gcc_crtbeginS.o})
    set(end ${gcc_crtendS.o} ${musl}/crtn.o)
else()
    set(pie -fno-pie)
    set(start -static -no-pie ${musl}/crt1.o ${musl}/crti.o ${gcc_crtbeginT.o})
    set(end ${gcc_crtend.o} ${musl}/crtn.o)
endif()
# Optimised as the build type optimises the glibc quendal, as Release where
# the generator holds several.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
if(build_type STREQUAL "")
    set(build_type RELEASE)
endif()
separate_arguments(build_type_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS_${build_type}}")
set(LINUX_STATIC_FLAGS -std=c++20 ${build_type_flags} ${QUENDAL_NO_RUNTIME} ${QUENDAL_WARNINGS}
    ${QUENDAL_WARNINGS_AS_ERRORS} ${QUENDAL_PATH_MAP} ${pie} ${QUENDAL_HARDENING_FLAGS}
    -nostdinc ${cxx_folders} -isystem /usr/include/${musl_triplet} -isystem ${gcc_include}
    "-D__GLIBC_PREREQ(major,minor)=0")
set(LINUX_STATIC_LINK_FLAGS -nostdlib ${QUENDAL_HARDENING_LINK_FLAGS} -Wl,--build-id=none -s
    ${start})
# libgcc and the C library need each other: on ARM, libgcc's division by
# zero raises a signal.
set(LINUX_STATIC_LIBRARIES -Wl,--start-group ${musl}/libc.a ${gcc_libgcc.a} -Wl,--end-group
    ${end})

quendal_platform_program(quendal_static LINUX_STATIC ${QUENDAL_STATIC} ALL
                         SOURCES ${QUENDAL_MAIN} ${QUENDAL_SHARED})

# The archive: quendal, its man page, LICENSE and a README, in a folder of
# the archive's name.
configure_file(doc/README.static.in README.static @ONLY)
add_custom_command(
    OUTPUT ${QUENDAL_STATIC_ARCHIVE}
    COMMAND ${CMAKE_COMMAND} -DARCHIVE=${QUENDAL_STATIC_ARCHIVE} -DPROGRAM=${QUENDAL_STATIC}
            -DMAN_PAGE=${PROJECT_SOURCE_DIR}/doc/quendal.1 -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
            -DREADME=${PROJECT_BINARY_DIR}/README.static
            -DSOURCE_DATE_EPOCH=${QUENDAL_SOURCE_DATE_EPOCH}
            -P ${PROJECT_SOURCE_DIR}/cmake/static_archive.cmake
    DEPENDS ${QUENDAL_STATIC} doc/quendal.1 LICENSE ${PROJECT_BINARY_DIR}/README.static
            cmake/static_archive.cmake ${QUENDAL_SOURCE_DATE_EPOCH_FILE}
    VERBATIM)
add_custom_target(static_archive ALL DEPENDS ${QUENDAL_STATIC_ARCHIVE})
# The program first, by its own target: without it, Make would build the
# program for the archive too, at the same time, into the same file.
add_dependencies(static_archive quendal_static)

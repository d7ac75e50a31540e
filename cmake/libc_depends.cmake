# SPDX-License-Identifier: MIT
# The dependency on the C library of a program that links it alone, as
# dpkg-shlibdeps derives it from glibc's symbols: the package of the C
# library that the program links, named by its soname as Debian names a
# library's package (libc.so.6 is libc6's, libc.so.6.1 libc6.1's), at the
# newest symbol version that the program needs. It needs no dpkg database
# of the program's CPU, so a cross build can have it.
function(libc_depends program out_var)
    execute_process(COMMAND readelf -d -V -W ${program} OUTPUT_VARIABLE dynamic
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "readelf cannot read ${program}")
    endif()
    if(NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[libc\\.so\\.([0-9.]+)\\]")
        message(FATAL_ERROR "${program} does not link the C library")
    endif()
    set(package libc${CMAKE_MATCH_1})
    string(REGEX MATCHALL "GLIBC_[0-9]+(\\.[0-9]+)+" needed "${dynamic}")
    set(newest 0)
    foreach(version IN LISTS needed)
        string(REPLACE "GLIBC_" "" version ${version})
        if(version VERSION_GREATER newest)
            set(newest ${version})
        endif()
    endforeach()
    set(${out_var} "${package} (>= ${newest})" PARENT_SCOPE)
endfunction()

# As a script: prints it for PROGRAM.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    libc_depends(${PROGRAM} depends)
    message("${depends}")
endif()

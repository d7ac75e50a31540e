# SPDX-License-Identifier: MIT
# The dependency on the C library of a program that links it alone, as
# dpkg-shlibdeps derives it from glibc's symbols: libc6 at the newest symbol
# version that the program needs. It needs no dpkg database of the
# program's CPU, so a cross build can have it.
function(libc_depends program out_var)
    execute_process(COMMAND readelf -V -W ${program} OUTPUT_VARIABLE versions
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "readelf cannot read ${program}")
    endif()
    string(REGEX MATCHALL "GLIBC_[0-9]+(\\.[0-9]+)+" needed "${versions}")
    set(newest 0)
    foreach(version IN LISTS needed)
        string(REPLACE "GLIBC_" "" version ${version})
        if(version VERSION_GREATER newest)
            set(newest ${version})
        endif()
    endforeach()
    set(${out_var} "libc6 (>= ${newest})" PARENT_SCOPE)
endfunction()

# As a script: prints it for PROGRAM.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    libc_depends(${PROGRAM} depends)
    message("${depends}")
endif()

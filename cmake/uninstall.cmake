# SPDX-License-Identifier: MIT
# Removes what installs from this build tree wrote, as RECORD lists it
# (cmake/install_record.cmake), where DESTDIR put it: each file that is
# still the bytes it was installed as, below the prefix it was installed
# to, and then the folder of quendal's own documents once it is empty.
# Anything else stays: a file changed since, or put there by something
# else, and the folders that other programs share (bin, share/man/man1).
#
#   cmake -DRECORD=build/install_record.cmake -P uninstall.cmake
if(NOT EXISTS "${RECORD}")
    message(FATAL_ERROR "Nothing to remove: ${RECORD} is missing, so no install from this "
                        "build tree is known. Nothing was removed.")
endif()

function(quendal_installed sum root file)
    string(LENGTH "${root}/" length)
    string(SUBSTRING "${file}" 0 ${length} start)
    if(NOT start STREQUAL "${root}/" OR file MATCHES "(^|/)\\.\\.(/|$)")
        message(WARNING "Left alone, as it is not below ${root}: ${file}")
        return()
    endif()
    if(IS_SYMLINK "${file}" OR IS_DIRECTORY "${file}" OR NOT EXISTS "${file}")
        return() # gone, or something else is there now
    endif()
    file(SHA256 "${file}" now)
    if(NOT now STREQUAL sum)
        message(STATUS "Left alone, as it changed since it was installed: ${file}")
        return()
    endif()
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
    get_filename_component(folder "${file}" DIRECTORY)
    get_filename_component(name "${folder}" NAME)
    if(name STREQUAL "quendal" AND IS_DIRECTORY "${folder}")
        execute_process(COMMAND rmdir -- "${folder}" ERROR_QUIET) # only where it is empty
    endif()
endfunction()
include("${RECORD}")
file(REMOVE "${RECORD}")

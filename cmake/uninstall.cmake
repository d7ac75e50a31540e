# SPDX-License-Identifier: MIT
# Removes what `cmake --install` installed from this build tree, as its
# manifest lists it, and the folder of quendal's own documents once it is
# empty; folders that other programs share (bin, share/man/man1) stay.
#
#   cmake -DMANIFEST=build/install_manifest.txt -P uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "Nothing to remove: ${MANIFEST} is missing, so nothing was installed "
                        "from this build tree")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(file IN LISTS installed)
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing ${file}")
        file(REMOVE "${file}")
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    get_filename_component(name "${folder}" NAME)
    if(name STREQUAL "quendal" AND IS_DIRECTORY "${folder}")
        execute_process(COMMAND rmdir -- "${folder}" ERROR_QUIET) # only where it is empty
    endif()
endforeach()

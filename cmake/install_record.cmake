# SPDX-License-Identifier: MIT
# Run by every install from the build tree, first with QUENDAL_INSTALL_STEP
# check, then, last, with record. The check refuses a destination that
# CMake's own list of installed files cannot hold, as that list is split at
# semicolons and, once written out, at line ends. The record adds each file
# that the install wrote to QUENDAL_INSTALL_RECORD, so that the uninstall
# target (cmake/uninstall.cmake) removes those files and nothing else.
#
# The record is a CMake script of one line per file:
#   quendal_installed(SHA256 ROOT FILE)
# FILE where the install wrote it, DESTDIR and all, ROOT the prefix it lies
# below, DESTDIR and all, and SHA256 its bytes as installed. Each install
# keeps what earlier installs from the tree recorded, but the files it
# wrote again. CPack runs the same install into its staging folder, but not
# as a script: that is no install, and the record stays as it was.

include(${CMAKE_CURRENT_LIST_DIR}/list_items.cmake)

# A value as a CMake bracket argument, which holds any text as it is.
function(quendal_bracketed value out_var)
    set(level "")
    while(value MATCHES "]${level}]")
        string(APPEND level "=")
    endwhile()
    set(${out_var} "[${level}[${value}]${level}]" PARENT_SCOPE)
endfunction()

function(quendal_check_destination)
    set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    if(root MATCHES "[;\n\r]")
        string(REPLACE "\n" "\\n" shown "${root}")
        string(REPLACE "\r" "\\r" shown "${shown}")
        message(FATAL_ERROR "quendal is not installed below a path with a ; or a line end in it, "
                            "as '${shown}' has: the record of what the install wrote could not "
                            "hold it, nor could the removal tell those files apart. Nothing was "
                            "installed; choose another prefix (or DESTDIR).")
    endif()
endfunction()

function(quendal_record_install record)
    if(NOT CMAKE_SCRIPT_MODE_FILE)
        return()
    endif()
    get_filename_component(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    string(LENGTH "${root}/" root_length)

    # The files of this install, one a line.
    set(written "")
    set(lines "")
    set(rest "${CMAKE_INSTALL_MANIFEST_FILES}")
    while(NOT rest STREQUAL "")
        quendal_pop_item(rest entry)
        if(entry STREQUAL "")
            continue()
        endif()
        get_filename_component(file "$ENV{DESTDIR}${entry}" ABSOLUTE)
        string(SUBSTRING "${file}" 0 ${root_length} start)
        if(NOT start STREQUAL "${root}/" OR IS_SYMLINK "${file}" OR IS_DIRECTORY "${file}"
           OR NOT EXISTS "${file}")
            message(WARNING "Not recorded, so the removal leaves it: ${file}")
            continue()
        endif()
        file(SHA256 "${file}" sum)
        quendal_bracketed("${root}" quoted_root)
        quendal_bracketed("${file}" quoted_file)
        string(APPEND lines "quendal_installed(${sum} ${quoted_root} ${quoted_file})\n")
        string(APPEND written "\n${file}\n")
    endwhile()

    # What earlier installs recorded, but the files written again.
    set(kept "")
    if(EXISTS "${record}")
        function(quendal_installed sum earlier_root file)
            string(FIND "${written}" "\n${file}\n" at)
            if(at EQUAL -1)
                quendal_bracketed("${earlier_root}" quoted_root)
                quendal_bracketed("${file}" quoted_file)
                string(APPEND kept "quendal_installed(${sum} ${quoted_root} ${quoted_file})\n")
                set(kept "${kept}" PARENT_SCOPE)
            endif()
        endfunction()
        include("${record}")
    endif()
    file(WRITE "${record}.new"
         "# What installs from this tree wrote (cmake/install_record.cmake)\n${kept}${lines}")
    file(RENAME "${record}.new" "${record}")
endfunction()

if(QUENDAL_INSTALL_STEP STREQUAL "check")
    quendal_check_destination()
elseif(QUENDAL_INSTALL_STEP STREQUAL "record")
    quendal_record_install("${QUENDAL_INSTALL_RECORD}")
else()
    message(FATAL_ERROR "install_record.cmake: QUENDAL_INSTALL_STEP is check or record, not "
                        "'${QUENDAL_INSTALL_STEP}'")
endif()

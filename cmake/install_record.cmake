# SPDX-License-Identifier: MIT
# Run by every install from the build tree, first with QUENDAL_INSTALL_STEP
# check, then, last, with record. The check refuses, before anything is
# written, a destination that CMake's own list of installed files cannot
# hold, as that list is split at semicolons and, once written out, at line
# ends, and one with a backslash, which CMake takes for a slash. From then
# on each file that the install writes goes into QUENDAL_INSTALL_RECORD
# (cmake/install_record_format.cmake) as soon as the command that wrote it
# is done, so that an install that fails half-way leaves what it wrote
# recorded, and the uninstall target (cmake/uninstall.cmake) removes those
# files and nothing else. The last step records them once more, as the
# install leaves them (stripped, say).
#
# Each install keeps what earlier installs from the tree recorded, but the
# files it wrote again. CPack runs the same install into its staging folder,
# but not as a script: that is no install, and the record stays as it was.

include(${CMAKE_CURRENT_LIST_DIR}/list_items.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/install_record_format.cmake)

function(quendal_check_destination)
    set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    if(root MATCHES "[;\n\r]" OR root MATCHES "[\\]")
        string(REPLACE "\n" "\\n" shown "${root}")
        string(REPLACE "\r" "\\r" shown "${shown}")
        message(FATAL_ERROR "quendal is not installed below a path with a ;, a line end or a \\ "
                            "in it, as '${shown}' has: CMake's list of the files it installs "
                            "could not hold a ; or a line end, and CMake takes a \\ for a /, "
                            "making folders of another path. Nothing was installed; choose "
                            "another prefix (or DESTDIR).")
    endif()
endfunction()

# The record, written afresh, marks the moment the install starts: a file
# of the manifest whose change time is older was not written by it, as
# where CMake names a file of another's that it then fails to write over.
# The record's time is in nanoseconds, a file's as its file system keeps it
# (quendal_written_since).
function(quendal_start_record record)
    set(lines "")
    if(EXISTS "${record}")
        file(READ "${record}" text)
        while(NOT text STREQUAL "")
            quendal_pop_line(text line)
            if(NOT line STREQUAL "" AND NOT line MATCHES "^#")
                string(APPEND lines "${line}\n")
            endif()
        endwhile()
    endif()
    # Written beside it and moved in its place, as each time, so that one
    # written by another user (root's, as sudo wrote it) is no obstacle.
    file(WRITE "${record}.new" "${quendal_record_header}\n${lines}")
    file(RENAME "${record}.new" "${record}")
    execute_process(COMMAND stat -c "%.9Z" -- "${record}" OUTPUT_VARIABLE start
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed OR NOT start MATCHES "^[0-9]+(\\.[0-9]+)?$")
        message(FATAL_ERROR "stat cannot tell when ${record} was written: nothing was installed")
    endif()
    set_property(GLOBAL PROPERTY quendal_install_record "${record}")
    set_property(GLOBAL PROPERTY quendal_install_start "${start}")
    # Every file CMake writes, as it writes it, for the record; and the file
    # itself, whatever was there or however alike.
    set(ENV{CMAKE_INSTALL_ALWAYS} 1)
    variable_watch(CMAKE_INSTALL_MANIFEST_FILES quendal_install_manifest_changed)
endfunction()

function(quendal_install_manifest_changed variable access manifest)
    if(access STREQUAL "MODIFIED_ACCESS")
        quendal_record_install("${manifest}" quietly)
    endif()
endfunction()

# Records each file of the manifest that this install wrote, as it is now;
# "quietly", or names each it does not record.
function(quendal_record_install manifest how)
    get_property(record GLOBAL PROPERTY quendal_install_record)
    get_property(start GLOBAL PROPERTY quendal_install_start)
    # CMake names each file by the prefix's words, a .. taking away the word
    # before it; the system follows a symbolic link before a .. instead, and
    # that is where the files are.
    get_filename_component(as_named "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    string(REGEX REPLACE "/$" "" as_named "${as_named}")
    string(LENGTH "${as_named}/" named_length)
    execute_process(COMMAND realpath -m -- "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}"
                    OUTPUT_VARIABLE root RESULT_VARIABLE failed)
    if(failed OR NOT root MATCHES "^/")
        message(FATAL_ERROR "realpath cannot tell where $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX} is")
    endif()
    string(REGEX REPLACE "\n$" "" root "${root}")
    string(REGEX REPLACE "/$" "" root_folder "${root}") # "" for /

    set(written "")
    set(lines "")
    while(NOT manifest STREQUAL "")
        quendal_pop_item(manifest entry)
        if(entry STREQUAL "")
            continue()
        endif()
        get_filename_component(file "$ENV{DESTDIR}${entry}" ABSOLUTE)
        string(SUBSTRING "${file}" 0 ${named_length} start_of_file)
        set(why "not below ${root}")
        set(identity "")
        if(start_of_file STREQUAL "${as_named}/")
            string(SUBSTRING "${file}" ${named_length} -1 below_root)
            set(file "${root_folder}/${below_root}")
            quendal_identity_of("${file}" identity why)
        endif()
        set(since TRUE)
        if(identity MATCHES " ([0-9.]+)$")
            quendal_written_since("${CMAKE_MATCH_1}" "${start}" since)
        endif()
        if(NOT since)
            set(identity "")
            set(why "not written by this install")
        endif()
        if(identity STREQUAL "")
            if(NOT how STREQUAL "quietly")
                message(WARNING "Not recorded, so the removal leaves it: ${file} (${why})")
            endif()
            continue()
        endif()
        string(HEX "${file}" key)
        if(NOT written MATCHES "\n${key}\n")
            quendal_record_line("${identity}" "${root}" "${file}" line)
            string(APPEND lines "${line}\n")
            string(APPEND written "\n${key}\n")
        endif()
    endwhile()

    # What earlier installs recorded, but the files written again.
    set(kept "")
    file(READ "${record}" text)
    while(NOT text STREQUAL "")
        quendal_pop_line(text line)
        quendal_parse_record_line("${line}" earlier)
        if(line MATCHES "^#" OR line STREQUAL "")
            continue()
        elseif(earlier_key STREQUAL "" OR NOT written MATCHES "\n${earlier_key}\n")
            string(APPEND kept "${line}\n")
        endif()
    endwhile()
    file(WRITE "${record}.new" "${quendal_record_header}\n${kept}${lines}")
    file(RENAME "${record}.new" "${record}")
endfunction()

if(NOT QUENDAL_INSTALL_STEP MATCHES "^(check|record)$")
    message(FATAL_ERROR "install_record.cmake: QUENDAL_INSTALL_STEP is check or record, not "
                        "'${QUENDAL_INSTALL_STEP}'")
elseif(QUENDAL_INSTALL_STEP STREQUAL "check")
    quendal_check_destination()
endif()
if(NOT CMAKE_SCRIPT_MODE_FILE)
    return()
elseif(QUENDAL_INSTALL_STEP STREQUAL "check")
    quendal_start_record("${QUENDAL_INSTALL_RECORD}")
else()
    quendal_record_install("${CMAKE_INSTALL_MANIFEST_FILES}" naming_the_rest)
endif()

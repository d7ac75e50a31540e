# SPDX-License-Identifier: MIT
# Run by every install from the build tree: first with QUENDAL_INSTALL_STEP
# check; then with pending before each install rule, QUENDAL_PENDING_FILES
# being the files that the rule writes into QUENDAL_PENDING_DESTINATION;
# last, with record. The check refuses, before anything is written, a
# destination that CMake's own list of installed files cannot hold, as that
# list is split at semicolons and, once written out, at line ends, and one
# with a backslash, which CMake takes for a slash. From then on the record,
# QUENDAL_INSTALL_RECORD (cmake/install_record_format.cmake), holds each
# file's line before the file is written, on the disk, as a package
# manager's journal does, and takes the file's inode once the command that
# wrote it is done: whatever stops an install, a kill or a full disk, the
# uninstall target (cmake/uninstall.cmake) finds every file it wrote, and
# nothing else. The last step records them once more, as the install leaves
# them (stripped, say).
#
# Each install keeps what earlier installs from the tree recorded, each
# file's line until the file is written again. CPack runs the same install
# into its staging folder, but not as a script: that is no install, and the
# record stays as it was.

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

# Writes the record anew, with these lines, on the disk before it goes on:
# beside it, then moved in its place, so that one written by another user
# (root's, as sudo wrote it) is no obstacle, and a record cut short by a
# full disk never takes the place of a whole one.
function(quendal_write_record record lines)
    get_filename_component(folder "${record}" DIRECTORY)
    file(WRITE "${record}.new" "${quendal_record_header}\n${lines}")
    execute_process(COMMAND sync -- "${record}.new" RESULT_VARIABLE failed)
    if(NOT failed)
        file(RENAME "${record}.new" "${record}" RESULT failed)
    endif()
    if(NOT failed)
        execute_process(COMMAND sync -- "${folder}" RESULT_VARIABLE failed)
    endif()
    if(failed)
        message(FATAL_ERROR "${record} cannot be written: the install stops here, and the "
                            "removal takes what it wrote")
    endif()
endfunction()

# The record's lines, each as the current format writes it.
function(quendal_record_lines record out_var)
    set(lines "")
    if(EXISTS "${record}")
        file(READ "${record}" text)
        while(NOT text STREQUAL "")
            quendal_pop_line(text line)
            quendal_parse_record_line("${line}" earlier)
            if(NOT earlier_identity STREQUAL "")
                quendal_record_line("${earlier_identity}" "${earlier_root}" "${earlier_file}"
                                    line)
            endif()
            if(NOT line STREQUAL "" AND NOT line MATCHES "^#")
                string(APPEND lines "${line}\n")
            endif()
        endwhile()
    endif()
    set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# The record, in the current format, as the install starts; and CMake's list
# of what the tree's last install wrote made this user's to write again,
# where another user's install left it: it goes, as CMake writes it anew.
function(quendal_start_record record)
    quendal_record_lines("${record}" lines)
    quendal_write_record("${record}" "${lines}")
    get_filename_component(tree "${record}" DIRECTORY)
    set(manifest "${tree}/install_manifest.txt")
    if(CMAKE_INSTALL_COMPONENT)
        set(manifest "${tree}/install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
    endif()
    execute_process(COMMAND test -w "${manifest}" RESULT_VARIABLE unwritable)
    if(EXISTS "${manifest}" AND unwritable)
        file(REMOVE "${manifest}")
    endif()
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

# Where a file that the install names (as CMake names it, without DESTDIR)
# is, in out_var, and the prefix below which it is, in root_var; out_var
# empty where the file is not below the prefix.
function(quendal_installed_path entry out_var root_var)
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
    get_filename_component(file "$ENV{DESTDIR}${entry}" ABSOLUTE)
    string(SUBSTRING "${file}" 0 ${named_length} start_of_file)
    set(below "")
    if(start_of_file STREQUAL "${as_named}/")
        string(SUBSTRING "${file}" ${named_length} -1 below_root)
        set(below "${root_folder}/${below_root}")
    endif()
    set(${out_var} "${below}" PARENT_SCOPE)
    set(${root_var} "${root}" PARENT_SCOPE)
endfunction()

# The record with these lines for their files, each in place of every
# earlier line of its file.
function(quendal_record_in_place_of record lines written)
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
    quendal_write_record("${record}" "${kept}${lines}")
endfunction()

# Before a rule writes its files: each one's line with the bytes it is to
# hold, beside the lines that earlier installs left for it, which hold until
# the file is written.
function(quendal_record_pending destination)
    get_property(record GLOBAL PROPERTY quendal_install_record)
    if(NOT IS_ABSOLUTE "${destination}")
        set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
    endif()
    quendal_record_lines("${record}" lines)
    foreach(source IN LISTS ARGN)
        get_filename_component(name "${source}" NAME)
        quendal_installed_path("${destination}/${name}" file root)
        if(file STREQUAL "")
            continue()
        endif()
        file(SHA256 "${source}" sum)
        quendal_record_line("${sum} -" "${root}" "${file}" line)
        string(FIND "\n${lines}" "\n${line}\n" there)
        if(there EQUAL -1)
            string(APPEND lines "${line}\n")
        endif()
    endforeach()
    quendal_write_record("${record}" "${lines}")
endfunction()

# Records each file of the manifest as it is now, where this install wrote
# it: where it holds the bytes that its line said it was to hold, or, where
# it was so found before, as it is left (stripped, say). CMake lists a file
# it meant to write even where it could not, as over another's file in a
# folder that it may not write to; its line says the bytes that were meant.
# "quietly", or names each it does not record.
function(quendal_record_install manifest how)
    get_property(record GLOBAL PROPERTY quendal_install_record)
    get_property(confirmed GLOBAL PROPERTY quendal_install_confirmed)
    file(READ "${record}" text)
    set(meant "\n")
    while(NOT text STREQUAL "")
        quendal_pop_line(text line)
        quendal_parse_record_line("${line}" earlier)
        if(earlier_identity MATCHES "^([0-9a-f]+) -$")
            string(APPEND meant "${earlier_key} ${CMAKE_MATCH_1}\n")
        endif()
    endwhile()
    set(written "")
    set(lines "")
    while(NOT manifest STREQUAL "")
        quendal_pop_item(manifest entry)
        if(entry STREQUAL "")
            continue()
        endif()
        quendal_installed_path("${entry}" file root)
        set(identity "")
        if(file STREQUAL "")
            set(file "$ENV{DESTDIR}${entry}")
            set(why "not below ${root}")
        else()
            quendal_identity_of("${file}" identity why)
        endif()
        string(HEX "${file}" key)
        string(REGEX REPLACE " .*" "" sum "${identity}")
        if(NOT identity STREQUAL "" AND NOT meant MATCHES "\n${key} ${sum}\n"
           AND NOT confirmed MATCHES "\n${key}\n")
            set(identity "")
            set(why "not the bytes that the install meant to write")
        endif()
        if(identity STREQUAL "")
            if(NOT how STREQUAL "quietly")
                message(WARNING "Not recorded, so the removal leaves it: ${file} (${why})")
            endif()
            continue()
        endif()
        if(NOT written MATCHES "\n${key}\n")
            quendal_record_line("${identity}" "${root}" "${file}" line)
            string(APPEND lines "${line}\n")
            string(APPEND written "\n${key}\n")
        endif()
    endwhile()
    set_property(GLOBAL APPEND_STRING PROPERTY quendal_install_confirmed "${written}")
    quendal_record_in_place_of("${record}" "${lines}" "${written}")
endfunction()

if(NOT QUENDAL_INSTALL_STEP MATCHES "^(check|pending|record)$")
    message(FATAL_ERROR "install_record.cmake: QUENDAL_INSTALL_STEP is check, pending or record, "
                        "not '${QUENDAL_INSTALL_STEP}'")
elseif(QUENDAL_INSTALL_STEP STREQUAL "check")
    quendal_check_destination()
endif()
if(NOT CMAKE_SCRIPT_MODE_FILE)
    return()
elseif(QUENDAL_INSTALL_STEP STREQUAL "check")
    set_property(GLOBAL PROPERTY quendal_install_record "${QUENDAL_INSTALL_RECORD}")
    set_property(GLOBAL PROPERTY quendal_install_confirmed "\n")
    quendal_start_record("${QUENDAL_INSTALL_RECORD}")
elseif(QUENDAL_INSTALL_STEP STREQUAL "pending")
    quendal_record_pending("${QUENDAL_PENDING_DESTINATION}" ${QUENDAL_PENDING_FILES})
else()
    quendal_record_install("${CMAKE_INSTALL_MANIFEST_FILES}" naming_the_rest)
endif()

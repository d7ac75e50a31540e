# SPDX-License-Identifier: MIT
# Removes what installs from this build tree wrote, as RECORD lists it
# (cmake/install_record_format.cmake), where DESTDIR put it: each file that
# is still the one the install wrote, below the prefix it was installed to,
# and then the folder of quendal's own documents once it is empty. Anything
# else stays: a file changed since, or written in its place by something
# else, however alike (a package's), what is no regular file, a link where
# the install made a folder, and the folders that other programs share
# (bin, share/man/man1).
#
# It removes only what it can see. A file gone from a folder that is there
# is named, and its line goes; one whose folder is gone, as where the prefix
# is on a disk that is not mounted or has been moved, is named and keeps its
# line, and the run fails. file(REMOVE) says nothing of a file it could not
# remove, as where this user may not, or the file system is read-only, so
# each file is looked for again once removed: what is still there is named,
# its line stays in RECORD, and the run fails. The same run with the rights
# that the install had (as root, say), or once the prefix is back, takes up
# what is left. RECORD goes once it is empty; without one, there is nothing
# to remove, and the run says so and succeeds.
#
#   cmake -DRECORD=build/install_record.cmake -P uninstall.cmake

include(${CMAKE_CURRENT_LIST_DIR}/list_items.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/install_record_format.cmake)

if(NOT EXISTS "${RECORD}")
    message(STATUS "Nothing to remove: ${RECORD} is not there, so no install from this build "
                   "tree is recorded")
    return()
endif()
# RECORD is written again at the end: where it cannot be, that is known
# before anything is removed.
file(WRITE "${RECORD}.new" "")

set(kept "")         # the lines not carried out
set(not_removed "")  # what is still there, and why, a line each
set(not_found "")    # what could not be looked for, a line each
set(unread "")       # lines of the record that are none of its lines
set(in_folders "")   # FOLDER LINE for each file gone from quendal's own folder
set(lines_read 0)
set(files "")        # each file's key once, in the record's order
file(READ "${RECORD}" text)
while(NOT text STREQUAL "")
    quendal_pop_line(text line)
    if(line STREQUAL "" OR line MATCHES "^#")
        continue()
    endif()
    math(EXPR lines_read "${lines_read} + 1")
    quendal_parse_record_line("${line}" recorded)
    if(recorded_identity STREQUAL "")
        string(APPEND kept "${line}\n")
        string(APPEND unread "  ${line}\n")
        continue()
    endif()
    if(NOT DEFINED "lines_of_${recorded_key}")
        string(APPEND files "${recorded_key}\n")
    endif()
    string(APPEND "lines_of_${recorded_key}" "${line}\n")
endwhile()

while(NOT files STREQUAL "")
    quendal_pop_line(files key)
    set(lines "${lines_of_${key}}")
    # Each line of the file's: the install's file is the one that any of
    # them tells (an earlier install's, or this one's before it was written).
    set(rest "${lines}")
    set(below_prefix TRUE)
    set(identities "")
    set(only_pending TRUE)
    while(NOT rest STREQUAL "")
        quendal_pop_line(rest line)
        quendal_parse_record_line("${line}" recorded)
        set(file "${recorded_file}")
        string(REGEX REPLACE "/$" "" below "${recorded_root}")
        string(APPEND below "/")
        string(LENGTH "${below}" length)
        string(SUBSTRING "${file}" 0 ${length} start)
        if(NOT start STREQUAL "${below}" OR file MATCHES "(^|/)\\.\\.(/|$)")
            set(below_prefix FALSE)
            set(root "${recorded_root}")
        endif()
        list(APPEND identities "${recorded_identity}")
        if(NOT recorded_identity MATCHES " -$")
            set(only_pending FALSE)
        endif()
    endwhile()
    if(NOT below_prefix)
        message(WARNING "Left alone, as it is not below ${root}: ${file}")
        continue()
    endif()

    quendal_identity_of("${file}" identity why)
    get_filename_component(folder "${file}" DIRECTORY)
    set(its FALSE)
    foreach(recorded IN LISTS identities)
        if(NOT identity STREQUAL "")
            quendal_is_recorded("${identity}" "${recorded}" is)
            if(is)
                set(its TRUE)
            endif()
        endif()
    endforeach()
    if(why STREQUAL "gone" AND (only_pending OR IS_DIRECTORY "${folder}"))
        # removed by an earlier run or by hand, or never written
        message(STATUS "Not there: ${file}")
    elseif(why STREQUAL "gone")
        string(APPEND kept "${lines}")
        string(APPEND not_found "  ${file}\n")
        continue()
    elseif(identity STREQUAL "" AND NOT why STREQUAL "other")
        string(APPEND kept "${lines}")
        string(APPEND not_removed "  ${file}: ${why}\n")
        continue()
    elseif(NOT its)
        message(STATUS "Left alone, as it is not the file the install wrote (changed since it "
                       "was installed, or written there since by something else): ${file}")
        continue()
    else()
        file(REMOVE "${file}")
        quendal_identity_of("${file}" identity why)
        if(NOT why STREQUAL "gone")
            string(APPEND kept "${lines}")
            if(identity STREQUAL "" AND NOT why STREQUAL "other")
                string(APPEND not_removed "  ${file}: ${why}\n")
            else()
                string(APPEND not_removed "  ${file}\n")
            endif()
            continue()
        endif()
        message(STATUS "Removed ${file}")
    endif()
    get_filename_component(name "${folder}" NAME)
    if(name STREQUAL "quendal")
        string(HEX "${folder}" hex_folder)
        while(NOT lines STREQUAL "")
            quendal_pop_line(lines line)
            string(APPEND in_folders "${hex_folder} ${line}\n")
        endwhile()
    endif()
endwhile()

# quendal's own folders, once empty; where one cannot be removed, the lines
# of its files stay, so that a run with the rights to do it does. A link in
# a folder's place, where the install wrote through it, is left.
set(seen_folders "\n")
set(rest "${in_folders}")
while(NOT rest STREQUAL "")
    quendal_pop_line(rest entry)
    string(REGEX MATCH "^[0-9a-f]+" hex_folder "${entry}")
    if(seen_folders MATCHES "\n${hex_folder}\n")
        continue()
    endif()
    string(APPEND seen_folders "${hex_folder}\n")
    quendal_unhex("${hex_folder}" folder)
    if(IS_SYMLINK "${folder}")
        message(STATUS "Left alone, as it is a link, not the folder the install made: ${folder}")
        continue()
    endif()
    execute_process(COMMAND env LC_ALL=C rmdir -- "${folder}" ERROR_VARIABLE error
                    RESULT_VARIABLE failed)
    if(NOT failed)
        message(STATUS "Removed ${folder}")
    elseif(NOT error MATCHES "(Directory not empty|File exists|No such file or directory)\n$")
        string(STRIP "${error}" error)
        string(APPEND not_removed "  ${folder}: ${error}\n")
        string(REGEX MATCHALL "(^|\n)${hex_folder} [^\n]*" of_folder "${in_folders}")
        foreach(of_file IN LISTS of_folder)
            string(REGEX REPLACE "^\n?${hex_folder} " "" of_file "${of_file}")
            string(APPEND kept "${of_file}\n")
        endforeach()
    endif()
endwhile()

if(kept STREQUAL "")
    file(REMOVE "${RECORD}" "${RECORD}.new")
    if(EXISTS "${RECORD}")
        message(FATAL_ERROR "${RECORD} lists nothing more to remove, but cannot be removed")
    endif()
else()
    file(WRITE "${RECORD}.new" "${quendal_record_header}\n${kept}")
    file(RENAME "${RECORD}.new" "${RECORD}")
endif()
if(lines_read EQUAL 0)
    message(STATUS "Nothing to remove: ${RECORD} lists no file")
endif()
set(failure "")
if(NOT not_found STREQUAL "")
    string(APPEND failure "Not found, as the folder that holds each is not there (a disk that "
                          "is not mounted, a prefix moved?); their lines stay in ${RECORD}, for "
                          "another run once it is back:\n${not_found}")
endif()
if(NOT not_removed STREQUAL "")
    string(APPEND failure "Still there, as this user may not remove them or the file system does "
                          "not let it; their lines stay in ${RECORD}, for another run with the "
                          "rights that the install had (as root, say):\n${not_removed}")
endif()
if(NOT unread STREQUAL "")
    string(APPEND failure "Lines of ${RECORD} that are none of the record's, which stay there, "
                          "as no file of theirs was removed:\n${unread}")
endif()
if(NOT failure STREQUAL "")
    message(FATAL_ERROR "${failure}")
endif()

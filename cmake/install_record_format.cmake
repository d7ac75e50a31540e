# SPDX-License-Identifier: MIT
# The record of what installs from a build tree wrote, as
# cmake/install_record.cmake writes it and cmake/uninstall.cmake reads it:
# a first line that says what it is, then one line for each file,
#   SHA256 INODE CTIME PREFIX FILE
# FILE where the install wrote it, DESTDIR and all, and PREFIX the one it
# lies below, DESTDIR and all, each as the hexadecimal of its bytes, so that
# no byte of a path can break a line or be read as anything but itself.
# SHA256 (its bytes), INODE and CTIME (its change time, as stat gives it)
# tell the file that the install wrote from one written in its place since,
# as a package manager writes a new file with the same bytes.

set(quendal_record_header
    "# What installs from this build tree wrote: SHA256 INODE CTIME PREFIX FILE, the paths in hex")

# The record's line for a file, from its identity (quendal_identity_of).
function(quendal_record_line identity root file out_var)
    string(HEX "${root}" hex_root)
    string(HEX "${file}" hex_file)
    set(${out_var} "${identity} ${hex_root} ${hex_file}" PARENT_SCOPE)
endfunction()

# The bytes that a hexadecimal text stands for.
function(quendal_unhex hex out_var)
    set(bytes "")
    string(LENGTH "${hex}" length)
    set(at 0)
    while(at LESS length)
        string(SUBSTRING "${hex}" ${at} 2 pair)
        math(EXPR code "0x${pair}")
        string(ASCII ${code} byte)
        string(APPEND bytes "${byte}")
        math(EXPR at "${at} + 2")
    endwhile()
    set(${out_var} "${bytes}" PARENT_SCOPE)
endfunction()

# A line of the record taken apart: PREFIX_identity, PREFIX_root,
# PREFIX_file and PREFIX_key (FILE as the line holds it); PREFIX_identity
# empty where the line is none of the record's.
function(quendal_parse_record_line line prefix)
    set(hex "(([0-9a-f][0-9a-f])+)")
    if(line MATCHES "^([0-9a-f]+ [0-9]+ [0-9]+(\\.[0-9]+)?) ${hex} ${hex}$")
        set(identity "${CMAKE_MATCH_1}")
        set(hex_root "${CMAKE_MATCH_3}")
        set(hex_file "${CMAKE_MATCH_5}")
        quendal_unhex("${hex_root}" root)
        quendal_unhex("${hex_file}" file)
    else()
        set(identity "")
        set(hex_file "")
    endif()
    set(${prefix}_identity "${identity}" PARENT_SCOPE)
    set(${prefix}_root "${root}" PARENT_SCOPE)
    set(${prefix}_file "${file}" PARENT_SCOPE)
    set(${prefix}_key "${hex_file}" PARENT_SCOPE)
endfunction()

# The identity of the regular file at a path, "SHA256 INODE CTIME", in
# out_var; else out_var empty and in why_var "gone" where nothing is there,
# "other" where something other than a regular file is, or, where it cannot
# be told (a folder on the way that this user may not enter, say), why: the
# error of stat or of the checksum, stat's in the C locale to be read here.
function(quendal_identity_of file out_var why_var)
    set(identity "")
    execute_process(COMMAND env LC_ALL=C stat -c "%i %.9Z %F" -- "${file}"
                    OUTPUT_VARIABLE described ERROR_VARIABLE error RESULT_VARIABLE failed)
    string(STRIP "${error}" why)
    if(failed)
        if(error MATCHES "^stat: .*: (No such file or directory|Not a directory)\n$")
            set(why gone)
        endif()
    elseif(described MATCHES "^([0-9]+ [0-9]+(\\.[0-9]+)?) regular (empty )?file\n$")
        set(inode_and_ctime "${CMAKE_MATCH_1}")
        execute_process(COMMAND "${CMAKE_COMMAND}" -E sha256sum "${file}"
                        OUTPUT_VARIABLE summed ERROR_VARIABLE error RESULT_VARIABLE failed)
        string(STRIP "${error}" why)
        if(NOT failed AND summed MATCHES "^([0-9a-f]+) ")
            set(identity "${CMAKE_MATCH_1} ${inode_and_ctime}")
        endif()
    else()
        set(why other)
    endif()
    set(${out_var} "${identity}" PARENT_SCOPE)
    set(${why_var} "${why}" PARENT_SCOPE)
endfunction()

# Whether a file whose change time is CTIME, as stat gives it in seconds
# with nine decimals, was written at START or later, as fine as its file
# system tells: where it keeps whole seconds, as ext4 with small inodes
# does, or even ones alone, as FAT does, a time up to a second before the
# second of START is that second rounded down.
function(quendal_written_since ctime start out_var)
    set(since TRUE)
    if(ctime MATCHES "^([0-9]+)\\.0+$")
        set(second ${CMAKE_MATCH_1})
        string(REGEX REPLACE "[.].*" "" earliest "${start}")
        math(EXPR earliest "${earliest} - 1")
        if(second LESS earliest)
            set(since FALSE)
        endif()
    elseif(ctime VERSION_LESS start)
        set(since FALSE)
    endif()
    set(${out_var} ${since} PARENT_SCOPE)
endfunction()

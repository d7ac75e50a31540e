# SPDX-License-Identifier: MIT
# The record of what installs from a build tree wrote, as
# cmake/install_record.cmake writes it and cmake/uninstall.cmake reads it:
# a first line that says what it is, then one line for each file,
#   SHA256 INODE PREFIX FILE
# FILE where the install writes it, DESTDIR and all, and PREFIX the one it
# lies below, DESTDIR and all, each as the hexadecimal of its bytes, so that
# no byte of a path can break a line or be read as anything but itself.
# A file's line goes in before the install writes the file, with the bytes
# it is to hold (SHA256) and INODE "-", and is made whole with the file's
# inode once the file is written: the record tells every file that an
# install may have written, wherever the install stopped. A file is the
# one the install wrote where it holds those bytes at that inode, or, where
# its line is yet to be made whole, those bytes: a change of its mode,
# owner, times or links leaves it the install's; a file written in its
# place, however alike, is another's.

set(quendal_record_header "# What installs from this build tree wrote, each file's line before \
the file: SHA256 INODE PREFIX FILE, the paths in hex, INODE - until the file is written")

# The record's line for a file, from its identity (quendal_identity_of), or
# from its bytes' SHA256 and "-".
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

# The text of a CMake bracket argument at the start of text, "[==[...]==]",
# and what follows it; found empty where there is none.
function(quendal_take_bracketed text out_var rest_var found_var)
    set(found FALSE)
    set(value "")
    if(text MATCHES "^\\[(=*)\\[")
        set(level "${CMAKE_MATCH_1}")
        string(LENGTH "${CMAKE_MATCH_0}" open_length)
        string(SUBSTRING "${text}" ${open_length} -1 text)
        string(FIND "${text}" "]${level}]" close)
        if(close GREATER_EQUAL 0)
            string(SUBSTRING "${text}" 0 ${close} value)
            math(EXPR after "${close} + ${open_length}")
            string(SUBSTRING "${text}" ${after} -1 text)
            set(found TRUE)
        endif()
    endif()
    set(${out_var} "${value}" PARENT_SCOPE)
    set(${rest_var} "${text}" PARENT_SCOPE)
    set(${found_var} ${found} PARENT_SCOPE)
endfunction()

# A line of the record taken apart: PREFIX_identity ("SHA256 INODE"),
# PREFIX_root, PREFIX_file and PREFIX_key (FILE in hex); PREFIX_identity
# empty where the line is none of the record's. The lines of earlier
# records are read too: "SHA256 INODE CTIME PREFIX FILE", whose change time
# no longer counts, and "quendal_installed(SHA256 [[PREFIX]] [[FILE]])",
# which told a file by its bytes alone.
function(quendal_parse_record_line line prefix)
    set(hex "(([0-9a-f][0-9a-f])+)")
    set(identity "")
    set(root "")
    set(file "")
    if(line MATCHES "^([0-9a-f]+ ([0-9]+|-))( [0-9]+(\\.[0-9]+)?)? ${hex} ${hex}$")
        set(identity "${CMAKE_MATCH_1}")
        quendal_unhex("${CMAKE_MATCH_5}" root)
        quendal_unhex("${CMAKE_MATCH_7}" file)
    elseif(line MATCHES "^quendal_installed\\(([0-9a-f]+) (.*)\\)$")
        set(sum "${CMAKE_MATCH_1}")
        quendal_take_bracketed("${CMAKE_MATCH_2}" root rest found_root)
        if(found_root AND rest MATCHES "^ ")
            string(SUBSTRING "${rest}" 1 -1 rest)
            quendal_take_bracketed("${rest}" file rest found_file)
            if(found_file AND rest STREQUAL "")
                set(identity "${sum} -")
            endif()
        endif()
    endif()
    set(key "")
    if(NOT identity STREQUAL "")
        string(HEX "${file}" key)
    endif()
    set(${prefix}_identity "${identity}" PARENT_SCOPE)
    set(${prefix}_root "${root}" PARENT_SCOPE)
    set(${prefix}_file "${file}" PARENT_SCOPE)
    set(${prefix}_key "${key}" PARENT_SCOPE)
endfunction()

# Whether a file of identity "SHA256 INODE" (quendal_identity_of) is the one
# that a line of the record, of identity recorded, tells.
function(quendal_is_recorded identity recorded out_var)
    string(REPLACE " " ";" now "${identity}")
    string(REPLACE " " ";" then "${recorded}")
    list(GET now 0 now_sum)
    list(GET then 0 then_sum)
    list(GET now 1 now_inode)
    list(GET then 1 then_inode)
    set(is FALSE)
    if(now_sum STREQUAL then_sum AND (then_inode STREQUAL "-" OR now_inode STREQUAL then_inode))
        set(is TRUE)
    endif()
    set(${out_var} ${is} PARENT_SCOPE)
endfunction()

# The identity of the regular file at a path, "SHA256 INODE", in out_var;
# else out_var empty and in why_var "gone" where nothing is there, "other"
# where something other than a regular file is, or, where it cannot be told
# (a folder on the way that this user may not enter, say), why: the error of
# stat or of the checksum, stat's in the C locale to be read here.
function(quendal_identity_of file out_var why_var)
    set(identity "")
    execute_process(COMMAND env LC_ALL=C stat -c "%i %F" -- "${file}"
                    OUTPUT_VARIABLE described ERROR_VARIABLE error RESULT_VARIABLE failed)
    string(STRIP "${error}" why)
    if(failed)
        if(error MATCHES "^stat: .*: (No such file or directory|Not a directory)\n$")
            set(why gone)
        endif()
    elseif(described MATCHES "^([0-9]+) regular (empty )?file\n$")
        set(inode "${CMAKE_MATCH_1}")
        execute_process(COMMAND "${CMAKE_COMMAND}" -E sha256sum "${file}"
                        OUTPUT_VARIABLE summed ERROR_VARIABLE error RESULT_VARIABLE failed)
        string(STRIP "${error}" why)
        if(NOT failed AND summed MATCHES "^([0-9a-f]+) ")
            set(identity "${CMAKE_MATCH_1} ${inode}")
        endif()
    else()
        set(why other)
    endif()
    set(${out_var} "${identity}" PARENT_SCOPE)
    set(${why_var} "${why}" PARENT_SCOPE)
endfunction()

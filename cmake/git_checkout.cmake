# SPDX-License-Identifier: MIT
# Whether a folder is the top of a git checkout: a tree unpacked from the
# source tarball into some other checkout, a home folder under git say, is
# not, and nothing of that checkout's must reach the build.
function(git_checkout folder out_var)
    execute_process(COMMAND git -C ${folder} rev-parse --show-toplevel
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                    RESULT_VARIABLE failed)
    set(${out_var} FALSE PARENT_SCOPE)
    if(NOT failed)
        file(REAL_PATH ${folder} folder)
        file(REAL_PATH "${top}" top)
        if(top STREQUAL folder)
            set(${out_var} TRUE PARENT_SCOPE)
        endif()
    endif()
endfunction()

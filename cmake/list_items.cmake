# SPDX-License-Identifier: MIT
# quendal_pop_item(TEXT ITEM): takes the first item of the ;-separated text
# in the variable TEXT off it, into the variable ITEM. By hand, as CMake's
# own list commands join the items around an unmatched [ or ], which the
# paths of files may have.
macro(quendal_pop_item text_variable item_variable)
    string(FIND "${${text_variable}}" ";" quendal_semicolon)
    if(quendal_semicolon EQUAL -1)
        set(${item_variable} "${${text_variable}}")
        set(${text_variable} "")
    else()
        string(SUBSTRING "${${text_variable}}" 0 ${quendal_semicolon} ${item_variable})
        math(EXPR quendal_semicolon "${quendal_semicolon} + 1")
        string(SUBSTRING "${${text_variable}}" ${quendal_semicolon} -1 ${text_variable})
    endif()
endmacro()

# SPDX-License-Identifier: MIT
# quendal_pop_item(TEXT ITEM): takes the first item of the ;-separated text
# in the variable TEXT off it, into the variable ITEM; quendal_pop_line(TEXT
# LINE) takes the first line, without its line end. By hand, as CMake's own
# list commands join the items around an unmatched [ or ], which the paths
# of files may have, and file(STRINGS) gives its lines as such a list.
macro(quendal_pop_up_to separator text_variable item_variable)
    string(FIND "${${text_variable}}" "${separator}" quendal_separator_at)
    if(quendal_separator_at EQUAL -1)
        set(${item_variable} "${${text_variable}}")
        set(${text_variable} "")
    else()
        string(SUBSTRING "${${text_variable}}" 0 ${quendal_separator_at} ${item_variable})
        math(EXPR quendal_separator_at "${quendal_separator_at} + 1")
        string(SUBSTRING "${${text_variable}}" ${quendal_separator_at} -1 ${text_variable})
    endif()
endmacro()
macro(quendal_pop_item text_variable item_variable)
    quendal_pop_up_to(";" ${text_variable} ${item_variable})
endmacro()
macro(quendal_pop_line text_variable item_variable)
    quendal_pop_up_to("\n" ${text_variable} ${item_variable})
endmacro()

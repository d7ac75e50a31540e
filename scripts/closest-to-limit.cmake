# SPDX-License-Identifier: MIT
# The tests of a tree that came closest to their time limits in a run, by
# the share of its limit that each took: the time that ctest's log gives
# each test by its number, the limit that the tree declares for it.
#
#   cmake -D TREE=build -D LOG=FILE -P scripts/closest-to-limit.cmake
set(shown 5)

execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${TREE} --show-only=json-v1
                OUTPUT_VARIABLE json RESULT_VARIABLE listed)
if(NOT listed EQUAL 0 OR NOT EXISTS "${LOG}")
    return()
endif()
# Each line of a test that ran: "N/M Test #NUMBER: NAME ... Passed 1.23 sec".
file(STRINGS "${LOG}" lines REGEX "Test +#[0-9]+: .* [0-9.]+ sec$")
set(rows "")
foreach(line IN LISTS lines)
    string(REGEX MATCH "Test +#([0-9]+): .* ([0-9.]+) sec$" ignored "${line}")
    set(number ${CMAKE_MATCH_1})
    set(seconds ${CMAKE_MATCH_2})
    math(EXPR index "${number} - 1")
    string(JSON name GET "${json}" tests ${index} name)
    string(JSON count LENGTH "${json}" tests ${index} properties)
    set(limit 0)
    if(count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(property RANGE ${last})
            string(JSON key GET "${json}" tests ${index} properties ${property} name)
            if(key STREQUAL "TIMEOUT")
                string(JSON limit GET "${json}" tests ${index} properties ${property} value)
                # Whole seconds, as the JSON gives them with a fraction.
                string(REGEX REPLACE "[.].*" "" limit "${limit}")
            endif()
        endforeach()
    endif()
    if(limit GREATER 0)
        # ctest gives hundredths of a second; the share in thousandths,
        # zero-padded, so that a sort of the text orders the rows.
        string(REPLACE "." "" hundredths "${seconds}")
        math(EXPR share "${hundredths} * 10 / ${limit}")
        math(EXPR percent "${share} / 10")
        string(LENGTH "${share}" digits)
        math(EXPR missing "6 - ${digits}")
        string(REPEAT "0" ${missing} padding)
        list(APPEND rows "${padding}${share}|${seconds} s of ${limit} s (${percent}%): ${name}")
    endif()
endforeach()
list(SORT rows ORDER DESCENDING)
list(LENGTH rows count)
if(count GREATER shown)
    list(SUBLIST rows 0 ${shown} rows)
endif()
message("The tests of ${TREE} that came closest to their time limits:")
foreach(row IN LISTS rows)
    string(REGEX REPLACE "^[0-9]+[|]" "" row "${row}")
    message("  ${row}")
endforeach()

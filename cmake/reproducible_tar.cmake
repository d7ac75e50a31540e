# SPDX-License-Identifier: MIT
# reproducible_tar(PARENT FOLDER EPOCH OUTPUT RESULT): PARENT/FOLDER as
# OUTPUT, a .tar.gz whose bytes hang on the files' names, contents and
# executable bits alone: sorted, owned by 0, modes 0644 and 0755, every date
# EPOCH. RESULT is "" or what went wrong.
function(reproducible_tar parent folder epoch output result)
    execute_process(
        COMMAND tar -c -C "${parent}" --sort=name --format=gnu --owner=0 --group=0
                --numeric-owner --mode=u=rwX,go=rX --mtime=@${epoch} -f - "${folder}"
        COMMAND gzip -9 -n
        OUTPUT_FILE "${output}"
        RESULTS_VARIABLE results ERROR_VARIABLE errors)
    string(REGEX REPLACE "[0;]" "" failed "${results}")
    if(failed STREQUAL "")
        set(${result} "" PARENT_SCOPE)
    else()
        set(${result} "${errors}" PARENT_SCOPE)
    endif()
endfunction()

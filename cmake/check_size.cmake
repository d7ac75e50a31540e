# Prints the size of FILE and fails, removing it, when it is over LIMIT bytes.
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
message(STATUS "${name}: ${size} bytes (at most ${LIMIT})")
if(size GREATER LIMIT)
    file(REMOVE ${FILE})
    message(FATAL_ERROR "${name} is ${size} bytes, over its limit of ${LIMIT}")
endif()

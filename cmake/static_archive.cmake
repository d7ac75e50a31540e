# SPDX-License-Identifier: MIT
# The static quendal's release archive: ARCHIVE, a .tar.gz of one folder of
# its name, which holds PROGRAM as quendal, MAN_PAGE as quendal.1, LICENSE,
# and README; reproducible, dated SOURCE_DATE_EPOCH.
#
#   cmake -DARCHIVE=... -DPROGRAM=... -DMAN_PAGE=... -DLICENSE=... -DREADME=...
#         -DSOURCE_DATE_EPOCH=... -P static_archive.cmake
include("${CMAKE_CURRENT_LIST_DIR}/reproducible_tar.cmake")

get_filename_component(name "${ARCHIVE}" NAME)
string(REGEX REPLACE "\\.tar\\.gz$" "" folder "${name}")
set(work "${ARCHIVE}.tmp")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/${folder}")
file(COPY_FILE "${PROGRAM}" "${work}/${folder}/quendal")
file(COPY_FILE "${MAN_PAGE}" "${work}/${folder}/quendal.1")
file(COPY_FILE "${LICENSE}" "${work}/${folder}/LICENSE")
file(COPY_FILE "${README}" "${work}/${folder}/README")
reproducible_tar("${work}" "${folder}" ${SOURCE_DATE_EPOCH} "${work}.tar.gz" failed)
if(failed)
    file(REMOVE_RECURSE "${work}" "${work}.tar.gz")
    message(FATAL_ERROR "cannot pack ${ARCHIVE}: ${failed}")
endif()
file(RENAME "${work}.tar.gz" "${ARCHIVE}")
file(REMOVE_RECURSE "${work}")

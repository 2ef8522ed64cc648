# Run by CPack once it has made the zip (CPACK_POST_BUILD_SCRIPTS in ReleasePackage.cmake),
# which it replaces with one that a second build of the same commit makes byte for byte:
# - Game.exe is stripped here, not by CPack's own strip, which writes the time of the run into
#   the program's header; with SOURCE_DATE_EPOCH=0 the strip keeps the linker's stamp, 0.
# - Every file takes the time of the commit (SOURCE_DATE_EPOCH when it is set), not the time
#   the build copied it; CPack's zip also records each file's access and change times, which
#   no one can fix, so the zip is written again by Info-ZIP's zip, with no extra fields (-X),
#   no folder entries (-D), the names in a fixed order and the times in UTC.
# Takes from CPackConfig.cmake: CPACK_GAME_STRIP, CPACK_GAME_ZIP, CPACK_GAME_SOURCE_DIR,
# CPACK_TEMPORARY_DIRECTORY (the staged files, the package's top folder in it) and
# CPACK_PACKAGE_FILES (the zip made from them).
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "failed (${result}): ${command}")
    endif()
endfunction()

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
    execute_process(COMMAND git -C "${CPACK_GAME_SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "neither SOURCE_DATE_EPOCH nor git gives the commit's time, which the package's files take")
endif()

set(staged "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE programs "${staged}/*.exe")
foreach(program IN LISTS programs)
    run("${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=0 "${CPACK_GAME_STRIP}" "${program}")
endforeach()

file(GLOB_RECURSE files RELATIVE "${staged}/.." "${staged}/*")
list(SORT files)
run(touch -d "@${epoch}" ${files} WORKING_DIRECTORY "${staged}/..")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(REMOVE "${package}")
    run("${CMAKE_COMMAND}" -E env TZ=UTC "${CPACK_GAME_ZIP}" -X -D -q "${package}" ${files}
        WORKING_DIRECTORY "${staged}/..")
endforeach()

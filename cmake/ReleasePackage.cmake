# The release package of the Windows program, a zip to unpack anywhere and start Game.exe from:
#   Game-<version>-win64/Game.exe, data/, ReadMe.txt, Licences/
# made by `cmake --build --preset windows --target package` as build/windows/Game-<version>-win64.zip.
#
# Licences/ holds the notices of what the linker put into Game.exe besides our own code: the
# parts of the toolchain that are linked statically. They are found from the link map, and
# their notices are the copyright files of the Debian packages those parts come from, so the
# package is made where dpkg knows them (the MinGW-w64 build on Debian).

if(NOT MINGW)
    message(STATUS "The release package is made by the MinGW-w64 build only: no package target")
    return()
endif()
find_program(GAME_ZIP zip)
if(NOT GAME_ZIP)
    message(STATUS "Info-ZIP's zip not found, which writes the package: no package target")
    return()
endif()
find_program(GAME_DPKG_QUERY dpkg-query)
if(NOT GAME_DPKG_QUERY)
    message(STATUS "dpkg-query not found, so the licence notices of the linked run times cannot be gathered: no package target")
    return()
endif()

set(GAME_LINK_MAP "${CMAKE_BINARY_DIR}/Game.map")
set(GAME_LICENCES_DIR "${CMAKE_BINARY_DIR}/Licences")
target_link_options(Game PRIVATE "LINKER:-Map=${GAME_LINK_MAP}")

add_custom_command(
    OUTPUT "${GAME_LICENCES_DIR}/ReadMe.txt"
    COMMAND "${CMAKE_COMMAND}" "-DLINK_MAP=${GAME_LINK_MAP}" "-DOUTPUT_DIR=${GAME_LICENCES_DIR}"
            -P "${PROJECT_SOURCE_DIR}/cmake/LicenceNotices.cmake"
    DEPENDS Game "${PROJECT_SOURCE_DIR}/cmake/LicenceNotices.cmake"
    COMMENT "Gathering the licence notices of what is linked into Game.exe"
    VERBATIM)
add_custom_target(LicenceNotices ALL DEPENDS "${GAME_LICENCES_DIR}/ReadMe.txt")

# Windows line ends, for Notepad.
configure_file("${PROJECT_SOURCE_DIR}/Resources/ReadMe.txt" "${CMAKE_BINARY_DIR}/ReadMe.txt"
    @ONLY NEWLINE_STYLE WIN32)

install(TARGETS Game RUNTIME DESTINATION .)
install(DIRECTORY "${GAME_DATA_DIR}/" DESTINATION data)
install(FILES "${CMAKE_BINARY_DIR}/ReadMe.txt" DESTINATION .)
install(DIRECTORY "${GAME_LICENCES_DIR}/" DESTINATION Licences)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Game)
set(CPACK_PACKAGE_VENDOR "${GAME_VENDOR}")
set(GAME_PACKAGE_NAME "Game-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_FILE_NAME "${GAME_PACKAGE_NAME}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
# The debugging information stays in the build; players get the program alone, stripped by
# ReproduciblePackage.cmake, which makes the zip again so that one commit always gives the
# same bytes.
set(CPACK_STRIP_FILES OFF)
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/ReproduciblePackage.cmake")
set(CPACK_GAME_STRIP "${CMAKE_STRIP}")
set(CPACK_GAME_ZIP "${GAME_ZIP}")
set(CPACK_GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
include(CPack)

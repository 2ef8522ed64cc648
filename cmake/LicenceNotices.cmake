# Gathers the licence notices of what the linker put into Game.exe from outside the project:
#   cmake -DLINK_MAP=<Game.map> -DOUTPUT_DIR=<dir> -P LicenceNotices.cmake
# The GNU linker's map names every archive a member was taken from, and every object file it
# loaded; each of those outside the build is looked up with dpkg, and the copyright file of
# its package is copied, with the common licence texts that the file refers to. ReadMe.txt
# says which linked file came from which package.
if(NOT LINK_MAP OR NOT OUTPUT_DIR)
    message(FATAL_ERROR "LicenceNotices.cmake needs LINK_MAP and OUTPUT_DIR")
endif()

file(STRINGS "${LINK_MAP}" map_lines)
set(linked_files "")
set(in_archive_list FALSE)
foreach(line IN LISTS map_lines)
    if(line MATCHES "^Archive member included")
        set(in_archive_list TRUE)
    elseif(line MATCHES "^(Discarded input sections|Memory Configuration|Linker script)")
        set(in_archive_list FALSE)
    endif()
    # "/path/libx.a(member.o)" at the start of a line names an archive that gave a member.
    if(in_archive_list AND line MATCHES "^(/[^(]+\\.a)\\(")
        list(APPEND linked_files "${CMAKE_MATCH_1}")
    # "LOAD /path/crt2.o": an object file loaded whole.
    elseif(line MATCHES "^LOAD (/.+\\.o)$")
        list(APPEND linked_files "${CMAKE_MATCH_1}")
    endif()
endforeach()
if(NOT linked_files)
    message(FATAL_ERROR "${LINK_MAP} names no archive or object file outside the build")
endif()

set(resolved "")
foreach(path IN LISTS linked_files)
    file(REAL_PATH "${path}" real)
    list(APPEND resolved "${real}")
endforeach()
list(REMOVE_DUPLICATES resolved)
list(SORT resolved)

file(REMOVE_RECURSE "${OUTPUT_DIR}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
set(listing "")
set(notices "")
foreach(path IN LISTS resolved)
    execute_process(COMMAND dpkg-query --search "${path}"
        OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0 OR NOT owner MATCHES "^([^:, ]+)(:[a-z0-9]+)?: ")
        message(FATAL_ERROR "No Debian package owns ${path}, which is linked into Game.exe: its licence is unknown")
    endif()
    set(package "${CMAKE_MATCH_1}")
    # Several packages of one source share its documentation directory, through a link.
    file(REAL_PATH "/usr/share/doc/${package}/copyright" copyright)
    if(NOT EXISTS "${copyright}")
        message(FATAL_ERROR "The package ${package}, which gives ${path}, has no copyright file")
    endif()
    get_filename_component(doc_dir "${copyright}" DIRECTORY)
    get_filename_component(notice_name "${doc_dir}" NAME)
    get_filename_component(file_name "${path}" NAME)
    string(APPEND listing "  ${file_name}  (Debian package ${package}): ${notice_name}.txt\n")
    list(APPEND notices "${notice_name}=${copyright}")
endforeach()
list(REMOVE_DUPLICATES notices)

set(common_licences "")
foreach(notice IN LISTS notices)
    string(REGEX MATCH "^[^=]+" name "${notice}")
    string(REGEX REPLACE "^[^=]+=" "" copyright "${notice}")
    file(READ "${copyright}" text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${OUTPUT_DIR}/${name}.txt" "${text}")
    # Debian's copyright files name the long licences by their place on a Debian system.
    string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9+-]+([.][0-9]+)?" referred "${text}")
    list(APPEND common_licences ${referred})
endforeach()
list(REMOVE_DUPLICATES common_licences)
set(common_listing "")
foreach(licence IN LISTS common_licences)
    if(NOT EXISTS "${licence}")
        message(FATAL_ERROR "A copyright file refers to ${licence}, which is not there")
    endif()
    get_filename_component(name "${licence}" NAME)
    file(READ "${licence}" text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${OUTPUT_DIR}/common-licenses/${name}.txt" "${text}")
    string(APPEND common_listing "  common-licenses/${name}.txt  (${licence})\n")
endforeach()

set(readme "Game.exe is linked statically with these parts of the MinGW-w64 tool chain it was
built with; the copyright and licence notice of each is in the file named after it:

${listing}
Those notices refer to these licence texts, which are here too:

${common_listing}")
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE "${OUTPUT_DIR}/ReadMe.txt" "${readme}")

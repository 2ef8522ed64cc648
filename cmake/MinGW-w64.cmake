# Cross build of the Windows program with MinGW-w64; the tests run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model where the system offers both: its C++ run time has std::mutex,
# which GoogleTest needs; the win32 model of Debian's GCC 12 has none.
if(EXISTS /usr/bin/${MINGW_PREFIX}-g++-posix)
    set(CMAKE_C_COMPILER ${MINGW_PREFIX}-gcc-posix)
    set(CMAKE_CXX_COMPILER ${MINGW_PREFIX}-g++-posix)
else()
    set(CMAKE_C_COMPILER ${MINGW_PREFIX}-gcc)
    set(CMAKE_CXX_COMPILER ${MINGW_PREFIX}-g++)
endif()
set(CMAKE_RC_COMPILER ${MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# No MinGW DLLs needed beside the program: the C and C++ run times are linked in.
# Two builds of one commit make the same Game.exe byte for byte, so that the release package
# can be made again and compared: the linker writes 0 as the time stamp (Windows reads it only
# for bound imports, which the program has none of), and the debugging information names the
# build folder, the compiler's working directory, as "." (the sources keep their full paths,
# for the debugger).
# Options of every target rather than cached flags, so that a build folder configured before
# has them too.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
add_link_options("LINKER:--no-insert-timestamp")
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fdebug-prefix-map=${CMAKE_BINARY_DIR}=.>")

# The tests run the Windows programs through Wine in the project's prefix, build/wine-prefix,
# as the scripts do, not in the user's ~/.wine: WINE_EXECUTABLE is a launcher that sets it
# (and honours a WINEPREFIX given).
find_program(GAME_WINE NAMES wine)
if(GAME_WINE)
    set(WINE_EXECUTABLE "${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/wine-in-project-prefix.sh")
    set(CMAKE_CROSSCOMPILING_EMULATOR "${WINE_EXECUTABLE}")
endif()

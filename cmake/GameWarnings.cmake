# Warnings on, and errors, for our own code only (not for GoogleTest or system headers).
add_library(GameWarnings INTERFACE)
if(MSVC)
    target_compile_options(GameWarnings INTERFACE /W4 /WX /permissive-)
else()
    target_compile_options(GameWarnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Werror)
endif()

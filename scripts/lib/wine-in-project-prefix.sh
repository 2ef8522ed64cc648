#!/usr/bin/env bash
# Runs a Windows program under Wine as the scripts do: in the project's own prefix,
# build/wine-prefix (made on first use), unless WINEPREFIX names another.
#   scripts/lib/wine-in-project-prefix.sh <program.exe> [arguments...]
# The Windows build runs its tests with it (cmake/MinGW-w64.cmake), so that they never use
# the user's own ~/.wine, whatever starts them: the test command, the workflow preset, ctest.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
use_wine_prefix "${WINEPREFIX:-}"
make_wine_prefix || exit 1
exec wine "$@"

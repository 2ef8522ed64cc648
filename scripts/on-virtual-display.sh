#!/usr/bin/env bash
# Runs a command where the tests can run without a desktop: on a virtual X display with
# openbox, as the test command provides, and with the project's Wine prefix when Wine is
# installed. For example:
#   scripts/on-virtual-display.sh cmake --workflow --preset linux
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
[ $# -gt 0 ] || { echo "usage: $0 <command> [argument...]" >&2; exit 2; }

trap 'stop_wine; stop_virtual_display' EXIT
start_virtual_display
if command -v wine >/dev/null; then
    prepare_wine_prefix || exit 1
fi
"$@"

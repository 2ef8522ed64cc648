# The one check that the tests needing the X display depend on: without a display they would
# each fail on their own, in words about windows and boxes; this says once what to do.
#   bash DisplayAnswers.sh <build directory, as the hint names it>
source "$(dirname "$0")/../../scripts/lib/common.sh"
display_is_usable && exit 0
if [ -z "${DISPLAY:-}" ]; then
    why="DISPLAY is not set"
else
    why="no X server answers at DISPLAY=$DISPLAY"
fi
echo "no X display for the tests ($why): run them on a virtual one with scripts/on-virtual-display.sh ctest --test-dir $1"
exit 1

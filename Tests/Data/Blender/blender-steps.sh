# Sourced by the Blender tests, for the steps they share.

# Sets `blender` to Debian's Blender, or, where it is not installed, says what is skipped and
# exits 77 (skipped).
#   find_blender "the round trip through Blender"
find_blender() {
    if ! blender=$(command -v blender); then
        echo "blender is not installed (the Debian packages blender and python3-numpy, from"
        echo "scripts/install-dependencies.sh assets): $1 is skipped"
        exit 77
    fi
}

# Runs a Python script in Blender, headless, into an empty OUTPUT_DIRECTORY; its output goes
# into OUTPUT_DIRECTORY/blender.log, shown, with a line of what failed, when it fails.
#   run_blender_script "make or export the model" SCRIPT OUTPUT_DIRECTORY [ARGUMENT...]
run_blender_script() {
    local doing=$1 script=$2 output=$3
    shift 3
    rm -rf "$output"
    mkdir -p "$output"
    if ! "$blender" -b --factory-startup --python-exit-code 1 --python "$script" -- "$@" \
            >"$output/blender.log" 2>&1; then
        cat "$output/blender.log"
        echo "Blender failed to $doing (its output is above)"
        exit 1
    fi
}

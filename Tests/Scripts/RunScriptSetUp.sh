# What scripts/run.sh does before it builds anything, on a copy of the scripts in a scratch
# folder (so that the checkout's own lock and build folder are not touched):
# - a second run in one checkout says that another is going on, and waits for it;
# - a user who is not root, with packages missing, is told what is missing and nothing is
#   said to be installed first.
#   bash RunScriptSetUp.sh <source directory> <scratch directory>
set -u
SOURCE=$1 SCRATCH=$2
FAILED=0
fail() { echo "FAILED: $*" >&2; FAILED=1; }

rm -rf "$SCRATCH"
mkdir -p "$SCRATCH/checkout/build" "$SCRATCH/fakes"
cp -r "$SOURCE/scripts" "$SCRATCH/checkout/"
RUN="$SCRATCH/checkout/scripts/run.sh"

# 1. A run that finds the lock held waits, and says why.
flock "$SCRATCH/checkout/build/run.lock" sleep 5 &
holder=$!
sleep 0.5
output=$(timeout 2 bash "$RUN" 2>&1)
status=$?
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
[ "$status" -eq 124 ] || fail "a second run did not wait for the first (exit code $status): $output"
grep -qF "another scripts/run.sh is going on in this checkout" <<<"$output" ||
    fail "a second run did not say why it waits: $output"

# 2. Not root, the run group installed and the virtual display's packages missing, no DISPLAY.
cat >"$SCRATCH/fakes/dpkg-query" <<'FAKE'
#!/bin/sh
# The last argument is the package; the virtual display's are missing.
for package; do :; done
case $package in
    xvfb|openbox|xdotool|wmctrl|imagemagick) exit 1 ;;
esac
printf 'install ok installed'
FAKE
cat >"$SCRATCH/fakes/id" <<'FAKE'
#!/bin/sh
echo 1000
FAKE
chmod +x "$SCRATCH/fakes/dpkg-query" "$SCRATCH/fakes/id"
stdout=$(env -u DISPLAY PATH="$SCRATCH/fakes:$PATH" timeout 20 bash "$RUN" 2>"$SCRATCH/stderr")
status=$?
stderr=$(cat "$SCRATCH/stderr")
[ "$status" -eq 1 ] || fail "with packages missing the run did not stop with exit code 1 (it gave $status)"
if grep -q "are installed" <<<"$stdout$stderr"; then
    fail "packages were said to be installed before the missing ones were named: $stdout"
fi
grep -qF "These packages are missing: xvfb openbox xdotool wmctrl imagemagick" <<<"$stderr" ||
    fail "the missing packages were not named on standard error: $stderr"

[ "$FAILED" = 0 ] && echo "ok: run.sh waits for another run, and names missing packages first"
exit $FAILED

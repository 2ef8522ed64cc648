# Checks the OpenGL object hygiene of a traced run, as `apitrace dump -v --multiline=no`
# prints it: every vertex array, buffer, shader and program that the run makes is deleted
# exactly once, while it is alive, before its context is destroyed; no glGetError gives
# anything but GL_NO_ERROR; and the context is destroyed at all.
#   awk -f ObjectLifetimes.awk DUMP
# Prints a summary and exits 0 when everything holds; else prints FAIL lines and exits 1.

function fail(message) {
    printf "FAIL: call %s: %s\n", $1, message > "/dev/stderr"
    failures++
}

# "&5" for one name, "{5, 6}" for several, as apitrace prints the arrays of names.
function namesIn(text, names,    list, count, i) {
    delete names
    if (match(text, /= &[0-9]+/)) {
        names[1] = substr(text, RSTART + 3, RLENGTH - 3)
        return 1
    }
    if (match(text, /= \{[0-9, ]*\}/)) {
        list = substr(text, RSTART + 3, RLENGTH - 4)
        count = split(list, names, /, */)
        return count
    }
    return 0
}

function made(kind, name) {
    if (name == 0) {
        fail(kind " 0 made")
        return
    }
    if ((kind, name) in alive) {
        fail(kind " " name " made while it is still alive")
    }
    alive[kind, name] = $1
    madeCount[kind]++
}

function deleted(kind, name) {
    if (name == 0) {
        return  # deleting name 0 is allowed and does nothing
    }
    if (!((kind, name) in alive)) {
        fail(kind " " name " deleted, but it is not alive (never made, or deleted before)")
        return
    }
    delete alive[kind, name]
    deletedCount[kind]++
}

function deleteEach(kind, text,    names, count, i) {
    count = namesIn(text, names)
    for (i = 1; i <= count; i++) {
        deleted(kind, names[i] + 0)
    }
}

function makeEach(kind, text,    names, count, i) {
    count = namesIn(text, names)
    for (i = 1; i <= count; i++) {
        made(kind, names[i] + 0)
    }
}

function checkNothingAlive(when,    key, parts) {
    for (key in alive) {
        split(key, parts, SUBSEP)
        fail(parts[1] " " parts[2] " (made by call " alive[key] ") is still alive " when)
    }
}

$2 ~ /^glGenVertexArrays\(/ { makeEach("vertex array", $0) }
$2 ~ /^glGenBuffers\(/ { makeEach("buffer", $0) }
$2 ~ /^glCreateShader\(/ { made("shader", $NF + 0) }
$2 ~ /^glCreateProgram\(/ { made("program", $NF + 0) }
$2 ~ /^glDeleteVertexArrays\(/ { deleteEach("vertex array", $0) }
$2 ~ /^glDeleteBuffers\(/ { deleteEach("buffer", $0) }
$2 ~ /^glDeleteShader\(/ && match($0, /shader = [0-9]+/) { deleted("shader", substr($0, RSTART + 9, RLENGTH - 9) + 0) }
$2 ~ /^glDeleteProgram\(/ && match($0, /program = [0-9]+/) { deleted("program", substr($0, RSTART + 10, RLENGTH - 10) + 0) }

$2 ~ /^glGetError\(/ {
    errorChecks++
    if ($0 !~ /= GL_NO_ERROR$/) {
        fail("glGetError gave " $NF)
    }
}

$2 ~ /^glXDestroyContext\(/ {
    contextsDestroyed++
    checkNothingAlive("when the context is destroyed")
}

END {
    if (contextsDestroyed == 0) {
        fail("the context is never destroyed")
        checkNothingAlive("at the end of the trace")
    }
    if (madeCount["program"] == 0) {
        fail("no program is made: this is not a run of the game")
    }
    if (failures > 0) {
        exit 1
    }
    printf "%d vertex arrays, %d buffers, %d shaders, %d programs made, each deleted once; %d error checks, all GL_NO_ERROR\n",
        madeCount["vertex array"], madeCount["buffer"], madeCount["shader"], madeCount["program"], errorChecks
}

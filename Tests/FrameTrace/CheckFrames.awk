# Checks the OpenGL calls of a traced run of the game, as `apitrace dump -v --multiline=no`
# prints them, against what every frame must send:
#   the clear: glClearColor(0, 0, 0, 1), glDepthMask(GL_TRUE), glClearDepth(1),
#     glClear(colour | depth), glGetError;
#   for each object in list order: glUseProgram, every render state of the effect, on or
#     off, in the order of their bits, the material's colour, the three matrices,
#     glBindVertexArray, glDrawElements of the mesh's index count;
#   then the swap.
# Every complete frame (one that ends with a swap) must be exactly that, with the programs
# and vertex arrays that the start-up made for the objects, in the order it made them.
# Over the whole run: every glGetError gives GL_NO_ERROR, and every program, shader, vertex
# array, buffer and context made is deleted once.
#
#   awk -v expectations=FILE [-v min_frames=N] -f CheckFrames.awk DUMP
# FILE holds one line per object, in list order: name flags r,g,b,a x,y,z index-count.
# Prints a summary and exits 0 when everything holds; else prints FAIL lines and exits 1.

function fail(message) {
    printf "FAIL: %s\n", message > "/dev/stderr"
    failures++
    if (failures >= 12) {
        printf "FAIL: giving up after %d failures\n", failures > "/dev/stderr"
        gaveUp = 1
        exit 1
    }
}

# A call as the messages show it: long ones (lists of configurations) cut short.
function shown(text) { return length(text) > 300 ? substr(text, 1, 300) "..." : text }

function abs(v) { return v < 0 ? -v : v }

function readExpectations(    line, f, n, c, p) {
    objects = 0
    while ((getline line < expectations) > 0) {
        if (line ~ /^[ \t]*(#|$)/)
            continue
        n = split(line, f, /[ \t]+/)
        if (n != 5) {
            print "FAIL: bad expectation line: " line > "/dev/stderr"
            gaveUp = 1
            exit 2
        }
        objectName[objects] = f[1]
        objectFlags[objects] = f[2] + 0
        split(f[3], c, ",")
        objectColour[objects] = c[1] ", " c[2] ", " c[3] ", " c[4]
        split(f[4], p, ",")
        objectX[objects] = p[1]; objectY[objects] = p[2]; objectZ[objects] = p[3]
        objectCount[objects] = f[5] + 0
        objects++
    }
    close(expectations)
    if (objects == 0) {
        print "FAIL: no objects in " expectations > "/dev/stderr"
        gaveUp = 1
        exit 2
    }
}

# The names a glGen*/glDelete* call passes: "&5" for one, "{5, 6}" for several.
function namesOf(text, names,    list) {
    if (match(text, /= &[0-9]+/))
        list = substr(text, RSTART + 3, RLENGTH - 3)
    else if (match(text, /= \{[0-9, ]*\}/))
        list = substr(text, RSTART + 3, RLENGTH - 4)
    else
        return 0
    gsub(/ /, "", list)
    return split(list, names, ",")
}

function created(kind, text, call,    names, n, i) {
    n = namesOf(text, names)
    for (i = 1; i <= n; i++) {
        if ((kind SUBSEP names[i]) in live)
            fail(sprintf("call %s makes %s %s, which is already live", call, kind, names[i]))
        live[kind, names[i]] = call
        made[kind]++
    }
}

function createdOne(kind, name, call) {
    live[kind, name] = call
    made[kind]++
}

function deleted(kind, text, call,    names, n, i) {
    n = namesOf(text, names)
    for (i = 1; i <= n; i++)
        deletedOne(kind, names[i], call)
}

function deletedOne(kind, name, call) {
    if (name == 0)
        return
    if (!((kind SUBSEP name) in live)) {
        fail(sprintf("call %s deletes %s %s, which is not live (never made, or deleted before)", call, kind, name))
        return
    }
    delete live[kind, name]
}

function argument(text, key,    rest) {
    if (!match(text, key " = [^,)]+"))
        return ""
    rest = substr(text, RSTART + length(key) + 3, RLENGTH - length(key) - 3)
    return rest
}

# Expected lines: exact text, except that the numbers inside "value = {...}" are compared
# with a tolerance (the dump prints floats to about seven digits).
function expect(text, what) {
    expectedCount++
    expected[expectedCount] = text
    expectedWhat[expectedCount] = what
}

function matrix(m,    i, s) {
    s = m[0]
    for (i = 1; i < 16; i++)
        s = s ", " m[i]
    return s
}

function identity(m,    i) {
    for (i = 0; i < 16; i++)
        m[i] = (i % 5 == 0) ? 1 : 0
}

function location(program, name, what,    key) {
    key = program SUBSEP name
    if (!(key in uniformLocation)) {
        fail(sprintf("program %s (%s) never had the location of %s looked up", program, what, name))
        return -1
    }
    if (uniformLocation[key] == -1)
        fail(sprintf("program %s (%s) has no uniform %s (location -1)", program, what, name))
    return uniformLocation[key]
}

function buildExpectedFrame(    i, flags, program, vao, what, m, halfFov, f, near, far, aspect) {
    if (programsMade < objects || vaosMade < objects) {
        fail(sprintf("the start-up made %d programs and %d vertex arrays before the first frame, expected %d of each (one per object)", programsMade, vaosMade, objects))
        gaveUp = 1
        exit 1
    }
    aspect = 4 / 3; halfFov = atan2(1, 1) * 4 / 6; near = 0.1; far = 100
    f = cos(halfFov) / sin(halfFov)

    expect("glClearColor(red = 0, green = 0, blue = 0, alpha = 1)", "the clear colour")
    expect("glDepthMask(flag = GL_TRUE)", "depth writes on before the clear")
    expect("glClearDepth(depth = 1)", "the clear depth")
    expect("glClear(mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)", "the clear")
    expect("glGetError() = GL_NO_ERROR", "the clear's error check")
    for (i = 0; i < objects; i++) {
        program = programOrder[i + 1]
        vao = vaoOrder[i + 1]
        flags = objectFlags[i]
        what = sprintf("object %d (%s, flags 0x%02X)", i, objectName[i], flags)
        expect("glUseProgram(program = " program ")", what ": its program")
        if (int(flags / 1) % 2) {
            expect("glEnable(cap = GL_BLEND)", what ": blending")
            expect("glBlendFunc(sfactor = GL_SRC_ALPHA, dfactor = GL_ONE_MINUS_SRC_ALPHA)", what ": blend function")
        } else
            expect("glDisable(cap = GL_BLEND)", what ": blending")
        if (int(flags / 2) % 2) {
            expect("glEnable(cap = GL_DEPTH_TEST)", what ": depth test")
            expect("glDepthFunc(func = GL_LEQUAL)", what ": depth function")
        } else
            expect("glDisable(cap = GL_DEPTH_TEST)", what ": depth test")
        expect("glDepthMask(flag = " (int(flags / 4) % 2 ? "GL_TRUE" : "GL_FALSE") ")", what ": depth writing")
        if (int(flags / 8) % 2) {
            expect("glEnable(cap = GL_CULL_FACE)", what ": culling")
            expect("glFrontFace(mode = GL_CCW)", what ": front faces")
        } else
            expect("glDisable(cap = GL_CULL_FACE)", what ": culling")
        expect("glUniform4fv(location = " location(program, "g_Color", what) ", count = 1, value = {" objectColour[i] "})", what ": the material's g_Color")

        identity(m)
        m[3] = objectX[i]; m[7] = objectY[i]; m[11] = objectZ[i]
        expect("glUniformMatrix4fv(location = " location(program, "g_Local_To_World", what) ", count = 1, transpose = GL_FALSE, value = {" matrix(m) "})", what ": local-to-world")
        identity(m)
        m[11] = -10
        expect("glUniformMatrix4fv(location = " location(program, "g_World_To_View", what) ", count = 1, transpose = GL_FALSE, value = {" matrix(m) "})", what ": world-to-view, camera at (0, 0, 10)")
        identity(m)
        m[0] = f / aspect; m[5] = f; m[10] = (far + near) / (near - far); m[11] = 2 * far * near / (near - far)
        m[14] = -1; m[15] = 0
        expect("glUniformMatrix4fv(location = " location(program, "g_View_To_Screen", what) ", count = 1, transpose = GL_FALSE, value = {" matrix(m) "})", what ": view-to-screen, 60 degrees at 4/3, 0.1 to 100")

        expect("glBindVertexArray(array = " vao ")", what ": its mesh's vertex array")
        expect("glDrawElements(mode = GL_TRIANGLES, count = " objectCount[i] ", type = GL_UNSIGNED_INT, indices = NULL)", what ": the draw of its " objectCount[i] " indices")
        if (elementBytes[vao] != 4 * objectCount[i])
            fail(sprintf("the index buffer of vertex array %s (%s) holds %d bytes, expected %d for %d indices", vao, what, elementBytes[vao], 4 * objectCount[i], objectCount[i]))
    }
    expectedBuilt = 1
}

# After the last frame, each object in list order gives back its material's program, then
# its mesh's vertex array, all before the context goes.
function checkTearDown(    i, n, k, wanted, misordered) {
    n = 0
    for (i = 0; i < objects; i++) {
        wanted[++n] = "glDeleteProgram(program = " programOrder[i + 1] ")"
        wanted[++n] = "glDeleteVertexArrays(n = 1, arrays = &" vaoOrder[i + 1] ")"
    }
    k = 0
    for (i = 1; i <= segmentLength; i++) {
        if (segment[i] ~ /^(glDeleteProgram|glDeleteVertexArrays)\(/) {
            if (++k <= n && segment[i] != wanted[k] && !misordered++)
                fail(sprintf("the tear-down's deletion %d is call %s `%s`; expected `%s` (object by object in list order: the program, then the vertex array)", k, segmentCall[i], shown(segment[i]), wanted[k]))
        } else if (segment[i] ~ /^(glXDestroyContext|wglDeleteContext)\(/ && k < n && !misordered++)
            fail(sprintf("call %s `%s` destroys the context before `%s`", segmentCall[i], shown(segment[i]), wanted[k + 1]))
    }
    if (k != n)
        fail(sprintf("the tear-down deletes %d programs and vertex arrays, expected %d", k, n))
}

# glClear's bits may be printed in either order.
function canonical(text) {
    if (text == "glClear(mask = GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT)")
        return "glClear(mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)"
    return text
}

function same(found, wanted,    fa, wa, fv, wv, nf, nw, i) {
    found = canonical(found)
    if (found == wanted)
        return 1
    if (index(wanted, "value = {") == 0 || index(found, "value = {") == 0)
        return 0
    split(found, fa, "value = \\{"); split(wanted, wa, "value = \\{")
    if (fa[1] != wa[1])
        return 0
    sub(/\}\)$/, "", fa[2]); sub(/\}\)$/, "", wa[2])
    nf = split(fa[2], fv, ", "); nw = split(wa[2], wv, ", ")
    if (nf != nw)
        return 0
    for (i = 1; i <= nw; i++)
        if (abs(fv[i] - wv[i]) > 1e-5 * (1 + abs(wv[i])))
            return 0
    return 1
}

function checkFrame(first, last, swapCall,    i, j, n) {
    n = last - first + 1
    for (j = 1; j <= expectedCount && j <= n; j++) {
        i = first + j - 1
        if (!same(segment[i], expected[j])) {
            fail(sprintf("frame %d (calls %s to %s): call %s is `%s`; expected `%s` (%s)", frames + 1, segmentCall[first], swapCall, segmentCall[i], shown(segment[i]), expected[j], expectedWhat[j]))
            return
        }
    }
    if (n > expectedCount)
        fail(sprintf("frame %d: call %s `%s` comes after the last draw, before the swap (call %s)", frames + 1, segmentCall[first + expectedCount], shown(segment[first + expectedCount]), swapCall))
    else if (n < expectedCount)
        fail(sprintf("frame %d: the swap (call %s) comes where `%s` was expected (%s)", frames + 1, swapCall, expected[n + 1], expectedWhat[n + 1]))
}

function endOfFrame(swapCall,    i, clearAt) {
    clearAt = 0
    for (i = 1; i <= segmentLength; i++)
        if (segment[i] ~ /^glClearColor\(/) {
            clearAt = i
            break
        }
    if (!clearAt) {
        fail(sprintf("swap %s (call %s) ends no frame: no clear since the previous swap", swaps + 1, swapCall))
    } else {
        # Before the first frame come the start-up's calls; between frames, nothing.
        if (swaps > 0 && clearAt > 1)
            fail(sprintf("call %s `%s` comes between a swap and the next frame's clear", segmentCall[1], segment[1]))
        if (!expectedBuilt)
            buildExpectedFrame()
        checkFrame(clearAt, segmentLength, swapCall)
        frames++
    }
    swaps++
    segmentLength = 0
}

BEGIN {
    if (expectations == "") {
        print "usage: awk -v expectations=FILE -f CheckFrames.awk DUMP" > "/dev/stderr"
        gaveUp = 1
        exit 2
    }
    if (min_frames == "")
        min_frames = 3
    readExpectations()
}

/^\/\// || /^[ \t]*$/ { next }
/ \/\/ fake$/ { next }   # calls that apitrace itself adds to the trace

{
    call = $1
    text = $0
    sub(/^[0-9]+ /, "", text)
    function_ = text
    sub(/\(.*/, "", function_)
}

function_ == "glGetError" {
    errorChecks++
    if (text !~ /= GL_NO_ERROR$/)
        fail(sprintf("call %s: %s", call, shown(text)))
}
function_ == "glCreateProgram" {
    match(text, /= [0-9]+$/)
    name = substr(text, RSTART + 2)
    createdOne("program", name, call)
    if (!expectedBuilt)
        programOrder[++programsMade] = name
}
function_ == "glDeleteProgram" { deletedOne("program", argument(text, "program"), call) }
function_ == "glCreateShader" {
    match(text, /= [0-9]+$/)
    createdOne("shader", substr(text, RSTART + 2), call)
}
function_ == "glDeleteShader" { deletedOne("shader", argument(text, "shader"), call) }
function_ == "glGenVertexArrays" {
    n = namesOf(text, names)
    for (k = 1; k <= n && !expectedBuilt; k++)
        vaoOrder[++vaosMade] = names[k]
    created("vertex array", text, call)
}
function_ == "glDeleteVertexArrays" { deleted("vertex array", text, call) }
function_ == "glGenBuffers" { created("buffer", text, call) }
function_ == "glDeleteBuffers" { deleted("buffer", text, call) }
function_ ~ /^(glXCreateContext|glXCreateNewContext|glXCreateContextAttribsARB|wglCreateContext|wglCreateContextAttribsARB)$/ {
    if (text !~ /= (NULL|0)$/)
        contexts++
}
function_ ~ /^(glXDestroyContext|wglDeleteContext)$/ { contexts-- }
function_ ~ /^(glXMakeCurrent|glXMakeContextCurrent|wglMakeCurrent)$/ { current = argument(text, "ctx") != "NULL" }
function_ ~ /^gl[A-WYZ]/ && !current {
    fail(sprintf("call %s `%s` comes with no OpenGL context current", call, shown(text)))
}
function_ == "glGetUniformLocation" {
    match(text, /= -?[0-9]+$/)
    value = substr(text, RSTART + 2) + 0
    name = argument(text, "name")
    gsub(/"/, "", name)
    uniformLocation[argument(text, "program"), name] = value
}
!expectedBuilt && function_ == "glBindVertexArray" { boundVao = argument(text, "array") }
!expectedBuilt && function_ == "glBufferData" && argument(text, "target") == "GL_ELEMENT_ARRAY_BUFFER" {
    elementBytes[boundVao] = argument(text, "size") + 0
}

function_ ~ /^(glXSwapBuffers|wglSwapBuffers|SwapBuffers|wglSwapLayerBuffers)$/ {
    endOfFrame(call)
    next
}
{
    segment[++segmentLength] = text
    segmentCall[segmentLength] = call
}

END {
    if (gaveUp)
        exit
    if (frames < min_frames)
        fail(sprintf("the trace holds %d complete frames, expected at least %d", frames, min_frames))
    # After the last swap: the tear-down, which draws nothing.
    for (i = 1; i <= segmentLength; i++)
        if (segment[i] ~ /^(glDrawElements|glClear)\(/)
            fail(sprintf("call %s `%s` comes after the last swap", segmentCall[i], shown(segment[i])))
    checkTearDown()
    for (key in live) {
        split(key, parts, SUBSEP)
        fail(sprintf("%s %s, made by call %s, is never deleted", parts[1], parts[2], live[key]))
    }
    if (contexts != 0)
        fail(sprintf("%d OpenGL contexts are left undestroyed", contexts))
    if (failures)
        exit 1
    printf "%d complete frames, each the clear, the %d draws in list order and the swap\n", frames, objects
    printf "then, object by object, its program and its vertex array deleted, before the context\n"
    printf "%d glGetError calls, all GL_NO_ERROR\n", errorChecks
    printf "deleted once each: %d programs, %d shaders, %d vertex arrays, %d buffers; every context destroyed\n", made["program"], made["shader"], made["vertex array"], made["buffer"]
}

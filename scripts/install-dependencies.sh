#!/usr/bin/env bash
# Installs, on Debian 12, the packages of the named groups that are missing:
#   scripts/install-dependencies.sh [group...]     (no group: all of them)
#   run        building and running the native game
#   headless   running it without a desktop: the virtual display and the tools that drive it
#   wine       building Game.exe with MinGW-w64 and running it under Wine
#   test       the test command's tools: sanitizers, libFuzzer, GoogleTest, tracers, valgrind,
#              and clang-format for the lines a change touches
#   assets     the asset builder and the shader checks
#   bench      the benchmarks
# As root it installs what is missing; otherwise it prints the command to run and fails
# when something is missing. When everything is there it does nothing.
set -u

# The compiler, CMake, Ninja and the X11 and OpenGL development packages, with Mesa's drivers;
# xdpyinfo (x11-utils) tells whether the X display in DISPLAY answers; Xft and the DejaVu
# fonts draw the message boxes' text in every common script.
RUN_PACKAGES=(cmake ninja-build g++ libx11-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri x11-utils
    libxft-dev fonts-dejavu-core)

# The virtual display, its window manager, and the tools that type into the game and take
# its picture.
HEADLESS_PACKAGES=(xvfb openbox xdotool wmctrl imagemagick)

# The MinGW-w64 cross compiler (both thread models: the posix one has std::mutex), Wine, and
# Info-ZIP's zip, which writes the release package with nothing in it that changes from build
# to build.
WINE_PACKAGES=(g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 zip)

# Clang 14 with its sanitizer and libFuzzer run times, GoogleTest (its sources too, built for
# the Windows tests), XTest (tests type keys with it), OpenGL call traces, the memory checker,
# and clang-format, which `git clang-format` runs on the lines of a change.
TEST_PACKAGES=(clang clang-14 libclang-rt-14-dev libfuzzer-14-dev libgtest-dev googletest
    libxtst-dev xauth apitrace apitrace-tracers valgrind clang-format)

# The asset builder: assimp reads the FBX, COLLADA and PLY models that exporters write; the
# builder's own glTF reader parses JSON with nlohmann-json and decodes compressed buffers with
# meshoptimizer and Draco; glslang compiles the shaders that materials are checked against;
# glslangValidator is the reference compiler; libpng and libjpeg-turbo decode the base-colour
# textures of models. Blender, headless, exports the model of the
# round-trip test (its glTF exporter needs numpy); gltfpack and npm's gltf-transform (below)
# optimise that export for the optimiser test.
ASSETS_PACKAGES=(libassimp-dev nlohmann-json3-dev libmeshoptimizer-dev libdraco-dev glslang-dev glslang-tools
    libpng-dev libjpeg62-turbo-dev blender python3-numpy gltfpack)

# gltf-transform, from npm, installed into the build folder (not system-wide) at this version;
# npm is Debian's package where no other Node.js (one that brings its own npm) is installed.
GLTF_TRANSFORM_PACKAGE=@gltf-transform/cli@4
GLTF_TRANSFORM_PREFIX=build/node-tools

# Google Benchmark; GLFW for the peer of the demo scene, gnuplot for the frame-time plot.
BENCH_PACKAGES=(libbenchmark-dev libglfw3-dev gnuplot-nox)

ALL_GROUPS=(run headless wine test assets bench)

is_installed() {
    [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=("${ALL_GROUPS[@]}")
packages=()
for group in "${groups[@]}"; do
    case $group in
        run) packages+=("${RUN_PACKAGES[@]}") ;;
        headless) packages+=("${HEADLESS_PACKAGES[@]}") ;;
        wine) packages+=("${WINE_PACKAGES[@]}") ;;
        test) packages+=("${TEST_PACKAGES[@]}") ;;
        assets) packages+=("${ASSETS_PACKAGES[@]}") ;;
        bench) packages+=("${BENCH_PACKAGES[@]}") ;;
        *) echo "usage: $0 [${ALL_GROUPS[*]}]... (unknown group: $group)" >&2; exit 2 ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    is_installed "$package" || missing+=("$package")
done
for group in "${groups[@]}"; do
    if [ "$group" = assets ] && ! command -v npm >/dev/null; then
        missing+=(npm)
    fi
done

# The npm tool of the assets group, once Debian's npm is there.
install_node_tools() {
    local root
    root=$(cd "$(dirname "$0")/.." && pwd)
    for group in "${groups[@]}"; do
        [ "$group" = assets ] || continue
        [ -x "$root/$GLTF_TRANSFORM_PREFIX/node_modules/.bin/gltf-transform" ] && return 0
        echo "==> installing $GLTF_TRANSFORM_PACKAGE into $GLTF_TRANSFORM_PREFIX"
        npm install --no-audit --no-fund --prefix "$root/$GLTF_TRANSFORM_PREFIX" "$GLTF_TRANSFORM_PACKAGE" || return 1
    done
    return 0
}

if [ ${#missing[@]} -eq 0 ]; then
    echo "==> all ${#packages[@]} packages of ${groups[*]} are installed"
    install_node_tools || exit 1
    exit 0
fi

command="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing: ${missing[*]}" >&2
    echo "Install them as root with:" >&2
    echo "    apt-get update && $command" >&2
    exit 1
fi

echo "==> installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update || exit 1
apt-get install -y --no-install-recommends "${missing[@]}" || exit 1
install_node_tools || exit 1

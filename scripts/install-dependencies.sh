#!/usr/bin/env bash
# Installs, on Debian 12, every package that building, testing and running the game needs.
# As root it installs what is missing; otherwise it prints the command to run and fails
# when something is missing. When everything is there it does nothing.
set -u

PACKAGES=(
    # Build tools and compilers: GCC for the native build, Clang 14 with its sanitizer and
    # libFuzzer run times for the sanitize build, MinGW-w64 for Game.exe.
    cmake ninja-build g++ clang clang-14 libclang-rt-14-dev libfuzzer-14-dev
    g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    # Libraries: GoogleTest (its sources too, built for the Windows tests), Google Benchmark,
    # X11 with XTest (tests type keys with it), OpenGL and GLU headers, Mesa's software
    # renderer, and the OBJ reader of the asset builder.
    libgtest-dev googletest libbenchmark-dev libx11-dev libxext-dev libxtst-dev
    libgl-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri libtinyobjloader-dev
    # Running Game.exe.
    wine wine64
    # The virtual display, its window manager, and the tools that drive and look at the game.
    xvfb xauth openbox xdotool wmctrl imagemagick x11-utils
    # Checking tools: OpenGL call traces, shader compiler, memory checker.
    apitrace apitrace-tracers glslang-tools valgrind
    # The benchmarks: the peer written with GLFW, and the frame-time plot.
    libglfw3-dev gnuplot-nox
)

is_installed() {
    [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

missing=()
for package in "${PACKAGES[@]}"; do
    is_installed "$package" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "==> all ${#PACKAGES[@]} packages the project needs are installed"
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
# shellcheck disable=SC2086
apt-get install -y --no-install-recommends "${missing[@]}" || exit 1

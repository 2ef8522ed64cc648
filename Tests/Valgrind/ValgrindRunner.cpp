// The whole program for the memory checker, with a fixed number of frames: RunApplication as
// WinMain calls it, with keys held that move and turn the pyramid and move the camera, and Esc
// after the last frame. The quit box is answered Yes, so the run ends with exit code 1.
#include "Application/MainWindow.h"
#include "Platform/Testing.h"

#include <cstdlib>

namespace {

constexpr SHORT Held = static_cast<SHORT>(0x8000);
const int HeldKeys[] = {'D', 'W', 'Q', VK_UP, VK_RIGHT};

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    Testing::Reset();
    for (int key : HeldKeys) {
        Testing::SetKeyState(key, Held);
    }
    Testing::PostMessageAtSwapBuffers(frames, WM_CHAR, 27, 0);
    return RunApplication(GetModuleHandleA(nullptr), SW_SHOW);
}

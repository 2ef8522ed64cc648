// The window manager's hints of a top-level window: its title and class, size hints, the
// frame functions its style allows, its type, process, icons, cursor and owner. Set once
// at creation; the size hints again when the window is resized.
#include "Platform/X11/UserServices.h"

#include <X11/Xatom.h>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace Platform {
namespace X11 {

namespace {

// Motif window manager hints, the de-facto way to say which frame functions a window allows.
constexpr unsigned long MwmHintsFunctions = 1;
constexpr unsigned long MwmHintsDecorations = 2;
constexpr unsigned long MwmFuncResize = 2;
constexpr unsigned long MwmFuncMove = 4;
constexpr unsigned long MwmFuncMinimize = 8;
constexpr unsigned long MwmFuncMaximize = 16;
constexpr unsigned long MwmFuncClose = 32;
constexpr unsigned long MwmDecorBorder = 2;
constexpr unsigned long MwmDecorResizeHandle = 4;
constexpr unsigned long MwmDecorTitle = 8;
constexpr unsigned long MwmDecorMenu = 16;
constexpr unsigned long MwmDecorMinimize = 32;
constexpr unsigned long MwmDecorMaximize = 64;

void SetStringProperties(Display* display, Window window, LPCSTR title, const std::string& className) {
    const char* text = title != nullptr ? title : "";
    XStoreName(display, window, text);
    // _NET_WM_NAME is UTF-8, as the layer takes all text.
    const Atoms& atoms = GetAtoms();
    XChangeProperty(display, window, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
    XClassHint classHint;
    std::string resourceName = className;
    classHint.res_name = &resourceName[0];
    classHint.res_class = &resourceName[0];
    XSetClassHint(display, window, &classHint);
}

void SetMotifHints(Display* display, Window window, DWORD style) {
    unsigned long functions = MwmFuncMove;
    unsigned long decorations = MwmDecorBorder;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        decorations |= MwmDecorTitle;
    }
    if (style & WS_SYSMENU) {
        functions |= MwmFuncClose;
        decorations |= MwmDecorMenu;
    }
    if (style & WS_MINIMIZEBOX) {
        functions |= MwmFuncMinimize;
        decorations |= MwmDecorMinimize;
    }
    if (style & WS_MAXIMIZEBOX) {
        functions |= MwmFuncMaximize;
        decorations |= MwmDecorMaximize;
    }
    if (style & WS_THICKFRAME) {
        functions |= MwmFuncResize;
        decorations |= MwmDecorResizeHandle;
    }
    unsigned long hints[5] = {MwmHintsFunctions | MwmHintsDecorations, functions, decorations, 0, 0};
    Atom motif = GetAtoms().motifWmHints;
    XChangeProperty(display, window, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
}

}  // namespace

void SetSizeHints(Display* display, const WindowRecord& record) {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) {
        return;
    }
    // The program placed and sized the window itself; static gravity says the position is the
    // client area's, so that the window manager builds the frame around it where it is. A
    // position the user chose is one a window manager keeps as it is, where it would move a
    // program's own into the screen. The size is kept by the fixed-size hints below: a window
    // without a sizing border keeps its client area even when it is larger than the screen,
    // and runs past the screen's edges. Windows does otherwise: it makes a new overlapped
    // window no larger than the screen, so its client area there is smaller.
    hints->flags = USPosition | PPosition | PSize | PWinGravity;
    hints->win_gravity = StaticGravity;
    hints->width = record.clientWidth;
    hints->height = record.clientHeight;
    if (IsFixedSize(record.style)) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = record.clientWidth;
        hints->min_height = hints->max_height = record.clientHeight;
    }
    XSetWMNormalHints(display, record.xWindow, hints);
    XFree(hints);
}

void SetWindowManagerHints(Display* display, const WindowRecord& record, LPCSTR title, const WindowRecord* owner) {
    SetStringProperties(display, record.xWindow, title, record.windowClass->name);
    const Atoms& atoms = GetAtoms();
    Atom protocols[1] = {atoms.wmDeleteWindow};
    XSetWMProtocols(display, record.xWindow, protocols, 1);

    XWMHints* wmHints = XAllocWMHints();
    if (wmHints != nullptr) {
        wmHints->flags = InputHint | StateHint;
        wmHints->input = True;
        wmHints->initial_state = NormalState;
        XSetWMHints(display, record.xWindow, wmHints);
        XFree(wmHints);
    }
    SetSizeHints(display, record);
    SetMotifHints(display, record.xWindow, record.style);

    unsigned long type = atoms.netWmWindowTypeNormal;
    XChangeProperty(display, record.xWindow, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, record.xWindow, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);

    std::vector<unsigned long> icons;
    AppendNetWmIcon(record.windowClass->icon, &icons);
    AppendNetWmIcon(record.windowClass->smallIcon, &icons);
    if (!icons.empty()) {
        XChangeProperty(display, record.xWindow, atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(icons.data()), static_cast<int>(icons.size()));
    }
    if (record.windowClass->cursor != nullptr) {
        XDefineCursor(display, record.xWindow, GetXCursor(record.windowClass->cursor));
    }
    if (owner != nullptr) {
        XSetTransientForHint(display, record.xWindow, owner->xWindow);
    }
}

}  // namespace X11
}  // namespace Platform

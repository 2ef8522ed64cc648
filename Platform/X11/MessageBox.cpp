// MessageBoxA as a real modal X11 dialog: a window of the layer's own class with a procedure,
// so that its keys, clicks and close request arrive as messages like any other window's,
// while its loop keeps dispatching the thread's other windows' messages.
#include "Platform/TestHooks.h"
#include "Platform/X11/BoxText.h"
#include "Platform/X11/UserServices.h"

#include <X11/Xatom.h>
#include <algorithm>
#include <string>

namespace Platform {
namespace X11 {

namespace {

constexpr char BoxClassName[] = "#32770";  // Windows' dialog class
constexpr char BoxResourceClass[] = "MessageBox";
constexpr UINT ButtonTypeMask = 0x0000000F;
constexpr UINT IconMask = 0x000000F0;
constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
constexpr int ButtonGap = 8;
constexpr int ButtonBand = ButtonHeight + 2 * 10;
constexpr int MinimumWidth = 180;
constexpr int LoopWaitMs = 50;

struct BoxButton {
    int id;
    std::u32string label;
    int x;
    int y;
};

struct Palette {
    unsigned long background;
    unsigned long band;
    unsigned long text;
    unsigned long buttonFace;
    unsigned long buttonPressed;
    unsigned long buttonBorder;
    unsigned long accent;
    unsigned long red;
    unsigned long blue;
    unsigned long yellow;
    unsigned long white;
};


struct MessageBoxState {
    std::vector<std::u32string> paragraphs;  // the text's own lines
    std::vector<std::u32string> lines;       // broken to the box's width, as many as it shows
    UINT icon = 0;
    bool closable = true;  // an OK box closes on Esc and on the window manager's close
    BoxButton buttons[2] = {};
    int buttonCount = 0;
    BoxFonts fonts;
    GC gc = nullptr;
    Visual* visual = nullptr;  // the window's, which Xft draws with
    Colormap colormap = 0;
    XftDraw* textDraw = nullptr;
    XftColor textColour = {};
    bool textColourAllocated = false;
    Palette palette = {};
    int width = 0;
    int height = 0;
    int textX = 0;
    int textY = 0;
    int lineHeight = 0;
    int pressedButton = -1;
    int result = 0;
};

// The text's own lines, no more than `maxLines` of them: the box shows no more.
std::vector<std::u32string> SplitLines(const char* text, size_t maxLines) {
    std::vector<std::u32string> lines;
    std::string line;
    for (const char* c = text;; ++c) {
        if (*c == '\n' || *c == '\0') {
            lines.push_back(DecodeUtf8(line));
            line.clear();
            if (*c == '\0' || lines.size() == maxLines) {
                return lines;
            }
        } else if (*c == '\t') {
            line += "    ";
        } else if (*c != '\r') {
            line += *c;
        }
    }
}

// Yes/No boxes have no way to close but their buttons, as on Windows; every other kind of
// box is shown as an OK box.
void ChooseButtons(MessageBoxState& box, UINT type) {
    if ((type & ButtonTypeMask) == MB_YESNO) {
        box.buttons[0] = {IDYES, U"Yes", 0, 0};
        box.buttons[1] = {IDNO, U"No", 0, 0};
        box.buttonCount = 2;
        box.closable = false;
    } else {
        box.buttons[0] = {IDOK, U"OK", 0, 0};
        box.buttonCount = 1;
        box.closable = true;
    }
}

// The text's lines broken where they reach the widest text the box may have, with the text's
// own line breaks kept. The lines of a long text stop once the area's height is filled.
void BreakLines(MessageBoxState& box, int textWidth, size_t maxLines) {
    box.lines.clear();
    for (const std::u32string& paragraph : box.paragraphs) {
        for (std::u32string& line : box.fonts.Wrap(paragraph, textWidth)) {
            if (box.lines.size() == maxLines) {
                return;
            }
            box.lines.push_back(std::move(line));
        }
    }
}

// Sizes the box for its text, but never beyond the given size of its client area, as Windows
// fits a message box to the work area. Like Windows it keeps a box to part of the screen's
// width, here half of it, and breaks a longer line at its blanks; the lines below the last
// that fits are cut, and the buttons stay inside. X's sizes are 16-bit, so an uncut text of
// many lines would also wrap around.
void Layout(MessageBoxState& box, int maxWidth, int maxHeight) {
    box.lineHeight = box.fonts.Ascent() + box.fonts.Descent();
    const int roomForLines = (maxHeight - 2 * Margin - ButtonBand) / box.lineHeight;
    box.textX = Margin + (box.icon != 0 ? IconSize + Margin : 0);
    const int widestText = std::max(std::min(maxWidth / 2, maxWidth - box.textX - Margin), 1);
    BreakLines(box, widestText, static_cast<size_t>(std::max(roomForLines, 1)));
    int textWidth = 0;
    for (const std::u32string& line : box.lines) {
        textWidth = std::max(textWidth, box.fonts.Width(line));
    }
    int textHeight = box.lineHeight * static_cast<int>(box.lines.size());
    int contentHeight = std::max(textHeight, box.icon != 0 ? IconSize : 0);
    box.textY = Margin + (contentHeight - textHeight) / 2;
    int buttonsWidth = box.buttonCount * ButtonWidth + (box.buttonCount - 1) * ButtonGap;
    box.width = std::max({std::min(box.textX + textWidth + Margin, maxWidth), buttonsWidth + 2 * Margin, MinimumWidth});
    box.height = Margin + contentHeight + Margin + ButtonBand;
    int x = (box.width - buttonsWidth) / 2;
    for (int i = 0; i < box.buttonCount; ++i) {
        box.buttons[i].x = x + i * (ButtonWidth + ButtonGap);
        box.buttons[i].y = box.height - ButtonBand + (ButtonBand - ButtonHeight) / 2;
    }
}

unsigned long AllocatePixel(Display* display, Colormap colormap, unsigned short red, unsigned short green,
                            unsigned short blue) {
    XColor colour = {};
    colour.red = static_cast<unsigned short>(red * 257);
    colour.green = static_cast<unsigned short>(green * 257);
    colour.blue = static_cast<unsigned short>(blue * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    if (!XAllocColor(display, colormap, &colour)) {
        return BlackPixel(display, DefaultScreen(display));
    }
    return colour.pixel;
}

Palette AllocatePalette(Display* display, Colormap colormap) {
    Palette palette;
    palette.background = AllocatePixel(display, colormap, 0xFF, 0xFF, 0xFF);
    palette.band = AllocatePixel(display, colormap, 0xF0, 0xF0, 0xF0);
    palette.text = AllocatePixel(display, colormap, 0x00, 0x00, 0x00);
    palette.buttonFace = AllocatePixel(display, colormap, 0xE1, 0xE1, 0xE1);
    palette.buttonPressed = AllocatePixel(display, colormap, 0xCC, 0xE4, 0xF7);
    palette.buttonBorder = AllocatePixel(display, colormap, 0xAD, 0xAD, 0xAD);
    palette.accent = AllocatePixel(display, colormap, 0x00, 0x78, 0xD7);
    palette.red = AllocatePixel(display, colormap, 0xE8, 0x11, 0x23);
    palette.blue = AllocatePixel(display, colormap, 0x1E, 0x6F, 0xD9);
    palette.yellow = AllocatePixel(display, colormap, 0xFF, 0xC8, 0x00);
    palette.white = AllocatePixel(display, colormap, 0xFF, 0xFF, 0xFF);
    return palette;
}

void FillDisc(Display* display, Window window, GC gc, int x, int y, int size) {
    XFillArc(display, window, gc, x, y, static_cast<unsigned>(size), static_cast<unsigned>(size), 0, 360 * 64);
}

// The four Windows icons, drawn: a red disc with a cross, a blue disc with a question mark
// or an "i", a yellow triangle with an exclamation mark.
void DrawIcon(Display* display, Window window, const MessageBoxState& box) {
    GC gc = box.gc;
    const Palette& p = box.palette;
    int x = Margin;
    int y = Margin;
    switch (box.icon) {
    case MB_ICONERROR:
        XSetForeground(display, gc, p.red);
        FillDisc(display, window, gc, x, y, IconSize);
        XSetForeground(display, gc, p.white);
        XSetLineAttributes(display, gc, 4, LineSolid, CapRound, JoinRound);
        XDrawLine(display, window, gc, x + 10, y + 10, x + 22, y + 22);
        XDrawLine(display, window, gc, x + 22, y + 10, x + 10, y + 22);
        break;
    case MB_ICONQUESTION:
        XSetForeground(display, gc, p.blue);
        FillDisc(display, window, gc, x, y, IconSize);
        XSetForeground(display, gc, p.white);
        XSetLineAttributes(display, gc, 3, LineSolid, CapRound, JoinRound);
        XDrawArc(display, window, gc, x + 11, y + 6, 10, 10, 180 * 64, -270 * 64);
        XDrawLine(display, window, gc, x + 16, y + 16, x + 16, y + 19);
        FillDisc(display, window, gc, x + 14, y + 22, 4);
        break;
    case MB_ICONWARNING: {
        XPoint triangle[3] = {{static_cast<short>(x + 16), static_cast<short>(y + 1)},
                              {static_cast<short>(x + 31), static_cast<short>(y + 30)},
                              {static_cast<short>(x + 1), static_cast<short>(y + 30)}};
        XSetForeground(display, gc, p.yellow);
        XFillPolygon(display, window, gc, triangle, 3, Convex, CoordModeOrigin);
        XSetForeground(display, gc, p.text);
        XFillRectangle(display, window, gc, x + 14, y + 10, 4, 12);
        FillDisc(display, window, gc, x + 14, y + 24, 4);
        break;
    }
    case MB_ICONINFORMATION:
        XSetForeground(display, gc, p.blue);
        FillDisc(display, window, gc, x, y, IconSize);
        XSetForeground(display, gc, p.white);
        FillDisc(display, window, gc, x + 14, y + 6, 5);
        XFillRectangle(display, window, gc, x + 14, y + 13, 5, 13);
        break;
    default:
        break;
    }
    XSetLineAttributes(display, gc, 0, LineSolid, CapButt, JoinMiter);
}

void DrawButton(Display* display, Window window, MessageBoxState& box, int index) {
    GC gc = box.gc;
    const Palette& p = box.palette;
    const BoxButton& button = box.buttons[index];
    XSetForeground(display, gc, index == box.pressedButton ? p.buttonPressed : p.buttonFace);
    XFillRectangle(display, window, gc, button.x, button.y, ButtonWidth, ButtonHeight);
    // The default button, the first, has the accent border, as the focused button on Windows.
    XSetForeground(display, gc, index == 0 ? p.accent : p.buttonBorder);
    XSetLineAttributes(display, gc, index == 0 ? 2 : 1, LineSolid, CapButt, JoinMiter);
    XDrawRectangle(display, window, gc, button.x, button.y, ButtonWidth - 1, ButtonHeight - 1);
    XSetLineAttributes(display, gc, 0, LineSolid, CapButt, JoinMiter);
    int labelWidth = box.fonts.Width(button.label);
    int baseline = button.y + (ButtonHeight + box.fonts.Ascent() - box.fonts.Descent()) / 2;
    box.fonts.Draw(box.textDraw, &box.textColour, button.x + (ButtonWidth - labelWidth) / 2, baseline,
                   button.label, button.label.size());
}

void Paint(HWND boxWindow, MessageBoxState& box) {
    Display* display = GetDisplay();
    Window window = GetXWindow(boxWindow);
    GC gc = box.gc;
    const Palette& p = box.palette;
    XSetForeground(display, gc, p.background);
    XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(box.width),
                   static_cast<unsigned>(box.height - ButtonBand));
    XSetForeground(display, gc, p.band);
    XFillRectangle(display, window, gc, 0, box.height - ButtonBand, static_cast<unsigned>(box.width), ButtonBand);
    DrawIcon(display, window, box);
    for (size_t i = 0; i < box.lines.size(); ++i) {
        const std::u32string& line = box.lines[i];
        int baseline = box.textY + static_cast<int>(i) * box.lineHeight + box.fonts.Ascent();
        box.fonts.Draw(box.textDraw, &box.textColour, box.textX, baseline, line, line.size());
    }
    for (int i = 0; i < box.buttonCount; ++i) {
        DrawButton(display, window, box, i);
    }
    XFlush(display);
}

int ButtonAt(const MessageBoxState& box, LPARAM point) {
    int x = static_cast<short>(point & 0xFFFF);
    int y = static_cast<short>((point >> 16) & 0xFFFF);
    for (int i = 0; i < box.buttonCount; ++i) {
        const BoxButton& button = box.buttons[i];
        if (x >= button.x && x < button.x + ButtonWidth && y >= button.y && y < button.y + ButtonHeight) {
            return i;
        }
    }
    return -1;
}

int ButtonIndexOf(const MessageBoxState& box, int id) {
    for (int i = 0; i < box.buttonCount; ++i) {
        if (box.buttons[i].id == id) {
            return i;
        }
    }
    return -1;
}

void KeyDown(MessageBoxState& box, WPARAM virtualKey) {
    if (virtualKey == static_cast<WPARAM>(VkReturn) || virtualKey == 0x20) {
        box.result = box.buttons[0].id;
    } else if (virtualKey == 'Y' && ButtonIndexOf(box, IDYES) >= 0) {
        box.result = IDYES;
    } else if (virtualKey == 'N' && ButtonIndexOf(box, IDNO) >= 0) {
        box.result = IDNO;
    } else if (virtualKey == VK_ESCAPE && box.closable) {
        box.result = IDOK;
    }
}

MessageBoxState* StateOf(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    return record != nullptr ? static_cast<MessageBoxState*>(record->layerData) : nullptr;
}

LRESULT MessageBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageBoxState* box = StateOf(window);
    if (box == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    switch (message) {
    case WmPaint:
        Paint(window, *box);
        return 0;
    case WM_KEYDOWN:
        KeyDown(*box, wParam);
        return 0;
    case WmLButtonDown:
        box->pressedButton = ButtonAt(*box, lParam);
        Paint(window, *box);
        return 0;
    case WmLButtonUp: {
        int released = ButtonAt(*box, lParam);
        if (released >= 0 && released == box->pressedButton) {
            box->result = box->buttons[released].id;
        }
        box->pressedButton = -1;
        Paint(window, *box);
        return 0;
    }
    case WM_CLOSE:
        if (box->closable) {
            box->result = IDOK;
        }
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The screen less the panels and docks that the window manager keeps free, as it announces
// them; the whole screen without one.
RECT WorkArea() {
    Display* display = GetDisplay();
    RECT area = {0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
    unsigned long workArea[4] = {};
    if (HasWindowManager() && ReadWindowProperty32(display, DefaultRootWindow(display), GetAtoms().netWorkarea,
                                                   XA_CARDINAL, workArea, 4) == 4) {
        area = {static_cast<LONG>(workArea[0]), static_cast<LONG>(workArea[1]),
                static_cast<LONG>(workArea[0] + workArea[2]), static_cast<LONG>(workArea[1] + workArea[3])};
    }
    return area;
}

// Centred on the owner's window, or on the work area when there is none.
RECT CentreRect(HWND owner, const RECT& workArea) {
    RECT ownerRect = {};
    if (owner != nullptr && GetWindowRectWithoutHooks(owner, &ownerRect)) {
        return ownerRect;
    }
    return workArea;
}

// The start of a span of `size` centred on [low, high), moved inside [areaLow, areaHigh).
int PlaceInside(long low, long high, int size, long areaLow, long areaHigh) {
    long start = low + (high - low - size) / 2;
    return static_cast<int>(std::max(areaLow, std::min(start, areaHigh - size)));
}

void SetDialogProperties(Display* display, Window window) {
    const Atoms& atoms = GetAtoms();
    char resourceClass[sizeof BoxResourceClass];
    std::copy(BoxResourceClass, BoxResourceClass + sizeof BoxResourceClass, resourceClass);
    XClassHint classHint = {resourceClass, resourceClass};
    XSetClassHint(display, window, &classHint);
    unsigned long type = atoms.netWmWindowTypeDialog;
    XChangeProperty(display, window, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    unsigned long state = atoms.netWmStateModal;
    XChangeProperty(display, window, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&state), 1);
}

// The text is drawn in black with the window's own visual and colormap.
bool CreateTextDrawing(Display* display, const WindowRecord& record, MessageBoxState& box) {
    XVisualInfo* visualInfo = GetWindowVisual();
    box.visual = visualInfo != nullptr ? visualInfo->visual : DefaultVisual(display, DefaultScreen(display));
    box.colormap = record.colormap;
    box.textDraw = XftDrawCreate(display, record.xWindow, box.visual, record.colormap);
    const XRenderColor black = {0, 0, 0, 0xFFFF};
    box.textColourAllocated =
        XftColorAllocValue(display, box.visual, record.colormap, &black, &box.textColour) != False;
    return box.textDraw != nullptr && box.textColourAllocated;
}

// What the box took for its drawing, in the reverse order; each part only when it was taken.
// Before its window goes, whose colormap the colour is of. A window that another program
// destroyed took its picture along, so the release's error is dropped.
void ReleaseBoxDrawing(Display* display, MessageBoxState& box) {
    if (box.textColourAllocated) {
        XftColorFree(display, box.visual, box.colormap, &box.textColour);
        box.textColourAllocated = false;
    }
    if (box.textDraw != nullptr) {
        XftDrawDestroy(box.textDraw);
        box.textDraw = nullptr;
    }
    if (box.gc != nullptr) {
        XFreeGC(display, box.gc);
        box.gc = nullptr;
    }
    box.fonts.Close();
    DropXErrors();
}

bool CreateBoxWindow(HWND owner, LPCSTR caption, MessageBoxState& box, HWND* created) {
    const RECT workArea = WorkArea();
    Layout(box, static_cast<int>(workArea.right - workArea.left), static_cast<int>(workArea.bottom - workArea.top));
    DWORD style = WS_CAPTION | (box.closable ? WS_SYSMENU : 0);
    HWND window = CreateWindowWithoutHooks(0, BoxClassName, caption, style, CW_USEDEFAULT, CW_USEDEFAULT, box.width,
                                           box.height, owner, nullptr, nullptr);
    if (window == nullptr) {
        return false;
    }
    WindowRecord* record = FindWindowRecord(window);
    record->layerData = &box;
    Display* display = GetDisplay();
    box.palette = AllocatePalette(display, record->colormap);
    box.gc = XCreateGC(display, record->xWindow, 0, nullptr);
    if (!CreateTextDrawing(display, *record, box)) {
        ReleaseBoxDrawing(display, box);
        DestroyWindowWithoutHooks(window);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    XSetWindowBackground(display, record->xWindow, box.palette.background);
    SetDialogProperties(display, record->xWindow);

    // Now that the frame is known, the box and its frame fit the work area together.
    const FrameExtents& frame = record->frame;
    Layout(box, static_cast<int>(workArea.right - workArea.left) - frame.left - frame.right,
           static_cast<int>(workArea.bottom - workArea.top) - frame.top - frame.bottom);
    int outerWidth = box.width + frame.left + frame.right;
    int outerHeight = box.height + frame.top + frame.bottom;
    RECT centre = CentreRect(owner, workArea);
    int x = PlaceInside(centre.left, centre.right, outerWidth, workArea.left, workArea.right);
    int y = PlaceInside(centre.top, centre.bottom, outerHeight, workArea.top, workArea.bottom);
    MoveWindowWithoutHooks(window, x, y, outerWidth, outerHeight);
    *created = window;
    return true;
}

// As SetFocus on Windows, at once: key input already queued goes to the window from now on,
// whenever the server's FocusIn comes.
void GiveFocus(HWND window) {
    SetQueueFocus(window);
    XSetInputFocus(GetDisplay(), GetXWindow(window), RevertToParent, CurrentTime);
    // Fails harmlessly when the window is not viewable (yet, or any more).
    DropXErrors();
}

// Runs until a button is chosen, or until a quit request comes up: like every Windows modal
// loop, the box then ends at once with IDOK, whatever its buttons, and the request is posted
// again for the loop outside.
void RunModalLoop(HWND boxWindow, MessageBoxState& box, bool* quitSeen, int* quitCode) {
    while (box.result == 0) {
        MSG message;
        while (box.result == 0 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                *quitSeen = true;
                *quitCode = static_cast<int>(message.wParam);
                box.result = IDOK;
                break;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (!IsWindow(boxWindow)) {
            // Destroyed from elsewhere: the answer a close would have given.
            box.result = box.closable ? IDOK : IDNO;
        } else if (box.result == 0) {
            WaitForXInput(LoopWaitMs);
        }
    }
}

int ShowMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    Display* display = GetDisplay();
    if (display == nullptr) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return 0;
    }
    if (owner != nullptr && FindWindowRecord(owner) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    MessageBoxState box;
    if (!box.fonts.Open(display) || !RegisterLayerClass(BoxClassName, MessageBoxProcedure)) {
        box.fonts.Close();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    const RECT workArea = WorkArea();
    const int lineHeight = std::max(box.fonts.Ascent() + box.fonts.Descent(), 1);
    box.paragraphs = SplitLines(text, static_cast<size_t>((workArea.bottom - workArea.top) / lineHeight + 1));
    box.icon = type & IconMask;
    ChooseButtons(box, type);

    HWND boxWindow = nullptr;
    if (!CreateBoxWindow(owner, caption, box, &boxWindow)) {
        box.fonts.Close();
        return 0;
    }
    if (owner != nullptr) {
        SetWindowInputEnabled(owner, false);
    }
    ShowWindow(boxWindow, SW_SHOW);
    GiveFocus(boxWindow);

    bool quitSeen = false;
    int quitCode = 0;
    RunModalLoop(boxWindow, box, &quitSeen, &quitCode);

    if (owner != nullptr && IsWindow(owner)) {
        SetWindowInputEnabled(owner, true);
        GiveFocus(owner);
    }
    WindowRecord* record = FindWindowRecord(boxWindow);
    if (record != nullptr) {
        record->layerData = nullptr;  // its procedure paints no more
    }
    ReleaseBoxDrawing(display, box);
    if (IsWindow(boxWindow)) {
        DestroyWindowWithoutHooks(boxWindow);
    }
    if (quitSeen) {
        PostQuitMessage(quitCode);
    }
    return box.result;
}

}  // namespace

}  // namespace X11
}  // namespace Platform

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (Platform::CallFails("MessageBoxA")) {
        return 0;
    }
    int answer = 0;
    if (Platform::AnswerMessageBoxForTest(owner, text, caption, type, &answer)) {
        return answer;
    }
    // Windows' caption for a box that was given none.
    return Platform::X11::ShowMessageBox(owner, text != nullptr ? text : "", caption != nullptr ? caption : "Error",
                                         type);
}

// Windows as the X server and the window manager see them: unmapped until shown, the client
// area and the frame extents, the hints that keep the size fixed, the X window gone with the
// window, and the class icons. What Win32 itself shows of them is in Tests/Conformance.
#include "UserFixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <string>

namespace {

// A window property as 32-bit items (longs, as Xlib hands them out); empty when absent.
std::vector<unsigned long> Property32(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 20, False, type, &actualType,
                           &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 32) {
        const unsigned long* values = reinterpret_cast<unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

std::string Utf8Property(Display* display, Window window, const char* name) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &actualType, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr) {
        text.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return text;
}

int MapState(Display* display, Window window) {
    XWindowAttributes attributes = {};
    XGetWindowAttributes(display, window, &attributes);
    return attributes.map_state;
}

}  // namespace

TEST_F(UserServicesTest, CreatedWindowIsUnmappedUntilShown) {
    HWND window = CreateTestWindow();
    ASSERT_NE(window, nullptr);
    Window xWindow = Platform::X11::GetXWindow(window);
    XSync(m_observer, False);
    EXPECT_EQ(MapState(m_observer, xWindow), IsUnmapped);
    ShowWindow(window, SW_SHOWDEFAULT);
    EXPECT_EQ(MapState(m_observer, xWindow), IsViewable);
}

// The main window's sequence: the frame that GetWindowRect and GetClientRect show is kept, and
// the client area becomes 800 by 600 whatever the frame is.
TEST_F(UserServicesTest, ClientAreaBecomesExactly800By600AndStaysFixed) {
    HWND window = CreateTestWindow();
    ASSERT_NE(window, nullptr);
    Window xWindow = Platform::X11::GetXWindow(window);
    RECT outer = {};
    RECT client = {};
    ASSERT_TRUE(GetWindowRect(window, &outer));
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);

    // The frame is the window manager's, or none without one.
    std::vector<unsigned long> extents = Property32(m_observer, xWindow, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    long frameWidth = extents.size() == 4 ? static_cast<long>(extents[0] + extents[1]) : 0;
    long frameHeight = extents.size() == 4 ? static_cast<long>(extents[2] + extents[3]) : 0;
    EXPECT_EQ((outer.right - outer.left) - client.right, frameWidth);
    EXPECT_EQ((outer.bottom - outer.top) - client.bottom, frameHeight);

    int width = (outer.right - outer.left) - client.right + 800;
    int height = (outer.bottom - outer.top) - client.bottom + 600;
    ASSERT_TRUE(MoveWindow(window, outer.left, outer.top, width, height, TRUE));
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);

    ShowWindow(window, SW_SHOWDEFAULT);
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int geometryWidth = 0;
    unsigned int geometryHeight = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    XSync(m_observer, False);
    ASSERT_TRUE(XGetGeometry(m_observer, xWindow, &root, &x, &y, &geometryWidth, &geometryHeight, &border, &depth));
    EXPECT_EQ(geometryWidth, 800u);
    EXPECT_EQ(geometryHeight, 600u);
    ASSERT_TRUE(GetWindowRect(window, &outer));
    EXPECT_EQ(outer.right - outer.left, width);
    EXPECT_EQ(outer.bottom - outer.top, height);

    // The window manager is told that the size cannot change and that there is no maximise.
    XSizeHints hints = {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(m_observer, xWindow, &hints, &supplied));
    ASSERT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
    EXPECT_EQ(hints.min_width, 800);
    EXPECT_EQ(hints.max_width, 800);
    EXPECT_EQ(hints.min_height, 600);
    EXPECT_EQ(hints.max_height, 600);
    std::vector<unsigned long> motif = Property32(m_observer, xWindow, "_MOTIF_WM_HINTS", AnyPropertyType);
    ASSERT_EQ(motif.size(), 5u);
    const unsigned long resize = 2;
    const unsigned long minimise = 8;
    const unsigned long maximise = 16;
    const unsigned long close = 32;
    EXPECT_EQ(motif[1] & (resize | maximise), 0u);
    EXPECT_EQ(motif[1] & (minimise | close), minimise | close);

    EXPECT_EQ(Utf8Property(m_observer, xWindow, "_NET_WM_NAME"), "Platform test window");
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(m_observer, xWindow, &name));
    EXPECT_STREQ(name, "Platform test window");
    XFree(name);
    Atom* protocols = nullptr;
    int protocolCount = 0;
    ASSERT_TRUE(XGetWMProtocols(m_observer, xWindow, &protocols, &protocolCount));
    ASSERT_EQ(protocolCount, 1);
    EXPECT_EQ(protocols[0], XInternAtom(m_observer, "WM_DELETE_WINDOW", False));
    XFree(protocols);
}

TEST_F(UserServicesTest, DestroyedWindowLeavesNoXWindowAndAStaleHandle) {
    HWND window = CreateTestWindow();
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(Platform::X11::GetXWindow(window), 0u);
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(UserServicesTest, ClassIconsShowAsNetWmIcon) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCE(107)), LoadIconA(instance, MAKEINTRESOURCE(107)));
    EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCE(109)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));

    HWND window = CreateTestWindow();
    ASSERT_NE(window, nullptr);
    std::vector<unsigned long> icon =
        Property32(m_observer, Platform::X11::GetXWindow(window), "_NET_WM_ICON", XA_CARDINAL);
    // Images of 107 (16, 24, 32 and 48 pixels; its 256-pixel one is PNG, which the layer
    // skips) and then of 108 (16 and 24 pixels).
    std::vector<unsigned long> sizes;
    std::vector<size_t> starts;
    for (size_t i = 0; i + 2 <= icon.size(); i += 2 + icon[i] * icon[i + 1]) {
        sizes.push_back(icon[i]);
        ASSERT_EQ(icon[i], icon[i + 1]);
        starts.push_back(i + 2);
    }
    ASSERT_EQ(sizes, (std::vector<unsigned long>{16, 24, 32, 48, 16, 24}));
    // The 32-pixel image: a transparent rounded corner, the dark square, and the gold pyramid.
    // Xlib hands 32-bit items out sign-extended in longs.
    auto pixel = [&](int x, int y) {
        return icon[starts[2] + static_cast<size_t>(y) * 32 + static_cast<size_t>(x)] & 0xFFFFFFFFul;
    };
    EXPECT_EQ(pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(pixel(2, 20) >> 24, 255u);
    EXPECT_LT((pixel(2, 20) >> 16) & 0xFF, 0x40u);
    EXPECT_EQ(pixel(12, 20) >> 24, 255u);
    EXPECT_GT((pixel(12, 20) >> 16) & 0xFF, 0xC0u);
    EXPECT_LT(pixel(12, 20) & 0xFF, 0x80u);
}

// Another program destroys the X window: the window is destroyed for its procedure too.
TEST_F(UserServicesTest, WindowDestroyedOnTheServerIsDestroyedForItsProcedure) {
    HWND window = CreateTestWindow();
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    TakeMessages();
    g_received.clear();
    XDestroyWindow(m_observer, Platform::X11::GetXWindow(window));
    XSync(m_observer, False);
    TakeMessages();
    EXPECT_FALSE(IsWindow(window));
    std::vector<UINT> messages;
    for (const ReceivedMessage& received : g_received) {
        messages.push_back(received.message);
    }
    EXPECT_EQ(messages, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

// The server drops the program (as when it ends): Xlib's default would exit with 1.
TEST_F(UserServicesTest, LostDisplayEndsTheProgramWithMinusOneAndSaysSo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child needs a connection of its own
    EXPECT_EXIT(
        {
            HWND window = CreateTestWindow();
            XKillClient(m_observer, Platform::X11::GetXWindow(window));
            XSync(m_observer, False);
            for (;;) {
                TakeMessages();
            }
        },
        testing::ExitedWithCode(255), "lost its X display");
}

// What the user cases share: a class registered as the game registers its main
// window's (with the game's icons and the arrow cursor), whose procedure records every message,
// and windows of the game's styles, destroyed after each case.
#pragma once

#include "Platform/Win32.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// The main window's styles.
constexpr DWORD GameStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD GameExStyle = WS_EX_OVERLAPPEDWINDOW;

struct ReceivedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the class's procedure got, in order, and what it does beyond recording.
struct ProcedureScript {
    bool refuseNcCreate = false;
    bool refuseCreate = false;
    // Called for every message before the default procedure; true when it answered it.
    bool (*handle)(HWND window, UINT message, WPARAM wParam, LRESULT* result) = nullptr;
};
extern std::vector<ReceivedMessage> g_received;
extern ProcedureScript g_procedure;
extern LPVOID g_createParameterSeen;

class UserCase : public testing::Test {
protected:
    static constexpr const char* ClassName = "Conformance Case Class";

    void SetUp() override;
    void TearDown() override;

    // A window as the game creates its main window: hidden, at the default place and size.
    HWND CreateGameWindow(const char* title, LPVOID parameter = nullptr);
    // Shown, and its messages handled.
    HWND ShowGameWindow(const char* title);

    // The messages of these kinds that the procedure got, in order.
    static std::vector<UINT> Received(std::initializer_list<UINT> kinds);

    ATOM m_atom = 0;
    std::vector<HWND> m_windows;
};


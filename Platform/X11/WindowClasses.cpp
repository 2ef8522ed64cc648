// The window-class registry: RegisterClassExA and UnregisterClassA, and the lookup that
// CreateWindowExA makes. A class is kept by its name and instance, as on Windows.
#include "Platform/TestHooks.h"
#include "Platform/X11/UserServices.h"

#include <memory>
#include <string>
#include <vector>

namespace Platform {
namespace X11 {

namespace {

// Registered window classes live in one list, which is searched by name or atom together with an
// instance. Registration checks its input, refuses a name and instance already listed, then
// appends an entry with a fresh atom; removal is refused while the entry counts windows. A null
// instance becomes the process's own module both when stored and when searched for, so the two
// agree. Each entry is owned through a unique_ptr, so a WindowClass pointer given out survives
// growth of the list and lasts until its class is erased.
std::vector<std::unique_ptr<WindowClass>> g_classes;
// Windows gives string classes atoms from 0xC000 up.
ATOM g_nextClassAtom = 0xC000;

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Class names compare as on Windows: without regard to case.
bool SameClassName(const std::string& name, LPCSTR other) {
    // After the loop i is the length of other, so the final test rejects a longer name: "Edit"
    // against "ED" stops at 2, which is not 4.
    size_t i = 0;
    for (; other[i] != '\0'; ++i) {
        if (i >= name.size() || LowerAscii(name[i]) != LowerAscii(other[i])) {
            return false;
        }
    }
    return i == name.size();
}

bool ClassMatchesName(const WindowClass& windowClass, LPCSTR className) {
    // An atom travels in the pointer's low 16 bits, so this test must come before anything reads
    // className as a string.
    if (IS_INTRESOURCE(className)) {
        return windowClass.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(className));
    }
    return SameClassName(windowClass.name, className);
}

// Returns the list's size when nothing matches, so callers must compare the result with it before
// indexing.
size_t FindClassIndex(LPCSTR className, HINSTANCE instance) {
    for (size_t i = 0; i < g_classes.size(); ++i) {
        if (ClassMatchesName(*g_classes[i], className) && g_classes[i]->instance == InstanceOrModule(instance)) {
            return i;
        }
    }
    return g_classes.size();
}

WindowClass* AddClass(LPCSTR name, HINSTANCE instance, WNDPROC procedure) {
    std::unique_ptr<WindowClass> windowClass(new WindowClass);
    windowClass->name = name;
    windowClass->instance = InstanceOrModule(instance);
    windowClass->atom = g_nextClassAtom;
    windowClass->procedure = procedure;
    // Without the wrap, the 16-bit atom would go from 0xFFFF to 0, the value by which
    // RegisterClassExA reports failure.
    g_nextClassAtom = g_nextClassAtom == 0xFFFF ? 0xC000 : static_cast<ATOM>(g_nextClassAtom + 1);
    g_classes.push_back(std::move(windowClass));
    return g_classes.back().get();
}

}  // namespace

HINSTANCE InstanceOrModule(HINSTANCE instance) {
    return instance != nullptr ? instance : GetModuleHandleA(nullptr);
}

// Creation takes the class of the given instance first and any class of that name after it.
WindowClass* FindClassForCreation(LPCSTR className, HINSTANCE instance) {
    if (className == nullptr) {
        return nullptr;
    }
    size_t index = FindClassIndex(className, instance);
    if (index < g_classes.size()) {
        return g_classes[index].get();
    }
    // No class of that instance: the earliest registered match of any instance wins, since entries
    // are appended and erasing keeps their order.
    for (const std::unique_ptr<WindowClass>& windowClass : g_classes) {
        if (ClassMatchesName(*windowClass, className)) {
            return windowClass.get();
        }
    }
    return nullptr;
}

// Repeating a registration succeeds, and the class keeps the procedure it was first given.
bool RegisterLayerClass(LPCSTR className, WNDPROC procedure) {
    if (FindClassIndex(className, nullptr) < g_classes.size()) {
        return true;
    }
    return AddClass(className, nullptr, procedure) != nullptr;
}

}  // namespace X11
}  // namespace Platform

using Platform::X11::AddClass;
using Platform::X11::FindClassIndex;
using Platform::X11::g_classes;
using Platform::X11::WindowClass;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (Platform::CallFails("RegisterClassExA")) {
        return 0;
    }
    // An atom is refused as a name here because AddClass would read it as a string.
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClassIndex(windowClass->lpszClassName, windowClass->hInstance) < g_classes.size()) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass* added = AddClass(windowClass->lpszClassName, windowClass->hInstance, windowClass->lpfnWndProc);
    added->icon = windowClass->hIcon;
    added->smallIcon = windowClass->hIconSm;
    added->cursor = windowClass->hCursor;
    return added->atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    if (Platform::CallFails("UnregisterClassA")) {
        return FALSE;
    }
    if (className == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Unlike creation, removal never falls back to a class of another instance.
    size_t index = FindClassIndex(className, instance);
    if (index >= g_classes.size()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Window records point to their class, and erasing the entry would destroy it under them.
    if (g_classes[index]->windowCount > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    g_classes.erase(g_classes.begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

#include "Graphics/OpenGlExtensions.h"

#include "Diagnostics/ErrorReporting.h"

#include <cstdint>

#define DEFINE_OPENGL_EXTENSION_ENTRY_POINT(type, name) type name = nullptr;
OPENGL_EXTENSION_ENTRY_POINTS(DEFINE_OPENGL_EXTENSION_ENTRY_POINT)
#undef DEFINE_OPENGL_EXTENSION_ENTRY_POINT

namespace {

// Drivers answer a name they do not know with one of these, not only with null.
bool MeansNotFound(PROC address) {
    const intptr_t value = reinterpret_cast<intptr_t>(address);
    return value == 0 || value == 1 || value == 2 || value == 3 || value == -1;
}

// The OpenGL library's own export. The game links the library, so the address stays
// valid after the reference that LoadLibraryA added is dropped.
PROC GetOpenGlLibraryExport(const char* name) {
    const HMODULE library = LoadLibraryA("Opengl32.dll");
    if (library == nullptr) {
        return nullptr;
    }
    const PROC address = GetProcAddress(library, name);
    FreeLibrary(library);
    return address;
}

std::string DescribeMissingFunction(const char* name, const std::string& windowsErrorText) {
    std::string message = "Windows failed to find the address of the OpenGL function \"";
    message += name;
    message += '"';
    if (!windowsErrorText.empty()) {
        message += ": ";
        message += windowsErrorText;
    }
    return message;
}

// Stores the address, also a null one, and tells whether there was one.
template <typename EntryPoint>
bool LoadEntryPoint(EntryPoint& entryPoint, const char* name, std::string* errorMessage) {
    const PROC address = GetOpenGlFunctionAddress(name, errorMessage);
    // Through the generic function pointer type, which converts to any other.
    entryPoint = reinterpret_cast<EntryPoint>(reinterpret_cast<void (*)()>(address));
    return address != nullptr;
}

}  // namespace

bool LoadOpenGlExtensions(std::string* errorMessage) {
    if (wglGetCurrentContext() == nullptr) {
        if (errorMessage != nullptr) {
            *errorMessage = "OpenGL extensions can't be loaded without a current OpenGL context";
        }
        return false;
    }
    // In the list's order; the first missing entry point ends the load.
#define LOAD_OPENGL_EXTENSION_ENTRY_POINT(type, name)       \
    if (!LoadEntryPoint(name, #name, errorMessage)) {       \
        return false;                                       \
    }
    OPENGL_EXTENSION_ENTRY_POINTS(LOAD_OPENGL_EXTENSION_ENTRY_POINT)
#undef LOAD_OPENGL_EXTENSION_ENTRY_POINT
    return true;
}

PROC GetOpenGlFunctionAddress(const char* name, std::string* errorMessage) {
    const PROC address = wglGetProcAddress(name);
    if (!MeansNotFound(address)) {
        return address;
    }
    // Only a null answer sets the last error; it must be read before the fallback runs.
    const std::string windowsErrorText = address == nullptr ? GetLastWindowsErrorMessage() : std::string();
    const PROC libraryAddress = GetOpenGlLibraryExport(name);
    if (libraryAddress != nullptr) {
        return libraryAddress;
    }
    if (errorMessage != nullptr) {
        *errorMessage = DescribeMissingFunction(name, windowsErrorText);
    }
    return nullptr;
}

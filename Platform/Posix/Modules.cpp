// Modules: the one library the game loads by name is the OpenGL library, which on this
// system is libGL. A module handle is the dynamic loader's handle, counted as Windows counts
// LoadLibraryA and FreeLibrary. Windows' opengl32 exports the OpenGL 1.1 functions alone, and
// so does GetProcAddress here, though libGL has every later one too.
#include "Platform/TestHooks.h"
#include "Platform/X11/GlInterception.h"

#include <dlfcn.h>
#include <string.h>
#include <strings.h>

#include <map>
#include <mutex>

namespace {

const char* const OpenGlLibrary = "libGL.so.1";

// Generated from the system's gl.h (see Platform/CMakeLists.txt).
const char* const OpenGl11Functions[] = {
#include "OpenGl11Functions.inc"
};

std::mutex g_modulesLock;
std::map<HMODULE, int> g_moduleReferences;

// Windows adds ".dll" to a name without an extension and ignores case.
bool NamesOpenGlLibrary(LPCSTR fileName) {
    return strcasecmp(fileName, "opengl32.dll") == 0 || strcasecmp(fileName, "opengl32") == 0;
}

bool IsExportedByOpenGl32(LPCSTR name) {
    for (const char* function : OpenGl11Functions) {
        if (strcmp(function, name) == 0) {
            return true;
        }
    }
    return Platform::ExportedFromOpenGlLibraryForTest(name);
}

bool IsLoaded(HMODULE module) {
    std::lock_guard<std::mutex> lock(g_modulesLock);
    return g_moduleReferences.count(module) != 0;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (Platform::CallFails("LoadLibraryA")) {
        return nullptr;
    }
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The program links the OpenGL library through GLVND's libOpenGL and libGLX, not libGL
    // itself, so the last FreeLibrary would unload libGL and leave every address that the
    // loader's fallback found in it dangling. On Windows opengl32 is linked and stays loaded.
    void* library =
        NamesOpenGlLibrary(fileName) ? dlopen(OpenGlLibrary, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE) : nullptr;
    if (library == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const HMODULE module = static_cast<HMODULE>(library);
    std::lock_guard<std::mutex> lock(g_modulesLock);
    ++g_moduleReferences[module];
    return module;
}

// The lookup is recorded before the failure check so that a failed lookup still shows in the
// record of names asked. The OpenGL entry points that the layer wraps come back wrapped, so
// that a test sees the calls made through this fallback too.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    Platform::NoteGetProcAddressLookup(procName);
    if (Platform::CallFails("GetProcAddress")) {
        return nullptr;
    }
    if (!IsLoaded(module)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (procName == nullptr || IS_INTRESOURCE(procName) || !IsExportedByOpenGl32(procName) ||
        Platform::HiddenFromGetProcAddress(procName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = dlsym(static_cast<void*>(module), procName);
    if (symbol == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    const PROC address = reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(symbol));
    return Platform::X11::WrapGlEntryPoint(procName, address);
}

BOOL FreeLibrary(HMODULE module) {
    if (Platform::CallFails("FreeLibrary")) {
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(g_modulesLock);
        const auto it = g_moduleReferences.find(module);
        if (it == g_moduleReferences.end()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        if (--it->second == 0) {
            g_moduleReferences.erase(it);
        }
    }
    dlclose(static_cast<void*>(module));
    return TRUE;
}

// OpenGL calls pass through here on their way to Mesa, so that tests can inject errors and
// count objects. The later entry points, those of the game's list, are wrapped by what
// wglGetProcAddress hands out; the OpenGL 1.1 functions whose errors a test must control are
// defined here, which makes the executable's definition win over libGL's, and reach the next
// definition (libGL, or a tracer preloaded before it) through RTLD_NEXT. Outside test mode
// each wrapper is one flag test and the forward.
#include "Platform/X11/GlInterception.h"

#include "Platform/OpenGlExtensionEntryPoints.h"
#include "Platform/TestHooks.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// One slot for each entry point that the game loads, named after it (Slot_glBindBuffer, ...).
enum Slot {
#define DECLARE_SLOT(type, name) Slot_##name,
    OPENGL_EXTENSION_ENTRY_POINTS(DECLARE_SLOT)
#undef DECLARE_SLOT
};
constexpr int SlotCount = OpenGlExtensionEntryPointCount;

const char* const g_names[SlotCount] = {
#define NAME_OF_SLOT(type, name) #name,
    OPENGL_EXTENSION_ENTRY_POINTS(NAME_OF_SLOT)
#undef NAME_OF_SLOT
};

// Function pointers of different types pass through the one generic type, as dlsym and
// glXGetProcAddress hand them out.
using AnyFunction = void (*)();

template <typename Function>
PROC AsProc(Function function) {
    return reinterpret_cast<PROC>(reinterpret_cast<AnyFunction>(function));
}

template <typename Function>
Function FromProc(PROC function) {
    return reinterpret_cast<Function>(reinterpret_cast<AnyFunction>(function));
}

// The implementation's entry points, filled when the game looks them up.
PROC g_real[SlotCount] = {};

template <int slot, typename Function>
Function Real() {
    return FromProc<Function>(g_real[slot]);
}

void NoteCall(int slot) {
    if (Platform::InTestMode()) {
        Platform::NoteGlCall(g_names[slot]);
    }
}

// The plain wrapper: note the call, forward it.
template <int slot, typename Function>
struct Forwarder;

template <int slot, typename Result, typename... Arguments>
struct Forwarder<slot, Result (*)(Arguments...)> {
    static Result APIENTRY Call(Arguments... arguments) {
        NoteCall(slot);
        return Real<slot, Result (*)(Arguments...)>()(arguments...);
    }
};

// The wrappers that also count the objects they create and delete.
template <int slot, typename Function, Testing::GlObjectKind kind>
struct GeneratorForwarder;

template <int slot, Testing::GlObjectKind kind>
struct GeneratorForwarder<slot, void (*)(GLsizei, GLuint*), kind> {
    static void APIENTRY Call(GLsizei count, GLuint* names) {
        NoteCall(slot);
        Real<slot, void (*)(GLsizei, GLuint*)>()(count, names);
        if (Platform::InTestMode() && count > 0) {
            Platform::NoteGlObjectsCreated(kind, count, names);
        }
    }
};

template <int slot, typename Function, Testing::GlObjectKind kind>
struct DeleterForwarder;

template <int slot, Testing::GlObjectKind kind>
struct DeleterForwarder<slot, void (*)(GLsizei, const GLuint*), kind> {
    static void APIENTRY Call(GLsizei count, const GLuint* names) {
        NoteCall(slot);
        Real<slot, void (*)(GLsizei, const GLuint*)>()(count, names);
        if (Platform::InTestMode() && count > 0) {
            Platform::NoteGlObjectsDeleted(kind, count, names);
        }
    }
};

GLuint APIENTRY CreateShaderCounted(GLenum type) {
    NoteCall(Slot_glCreateShader);
    const GLuint name = Real<Slot_glCreateShader, PFNGLCREATESHADERPROC>()(type);
    if (Platform::InTestMode()) {
        Platform::NoteGlObjectsCreated(Testing::GlObjectKind::Shader, 1, &name);
    }
    return name;
}

GLuint APIENTRY CreateProgramCounted() {
    NoteCall(Slot_glCreateProgram);
    const GLuint name = Real<Slot_glCreateProgram, PFNGLCREATEPROGRAMPROC>()();
    if (Platform::InTestMode()) {
        Platform::NoteGlObjectsCreated(Testing::GlObjectKind::Program, 1, &name);
    }
    return name;
}

template <int slot, Testing::GlObjectKind kind>
void APIENTRY DeleteOneCounted(GLuint name) {
    NoteCall(slot);
    Real<slot, void (*)(GLuint)>()(name);
    if (Platform::InTestMode()) {
        Platform::NoteGlObjectsDeleted(kind, 1, &name);
    }
}

// Which wrapper each entry point gets: the plain one, unless it creates or deletes objects.
template <int slot, typename Function>
struct WrapperFor {
    static PROC Get() { return AsProc(&Forwarder<slot, Function>::Call); }
};

template <>
struct WrapperFor<Slot_glCreateShader, PFNGLCREATESHADERPROC> {
    static PROC Get() { return AsProc(&CreateShaderCounted); }
};

template <>
struct WrapperFor<Slot_glCreateProgram, PFNGLCREATEPROGRAMPROC> {
    static PROC Get() { return AsProc(&CreateProgramCounted); }
};

template <>
struct WrapperFor<Slot_glDeleteShader, PFNGLDELETESHADERPROC> {
    static PROC Get() {
        return AsProc(&DeleteOneCounted<Slot_glDeleteShader, Testing::GlObjectKind::Shader>);
    }
};

template <>
struct WrapperFor<Slot_glDeleteProgram, PFNGLDELETEPROGRAMPROC> {
    static PROC Get() {
        return AsProc(&DeleteOneCounted<Slot_glDeleteProgram, Testing::GlObjectKind::Program>);
    }
};

template <>
struct WrapperFor<Slot_glGenBuffers, PFNGLGENBUFFERSPROC> {
    static PROC Get() {
        return AsProc(
            &GeneratorForwarder<Slot_glGenBuffers, PFNGLGENBUFFERSPROC, Testing::GlObjectKind::Buffer>::Call);
    }
};

template <>
struct WrapperFor<Slot_glDeleteBuffers, PFNGLDELETEBUFFERSPROC> {
    static PROC Get() {
        return AsProc(
            &DeleterForwarder<Slot_glDeleteBuffers, PFNGLDELETEBUFFERSPROC, Testing::GlObjectKind::Buffer>::Call);
    }
};

template <>
struct WrapperFor<Slot_glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC> {
    static PROC Get() {
        return AsProc(&GeneratorForwarder<Slot_glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC,
                                                           Testing::GlObjectKind::VertexArray>::Call);
    }
};

template <>
struct WrapperFor<Slot_glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC> {
    static PROC Get() {
        return AsProc(&DeleterForwarder<Slot_glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC,
                                                         Testing::GlObjectKind::VertexArray>::Call);
    }
};

PROC WrapperOf(int slot) {
    switch (slot) {
#define WRAPPER_OF_SLOT(type, name) \
    case Slot_##name:               \
        return WrapperFor<Slot_##name, type>::Get();
        OPENGL_EXTENSION_ENTRY_POINTS(WRAPPER_OF_SLOT)
#undef WRAPPER_OF_SLOT
    default:
        return nullptr;
    }
}

int SlotOf(const char* name) {
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (strcmp(g_names[slot], name) == 0) {
            return slot;
        }
    }
    return -1;
}

// The definition of an OpenGL 1.1 function that comes after ours in the lookup order.
void* NextDefinition(const char* name) {
    void* next = dlsym(RTLD_NEXT, name);
    if (next == nullptr) {
        fprintf(stderr, "The OpenGL library does not define %s\n", name);
        abort();
    }
    return next;
}

// Each pointer starts at a resolver that replaces it on first use, so that nothing depends on
// the order of static initialisation.
GLenum APIENTRY ResolveGetError();
void APIENTRY ResolveClear(GLbitfield mask);
void APIENTRY ResolveGetBooleanv(GLenum name, GLboolean* values);

typedef GLenum(APIENTRY* GetErrorFunction)();
typedef void(APIENTRY* ClearFunction)(GLbitfield);
typedef void(APIENTRY* GetBooleanvFunction)(GLenum, GLboolean*);

GetErrorFunction g_nextGetError = &ResolveGetError;
ClearFunction g_nextClear = &ResolveClear;
GetBooleanvFunction g_nextGetBooleanv = &ResolveGetBooleanv;

GLenum APIENTRY ResolveGetError() {
    g_nextGetError = reinterpret_cast<GetErrorFunction>(NextDefinition("glGetError"));
    return g_nextGetError();
}

void APIENTRY ResolveClear(GLbitfield mask) {
    g_nextClear = reinterpret_cast<ClearFunction>(NextDefinition("glClear"));
    g_nextClear(mask);
}

void APIENTRY ResolveGetBooleanv(GLenum name, GLboolean* values) {
    g_nextGetBooleanv = reinterpret_cast<GetBooleanvFunction>(NextDefinition("glGetBooleanv"));
    g_nextGetBooleanv(name, values);
}

}  // namespace

namespace Platform {
namespace X11 {

PROC WrapGlEntryPoint(const char* name, PROC real) {
    if (real == nullptr || name == nullptr) {
        return real;
    }
    const int slot = SlotOf(name);
    if (slot < 0) {
        return real;
    }
    g_real[slot] = real;
    return WrapperOf(slot);
}

}  // namespace X11
}  // namespace Platform

extern "C" {

GLenum APIENTRY glGetError(void) {
    GLenum injected = GL_NO_ERROR;
    if (Platform::InTestMode()) {
        Platform::NoteGlErrorCheck();
        if (Platform::TakeInjectedGlError(&injected)) {
            return injected;
        }
    }
    return g_nextGetError();
}

void APIENTRY glClear(GLbitfield mask) {
    if (Platform::InTestMode()) {
        Platform::NoteGlCall("glClear");
    }
    g_nextClear(mask);
}

void APIENTRY glGetBooleanv(GLenum name, GLboolean* values) {
    if (Platform::InTestMode()) {
        Platform::NoteGlCall("glGetBooleanv");
        if (name == GL_SHADER_COMPILER && Platform::ShaderCompilerOverride(values)) {
            return;
        }
    }
    g_nextGetBooleanv(name, values);
}

}  // extern "C"

#include "Graphics/ShaderProgram.h"

#include "Diagnostics/ErrorReporting.h"
#include "Graphics/OpenGlExtensions.h"

#include <algorithm>
#include <new>

namespace {

// The messages of one kind of shader step, in the order of the step.
struct ShaderStepMessages {
    GLenum type;
    const char* createFailed;
    const char* createGaveZero;
    const char* sourceFailed;
    const char* compileFailed;
    const char* logLengthFailed;
    const char* logFailed;
    const char* statusFailed;
    const char* didNotCompile;
    const char* attachFailed;
    const char* deleteFailed;
};

const ShaderStepMessages VertexShaderMessages = {
    GL_VERTEX_SHADER,
    "OpenGL failed to get an unused vertex shader ID: ",
    "OpenGL failed to get an unused vertex shader ID",
    "OpenGL failed to set the vertex shader source code: ",
    "OpenGL failed to compile the vertex shader source code: ",
    "OpenGL failed to get the length of the vertex shader compilation info: ",
    "OpenGL failed to get compilation info of the vertex shader source code: ",
    "OpenGL failed to find out if compilation of the vertex shader source code succeeded: ",
    "The vertex shader failed to compile:\n",
    "OpenGL failed to attach the vertex shader to the program: ",
    "OpenGL failed to delete the vertex shader ID: ",
};

const ShaderStepMessages FragmentShaderMessages = {
    GL_FRAGMENT_SHADER,
    "OpenGL failed to get an unused fragment shader ID: ",
    "OpenGL failed to get an unused fragment shader ID",
    "OpenGL failed to set the fragment shader source code: ",
    "OpenGL failed to compile the fragment shader source code: ",
    "OpenGL failed to get the length of the fragment shader compilation info: ",
    "OpenGL failed to get compilation info of the fragment shader source code: ",
    "OpenGL failed to find out if compilation of the fragment shader source code succeeded: ",
    "The fragment shader failed to compile:\n",
    "OpenGL failed to attach the fragment shader to the program: ",
    "OpenGL failed to delete the fragment shader ID: ",
};

const ShaderStepMessages& GetShaderStepMessages(ShaderKind kind) {
    return kind == ShaderKind::Vertex ? VertexShaderMessages : FragmentShaderMessages;
}

// Keeps the first failure's message, when the caller asked for one.
void SetReadError(std::string* errorText, const std::string& message) {
    if (errorText) {
        *errorText = message;
    }
}

void SetReadWindowsError(std::string* errorText, const char* prefix) {
    if (errorText) {
        *errorText = prefix + GetLastWindowsErrorMessage();
    }
}

// Allocates the block and reads the whole file into it, terminated; false after setting the
// error text. Only the block is left to the caller to release.
bool ReadOpenedShaderFile(HANDLE file, const char* path, std::unique_ptr<char[]>& buffer, uint32_t& size,
                          std::string* errorText) {
    LARGE_INTEGER fileSize;
    if (!GetFileSizeEx(file, &fileSize)) {
        SetReadWindowsError(errorText, "Windows failed to get the size of shader: ");
        return false;
    }
    const uint64_t blockSize = static_cast<uint64_t>(fileSize.QuadPart) + 1;
    if (blockSize > UINT32_MAX) {
        // The size and the read are 32-bit: a block this size cannot be asked for.
        SetReadError(errorText, "Failed to allocate " + std::to_string(blockSize) +
                                    " bytes to read in the shader program " + path);
        return false;
    }
    size = static_cast<uint32_t>(blockSize);
    buffer.reset(new (std::nothrow) char[size]);
    if (!buffer) {
        SetReadError(errorText, "Failed to allocate " + std::to_string(size) +
                                    " bytes to read in the shader program " + path);
        return false;
    }
    DWORD bytesRead = 0;
    if (!ReadFile(file, buffer.get(), size, &bytesRead, nullptr)) {
        SetReadWindowsError(errorText, "Windows failed to read the contents of shader: ");
        return false;
    }
    // A file that shrank since its size was taken leaves the rest of the block unwritten: the
    // text ends where the read ended, and the short read fails as it does for data files.
    buffer[std::min<DWORD>(bytesRead, size - 1)] = '\0';
    if (bytesRead < size - 1) {
        SetReadError(errorText, "Error reading file");
        return false;
    }
    return true;
}

// Fetches a log of `length` bytes (terminator included) into a block of that size and
// copies its text. A length of 0 fetches nothing into a block of none; a block that cannot
// be had is not written to, and the log is then empty as well.
// False only when the fetch raised an OpenGL error (reported with `failurePrefix`).
template <typename FetchLog>
bool FetchInfoLog(GLint length, FetchLog fetch, const char* failurePrefix, std::string& log) {
    const size_t blockSize = length > 0 ? static_cast<size_t>(length) : 0;
    std::unique_ptr<char[]> block(new (std::nothrow) char[blockSize]);
    if (!block) {
        return true;
    }
    fetch(static_cast<GLsizei>(blockSize), block.get());
    if (ReportOpenGlError(failurePrefix)) {
        return false;
    }
    log.assign(block.get(), std::find(block.get(), block.get() + blockSize, '\0'));
    return true;
}

// What LoadAndAttachShader does once the compiler is known and the source read: create,
// source, compile, log, status, attach. The shader id is left for the caller to delete. False
// after a reported failure.
bool CompileAndAttachShader(const ShaderStepMessages& messages, const char* source, GLuint programId,
                            GLuint& shaderId) {
    shaderId = glCreateShader(messages.type);
    if (ReportOpenGlError(messages.createFailed)) {
        return false;
    }
    if (shaderId == 0) {
        ReportError(messages.createGaveZero);
        return false;
    }
    glShaderSource(shaderId, 1, &source, nullptr);
    if (ReportOpenGlError(messages.sourceFailed)) {
        return false;
    }
    glCompileShader(shaderId);
    if (ReportOpenGlError(messages.compileFailed)) {
        return false;
    }
    std::string log;
    GLint logLength = 0;
    glGetShaderiv(shaderId, GL_INFO_LOG_LENGTH, &logLength);
    if (ReportOpenGlError(messages.logLengthFailed)) {
        return false;
    }
    const GLuint id = shaderId;
    if (!FetchInfoLog(
            logLength, [id](GLsizei length, char* block) { glGetShaderInfoLog(id, length, nullptr, block); },
            messages.logFailed, log)) {
        return false;
    }
    GLint compiled = GL_FALSE;
    glGetShaderiv(shaderId, GL_COMPILE_STATUS, &compiled);
    if (ReportOpenGlError(messages.statusFailed)) {
        return false;
    }
    if (compiled == GL_FALSE) {
        ReportError(messages.didNotCompile + log);
        return false;
    }
    glAttachShader(programId, shaderId);
    return !ReportOpenGlError(messages.attachFailed);
}

bool LinkProgram(GLuint programId) {
    glLinkProgram(programId);
    if (ReportOpenGlError("OpenGL failed to link the program: ")) {
        return false;
    }
    std::string log;
    GLint logLength = 0;
    glGetProgramiv(programId, GL_INFO_LOG_LENGTH, &logLength);
    if (ReportOpenGlError("OpenGL failed to get the length of the program link info: ")) {
        return false;
    }
    if (!FetchInfoLog(
            logLength,
            [programId](GLsizei length, char* block) { glGetProgramInfoLog(programId, length, nullptr, block); },
            "OpenGL failed to get link info of the program: ", log)) {
        return false;
    }
    GLint linked = GL_FALSE;
    glGetProgramiv(programId, GL_LINK_STATUS, &linked);
    if (ReportOpenGlError("OpenGL failed to find out if linking of the program succeeded: ")) {
        return false;
    }
    if (linked == GL_FALSE) {
        ReportError("The program failed to link:\n" + log);
        return false;
    }
    return true;
}

}  // namespace

bool ReadShaderFile(const char* path, std::unique_ptr<char[]>& buffer, uint32_t& size, std::string* errorText) {
    buffer.reset();
    const HANDLE file =
        CreateFileA(path, FILE_GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SetReadWindowsError(errorText, "Windows failed to open the shader file: ");
        return false;
    }
    bool succeeded = ReadOpenedShaderFile(file, path, buffer, size, errorText);
    if (!succeeded) {
        buffer.reset();
    }
    if (!CloseHandle(file)) {
        if (succeeded) {
            SetReadWindowsError(errorText, "Windows failed to close the shader file handle: ");
        }
        // A block that was read stays with the caller, who releases whatever comes back.
        succeeded = false;
    }
    return succeeded;
}

bool LoadAndAttachShader(ShaderKind kind, const char* path, GLuint programId) {
    const ShaderStepMessages& messages = GetShaderStepMessages(kind);
    GLboolean compilerAvailable = GL_FALSE;
    glGetBooleanv(GL_SHADER_COMPILER, &compilerAvailable);
    // A desktop context before OpenGL 4.1 without ARB_ES2_compatibility does not know the
    // query: it refuses it as an invalid enumerant and always has a compiler. The error is
    // taken here, or the next check would report it as its own; any other error is the
    // query's own failure, and its answer cannot be trusted.
    const GLenum queryError = glGetError();
    if (queryError == GL_INVALID_ENUM) {
        compilerAvailable = GL_TRUE;
    } else if (queryError != GL_NO_ERROR) {
        ReportError("OpenGL failed to find out if shaders can be compiled at run-time: " +
                    GetOpenGlErrorText(queryError));
        return false;
    }
    if (compilerAvailable == GL_FALSE) {
        ReportError("Compiling shaders at run-time isn't supported on this implementation (this should never happen)");
        return false;
    }
    std::unique_ptr<char[]> source;
    uint32_t sourceSize = 0;
    std::string readError;
    if (!ReadShaderFile(path, source, sourceSize, &readError)) {
        ReportError(readError);
        return false;
    }
    GLuint shaderId = 0;
    const bool attached = CompileAndAttachShader(messages, source.get(), programId, shaderId);
    if (shaderId != 0) {
        // Once attached, the program keeps the shader alive until the program goes.
        glDeleteShader(shaderId);
        ReportOpenGlError(messages.deleteFailed);
    }
    return attached;
}

bool BuildProgram(const char* vertexShaderPath, const char* fragmentShaderPath, GLuint& programId) {
    // An error that someone else left must not be taken for the creation's.
    TakePendingOpenGlError();
    // The slot takes the id at once, so that the caller can delete a half-built program.
    programId = glCreateProgram();
    if (ReportOpenGlError("OpenGL failed to create a program: ")) {
        return false;
    }
    if (programId == 0) {
        ReportError("OpenGL failed to create a program");
        return false;
    }
    return LoadAndAttachShader(ShaderKind::Vertex, vertexShaderPath, programId) &&
           LoadAndAttachShader(ShaderKind::Fragment, fragmentShaderPath, programId) && LinkProgram(programId);
}

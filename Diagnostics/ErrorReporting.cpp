#include "Diagnostics/ErrorReporting.h"

#include <algorithm>
#include <cstdio>

namespace {

// The OpenGL error codes are a handful; a run that meets more than this many distinct ones
// reports the rest every time.
constexpr size_t MaxRememberedErrorCodes = 16;
GLenum g_reportedLeftOverCodes[MaxRememberedErrorCodes];
size_t g_reportedLeftOverCodeCount = 0;

bool WasReported(GLenum errorCode) {
    const GLenum* begin = g_reportedLeftOverCodes;
    const GLenum* end = begin + g_reportedLeftOverCodeCount;
    return std::find(begin, end, errorCode) != end;
}

void RememberReported(GLenum errorCode) {
    if (g_reportedLeftOverCodeCount < MaxRememberedErrorCodes) {
        g_reportedLeftOverCodes[g_reportedLeftOverCodeCount++] = errorCode;
    }
}

}  // namespace

std::string GetWindowsErrorMessage(DWORD errorCode) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives the address of
    // the block that FormatMessageA allocates.
    LPSTR buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
        errorCode, 0, reinterpret_cast<LPSTR>(&buffer), 1, nullptr);
    // The text keeps its closing line break: messages end the way the system ends them.
    std::string message = length != 0 ? std::string(buffer) : std::string("Unknown Windows Error");
    LocalFree(buffer);
    return message;
}

std::string GetLastWindowsErrorMessage() {
    return GetWindowsErrorMessage(GetLastError());
}

void ReportError(std::string message) {
    OutputDebugStringA(message.c_str());
    MessageBoxA(nullptr, message.c_str(), nullptr, MB_OK);
}

void ReportWindowsError(const char* prefix) {
    // The error text is read first, before anything else can touch the last error.
    const std::string errorText = GetLastWindowsErrorMessage();
    ReportError(prefix + errorText);
}

void ShowShellReport(const char* prefix, const char* caption) {
    const std::string errorText = GetLastWindowsErrorMessage();
    ShowShellMessage(prefix + errorText, caption);
}

void ShowShellMessage(const std::string& message, const char* caption) {
    MessageBoxA(nullptr, message.c_str(), caption, MB_OK | MB_ICONERROR);
}

std::string GetOpenGlErrorText(GLenum errorCode) {
    const GLubyte* text = gluErrorString(errorCode);
    if (text != nullptr) {
        return reinterpret_cast<const char*>(text);
    }
    char unknownText[40];
    std::snprintf(unknownText, sizeof unknownText, "Unknown OpenGL Error 0x%04X", static_cast<unsigned>(errorCode));
    return unknownText;
}

bool ReportOpenGlError(const char* prefix) {
    // One code only: further queued errors are left for the next check.
    const GLenum errorCode = glGetError();
    if (errorCode == GL_NO_ERROR) {
        return false;
    }
    ReportError(prefix + GetOpenGlErrorText(errorCode));
    return true;
}

bool ReportLeftOverOpenGlError(const char* prefix) {
    const GLenum errorCode = glGetError();
    if (errorCode == GL_NO_ERROR) {
        return false;
    }
    if (!WasReported(errorCode)) {
        RememberReported(errorCode);
        ReportError(prefix + GetOpenGlErrorText(errorCode));
    }
    return true;
}

void TakePendingOpenGlError() {
    ReportLeftOverOpenGlError("OpenGL failed to complete an earlier call: ");
}

void ForgetReportedOpenGlErrorsForTests() {
    g_reportedLeftOverCodeCount = 0;
}

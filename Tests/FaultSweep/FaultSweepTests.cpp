// The whole program, failing one call at a time. A clean run of RunApplication (a few frames,
// then Esc and Yes) records every failable Windows call and every OpenGL call whose error the
// game checks. Then the program runs again once for each of those points with that one call
// failing, and each run must give the report that belongs to the failure (once), no other
// report, release every OpenGL object, the context, the window and the class, and end with
// the exit code that the failure calls for.
//
// The points come from the clean run, so a call that the game starts to make is swept
// without a new row here; a point that has no row still has to pass every check that holds
// for any failure, and the test names it so that its report can be added to the table.
#include "Graphics/OpenGlExtensions.h"
#include "Platform/Testing.h"
#include "Support/ExpectedTexts.h"
#include "Support/WholeProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const UnopenedFilesReport =
    "Some of the game's data files could not be opened, so the scene goes without them.\nWorking directory: ";

// The data files in the order the scene's loads open them: each object's mesh, its material
// and the effect that the material names.
const char* const DataFilesOpened[] = {
    "data/pyramid.msh", "data/OpaqueDefault.material",     "data/Opaque.effect",
    "data/plane.msh",   "data/OpaqueDefault.material",     "data/Opaque.effect",
    "data/sphere.msh",  "data/OpaqueRed.material",         "data/OpaqueSphere.effect",
    "data/sphere.msh",  "data/OpaqueBlue.material",        "data/OpaqueSphere.effect",
    "data/sphere.msh",  "data/TransparentGreen.material",  "data/TransparentSphere.effect",
    "data/sphere.msh",  "data/TransparentYellow.material", "data/TransparentSphere.effect",
};

// The report that names the one data file that could not be opened, the n-th opened, and
// then says how to start the game where its data is.
std::string UnopenedFileReport(int nth) {
    char directory[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, directory);
    return std::string(UnopenedFilesReport) + directory + "\nFiles that could not be opened:\n" +
           DataFilesOpened[nth - 1] + "\n\n" + ExpectedDataFolderAdvice;
}

// Esc after the third frame; a second one later, for the run in which the quit box itself fails.
constexpr int EscapeAtSwap = 3;
constexpr int SecondEscapeAtSwap = 6;

// ---------------------------------------------------------------------------------------
// Failure points

enum class PointKind { Windows, OpenGl };

struct FailurePoint {
    PointKind kind;
    std::string function;
    int nth;      // occurrence of the function in the run, counting from 1
    int ordinal;  // occurrence within its context (see ContextOrdinal), counting from 1
};

std::string Describe(const FailurePoint& point) {
    std::string text = point.function + " (call " + std::to_string(point.nth) + " of the run";
    if (point.kind == PointKind::OpenGl) {
        text += ", " + std::to_string(point.ordinal) + " since its object's build began";
    }
    return text + ")";
}

// OpenGL calls are told apart by their place in the build of one object: a mesh's build
// starts at glGenVertexArrays, a program's at glCreateProgram. So the first glGenBuffers after
// glGenVertexArrays is the vertex buffer's, the third glGetShaderiv after glCreateProgram is the
// fragment shader's log length. Calls outside any build (the frame's clear, the tear-down's
// deletions) keep counting from the last build; their rows ignore the ordinal.
std::vector<FailurePoint> CheckedOpenGlPoints(const std::vector<std::string>& calls,
                                              const std::vector<size_t>& errorChecks) {
    std::vector<bool> checked(calls.size(), false);
    for (size_t callsBefore : errorChecks) {
        if (callsBefore > 0) {
            checked[callsBefore - 1] = true;
        }
    }
    std::vector<FailurePoint> points;
    std::map<std::string, int> inRun;
    std::map<std::string, int> inBuild;
    for (size_t i = 0; i < calls.size(); ++i) {
        const std::string& name = calls[i];
        if (name == "glGenVertexArrays" || name == "glCreateProgram") {
            inBuild.clear();
        }
        const int nth = ++inRun[name];
        const int ordinal = ++inBuild[name];
        if (checked[i]) {
            points.push_back(FailurePoint{PointKind::OpenGl, name, nth, ordinal});
        }
    }
    return points;
}

std::vector<FailurePoint> WindowsPoints(const std::vector<std::string>& calls) {
    std::vector<FailurePoint> points;
    std::map<std::string, int> inRun;
    for (const std::string& name : calls) {
        const int nth = ++inRun[name];
        points.push_back(FailurePoint{PointKind::Windows, name, nth, nth});
    }
    return points;
}

// A plausible reason for each call to fail.
DWORD WindowsErrorFor(const std::string& function) {
    static const std::map<std::string, DWORD> codes = {
        {"RegisterClassExA", ERROR_CLASS_ALREADY_EXISTS}, {"CreateWindowExA", ERROR_NOT_ENOUGH_MEMORY},
        {"GetWindowRect", ERROR_INVALID_WINDOW_HANDLE},   {"GetClientRect", ERROR_INVALID_WINDOW_HANDLE},
        {"MoveWindow", ERROR_ACCESS_DENIED},              {"DestroyWindow", ERROR_ACCESS_DENIED},
        {"UnregisterClassA", ERROR_CLASS_HAS_WINDOWS},    {"GetDC", ERROR_INVALID_WINDOW_HANDLE},
        {"ReleaseDC", ERROR_DC_NOT_FOUND},                {"ChoosePixelFormat", ERROR_INVALID_PIXEL_FORMAT},
        {"SetPixelFormat", ERROR_INVALID_PIXEL_FORMAT},   {"wglCreateContext", ERROR_INVALID_PIXEL_FORMAT},
        {"wglMakeCurrent", ERROR_INVALID_HANDLE},         {"wglDeleteContext", ERROR_INVALID_HANDLE},
        {"wglGetProcAddress", ERROR_PROC_NOT_FOUND},      {"SwapBuffers", ERROR_INVALID_HANDLE},
        {"fopen_s", ERROR_SHARING_VIOLATION},             {"fread", ERROR_HANDLE_EOF},
        {"CreateFileA", ERROR_ACCESS_DENIED},             {"GetFileSizeEx", ERROR_INVALID_HANDLE},
        {"ReadFile", ERROR_NOT_ENOUGH_MEMORY},            {"CloseHandle", ERROR_INVALID_HANDLE},
        {"QueryPerformanceFrequency", ERROR_INVALID_FUNCTION},
        {"QueryPerformanceCounter", ERROR_INVALID_FUNCTION},
        {"MessageBoxA", ERROR_NOT_ENOUGH_MEMORY},
    };
    const auto it = codes.find(function);
    return it != codes.end() ? it->second : ERROR_INVALID_FUNCTION;
}

// Making and filling objects runs out of memory; a query can only be unknown to the context;
// anything else is an invalid operation.
GLenum OpenGlErrorFor(const std::string& function) {
    if (function == "glGetBooleanv") {
        return GL_INVALID_ENUM;
    }
    static const char* const allocating[] = {"glGenVertexArrays", "glGenBuffers",    "glBufferData",
                                             "glCreateProgram",   "glCreateShader",  "glShaderSource",
                                             "glCompileShader",   "glLinkProgram"};
    for (const char* name : allocating) {
        if (function == name) {
            return GL_OUT_OF_MEMORY;
        }
    }
    return GL_INVALID_OPERATION;
}

// ---------------------------------------------------------------------------------------
// What each failure must give

enum class Form {
    Shell,     // the application shell's own box: the error icon, a caption or none, no debugger output
    Reported,  // ReportError: debugger output, then a box with no owner, no caption and OK
};

struct ExpectedReport {
    const char* prefix;
    Form form;
    const char* caption;   // shell reports only; null: none given
    DWORD windowsCode;     // follow-up reports: the code whose text completes the prefix
};

enum class Outcome {
    GameRuns,    // frames are drawn until Esc and Yes: exit code 1
    NoWindow,    // registering the class or creating the window failed: exit code -1
    NoGraphics,  // the graphics device could not start: the run fails, exit code -1
};

// What a failure leaves behind by design, beyond its report.
struct Leftovers {
    bool window = false;          // the main window could not be destroyed
    bool windowClass = false;     // the class could not be unregistered
    bool currentContext = false;  // the context could not be unset, so it is not deleted
    int openGlObjects = 0;        // names that the failed step leaves undeleted
};

struct FailureRow {
    PointKind kind;
    const char* function;
    int ordinal;             // 0: any
    const char* prefix;      // null: the failure is not reported
    Form form;
    const char* caption;
    Outcome outcome;
    std::vector<ExpectedReport> followUps;
    Leftovers leftovers;
};

constexpr PointKind W = PointKind::Windows;
constexpr PointKind G = PointKind::OpenGl;
constexpr Form Shell = Form::Shell;
constexpr Form Reported = Form::Reported;
constexpr Outcome Runs = Outcome::GameRuns;
constexpr Outcome NoWindow = Outcome::NoWindow;
constexpr Outcome NoGraphics = Outcome::NoGraphics;

Leftovers WindowAndClassLeft() {
    Leftovers left;
    left.window = true;
    left.windowClass = true;
    return left;
}

Leftovers ClassLeft() {
    Leftovers left;
    left.windowClass = true;
    return left;
}

Leftovers ContextLeftCurrent() {
    Leftovers left;
    left.currentContext = true;
    return left;
}

Leftovers BothBufferNamesLeft() {
    Leftovers left;
    left.openGlObjects = 2;
    return left;
}

const std::vector<FailureRow>& FailureRows() {
    static const std::vector<FailureRow> rows = {
        // The application shell.
        {W, "RegisterClassExA", 0, "Windows failed to register the main window's class: ", Shell,
         "No Main Window Class", NoWindow, {}, {}},
        {W, "CreateWindowExA", 0, "Windows failed to create the main window: ", Shell, "No Main Window", NoWindow,
         {}, {}},
        {W, "GetWindowRect", 0, "Windows failed to get the coordinates of the main window: ", Shell, nullptr,
         NoWindow, {}, {}},
        {W, "GetClientRect", 0, "Windows failed to get the dimensions of the main window's client area: ", Shell,
         nullptr, NoWindow, {}, {}},
        {W, "MoveWindow", 0, "Windows failed to resize the main window: ", Shell, nullptr, NoWindow, {}, {}},
        // A window that is still there keeps its class registered, so the unregistration fails too.
        {W, "DestroyWindow", 0, "Windows failed to destroy the main window: ", Shell, "Couldn't Destroy Main Window",
         Runs,
         {{"Windows failed to unregister the main window's class: ", Shell, "Couldn't Unregister Main Window Class",
           ERROR_CLASS_HAS_WINDOWS}},
         WindowAndClassLeft()},
        {W, "UnregisterClassA", 0, "Windows failed to unregister the main window's class: ", Shell,
         "Couldn't Unregister Main Window Class", Runs, {}, ClassLeft()},
        // The quit box that cannot be shown counts as No; the next Esc asks again.
        {W, "MessageBoxA", 0, nullptr, Reported, nullptr, Runs, {}, {}},

        // The graphics device.
        {W, "GetDC", 0, "Windows failed to get the device context", Reported, nullptr, NoGraphics, {}, {}},
        {W, "ChoosePixelFormat", 0, "Windows couldn't choose the closest pixel format: ", Reported, nullptr,
         NoGraphics, {}, {}},
        {W, "SetPixelFormat", 0, "Windows couldn't set the desired pixel format: ", Reported, nullptr, NoGraphics,
         {}, {}},
        {W, "wglCreateContext", 0, "Windows failed to create an OpenGL rendering context: ", Reported, nullptr,
         NoGraphics, {}, {}},
        {W, "wglMakeCurrent", 1, "Windows failed to set the current OpenGL rendering context: ", Reported, nullptr,
         NoGraphics, {}, {}},
        {W, "wglMakeCurrent", 2, "Windows failed to unset the current OpenGL rendering context: ", Reported, nullptr,
         Runs, {}, ContextLeftCurrent()},
        {W, "wglDeleteContext", 0, "Windows failed to delete the OpenGL rendering context: ", Reported, nullptr, Runs,
         {}, {}},
        {W, "ReleaseDC", 0, nullptr, Reported, nullptr, Runs, {}, {}},
        {W, "SwapBuffers", 0, nullptr, Reported, nullptr, Runs, {}, {}},
        // Windows' opengl32 exports no later entry point, so the loader stops at the one whose
        // lookup failed (named for %s).
        {W, "wglGetProcAddress", 0, "Windows failed to find the address of the OpenGL function \"%s\": ", Reported,
         nullptr, NoGraphics, {}, {}},

        // The frame timer goes on without a sample.
        {W, "QueryPerformanceFrequency", 0, nullptr, Reported, nullptr, Runs, {}, {}},
        {W, "QueryPerformanceCounter", 0, nullptr, Reported, nullptr, Runs, {}, {}},

        // Data files: one that cannot be opened is skipped, and named once the scene is built;
        // a short read is reported.
        {W, "fopen_s", 0, UnopenedFilesReport, Reported, nullptr, Runs, {}, {}},
        {W, "fread", 0, "Error reading file", Reported, nullptr, Runs, {}, {}},
        {W, "CreateFileA", 0, "Windows failed to open the shader file: ", Reported, nullptr, Runs, {}, {}},
        {W, "GetFileSizeEx", 0, "Windows failed to get the size of shader: ", Reported, nullptr, Runs, {}, {}},
        {W, "ReadFile", 0, "Windows failed to read the contents of shader: ", Reported, nullptr, Runs, {}, {}},
        {W, "CloseHandle", 0, "Windows failed to close the shader file handle: ", Reported, nullptr, Runs, {}, {}},

        // A mesh's build and its clean-up.
        {G, "glGenVertexArrays", 0, "OpenGL failed to get an unused vertex array ID: ", Reported, nullptr, Runs, {},
         {}},
        {G, "glBindVertexArray", 1, "OpenGL failed to bind the vertex array: ", Reported, nullptr, Runs, {}, {}},
        {G, "glGenBuffers", 1, "OpenGL failed to get an unused vertex buffer ID: ", Reported, nullptr, Runs, {}, {}},
        {G, "glBindBuffer", 1, "OpenGL failed to bind the vertex buffer: ", Reported, nullptr, Runs, {}, {}},
        {G, "glBufferData", 1, "OpenGL failed to allocate the vertex buffer: ", Reported, nullptr, Runs, {}, {}},
        {G, "glVertexAttribPointer", 1, "OpenGL failed to set the POSITION vertex attribute: ", Reported, nullptr,
         Runs, {}, {}},
        {G, "glEnableVertexAttribArray", 1, "OpenGL failed to enable the POSITION vertex attribute: ", Reported,
         nullptr, Runs, {}, {}},
        {G, "glVertexAttribPointer", 2, "OpenGL failed to set the COLOR0 vertex attribute: ", Reported, nullptr,
         Runs, {}, {}},
        {G, "glEnableVertexAttribArray", 2, "OpenGL failed to enable the COLOR0 vertex attribute: ", Reported,
         nullptr, Runs, {}, {}},
        {G, "glGenBuffers", 2, "OpenGL failed to get an unused index buffer ID: ", Reported, nullptr, Runs, {}, {}},
        {G, "glBindBuffer", 2, "OpenGL failed to bind the index buffer: ", Reported, nullptr, Runs, {}, {}},
        {G, "glBufferData", 2, "OpenGL failed to allocate the index buffer: ", Reported, nullptr, Runs, {}, {}},
        // The clean-up ends at a failed unbind, before the two buffer names are deleted.
        {G, "glBindVertexArray", 2, "OpenGL failed to unbind the vertex array: ", Reported, nullptr, Runs, {},
         BothBufferNamesLeft()},
        {G, "glDeleteBuffers", 1, "OpenGL failed to delete the vertex buffer: ", Reported, nullptr, Runs, {}, {}},
        {G, "glDeleteBuffers", 2, "\nOpenGL failed to delete the index buffer: ", Reported, nullptr, Runs, {}, {}},

        // A program's build: the vertex shader's step, the fragment shader's, the link.
        {G, "glCreateProgram", 0, "OpenGL failed to create a program: ", Reported, nullptr, Runs, {}, {}},
        {G, "glCreateShader", 1, "OpenGL failed to get an unused vertex shader ID: ", Reported, nullptr, Runs, {}, {}},
        {G, "glShaderSource", 1, "OpenGL failed to set the vertex shader source code: ", Reported, nullptr, Runs, {},
         {}},
        {G, "glCompileShader", 1, "OpenGL failed to compile the vertex shader source code: ", Reported, nullptr,
         Runs, {}, {}},
        {G, "glGetShaderiv", 1, "OpenGL failed to get the length of the vertex shader compilation info: ", Reported,
         nullptr, Runs, {}, {}},
        {G, "glGetShaderInfoLog", 1, "OpenGL failed to get compilation info of the vertex shader source code: ",
         Reported, nullptr, Runs, {}, {}},
        {G, "glGetShaderiv", 2,
         "OpenGL failed to find out if compilation of the vertex shader source code succeeded: ", Reported, nullptr,
         Runs, {}, {}},
        {G, "glAttachShader", 1, "OpenGL failed to attach the vertex shader to the program: ", Reported, nullptr,
         Runs, {}, {}},
        {G, "glDeleteShader", 1, "OpenGL failed to delete the vertex shader ID: ", Reported, nullptr, Runs, {}, {}},
        {G, "glCreateShader", 2, "OpenGL failed to get an unused fragment shader ID: ", Reported, nullptr, Runs, {},
         {}},
        {G, "glShaderSource", 2, "OpenGL failed to set the fragment shader source code: ", Reported, nullptr, Runs,
         {}, {}},
        {G, "glCompileShader", 2, "OpenGL failed to compile the fragment shader source code: ", Reported, nullptr,
         Runs, {}, {}},
        {G, "glGetShaderiv", 3, "OpenGL failed to get the length of the fragment shader compilation info: ",
         Reported, nullptr, Runs, {}, {}},
        {G, "glGetShaderInfoLog", 2, "OpenGL failed to get compilation info of the fragment shader source code: ",
         Reported, nullptr, Runs, {}, {}},
        {G, "glGetShaderiv", 4,
         "OpenGL failed to find out if compilation of the fragment shader source code succeeded: ", Reported, nullptr,
         Runs, {}, {}},
        {G, "glAttachShader", 2, "OpenGL failed to attach the fragment shader to the program: ", Reported, nullptr,
         Runs, {}, {}},
        {G, "glDeleteShader", 2, "OpenGL failed to delete the fragment shader ID: ", Reported, nullptr, Runs, {}, {}},
        {G, "glLinkProgram", 0, "OpenGL failed to link the program: ", Reported, nullptr, Runs, {}, {}},
        {G, "glGetProgramiv", 1, "OpenGL failed to get the length of the program link info: ", Reported, nullptr,
         Runs, {}, {}},
        {G, "glGetProgramInfoLog", 0, "OpenGL failed to get link info of the program: ", Reported, nullptr, Runs, {},
         {}},
        {G, "glGetProgramiv", 2, "OpenGL failed to find out if linking of the program succeeded: ", Reported,
         nullptr, Runs, {}, {}},
        // A context that does not know the compiler query has a compiler: the build goes on.
        {G, "glGetBooleanv", 0, nullptr, Reported, nullptr, Runs, {}, {}},

        // Calls without a check of their own (the material's last uniform lookup, the last
        // frame's last draw): what they leave is taken before the next load or release, and
        // reported as what it is, not as that step's failure.
        {G, "glGetUniformLocation", 0, "OpenGL failed to complete an earlier call: ", Reported, nullptr, Runs, {},
         {}},
        {G, "glBindVertexArray", 0, "OpenGL failed to complete an earlier call: ", Reported, nullptr, Runs, {}, {}},

        // The frame and the tear-down.
        {G, "glClear", 0, "OpenGL failed to clear the frame: ", Reported, nullptr, Runs, {}, {}},
        {G, "glDeleteProgram", 0, "OpenGL failed to delete the program: ", Reported, nullptr, Runs, {}, {}},
        {G, "glDeleteVertexArrays", 0, "OpenGL failed to delete the vertex array: ", Reported, nullptr, Runs, {}, {}},
    };
    return rows;
}

const FailureRow* FindRow(const FailurePoint& point) {
    for (const FailureRow& row : FailureRows()) {
        if (row.kind == point.kind && point.function == row.function &&
            (row.ordinal == 0 || row.ordinal == point.ordinal)) {
            return &row;
        }
    }
    return nullptr;
}

std::string WindowsErrorText(DWORD code) {
    LPSTR buffer = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 1, nullptr);
    const std::string text = length != 0 ? std::string(buffer, length) : std::string("Unknown Windows Error");
    LocalFree(buffer);
    return text;
}

std::string OpenGlErrorText(GLenum code) {
    return reinterpret_cast<const char*>(gluErrorString(code));
}

bool EndsWithColonAndBlank(const std::string& prefix) {
    return prefix.size() >= 2 && prefix.compare(prefix.size() - 2, 2, ": ") == 0;
}

// ---------------------------------------------------------------------------------------
// One run of the whole program

// Esc after the third frame and again after the sixth, as the user would press it: the
// second is for the run in which the quit box itself fails.
void PressEscTwice() {
    PressEscAtSwap(EscapeAtSwap);
    PressEscAtSwap(SecondEscapeAtSwap);
}

// While a request for "fread" waits, every data file's read is counted as a call of it, so
// the recording run asks for a short read that never comes.
constexpr int NeverDue = 1 << 30;

WholeProgramRun RecordCleanRun() {
    return RunWholeProgram([] {
        PressEscTwice();
        Testing::FailCall("fread", NeverDue, ERROR_HANDLE_EOF);
    });
}

// ---------------------------------------------------------------------------------------
// The checks

struct ReportCheck {
    std::string text;
    Form form;
    const char* caption;
};

// The entry points in the loader's order: its n-th lookup is of the n-th of them.
const char* const EntryPointNames[] = {
#define ENTRY_POINT_NAME(type, name) #name,
    OPENGL_EXTENSION_ENTRY_POINTS(ENTRY_POINT_NAME)
#undef ENTRY_POINT_NAME
};

std::vector<ReportCheck> ExpectedReports(const FailureRow& row, const FailurePoint& point) {
    std::vector<ReportCheck> reports;
    if (row.prefix == nullptr) {
        return reports;
    }
    std::string text = row.prefix;
    const size_t entryPoint = text.find("%s");
    if (entryPoint != std::string::npos && point.nth >= 1 && point.nth <= OpenGlExtensionEntryPointCount) {
        text.replace(entryPoint, 2, EntryPointNames[point.nth - 1]);
    }
    if (row.prefix == UnopenedFilesReport) {
        text = UnopenedFileReport(point.nth);
    } else if (EndsWithColonAndBlank(text)) {
        text += point.kind == PointKind::Windows ? WindowsErrorText(WindowsErrorFor(point.function))
                                                 : OpenGlErrorText(OpenGlErrorFor(point.function));
    }
    reports.push_back(ReportCheck{text, row.form, row.caption});
    for (const ExpectedReport& followUp : row.followUps) {
        reports.push_back(ReportCheck{std::string(followUp.prefix) + WindowsErrorText(followUp.windowsCode),
                                      followUp.form, followUp.caption});
    }
    return reports;
}

int ExpectedExitCode(Outcome outcome) { return outcome == Outcome::GameRuns ? 1 : -1; }

// What holds for every run, whatever failed.
void CheckEveryRun(const WholeProgramRun& run, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(run.badGlDeletions, 0) << "an OpenGL object was deleted that was not alive";

    std::vector<std::string> reportedTexts;
    int quitBoxes = 0;
    for (const Testing::MessageBoxRecord& box : run.boxes) {
        if (IsQuitQuestion(box)) {
            ++quitBoxes;
            EXPECT_EQ(box.flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
            EXPECT_NE(box.owner, nullptr) << "the quit box belongs to the main window";
            EXPECT_EQ(box.answer, IDYES);
            continue;
        }
        EXPECT_EQ(box.owner, nullptr) << "a report has no owner: " << box.text;
        EXPECT_EQ(box.answer, IDOK) << box.text;
        EXPECT_EQ(box.flags & 0x0FU, static_cast<UINT>(MB_OK)) << box.text;
        if ((box.flags & MB_ICONERROR) == 0) {
            reportedTexts.push_back(box.text);
        }
    }
    // What ReportError shows it has written to the debugger output first, once; the shell
    // writes nothing there.
    EXPECT_EQ(run.debugOutput, reportedTexts);

    // The game either ran until Esc and Yes or never got to its first frame.
    if (run.swaps > 0) {
        EXPECT_GE(run.swaps, EscapeAtSwap);
        EXPECT_EQ(quitBoxes, 1);
        EXPECT_EQ(run.exitCode, 1);
    } else {
        EXPECT_EQ(quitBoxes, 0);
        EXPECT_EQ(run.exitCode, -1);
    }
}

std::string ListBoxes(const WholeProgramRun& run) {
    std::string list;
    for (const Testing::MessageBoxRecord& box : run.boxes) {
        list += "\n    [" + (box.hasCaption ? box.caption : std::string("no caption")) + "] " + box.text;
    }
    return list.empty() ? std::string(" none") : list;
}

void CheckAgainstRow(const WholeProgramRun& run, const FailureRow& row, const FailurePoint& point) {
    SCOPED_TRACE(Describe(point));
    const std::vector<ReportCheck> expected = ExpectedReports(row, point);
    std::vector<const Testing::MessageBoxRecord*> reports;
    for (const Testing::MessageBoxRecord& box : run.boxes) {
        if (!IsQuitQuestion(box)) {
            reports.push_back(&box);
        }
    }
    EXPECT_EQ(reports.size(), expected.size()) << "boxes shown:" << ListBoxes(run);
    for (size_t i = 0; i < expected.size() && i < reports.size(); ++i) {
        const Testing::MessageBoxRecord& box = *reports[i];
        EXPECT_EQ(box.text, expected[i].text);
        if (expected[i].form == Form::Shell) {
            EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
            EXPECT_EQ(box.hasCaption, expected[i].caption != nullptr);
            EXPECT_EQ(box.caption, expected[i].caption != nullptr ? expected[i].caption : "");
        } else {
            EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK));
            EXPECT_FALSE(box.hasCaption);
        }
    }

    EXPECT_EQ(run.exitCode, ExpectedExitCode(row.outcome));
    EXPECT_EQ(run.swaps > 0, row.outcome == Outcome::GameRuns) << "frames drawn: " << run.swaps;
    EXPECT_EQ(run.liveGlObjects, row.leftovers.openGlObjects) << "OpenGL objects left alive";
    EXPECT_EQ(run.windowsLeft, row.leftovers.window ? 1 : 0) << "windows left";
    EXPECT_EQ(run.classLeft, row.leftovers.windowClass) << "the class left registered";
    EXPECT_EQ(run.contextLeftCurrent, row.leftovers.currentContext) << "the context left current";
}

// A point with no row: the checks that any failure must pass.
void CheckWithoutRow(const WholeProgramRun& run, const FailurePoint& point) {
    SCOPED_TRACE(Describe(point));
    EXPECT_EQ(run.liveGlObjects, 0) << "OpenGL objects left alive";
    EXPECT_EQ(run.windowsLeft, 0);
    EXPECT_FALSE(run.classLeft);
    EXPECT_FALSE(run.contextLeftCurrent);
    std::map<std::string, int> timesShown;
    for (const Testing::MessageBoxRecord& box : run.boxes) {
        EXPECT_EQ(++timesShown[box.text], 1) << "shown twice: " << box.text;
    }
    std::printf("[ no row   ] %s: add its expected report; boxes shown:%s\n", Describe(point).c_str(),
                ListBoxes(run).c_str());
}

bool CallWasMade(const WholeProgramRun& run, const FailurePoint& point) {
    const std::vector<std::string>& calls = point.kind == PointKind::Windows ? run.failableCalls : run.glCalls;
    return Count(calls, point.function) >= point.nth;
}

// ---------------------------------------------------------------------------------------

TEST(FaultSweep, EveryFailurePointOfACleanRunIsReportedAndReleasedOnce) {
    const WholeProgramRun clean = RecordCleanRun();
    CheckEveryRun(clean, "the clean run");
    EXPECT_TRUE(clean.boxes.size() == 1 && IsQuitQuestion(clean.boxes[0])) << "boxes shown:" << ListBoxes(clean);
    EXPECT_EQ(clean.liveGlObjects, 0);
    EXPECT_EQ(clean.windowsLeft, 0);
    EXPECT_FALSE(clean.classLeft);
    EXPECT_FALSE(clean.contextLeftCurrent);
    ASSERT_EQ(clean.exitCode, 1) << "the clean run must reach Esc and Yes";

    std::vector<FailurePoint> points = WindowsPoints(clean.failableCalls);
    const std::vector<FailurePoint> openGlPoints = CheckedOpenGlPoints(clean.glCalls, clean.glErrorChecks);
    points.insert(points.end(), openGlPoints.begin(), openGlPoints.end());
    ASSERT_FALSE(openGlPoints.empty()) << "no OpenGL call was followed by an error check";

    int withoutRow = 0;
    double slowest = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const FailurePoint& point : points) {
        const WholeProgramRun run = RunWholeProgram([&point] {
            PressEscTwice();
            if (point.kind == PointKind::Windows) {
                Testing::FailCall(point.function.c_str(), point.nth, WindowsErrorFor(point.function));
            } else {
                Testing::InjectGlErrorAfterCall(point.function.c_str(), point.nth, OpenGlErrorFor(point.function));
            }
        });
        slowest = std::max(slowest, run.seconds);
        CheckEveryRun(run, Describe(point));
        EXPECT_TRUE(CallWasMade(run, point)) << Describe(point) << " was not made again";
        const FailureRow* row = FindRow(point);
        if (row != nullptr) {
            CheckAgainstRow(run, *row, point);
        } else {
            ++withoutRow;
            CheckWithoutRow(run, point);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("[ swept    ] %zu failure points (%zu Windows, %zu OpenGL), %d without a row, in %.1f s "
                "(slowest run %.2f s)\n",
                points.size(), points.size() - openGlPoints.size(), openGlPoints.size(), withoutRow, seconds,
                slowest);
}

}  // namespace

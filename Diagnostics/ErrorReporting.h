// Every failure of the game is reported through these helpers, in one of four forms:
// the shell report (a message box of the application shell, nothing on the debugger
// output), the Windows failure report, the OpenGL failure report and the plain report
// (all three through ReportError: the debugger output, then a message box).
#pragma once

#include "Platform/Win32.h"

#include <string>

// The system's text for a Windows error code, with its closing line break kept;
// "Unknown Windows Error" when the system has none.
std::string GetWindowsErrorMessage(DWORD errorCode);
// GetWindowsErrorMessage of GetLastError, read at once.
std::string GetLastWindowsErrorMessage();
// The message on the debugger output, then in a box with no owner, no caption and OK.
void ReportError(std::string message);

// Windows failure report: prefix + the text of the calling thread's last error.
void ReportWindowsError(const char* prefix);
// Shell report: prefix + the last error's text in a box with the error icon; `caption`
// may be null for the system's default caption. Nothing goes to the debugger output.
void ShowShellReport(const char* prefix, const char* caption);
// The shell report's box for a message already built, for a caller that must do something
// between reading the last error and showing it.
void ShowShellMessage(const std::string& message, const char* caption);
// The gluErrorString text of an OpenGL error code, or a text naming the code when GLU has none.
std::string GetOpenGlErrorText(GLenum errorCode);
// OpenGL failure report: reads glGetError once; when it holds an error, reports
// prefix + its text and returns true.
bool ReportOpenGlError(const char* prefix);
// The same for an error that calls without a check of their own left behind (a frame's
// draws, a uniform lookup): such a fault recurs, every frame or every load, so each code is
// reported once per run, and the game goes on. Returns true when an error was taken.
bool ReportLeftOverOpenGlError(const char* prefix);
// Takes an error left pending before a load or a release, so that the step's own check is
// not blamed for it, and reports it as left over.
void TakePendingOpenGlError();
// Forgets which left-over errors were reported, as in a fresh process (for tests).
void ForgetReportedOpenGlErrorsForTests();

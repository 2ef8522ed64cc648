// Every failure of the graphics device: the one message, what was released, and the
// handles afterwards; and the clear's report of OpenGL errors, one per call.
#include "Graphics/GraphicsDevice.h"
#include "Platform/Testing.h"
#include "Tests/Application/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// The filter for the recorded calls. The expected lists below are in the order of the calls, so
// they test the order of release as well as its completeness.
const std::vector<std::string> DeviceFunctions = {"GetDC",          "ReleaseDC",        "ChoosePixelFormat",
                                                  "SetPixelFormat", "wglCreateContext", "wglMakeCurrent",
                                                  "wglDeleteContext"};

// The device's calls made since the first `skipped` of them.
std::vector<std::string> DeviceCallsAfter(size_t skipped) {
    // The skipped count must come from the same filter earlier in the same test, so that it cannot
    // exceed the calls made by now; a larger one would start the range past the end. With 8 calls
    // and 5 skipped, the last 3 come back.
    const std::vector<std::string> calls = CallsMadeOf(DeviceFunctions);
    return std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(skipped), calls.end());
}

// The main window, and whatever the device still holds released after the test.
class GraphicsDeviceTest : public MainWindowTest {
protected:
    // The device is shut down before the base class takes down its own part. After a test that has
    // already shut it down, this call finds nothing to release.
    void TearDown() override {
        ShutDownGraphics();
        MainWindowTest::TearDown();
    }
};

void ExpectAllHandlesNull() {
    const GraphicsDeviceHandles handles = GetGraphicsDeviceHandles();
    EXPECT_EQ(handles.window, nullptr);
    EXPECT_EQ(handles.deviceContext, nullptr);
    EXPECT_EQ(handles.renderingContext, nullptr);
}

// Compares the whole debug output and the number of boxes, so a second report fails as surely as a
// missing one. It can therefore serve only a test that expects exactly one report since the
// records were last cleared.
void ExpectOnlyReport(const std::string& message) {
    EXPECT_EQ(Testing::DebugOutput(), std::vector<std::string>{message});
    const std::vector<Testing::MessageBoxRecord>& shown = Testing::MessageBoxesShown();
    // Asserted rather than expected, because the lines below index the first box.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, message);
    EXPECT_EQ(shown[0].owner, nullptr);
    EXPECT_FALSE(shown[0].hasCaption);
    EXPECT_EQ(shown[0].flags, static_cast<UINT>(MB_OK));
}

struct StartUpFailureRow {
    const char* name;
    const char* failingFunction;  // null: the loader misses an entry point instead
    DWORD errorCode;
    const char* prefix;
    // False where the prefix is the whole message; true where the system's text for errorCode
    // follows it.
    bool withErrorText;
    // The calls in order: those that succeeded, the failed one, then the releases.
    std::vector<std::string> deviceCalls;
};

// The later the failure, the more there is to give back. A failed GetDC leaves nothing to release,
// a failure in the next three steps leaves the device context, and from wglMakeCurrent on there is
// a rendering context too, which goes before the device context.
const StartUpFailureRow StartUpFailureRows[] = {
    {"GetDC", "GetDC", ERROR_INVALID_WINDOW_HANDLE, "Windows failed to get the device context", false, {"GetDC"}},
    {"ChoosePixelFormat",
     "ChoosePixelFormat",
     ERROR_INVALID_PIXEL_FORMAT,
     "Windows couldn't choose the closest pixel format: ",
     true,
     {"GetDC", "ChoosePixelFormat", "ReleaseDC"}},
    {"SetPixelFormat",
     "SetPixelFormat",
     ERROR_INVALID_PIXEL_FORMAT,
     "Windows couldn't set the desired pixel format: ",
     true,
     {"GetDC", "ChoosePixelFormat", "SetPixelFormat", "ReleaseDC"}},
    {"wglCreateContext",
     "wglCreateContext",
     ERROR_INVALID_PIXEL_FORMAT,
     "Windows failed to create an OpenGL rendering context: ",
     true,
     {"GetDC", "ChoosePixelFormat", "SetPixelFormat", "wglCreateContext", "ReleaseDC"}},
    // The shut-down unsets and deletes the context that was just created.
    {"wglMakeCurrent",
     "wglMakeCurrent",
     ERROR_INVALID_HANDLE,
     "Windows failed to set the current OpenGL rendering context: ",
     true,
     {"GetDC", "ChoosePixelFormat", "SetPixelFormat", "wglCreateContext", "wglMakeCurrent", "wglMakeCurrent",
      "wglDeleteContext", "ReleaseDC"}},
    {"Loader",
     nullptr,
     ERROR_PROC_NOT_FOUND,
     "Windows failed to find the address of the OpenGL function \"glBindBuffer\": ",
     true,
     {"GetDC", "ChoosePixelFormat", "SetPixelFormat", "wglCreateContext", "wglMakeCurrent", "wglMakeCurrent",
      "wglDeleteContext", "ReleaseDC"}},
};

class StartUpFailureTest : public GraphicsDeviceTest, public testing::WithParamInterface<StartUpFailureRow> {};

// Each row breaks one step of the start-up, which must then return false, report once and undo the
// earlier steps by itself, before TearDown has a chance to.
TEST_P(StartUpFailureTest, ReportsOnceAndReleasesWhatWasAcquired) {
    const StartUpFailureRow& row = GetParam();
    if (row.failingFunction != nullptr) {
        Testing::FailNextCall(row.failingFunction, row.errorCode);
    } else {
        // The name is taken out of both lookups, as finding it in either would give the loader an
        // address. The row's errorCode is not injected here; it only builds the expected text.
        Testing::SetWglProcAddress("glBindBuffer", 0);
        Testing::HideFromGetProcAddress("glBindBuffer");
    }
    // Scripted beforehand, because the box opens inside the start-up call.
    Testing::ScriptMessageBoxAnswer(IDOK);

    EXPECT_FALSE(InitializeGraphics());

    std::string expected = row.prefix;
    if (row.withErrorText) {
        expected += SystemErrorText(row.errorCode);
        // An empty system text would let a message without its reason pass, so the text must add
        // something to the prefix.
        EXPECT_GT(expected.size(), std::string(row.prefix).size());
    }
    ExpectOnlyReport(expected);
    EXPECT_EQ(CallsMadeOf(DeviceFunctions), row.deviceCalls);
    ExpectAllHandlesNull();
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(GraphicsDevice, StartUpFailureTest, testing::ValuesIn(StartUpFailureRows),
                         NamedAfterRow());

struct ShutDownFailureRow {
    const char* name;
    const char* failingFunction;
    DWORD errorCode;
    const char* prefix;
    // The calls of the shut-down alone; those of the start-up before it are skipped.
    std::vector<std::string> deviceCalls;
};

// Either way the device context is still released, so one failed step does not stop the next ones
// that can be done.
const ShutDownFailureRow ShutDownFailureRows[] = {
    // A context that could not be unset is not deleted, only forgotten.
    {"Unset",
     "wglMakeCurrent",
     ERROR_INVALID_HANDLE,
     "Windows failed to unset the current OpenGL rendering context: ",
     {"wglMakeCurrent", "ReleaseDC"}},
    {"Delete",
     "wglDeleteContext",
     ERROR_INVALID_HANDLE,
     "Windows failed to delete the OpenGL rendering context: ",
     {"wglMakeCurrent", "wglDeleteContext", "ReleaseDC"}},
};

class ShutDownFailureTest : public GraphicsDeviceTest, public testing::WithParamInterface<ShutDownFailureRow> {};

// The shut-down returns true even though a step failed: the failure is seen in the report, not in
// the result.
TEST_P(ShutDownFailureTest, ReportsForgetsTheContextAndGoesOn) {
    const ShutDownFailureRow& row = GetParam();
    ASSERT_TRUE(InitializeGraphics());
    // Kept now because the device forgets the handle, and the test has to delete the context
    // itself at the end.
    const HGLRC context = GetGraphicsDeviceHandles().renderingContext;
    const size_t startUpCalls = CallsMadeOf(DeviceFunctions).size();
    // Set only after the start-up, which calls wglMakeCurrent too and would otherwise use up the
    // failure.
    Testing::FailNextCall(row.failingFunction, row.errorCode);
    Testing::ScriptMessageBoxAnswer(IDOK);

    EXPECT_TRUE(ShutDownGraphics());

    ExpectOnlyReport(row.prefix + SystemErrorText(row.errorCode));
    EXPECT_EQ(DeviceCallsAfter(startUpCalls), row.deviceCalls);
    ExpectAllHandlesNull();

    // What the device had to leave behind.
    if (wglGetCurrentContext() == context) {
        // Reached in the Unset row, where the failed call left the context current. In the Delete
        // row it was already unset.
        EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    }
    // The injected failure was for one call, so this one works. Its success also shows that the
    // device had not deleted the context.
    EXPECT_TRUE(wglDeleteContext(context));
}

INSTANTIATE_TEST_SUITE_P(GraphicsDevice, ShutDownFailureTest, testing::ValuesIn(ShutDownFailureRows),
                         NamedAfterRow());

using GraphicsDeviceLifeTest = GraphicsDeviceTest;

// The explicit shut-down at the end checks the result; the one in TearDown then has nothing left
// to do.
TEST_F(GraphicsDeviceLifeTest, StartUpSetsTheHandlesAndMakesTheContextCurrent) {
    ASSERT_TRUE(InitializeGraphics());

    const GraphicsDeviceHandles handles = GetGraphicsDeviceHandles();
    EXPECT_EQ(handles.window, g_mainWindow);
    EXPECT_NE(handles.deviceContext, nullptr);
    EXPECT_NE(handles.renderingContext, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), handles.renderingContext);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    EXPECT_TRUE(Testing::DebugOutput().empty());
    EXPECT_TRUE(ShutDownGraphics());
}

TEST_F(GraphicsDeviceLifeTest, SecondShutDownDoesNothing) {
    ASSERT_TRUE(InitializeGraphics());
    EXPECT_TRUE(ShutDownGraphics());
    // Counts every recorded call, not just those in DeviceFunctions, so the second shut-down may
    // not make any other recorded call either.
    const size_t callsAfterFirst = Testing::FailableCallsMade().size();

    EXPECT_TRUE(ShutDownGraphics());

    EXPECT_EQ(Testing::FailableCallsMade().size(), callsAfterFirst);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    ExpectAllHandlesNull();
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST_F(GraphicsDeviceLifeTest, ShutDownAfterTheWindowIsGoneStillReleasesEverything) {
    ASSERT_TRUE(InitializeGraphics());
    ASSERT_TRUE(DestroyWindow(g_mainWindow));
    // Counted after the window is destroyed, so that only the shut-down's own calls are compared.
    const size_t callsBeforeShutDown = CallsMadeOf(DeviceFunctions).size();

    EXPECT_TRUE(ShutDownGraphics());

    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    EXPECT_EQ(DeviceCallsAfter(callsBeforeShutDown),
              (std::vector<std::string>{"wglMakeCurrent", "wglDeleteContext", "ReleaseDC"}));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    ExpectAllHandlesNull();
}

// ClearFrame on the real context: each call reports one pending error, the oldest first.
struct ClearErrorRow {
    const char* name;
    bool leaveInvalidEnum;  // a real error, left by glEnable of no capability
    GLenum injectedCode;    // 0: none; else what the next check after glClear gives
    // One message for each clear that finds an error, in the order of the clears; empty when there
    // is none.
    std::vector<std::string> reports;
};

// A plain pointer, so the rows wrap it in std::string before adding the text; two character
// pointers cannot be added.
const char* const ClearPrefix = "OpenGL failed to clear the frame: ";

// A code that has no text is reported by its number in hexadecimal. In the last row the injected
// code comes out at the first clear, while the real error stays pending in OpenGL until the
// second.
const ClearErrorRow ClearErrorRows[] = {
    {"NoError", false, 0, {}},
    {"PendingError", true, 0, {std::string(ClearPrefix) + "invalid enumerant"}},
    {"InjectedError", false, GL_OUT_OF_MEMORY, {std::string(ClearPrefix) + "out of memory"}},
    {"CodeWithoutGluText", false, 0xBEEF, {std::string(ClearPrefix) + "Unknown OpenGL Error 0xBEEF"}},
    {"TwoErrorsTwoClears",
     true,
     GL_OUT_OF_MEMORY,
     {std::string(ClearPrefix) + "out of memory", std::string(ClearPrefix) + "invalid enumerant"}},
};

class ClearErrorTest : public GraphicsDeviceTest, public testing::WithParamInterface<ClearErrorRow> {};

// ClearFrame takes one error per call and leaves the rest for later calls. With two errors, three
// clears run: the first two report one each and the third reports nothing.
TEST_P(ClearErrorTest, EachClearReportsOnePendingError) {
    const ClearErrorRow& row = GetParam();
    ASSERT_TRUE(InitializeGraphics());
    if (row.leaveInvalidEnum) {
        // Done after the start-up, so that the error is still pending when the first clear looks
        // for one.
        glEnable(0xFFFF);
    }
    if (row.injectedCode != 0) {
        Testing::InjectGlErrorAfter("glClear", row.injectedCode);
    }
    for (size_t i = 0; i < row.reports.size(); ++i) {
        // One answer for each box expected, and none for the extra clear.
        Testing::ScriptMessageBoxAnswer(IDOK);
    }

    // One clear more than there are errors: the last finds none.
    for (size_t i = 0; i <= row.reports.size(); ++i) {
        ClearFrame();
    }

    // Compares the complete list, so a report from the extra clear would fail here.
    EXPECT_EQ(Testing::DebugOutput(), row.reports);
    // Stops the test on a wrong count, before the loop indexes boxes that may not exist.
    ASSERT_EQ(Testing::MessageBoxesShown().size(), row.reports.size());
    for (size_t i = 0; i < row.reports.size(); ++i) {
        EXPECT_EQ(Testing::MessageBoxesShown()[i].text, row.reports[i]);
        EXPECT_EQ(Testing::MessageBoxesShown()[i].owner, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(GraphicsDevice, ClearErrorTest, testing::ValuesIn(ClearErrorRows),
                         NamedAfterRow());

}  // namespace

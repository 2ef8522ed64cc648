// The whole program on a driver that gives an older OpenGL than the shaders need, as Mesa
// gives it when told to (MESA_GL_VERSION_OVERRIDE): one report that names the version needed
// and the one found, with the renderer, and the game ends with -1, building no program. At
// 3.3 the game runs as usual. Mesa reads the variable once a process, at its first context,
// and each case runs in a process of its own.
#include "Platform/Testing.h"
#include "Support/WholeProgram.h"
#include "Tests/Application/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct DriverRow {
    const char* name;
    const char* override;      // MESA_GL_VERSION_OVERRIDE
    const char* versionGiven;  // the start of the version the report names; null: no report
};

class OldDriverTest : public testing::TestWithParam<DriverRow> {};

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_P(OldDriverTest, GetsOneReportAndTheGameEndsUnlessTheDriverGivesOpenGl33) {
    const DriverRow& row = GetParam();
    ASSERT_EQ(setenv("MESA_GL_VERSION_OVERRIDE", row.override, 1), 0);
    const WholeProgramRun run = RunWholeProgram([] { PressEscAtSwap(3); });

    EXPECT_FALSE(run.contextLeftCurrent);
    EXPECT_EQ(run.windowsLeft, 0);
    EXPECT_FALSE(run.classLeft);
    EXPECT_EQ(run.liveGlObjects, 0);
    if (row.versionGiven == nullptr) {
        EXPECT_EQ(run.debugOutput, std::vector<std::string>{});
        EXPECT_GT(run.swaps, 0);
        EXPECT_EQ(run.exitCode, 1);
        return;
    }
    ASSERT_EQ(run.boxes.size(), 1u);
    const std::string& text = run.boxes[0].text;
    const std::string start =
        std::string("The game needs OpenGL 3.3 or later, and the graphics driver gives OpenGL ") + row.versionGiven;
    const std::string end = ". A newer graphics driver may help.";
    EXPECT_TRUE(StartsWith(text, start)) << text;
    EXPECT_TRUE(EndsWith(text, end)) << text;
    // The renderer is named after " on ".
    const size_t on = text.find(" on ", start.size());
    ASSERT_NE(on, std::string::npos) << text;
    EXPECT_LT(on + 4, text.size() - end.size()) << "no renderer named: " << text;
    EXPECT_EQ(run.debugOutput, std::vector<std::string>{text});
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_EQ(run.swaps, 0);
    EXPECT_EQ(Count(run.glCalls, "glCreateShader") + Count(run.glCalls, "glCreateProgram"), 0)
        << "no program is built that cannot link";
}

INSTANTIATE_TEST_SUITE_P(
    GraphicsDevice, OldDriverTest,
    testing::Values(DriverRow{"OpenGl21", "2.1", "2.1 "}, DriverRow{"OpenGl32", "3.2COMPAT", "3.2 "},
                    DriverRow{"OpenGl33", "3.3COMPAT", nullptr}),
    NamedAfterRow());

}  // namespace

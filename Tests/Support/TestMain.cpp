// The main of every test binary. Each test starts with what the game keeps once per run
// forgotten; natively also with the platform layer in test mode and every control cleared,
// and a message box that the test did not script fails it.
#include "Diagnostics/ErrorReporting.h"
#include "Graphics/DataFile.h"

#include <gtest/gtest.h>

#if GAME_HAS_TEST_CONTROLS
#include "Platform/Testing.h"

namespace {

void FailOnUnscriptedMessageBox(const Testing::MessageBoxRecord& box) {
    ADD_FAILURE() << "unscripted message box: caption \"" << box.caption << "\", text \"" << box.text << "\"";
}

}  // namespace
#endif

namespace {

class ResetPerTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        ForgetReportedOpenGlErrorsForTests();
        ForgetUnopenedDataFilesForTests();
#if GAME_HAS_TEST_CONTROLS
        Testing::Reset();
        Testing::SetUnscriptedMessageBoxHandler(FailOnUnscriptedMessageBox);
#endif
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ResetPerTest);
    return RUN_ALL_TESTS();
}

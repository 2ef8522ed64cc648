// The main of every test binary. Natively each test starts with the platform layer in
// test mode and every control cleared; a message box that the test did not script fails it.
#include <gtest/gtest.h>

#if GAME_HAS_TEST_CONTROLS
#include "Platform/Testing.h"

namespace {

void FailOnUnscriptedMessageBox(const Testing::MessageBoxRecord& box) {
    ADD_FAILURE() << "unscripted message box: caption \"" << box.caption << "\", text \"" << box.text << "\"";
}

class ResetTestControls : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        Testing::Reset();
        Testing::SetUnscriptedMessageBoxHandler(FailOnUnscriptedMessageBox);
    }
};

}  // namespace
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#if GAME_HAS_TEST_CONTROLS
    testing::UnitTest::GetInstance()->listeners().Append(new ResetTestControls);
#endif
    return RUN_ALL_TESTS();
}

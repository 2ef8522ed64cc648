/*
 * Loads renderables, a lone effect and the whole demo scene under faults: absent files, a refused
 * OpenGL call, an error left pending by an earlier call. A test sets up its fault first, runs the
 * load or release, then compares the recorded message boxes with the text it expects. A missing
 * file is no failure, since Load still returns true, whereas a refused OpenGL call makes it return
 * false. The tests that count live OpenGL objects do so after the release, so that the expected
 * zero covers what a partly failed load had created.
 */
#include "Game/DemoScene.h"
#include "Graphics/OpenGlExtensions.h"
#include "Graphics/Renderable.h"
#include "Platform/Testing.h"
#include "Support/ExpectedTexts.h"
#include "Support/GraphicsTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using RenderableLoad = GraphicsTest;

// Keeps the order in which the boxes were shown. Comparing the result with a one-element vector
// therefore checks the number of boxes and the whole text at once.
std::vector<std::string> ReportTexts() {
    std::vector<std::string> texts;
    for (const Testing::MessageBoxRecord& box : Testing::MessageBoxesShown()) {
        texts.push_back(box.text);
    }
    return texts;
}

// The count covers the whole record so far, so a caller interested in one step takes it before and
// after and subtracts.
int CountCalls(const char* function) {
    const std::vector<std::string>& calls = Testing::FailableCallsMade();
    return static_cast<int>(std::count(calls.begin(), calls.end(), function));
}

// The mesh object exists even without its file, but with zero indices, so callers may use
// GetMesh() and Draw() without a special case. The material is loaded all the same.
TEST_F(RenderableLoad, MissingMeshFileStillLoadsAndDrawsNothing) {
    Renderable renderable;
    EXPECT_TRUE(renderable.Load("data/no-such-mesh.msh", "data/OpaqueRed.material"));
    ASSERT_NE(renderable.GetMesh(), nullptr);
    EXPECT_EQ(renderable.GetMesh()->GetIndexCount(), 0u);
    EXPECT_NE(renderable.GetMaterial()->GetEffect().GetProgramId(), 0u);
    renderable.Draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    renderable.Release();
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

// The reverse case: the mesh has its indices, while the effect stays without a program, which
// shows as program ID 0.
TEST_F(RenderableLoad, MissingMaterialFileStillLoads) {
    Renderable renderable;
    EXPECT_TRUE(renderable.Load("data/sphere.msh", "data/no-such.material"));
    EXPECT_GT(renderable.GetMesh()->GetIndexCount(), 0u);
    EXPECT_EQ(renderable.GetMaterial()->GetEffect().GetProgramId(), 0u);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    renderable.Release();
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

// The mesh is loaded before the material, and its failure ends the load there: one file opened,
// one box, both pointers null.
TEST_F(RenderableLoad, FailedMeshLeavesMaterialUnopenedAndReleasesOnce) {
    Testing::InjectGlErrorAfter("glGenVertexArrays", GL_OUT_OF_MEMORY);
    Testing::ScriptMessageBoxAnswer(IDOK);
    const int opensBefore = CountCalls("fopen_s");

    GameObject object;
    EXPECT_FALSE(object.renderable->Load("data/pyramid.msh", "data/OpaqueDefault.material"));
    EXPECT_EQ(CountCalls("fopen_s") - opensBefore, 1) << "only the mesh file may be opened";
    EXPECT_EQ(object.renderable->GetMesh(), nullptr);
    EXPECT_EQ(object.renderable->GetMaterial(), nullptr);
    ASSERT_EQ(Testing::MessageBoxesShown().size(), 1u);
    // rfind with position 0 can match only at the start, so this checks the beginning of the text
    // and leaves the wording after the colon open.
    EXPECT_EQ(Testing::MessageBoxesShown()[0].text.rfind("OpenGL failed to get an unused vertex array ID: ", 0), 0u);

    object.ReleaseRenderable();
    EXPECT_EQ(object.renderable, nullptr);
    // The first release set the pointer to null; a second one must find nothing left to delete.
    object.ReleaseRenderable();
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
    EXPECT_EQ(Testing::BadGlDeletions(), 0);
}

// Started from a folder without the game's data, every load goes without its files, each in
// silence; the scene, once built, says so in one report: where it looked, and what was missing.
TEST_F(RenderableLoad, ASceneWithoutItsDataFilesNamesThemAndTheWorkingDirectoryOnce) {
    const std::filesystem::path original = std::filesystem::current_path();
    // The process ID keeps test processes running side by side apart; with a shared name, one
    // could remove the folder while another still works in it.
    const std::filesystem::path elsewhere =
        std::filesystem::temp_directory_path() / ("game-no-data-" + std::to_string(getpid()));
    std::filesystem::create_directories(elsewhere);
    std::filesystem::current_path(elsewhere);
    Testing::ScriptMessageBoxAnswer(IDOK);
    DemoScene scene;
    BuildDemoScene(scene);
    // Restored before the checks and before the folder is removed: the other tests open their
    // files by paths relative to the working directory.
    std::filesystem::current_path(original);
    std::filesystem::remove_all(elsewhere);

    // Three meshes and five materials, each named once. The whole string is compared, so the order
    // of the names counts too.
    const std::string expected =
        "Some of the game's data files could not be opened, so the scene goes without them.\n"
        "Working directory: " + elsewhere.string() + "\n"
        "Files that could not be opened:\n"
        "data/pyramid.msh\ndata/OpaqueDefault.material\ndata/plane.msh\ndata/sphere.msh\ndata/OpaqueRed.material\n"
        "data/OpaqueBlue.material\ndata/TransparentGreen.material\ndata/TransparentYellow.material\n\n" +
        ExpectedDataFolderAdvice;
    EXPECT_EQ(ReportTexts(), std::vector<std::string>{expected});
    EXPECT_EQ(Testing::DebugOutput(), std::vector<std::string>{expected});
    for (const std::unique_ptr<GameObject>& object : scene.objects) {
        object->ReleaseRenderable();
    }
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

// An error that an unchecked call left pending (a uniform lookup, a draw) belongs to no load
// or release: each takes it first and reports it as left over, once per code, so that no
// innocent step is blamed for it and no object vanishes over it.
const char* const LeftOverError = "OpenGL failed to complete an earlier call: invalid operation";

// OpenGL keeps the error until glGetError fetches it, so the next step that checks for errors
// meets it.
void LeaveAnErrorPending() {
    glBindVertexArray(0xFFFFFF);  // no such vertex array: GL_INVALID_OPERATION
}

TEST_F(RenderableLoad, AnErrorPendingBeforeALoadIsReportedAsLeftOverAndTheObjectLoads) {
    Testing::ScriptMessageBoxAnswer(IDOK);
    LeaveAnErrorPending();
    Renderable renderable;
    EXPECT_TRUE(renderable.Load("data/pyramid.msh", "data/OpaqueDefault.material"));
    EXPECT_GT(renderable.GetMesh()->GetIndexCount(), 0u);
    EXPECT_NE(renderable.GetMesh()->GetVertexArrayId(), 0u);
    EXPECT_NE(renderable.GetMaterial()->GetEffect().GetProgramId(), 0u);
    EXPECT_EQ(ReportTexts(), std::vector<std::string>{LeftOverError});
    renderable.Release();
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

TEST_F(RenderableLoad, AnErrorPendingBeforeAProgramsBuildIsReportedAsLeftOver) {
    Testing::ScriptMessageBoxAnswer(IDOK);
    Effect effect;
    EffectImage image = effect.ReadEffectFile("data/Opaque.effect");
    ASSERT_TRUE(image);
    // Raised after the file is read, so that Create itself is the step that meets the error.
    LeaveAnErrorPending();
    EXPECT_TRUE(effect.Create(std::move(image)));
    EXPECT_NE(effect.GetProgramId(), 0u);
    EXPECT_EQ(ReportTexts(), std::vector<std::string>{LeftOverError});
    effect.Release();
}

TEST_F(RenderableLoad, AnErrorPendingAtTheTearDownIsNotBlamedOnTheDeletions) {
    Renderable renderable;
    ASSERT_TRUE(renderable.Load("data/sphere.msh", "data/OpaqueRed.material"));
    Testing::ScriptMessageBoxAnswer(IDOK);
    LeaveAnErrorPending();
    renderable.Release();
    EXPECT_EQ(ReportTexts(), std::vector<std::string>{LeftOverError});
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

TEST_F(RenderableLoad, AnErrorLeftAgainAndAgainIsReportedOnce) {
    Testing::ScriptMessageBoxAnswer(IDOK);
    Renderable renderable;
    LeaveAnErrorPending();
    ASSERT_TRUE(renderable.Load("data/sphere.msh", "data/OpaqueBlue.material"));
    // The same code as before the load, now met by the release; the two together must give a
    // single box.
    LeaveAnErrorPending();
    renderable.Release();
    EXPECT_EQ(ReportTexts(), std::vector<std::string>{LeftOverError});
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

}  // namespace

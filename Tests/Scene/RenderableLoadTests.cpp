#include "Game/DemoScene.h"
#include "Graphics/Renderable.h"
#include "Platform/Testing.h"
#include "Support/GraphicsTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using RenderableLoad = GraphicsTest;

int CountCalls(const char* function) {
    const std::vector<std::string>& calls = Testing::FailableCallsMade();
    return static_cast<int>(std::count(calls.begin(), calls.end(), function));
}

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

TEST_F(RenderableLoad, MissingMaterialFileStillLoads) {
    Renderable renderable;
    EXPECT_TRUE(renderable.Load("data/sphere.msh", "data/no-such.material"));
    EXPECT_GT(renderable.GetMesh()->GetIndexCount(), 0u);
    EXPECT_EQ(renderable.GetMaterial()->GetEffect().GetProgramId(), 0u);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    renderable.Release();
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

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
    EXPECT_EQ(Testing::MessageBoxesShown()[0].text.rfind("OpenGL failed to get an unused vertex array ID: ", 0), 0u);

    object.ReleaseRenderable();
    EXPECT_EQ(object.renderable, nullptr);
    object.ReleaseRenderable();
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
    EXPECT_EQ(Testing::BadGlDeletions(), 0);
}

}  // namespace

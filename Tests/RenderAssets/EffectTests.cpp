// Effects: the effect file, the program with its transform locations, and the render
// states that a bind sets.
#include "Graphics/Effect.h"
#include "Graphics/OpenGlExtensions.h"
#include "RenderAssetTest.h"

#include <gtest/gtest.h>

namespace {

using EffectTest = RenderAssetTest;

// Reads all three matrices, so the linker keeps each of them and each gets a location. The vector
// stands on the left, so the matrices apply from left to right: to world, to view, to screen.
const char* const TransformVertexShader =
    "#version 330\n"
    "layout(location = 0) in vec3 position;\n"
    "uniform mat4 g_Local_To_World;\n"
    "uniform mat4 g_World_To_View;\n"
    "uniform mat4 g_View_To_Screen;\n"
    "void main() {\n"
    "    gl_Position = vec4(position, 1.0) * g_Local_To_World * g_World_To_View * g_View_To_Screen;\n"
    "}\n";

// Declares the world-to-view matrix but never reads it, so the linker drops it.
const char* const TransformVertexShaderWithoutView =
    "#version 330\n"
    "layout(location = 0) in vec3 position;\n"
    "uniform mat4 g_Local_To_World;\n"
    "uniform mat4 g_World_To_View;\n"
    "uniform mat4 g_View_To_Screen;\n"
    "void main() {\n"
    "    gl_Position = vec4(position, 1.0) * g_Local_To_World * g_View_To_Screen;\n"
    "}\n";

// Has no uniforms, so the transform locations found in a program can come only from its vertex
// shader.
const char* const WhiteFragmentShader =
    "#version 330\n"
    "out vec4 fragmentColour;\n"
    "void main() { fragmentColour = vec4(1.0); }\n";

// Filled by position in the query, in the table of cases and in the missing-file test, so changing
// the order of the fields means changing all three. Several neighbours share a type, and the
// compiler would not notice a swap.
struct RenderStates {
    bool blending;
    GLint blendSource, blendDestination;
    bool depthTest;
    GLint depthFunction;
    bool depthWrites;
    bool culling;
    GLint frontFace;
};

// Reads the state back from OpenGL rather than from the effect, so it shows what a bind really
// did. The context must be current.
RenderStates QueryRenderStates() {
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    return {glIsEnabled(GL_BLEND) == GL_TRUE,
            GetInteger(GL_BLEND_SRC),
            GetInteger(GL_BLEND_DST),
            glIsEnabled(GL_DEPTH_TEST) == GL_TRUE,
            GetInteger(GL_DEPTH_FUNC),
            depthWrites == GL_TRUE,
            glIsEnabled(GL_CULL_FACE) == GL_TRUE,
            GetInteger(GL_FRONT_FACE)};
}

// The opposite of everything an effect may set, so that every state a bind leaves shows
// whether it was set. The functions are those a cleared bit must leave alone.
void SetContraryRenderStates(bool statesOn) {
    // These three are switched as capabilities. Depth writing is a mask with a call of its own,
    // set below.
    for (GLenum capability : {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE}) {
        statesOn ? glEnable(capability) : glDisable(capability);
    }
    glDepthMask(statesOn ? GL_TRUE : GL_FALSE);
    // The functions and the winding are the same for both values of statesOn. Each differs from
    // what a set bit chooses, such as GL_ALWAYS against GL_LEQUAL, so a change can only come from
    // the bind.
    glBlendFunc(GL_ONE, GL_ZERO);
    glDepthFunc(GL_ALWAYS);
    glFrontFace(GL_CW);
}

// Compares field by field, so a failure names the state that is wrong.
void ExpectRenderStates(const RenderStates& actual, const RenderStates& expected) {
    EXPECT_EQ(actual.blending, expected.blending);
    EXPECT_EQ(actual.blendSource, expected.blendSource);
    EXPECT_EQ(actual.blendDestination, expected.blendDestination);
    EXPECT_EQ(actual.depthTest, expected.depthTest);
    EXPECT_EQ(actual.depthFunction, expected.depthFunction);
    EXPECT_EQ(actual.depthWrites, expected.depthWrites);
    EXPECT_EQ(actual.culling, expected.culling);
    EXPECT_EQ(actual.frontFace, expected.frontFace);
}

struct FlagsCase {
    uint8_t flags;
    RenderStates expected;  // after a bind over the contrary states
};

// Besides none and all, 0x05 and 0x0A split the four bits between them, so each state is seen on
// while others are off. A bind switches each state on or off, but sets its function only when the
// bit is set: 0x00 leaves GL_ONE, GL_ZERO, GL_ALWAYS and GL_CW in place.
const FlagsCase FlagsCases[] = {
    {0x00, {false, GL_ONE, GL_ZERO, false, GL_ALWAYS, false, false, GL_CW}},
    {0x0F, {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true, GL_LEQUAL, true, true, GL_CCW}},
    // The bits above the last render state change nothing: with them, 0x05 binds as 0x05.
    {IgnoredRenderStateBits | 0x05, {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false, GL_ALWAYS, true, false, GL_CW}},
    {0x0A, {false, GL_ONE, GL_ZERO, true, GL_LEQUAL, false, true, GL_CCW}},
};

// RenderAssetTest is already a GoogleTest fixture, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class EffectFlagsTest : public RenderAssetTest, public testing::WithParamInterface<FlagsCase> {};

TEST_P(EffectFlagsTest, BindSetsTheProgramAndEveryRenderState) {
    const FlagsCase& c = GetParam();
    const std::string path = WritePassThroughEffect("flags.effect", c.flags);
    Effect effect;
    // Loading takes two steps on the same effect: the read keeps the flags and returns the image,
    // and Create builds the program from that image.
    ASSERT_TRUE(effect.Create(effect.ReadEffectFile(path.c_str())));
    // The byte is kept as the file has it: the third case reads back as 0xF5, and only the bind
    // passes over its high bits.
    EXPECT_EQ(effect.GetRenderStateFlags(), c.flags);
    ASSERT_NE(effect.GetProgramId(), 0u);
    // Each state is set on every bind, whatever was in force: try from both sides.
    for (bool statesOn : {false, true}) {
        // Must come before each bind, or the second pass would start from what the first one left.
        SetContraryRenderStates(statesOn);
        effect.Bind();
        // On and off follow from the flags alone, whatever was set before. For 0x0A both passes
        // end with depth testing and culling on, and blending and depth writes off. The functions
        // stay those of the table, because the contrary ones are the same in both passes.
        RenderStates expected = c.expected;
        if (statesOn) {
            expected.blending = (c.flags & RenderState::AlphaBlending) != 0;
            expected.depthTest = (c.flags & RenderState::DepthTesting) != 0;
            expected.depthWrites = (c.flags & RenderState::DepthWriting) != 0;
            expected.culling = (c.flags & RenderState::FaceCulling) != 0;
        }
        ExpectRenderStates(QueryRenderStates(), expected);
        EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(effect.GetProgramId()));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // OpenGL only marks a program for deletion while it is current, so it is unbound before the
    // release.
    glUseProgram(0);
    effect.Release();
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

INSTANTIATE_TEST_SUITE_P(Flags, EffectFlagsTest, testing::ValuesIn(FlagsCases),
                         [](const testing::TestParamInfo<FlagsCase>& testCase) {
                             // The number is decimal, so 0xF5 runs as Flags245. The 8-bit flags
                             // are promoted to int, and so print as a number rather than a
                             // character.
                             return "Flags" + std::to_string(testCase.param.flags);
                         });

TEST_F(EffectTest, ReadsBothPathsAndTheFlagsIgnoringTrailingBytes) {
    Bytes bytes = EffectBytes("first.vert", "second.frag", 0x0B);
    // The zero among the trailing bytes would close another string if the reader went on past the
    // flags.
    bytes.insert(bytes.end(), {0xFF, 0, 0x7F});
    Effect effect;
    // The bytes come from memory and Create is not called, so neither shader has to exist and
    // there is no program to release.
    const EffectImage image = effect.ReadEffectImage(ImageOf(bytes), "test.effect");
    ASSERT_TRUE(image);
    EXPECT_STREQ(image.GetParts().vertexShaderPath, "first.vert");
    EXPECT_STREQ(image.GetParts().fragmentShaderPath, "second.frag");
    // The flags are in the effect as soon as the image is read, before any program is built.
    EXPECT_EQ(effect.GetRenderStateFlags(), 0x0B);
}

TEST_F(EffectTest, FindsTheTransformLocationsAndMinusOneForAMissingOne) {
    // The shaders need real files, since an effect names them by path. The effects themselves are
    // passed as images in memory, so "a" and "b" need not exist on disk.
    const std::string vertexShader = WriteFile("transform.vert", TransformVertexShader);
    const std::string withoutView = WriteFile("noview.vert", TransformVertexShaderWithoutView);
    const std::string fragmentShader = WriteFile("white.frag", WhiteFragmentShader);
    Effect full;
    Effect partial;
    ASSERT_TRUE(full.Create(full.ReadEffectImage(ImageOf(EffectBytes(vertexShader, fragmentShader, 0x0F)), "a")));
    ASSERT_TRUE(
        partial.Create(partial.ReadEffectImage(ImageOf(EffectBytes(withoutView, fragmentShader, 0x0F)), "b")));
    const GLuint program = full.GetProgramId();
    // The linker chooses the location numbers, so the expected ones are asked of the program
    // itself.
    EXPECT_EQ(full.GetLocalToWorldLocation(), glGetUniformLocation(program, "g_Local_To_World"));
    EXPECT_EQ(full.GetWorldToViewLocation(), glGetUniformLocation(program, "g_World_To_View"));
    EXPECT_EQ(full.GetViewToScreenLocation(), glGetUniformLocation(program, "g_View_To_Screen"));
    // The comparisons above would also hold if both sides were -1, so each location is checked to
    // be a real one.
    EXPECT_NE(full.GetLocalToWorldLocation(), -1);
    EXPECT_NE(full.GetWorldToViewLocation(), -1);
    EXPECT_NE(full.GetViewToScreenLocation(), -1);
    EXPECT_NE(partial.GetLocalToWorldLocation(), -1);
    // OpenGL ignores a uniform set at location -1, so an effect without this matrix can still be
    // used, and its loss is not reported.
    EXPECT_EQ(partial.GetWorldToViewLocation(), -1);
    EXPECT_NE(partial.GetViewToScreenLocation(), -1);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    full.Release();
    partial.Release();
}

TEST_F(EffectTest, TwoEffectsFromOneFileBuildTheirOwnPrograms) {
    const std::string path = WritePassThroughEffect("shared.effect", 0x0F);
    Effect first;
    Effect second;
    ASSERT_TRUE(first.Create(first.ReadEffectFile(path.c_str())));
    ASSERT_TRUE(second.Create(second.ReadEffectFile(path.c_str())));
    // Programs are not shared between effects that name the same file, so each effect can delete
    // its own without harming the other.
    EXPECT_NE(first.GetProgramId(), second.GetProgramId());
    first.Release();
    second.Release();
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

TEST_F(EffectTest, SecondReleaseDoesNothing) {
    const std::string path = WritePassThroughEffect("release.effect", 0x0F);
    Effect effect;
    ASSERT_TRUE(effect.Create(effect.ReadEffectFile(path.c_str())));
    effect.Release();
    // The cleared id is how the next release can tell that there is nothing left to delete.
    EXPECT_EQ(effect.GetProgramId(), 0u);
    effect.Release();
    // One call for two releases: the second does not even pass 0 to OpenGL.
    EXPECT_EQ(CallsOf(Testing::GlCallsMade(), "glDeleteProgram"), 1);
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
    EXPECT_EQ(Testing::BadGlDeletions(), 0);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
}

TEST_F(EffectTest, FailedDeletionIsReportedAndForgetsTheProgram) {
    const std::string path = WritePassThroughEffect("release.effect", 0x0F);
    Effect effect;
    ASSERT_TRUE(effect.Create(effect.ReadEffectFile(path.c_str())));
    // The error is raised after the call to glDeleteProgram, and the box that reports it needs its
    // answer scripted before the release.
    Testing::InjectGlErrorAfter("glDeleteProgram", GL_INVALID_VALUE);
    Testing::ScriptMessageBoxAnswer(IDOK);
    effect.Release();
    // The id is cleared even though the deletion failed, so a later release does not try the same
    // program again.
    EXPECT_EQ(effect.GetProgramId(), 0u);
    ExpectReports({"OpenGL failed to delete the program: " + GlErrorText(GL_INVALID_VALUE)});
}

TEST_F(EffectTest, FailedBuildDeletesTheHalfBuiltProgram) {
    const std::string fragmentShader = WriteFile("white.frag", WhiteFragmentShader);
    // The effect file is well-formed and the fragment shader exists, so the missing vertex shader
    // is the only fault.
    const std::string path = WriteFile("broken.effect", EffectBytes(MissingFile("missing.vert"), fragmentShader, 0));
    Testing::ScriptMessageBoxAnswer(IDOK);
    Effect effect;
    EXPECT_FALSE(effect.Create(effect.ReadEffectFile(path.c_str())));
    EXPECT_EQ(Testing::MessageBoxesShown().size(), 1u);
    EXPECT_EQ(effect.GetProgramId(), 0u);
    // The locations must not keep values from a program that no longer exists.
    EXPECT_EQ(effect.GetLocalToWorldLocation(), -1);
    EXPECT_EQ(effect.GetWorldToViewLocation(), -1);
    EXPECT_EQ(effect.GetViewToScreenLocation(), -1);
    // The program object is made before the shader fails, so one was created, and the failed
    // Create has to delete it itself.
    EXPECT_EQ(Testing::GlObjectsCreated(Testing::GlObjectKind::Program), 1);
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
    // Releasing after a failed build must not delete the same program a second time.
    effect.Release();
    EXPECT_EQ(Testing::BadGlDeletions(), 0);
}

// Never read, the effect builds nothing and binds program 0 with the device's default states.
TEST_F(EffectTest, MissingFileBuildsNothingAndBindsTheDefaultStates) {
    Effect effect;
    // A missing effect file fails without a message box or debug output, unlike the missing shader
    // in the test above.
    EXPECT_FALSE(effect.Create(effect.ReadEffectFile(MissingFile("missing.effect").c_str())));
    EXPECT_EQ(effect.GetProgramId(), 0u);
    EXPECT_EQ(Testing::GlObjectsCreated(Testing::GlObjectKind::Program), 0);
    EXPECT_EQ(CallsOf(Testing::FailableCallsMade(), "CreateFileA"), 0) << "no shader path is used";
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    EXPECT_TRUE(Testing::DebugOutput().empty());

    // A real program is current before the bind, so the bind must be what unbinds it.
    Effect built;
    ASSERT_TRUE(built.Create(built.ReadEffectFile(WritePassThroughEffect("built.effect", 0x0F).c_str())));
    built.Bind();
    ASSERT_EQ(GetInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(built.GetProgramId()));
    // All states start off, so the depth testing, depth writes and culling expected below must
    // come from the bind. Blending stays off, and its functions stay as they were set here.
    SetContraryRenderStates(false);
    effect.Bind();
    EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), 0);
    ExpectRenderStates(QueryRenderStates(), {false, GL_ONE, GL_ZERO, true, GL_LEQUAL, true, true, GL_CCW});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glUseProgram(0);
    built.Release();
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

}  // namespace

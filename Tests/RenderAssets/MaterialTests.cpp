// Materials: the record and name layout, which uniforms a bind sends and how, and the files
// that give a material without uniforms.
#include "Graphics/Material.h"
#include "Graphics/OpenGlExtensions.h"
#include "RenderAssetTest.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Every uniform is read, so the linker keeps them all.
const char* const UniformsFragmentShader =
    "#version 330\n"
    "uniform vec4 u0;\n"
    "uniform float u1;\n"
    "uniform vec2 u2;\n"
    "uniform vec3 u3;\n"
    "uniform vec4 u4;\n"
    "uniform vec4 u5;\n"
    "uniform vec4 g_Tint;\n"
    "out vec4 fragmentColour;\n"
    "void main() {\n"
    "    fragmentColour = u0 + vec4(u1) + vec4(u2, 0.0, 0.0) + vec4(u3, 0.0) + u4 + u5 + g_Tint;\n"
    "}\n";

// The tests that load a real effect build their files from the inside out: the shaders, then the
// effect that names them, then the material that names the effect.
class MaterialTest : public RenderAssetTest {
protected:
    // The shaders are written first because the effect's bytes are made from their paths. The path
    // returned goes into MaterialBytes in the same way.
    std::string WriteUniformsEffect() {
        const std::string vertexShader = WriteFile("material.vert", PassThroughVertexShader);
        const std::string fragmentShader = WriteFile("material.frag", UniformsFragmentShader);
        return WriteFile("material.effect", EffectBytes(vertexShader, fragmentShader, 0x0F));
    }

    // The array starts at -1 and glGetUniformfv writes only as many floats as the uniform has
    // components, so the answer also shows the uniform's size: a float set to 1.5 gives {1.5, -1,
    // -1, -1} and a vec3 leaves the last entry at -1.
    static std::array<float, 4> UniformValues(GLuint program, GLint location) {
        std::array<float, 4> values{-1, -1, -1, -1};
        GetTestGlFunction<PFNGLGETUNIFORMFVPROC>("glGetUniformfv")(program, location, values.data());
        return values;
    }
};

// Value counts 0 to 5: only 1 to 4 are sent, each with the call of its size (a call of the
// wrong size would fail on the uniform's type and leave it unset).
TEST_F(MaterialTest, SendsOneToFourValuesWithTheCallOfTheirSize) {
    // The third member is the value count. The 9s lie beyond it and must not reach the shader: u2
    // with count 2 sends 2.5 and 3.5 and drops the rest. The counts 0 and 5 belong to vec4
    // uniforms with non-zero values, so sending either of them would show in the read-back.
    const std::vector<TestUniform> uniforms = {
        {"u0", {1, 2, 3, 4}, 0}, {"u1", {1.5f, 9, 9, 9}, 1}, {"u2", {2.5f, 3.5f, 9, 9}, 2},
        {"u3", {4, 5, 6, 9}, 3}, {"u4", {7, 8, 9, 10}, 4},   {"u5", {11, 12, 13, 14}, 5},
    };
    const std::string path = WriteFile("values.material", MaterialBytes(WriteUniformsEffect(), uniforms));
    Material material;
    material.Load(path.c_str());
    const GLuint program = material.GetEffect().GetProgramId();
    ASSERT_NE(program, 0u);
    ASSERT_EQ(material.GetUniformCount(), 6u);
    for (unsigned i = 0; i < 6; ++i) {
        SCOPED_TRACE(uniforms[i].name);
        const MaterialUniform& copied = material.GetUniforms()[i];
        EXPECT_EQ(copied.valueCount, uniforms[i].valueCount);
        // All four values are copied whatever the count says: u0 with count 0 still holds 1, 2, 3,
        // 4. The count takes effect at the bind.
        EXPECT_EQ((std::array<float, 4>{copied.values[0], copied.values[1], copied.values[2], copied.values[3]}),
                  (std::array<float, 4>{uniforms[i].values[0], uniforms[i].values[1], uniforms[i].values[2],
                                        uniforms[i].values[3]}));
        // The file's location field says 0x5A5A5A5A; the load looks the name up instead.
        EXPECT_EQ(copied.location, glGetUniformLocation(program, uniforms[i].name.c_str()));
        EXPECT_NE(copied.location, -1);
    }
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());

    // glUniform calls act on the current program, so the effect has to be bound first.
    // Material::Bind does not do it: with no uniforms it makes no OpenGL call at all.
    material.GetEffect().Bind();
    material.Bind();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const MaterialUniform* sent = material.GetUniforms();
    using Values = std::array<float, 4>;
    // Linking sets each uniform to 0, so zeros here mean that no call touched u0 after the link.
    EXPECT_EQ(UniformValues(program, sent[0].location), (Values{0, 0, 0, 0})) << "value count 0 is never sent";
    EXPECT_EQ(UniformValues(program, sent[1].location), (Values{1.5f, -1, -1, -1}));
    EXPECT_EQ(UniformValues(program, sent[2].location), (Values{2.5f, 3.5f, -1, -1}));
    EXPECT_EQ(UniformValues(program, sent[3].location), (Values{4, 5, 6, -1}));
    EXPECT_EQ(UniformValues(program, sent[4].location), (Values{7, 8, 9, 10}));
    EXPECT_EQ(UniformValues(program, sent[5].location), (Values{0, 0, 0, 0})) << "value count 5 is never sent";
    // A program in use is only marked for deletion by glDeleteProgram, so it is made not current
    // before the material releases it.
    glUseProgram(0);
    material.Release();
    EXPECT_EQ(material.GetUniformCount(), 0u);
    EXPECT_EQ(material.GetUniforms(), nullptr);
    EXPECT_EQ(material.GetEffect().GetProgramId(), 0u);
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

TEST_F(MaterialTest, LaterOfTwoSameNamedUniformsWinsAndTrailingBytesAreIgnored) {
    // Both records get the same location, and the bind sends them in file order: (1, 0, 0, 1) goes
    // first and (0, 1, 0, 0.5) overwrites it.
    Bytes bytes = MaterialBytes(WriteUniformsEffect(), {{"g_Tint", {1, 0, 0, 1}, 4}, {"g_Tint", {0, 1, 0, 0.5f}, 4}});
    bytes.insert(bytes.end(), {'j', 'u', 'n', 'k'});
    const std::string path = WriteFile("twice.material", bytes);
    Material material;
    material.Load(path.c_str());
    ASSERT_EQ(material.GetUniformCount(), 2u);
    EXPECT_EQ(material.GetUniforms()[0].location, material.GetUniforms()[1].location);
    material.GetEffect().Bind();
    material.Bind();
    EXPECT_EQ(UniformValues(material.GetEffect().GetProgramId(), material.GetUniforms()[0].location),
              (std::array<float, 4>{0, 1, 0, 0.5f}));
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    glUseProgram(0);
    material.Release();
}

TEST_F(MaterialTest, PathAndZeroCountGiveAnEffectAndNoUniforms) {
    const std::string path = WriteFile("plain.material", MaterialBytes(WriteUniformsEffect(), {}));
    Material material;
    material.Load(path.c_str());
    EXPECT_NE(material.GetEffect().GetProgramId(), 0u);
    EXPECT_EQ(material.GetUniformCount(), 0u);
    // Taken after the load, whose own calls are in the log too, so that the comparison covers the
    // bind alone.
    const size_t callsBefore = Testing::GlCallsMade().size();
    material.Bind();
    EXPECT_EQ(Testing::GlCallsMade().size(), callsBefore);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    material.Release();
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

TEST_F(MaterialTest, MissingFileLeavesTheMaterialAsConstructed) {
    Material material;
    material.Load(MissingFile("missing.material").c_str());
    EXPECT_EQ(material.GetUniformCount(), 0u);
    EXPECT_EQ(material.GetEffect().GetProgramId(), 0u);
    // The one fopen_s is the try at the material file itself; a second would mean that the load
    // went on without a path.
    EXPECT_EQ(CallsOf(Testing::FailableCallsMade(), "fopen_s"), 1) << "no effect file is looked for";
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    material.Release();
    EXPECT_EQ(Testing::BadGlDeletions(), 0);
}

// A material whose effect file is missing still copies its uniforms; without a program
// their locations are -1, and no OpenGL error is left for the next frame's clear to report.
TEST_F(MaterialTest, MissingEffectFileStillCopiesTheUniforms) {
    const std::string path = WriteFile("lost.material", MaterialBytes(MissingFile("missing.effect"),
                                                                      {{"g_Tint", {1, 2, 3, 4}, 4}}));
    Material material;
    material.Load(path.c_str());
    EXPECT_EQ(material.GetEffect().GetProgramId(), 0u);
    ASSERT_EQ(material.GetUniformCount(), 1u);
    EXPECT_EQ(material.GetUniforms()[0].location, -1);
    EXPECT_EQ(material.GetUniforms()[0].values[3], 4.0f);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    // Asking program 0 for a uniform location is itself an OpenGL error, so the -1 must not come
    // with one left in the queue.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    material.Release();
}

}  // namespace

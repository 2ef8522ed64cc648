// Meshes on real Mesa: what the vertex array holds, what reaches the shaders, the files that
// give nothing to draw, and every failing OpenGL step of the build and its clean-up.
#include "Graphics/Mesh.h"
#include "Graphics/OpenGlExtensions.h"
#include "Graphics/ShaderProgram.h"
#include "RenderAssetTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>

namespace {

using MeshTest = RenderAssetTest;

// One attribute's state in the bound vertex array. The members are GLint because
// glGetVertexAttribiv writes integers, flags included; the offset comes from a separate pointer
// query.
struct VertexAttribute {
    GLint enabled, size, type, normalized, stride;
    uintptr_t offset;
    GLint buffer;
};

// Reads the vertex array that is bound at the moment, so the caller binds the mesh's array first.
// The result is a copy and stays valid after the array is unbound.
VertexAttribute QueryAttribute(GLuint index) {
    const auto getVertexAttribiv = GetTestGlFunction<PFNGLGETVERTEXATTRIBIVPROC>("glGetVertexAttribiv");
    const auto getVertexAttribPointerv =
        GetTestGlFunction<PFNGLGETVERTEXATTRIBPOINTERVPROC>("glGetVertexAttribPointerv");
    VertexAttribute a{};
    getVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
    getVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
    getVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
    getVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
    getVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
    getVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.buffer);
    void* pointer = nullptr;
    getVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    // While a vertex buffer is attached, the attribute's pointer is a byte offset into that buffer
    // and no address, so it can be compared as a number: 0 for the position, 12 for the colour.
    a.offset = reinterpret_cast<uintptr_t>(pointer);
    return a;
}

// Does in memory what the file tests do with a path: one call turns the bytes into an image, and
// Create makes the OpenGL objects from it. The result is Create's.
bool CreateFromBytes(Mesh& mesh, const Bytes& bytes) {
    return mesh.Create(mesh.ReadMeshImage(ImageOf(bytes), "test.msh"));
}

TEST_F(MeshTest, OneTriangleFileBuildsTheVertexArray) {
    const std::string path = WriteFile("triangle.msh", OneTriangleMeshBytes());
    // Three vertices of 16 bytes and three indices of 4 take 48 + 12 = 60 bytes, which leaves 8
    // for everything else in the file.
    ASSERT_EQ(OneTriangleMeshBytes().size(), 68u);
    Mesh mesh;
    ASSERT_TRUE(mesh.Create(mesh.ReadMeshFile(path.c_str())));
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_EQ(mesh.GetIndexCount(), 3u);
    ASSERT_NE(mesh.GetVertexArrayId(), 0u);
    EXPECT_EQ(GetInteger(GL_VERTEX_ARRAY_BINDING), 0) << "the vertex array is left unbound";
    // OpenGL keeps a deleted buffer's storage while a vertex array still refers to it. The buffers
    // can therefore be queried below and drawn from although their names are gone, and they go
    // with the vertex array.
    EXPECT_EQ(Testing::LiveGlObjects(Testing::GlObjectKind::Buffer), 0) << "the buffer names are deleted";

    glBindVertexArray(mesh.GetVertexArrayId());
    const VertexAttribute position = QueryAttribute(0);
    const VertexAttribute colour = QueryAttribute(1);
    EXPECT_EQ(position.enabled, GL_TRUE);
    EXPECT_EQ(position.size, 3);
    EXPECT_EQ(position.type, GL_FLOAT);
    EXPECT_EQ(position.normalized, GL_FALSE);
    // Three 4-byte floats and four colour bytes make 16 bytes per vertex, and the colour begins
    // after the floats, at 3 * 4 = 12.
    EXPECT_EQ(position.stride, 16);
    EXPECT_EQ(position.offset, 0u);
    EXPECT_EQ(colour.enabled, GL_TRUE);
    EXPECT_EQ(colour.size, 4);
    EXPECT_EQ(colour.type, GL_UNSIGNED_BYTE);
    EXPECT_EQ(colour.normalized, GL_TRUE);
    EXPECT_EQ(colour.stride, 16);
    EXPECT_EQ(colour.offset, 12u);
    EXPECT_NE(position.buffer, 0);
    EXPECT_EQ(colour.buffer, position.buffer) << "both attributes read the one vertex buffer";

    // The element array buffer belongs to the vertex array; its bytes are the file's indices.
    const GLint indexBuffer = GetInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    EXPECT_NE(indexBuffer, 0);
    EXPECT_NE(indexBuffer, position.buffer);
    EXPECT_EQ(BufferSize(GL_ELEMENT_ARRAY_BUFFER), 12);
    std::array<uint32_t, 3> indices{};
    GetTestGlFunction<PFNGLGETBUFFERSUBDATAPROC>("glGetBufferSubData")(GL_ELEMENT_ARRAY_BUFFER, 0, 12,
                                                                        indices.data());
    EXPECT_EQ(indices, (std::array<uint32_t, 3>{0, 1, 2}));
    glBindVertexArray(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());

    mesh.Release();
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
    EXPECT_EQ(Testing::BadGlDeletions(), 0);
}

// The colour shader shows half of red, green and alpha, so that 0 and 255 read back as 0 and
// about 128 only when they arrive as 0.0 and 1.0 (unnormalised, 255 would saturate), and
// the alpha byte can be seen in an opaque frame buffer.
TEST_F(MeshTest, ColourBytesArriveNormalisedFromZeroToOne) {
    const std::string vertexShader = WriteFile("colour.vert", PassThroughVertexShader);
    const std::string fragmentShader = WriteFile("colour.frag",
                                                 "#version 330\n"
                                                 "in vec4 vertexColour;\n"
                                                 "out vec4 fragmentColour;\n"
                                                 "void main() {\n"
                                                 "    fragmentColour = vec4(0.5 * vertexColour.rga, 1.0);\n"
                                                 "}\n");
    GLuint program = 0;
    ASSERT_TRUE(BuildProgram(vertexShader.c_str(), fragmentShader.c_str(), program));

    struct ColourCase {
        uint8_t r, g, a;
        // Red, green and alpha in that order, after the shader's halving: 255 arrives as 1.0,
        // becomes 0.5 and is stored as 127 or 128, hence the tolerance of 1 in the check.
        std::array<int, 3> expected;
    };
    // Between them the two cases give each of the three channels both extremes. Blue is 77 in both
    // and is not shown; read by mistake in place of another channel it would give about 38, which
    // matches neither 0 nor 128. The triangle's long edge runs from (3, -1) to (-1, 3) through (1,
    // 1), so the whole square from -1 to 1 lies inside it.
    for (const ColourCase& c : {ColourCase{255, 0, 255, {128, 0, 128}}, ColourCase{0, 255, 0, {0, 128, 0}}}) {
        // One triangle that covers the whole viewport, counter-clockwise, in one flat colour.
        const Bytes bytes = MeshBytes({{-1, -1, 0, c.r, c.g, 77, c.a}, {3, -1, 0, c.r, c.g, 77, c.a},
                                       {-1, 3, 0, c.r, c.g, 77, c.a}},
                                      {0, 1, 2});
        Mesh mesh;
        ASSERT_TRUE(CreateFromBytes(mesh, bytes));
        // The clear colour reads back as about 64, which is neither 0 nor 128, so a triangle that
        // was not drawn cannot pass.
        glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);
        glBindVertexArray(mesh.GetVertexArrayId());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.GetIndexCount()), GL_UNSIGNED_INT, nullptr);
        std::array<uint8_t, 4> pixel{};
        glReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(pixel[channel], c.expected[channel], 1) << "channel " << channel;
        }
        glBindVertexArray(0);
        glUseProgram(0);
        mesh.Release();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteProgram(program);
}

TEST_F(MeshTest, TrailingBytesAreIgnored) {
    Bytes bytes = OneTriangleMeshBytes();
    bytes.insert(bytes.end(), 100, 0xAB);
    Mesh mesh;
    ASSERT_TRUE(CreateFromBytes(mesh, bytes));
    EXPECT_EQ(mesh.GetIndexCount(), 3u);
    glBindVertexArray(mesh.GetVertexArrayId());
    EXPECT_EQ(BufferSize(GL_ELEMENT_ARRAY_BUFFER), 12);
    glBindVertexArray(0);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    mesh.Release();
}

// A position is uploaded as the file holds it, however far or whatever it is: OpenGL draws
// no triangle that it cannot place, and nothing else reads the positions.
TEST_F(MeshTest, AnyPositionIsUploadedAndDrawnWithoutAReport) {
    const std::string vertexShader = WriteFile("any.vert", PassThroughVertexShader);
    const std::string fragmentShader = WriteFile("any.frag", PassThroughFragmentShader);
    GLuint program = 0;
    ASSERT_TRUE(BuildProgram(vertexShader.c_str(), fragmentShader.c_str(), program));
    // Far out, close to the lowest float, not a number, and both infinities. Only the second
    // vertex's x changes; the other two stay in view, so each triangle mixes ordinary corners with
    // the odd one.
    for (const float coordinate : {2e6f, -3.0e38f, std::nanf(""), HUGE_VALF, -HUGE_VALF}) {
        SCOPED_TRACE("x = " + std::to_string(coordinate));
        Mesh mesh;
        ASSERT_TRUE(CreateFromBytes(mesh, MeshBytes({{-1, -1, 0, 255, 255, 255, 255}, {coordinate, -1, 0, 255, 255, 255, 255},
                                                     {-1, 1, 0, 255, 255, 255, 255}},
                                                    {0, 1, 2})));
        EXPECT_EQ(mesh.GetVertexCount(), 3u);
        EXPECT_EQ(mesh.GetIndexCount(), 3u);
        glUseProgram(program);
        glBindVertexArray(mesh.GetVertexArrayId());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.GetIndexCount()), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        glUseProgram(0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        mesh.Release();
    }
    glDeleteProgram(program);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    EXPECT_TRUE(Testing::DebugOutput().empty());
}

// Each of these gives a Mesh that is created and has nothing to draw; only the short read
// says so.
enum class EmptySource { EmptyMesh, MissingFile, ShortRead };

// One row of the table: where the empty mesh comes from, whether the reader gives an image for it,
// and the exact reports expected. Create has to succeed in every row, with an image or without.
struct NothingToDraw {
    const char* name;
    EmptySource source;
    bool givesImage;
    std::vector<std::string> reports;
};

// A file with no vertices and no indices is still a valid file and gives an image. The other two
// give none, and a missing file is silent where a short read is not.
const NothingToDraw NothingToDrawCases[] = {
    {"EmptyMesh", EmptySource::EmptyMesh, true, {}},
    {"MissingFile", EmptySource::MissingFile, false, {}},
    {"ShortRead", EmptySource::ShortRead, false, {"Error reading file"}},
};

class NothingToDrawTest : public RenderAssetTest, public testing::WithParamInterface<NothingToDraw> {
protected:
    // Prepares the source and gives its path. The short read is handled after the switch, so the
    // function ends in a return on every path the compiler can see.
    std::string PathOf(EmptySource source) {
        switch (source) {
        case EmptySource::EmptyMesh:
            return WriteFile("empty.msh", MeshBytes({}, {}));
        case EmptySource::MissingFile:
            return MissingFile("missing.msh");
        case EmptySource::ShortRead:
            break;
        }
        // Armed for the reader's fread. The file holds a whole triangle, so the empty mesh comes
        // from the failed read and not from the content.
        Testing::FailNextCall("fread", ERROR_HANDLE_EOF);
        return WriteFile("short.msh", OneTriangleMeshBytes());
    }
};

TEST_P(NothingToDrawTest, CreatesAMeshThatDrawsNothing) {
    const NothingToDraw& c = GetParam();
    // One answer is queued for each expected box, before the read that may show it; the silent
    // sources queue none.
    for (size_t i = 0; i < c.reports.size(); ++i) {
        Testing::ScriptMessageBoxAnswer(IDOK);
    }
    const std::string path = PathOf(c.source);
    Mesh mesh;
    MeshImage image = mesh.ReadMeshFile(path.c_str());
    EXPECT_EQ(static_cast<bool>(image), c.givesImage);
    ASSERT_TRUE(mesh.Create(std::move(image)));
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_EQ(mesh.GetIndexCount(), 0u);
    EXPECT_NE(mesh.GetVertexArrayId(), 0u);
    glBindVertexArray(mesh.GetVertexArrayId());
    // The index buffer exists and holds nothing. Without a buffer bound, the query would fail and
    // BufferSize would give its starting value -1 instead of 0.
    EXPECT_EQ(BufferSize(GL_ELEMENT_ARRAY_BUFFER), 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.GetIndexCount()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ExpectReports(c.reports);
    mesh.Release();
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, NothingToDrawTest, testing::ValuesIn(NothingToDrawCases),
                         [](const testing::TestParamInfo<NothingToDraw>& testCase) { return std::string(testCase.param.name); });

TEST_F(MeshTest, TwoMeshesFromOneFileHaveTheirOwnVertexArrays) {
    const std::string path = WriteFile("triangle.msh", OneTriangleMeshBytes());
    Mesh first;
    Mesh second;
    ASSERT_TRUE(first.Create(first.ReadMeshFile(path.c_str())));
    ASSERT_TRUE(second.Create(second.ReadMeshFile(path.c_str())));
    EXPECT_NE(first.GetVertexArrayId(), second.GetVertexArrayId());
    EXPECT_EQ(Testing::LiveGlObjects(Testing::GlObjectKind::VertexArray), 2);
    first.Release();
    second.Release();
}

TEST_F(MeshTest, ReleasingTwiceDeletesOnce) {
    Mesh mesh;
    ASSERT_TRUE(CreateFromBytes(mesh, OneTriangleMeshBytes()));
    mesh.Release();
    EXPECT_EQ(mesh.GetVertexArrayId(), 0u);
    EXPECT_EQ(mesh.GetIndexCount(), 3u) << "the counts keep their values";
    mesh.Release();
    // The first Release sets the ID to 0, and a second one that finds 0 makes no deletion call.
    EXPECT_EQ(CallsOf(Testing::GlCallsMade(), "glDeleteVertexArrays"), 1);
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
    EXPECT_EQ(Testing::BadGlDeletions(), 0);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
}

TEST_F(MeshTest, FailedDeletionIsReportedAndForgetsTheVertexArray) {
    Mesh mesh;
    ASSERT_TRUE(CreateFromBytes(mesh, OneTriangleMeshBytes()));
    Testing::InjectGlErrorAfter("glDeleteVertexArrays", GL_INVALID_OPERATION);
    Testing::ScriptMessageBoxAnswer(IDOK);
    mesh.Release();
    // The ID is given up although the delete failed. If it were kept, the next Release would try
    // again and show a second box for the same array.
    EXPECT_EQ(mesh.GetVertexArrayId(), 0u);
    ExpectReports({"OpenGL failed to delete the vertex array: " + GlErrorText(GL_INVALID_OPERATION)});
    mesh.Release();
    EXPECT_EQ(Testing::MessageBoxesShown().size(), 1u);
}

// An error already pending when Release starts is someone else's: it is taken first and
// reported as left over, neither as a failed delete nor lost.
TEST_F(MeshTest, ReleaseTakesAPendingErrorBeforeDeleting) {
    Mesh mesh;
    ASSERT_TRUE(CreateFromBytes(mesh, OneTriangleMeshBytes()));
    glBindVertexArray(0xFFFFFF);  // leaves GL_INVALID_OPERATION queued
    Testing::ScriptMessageBoxAnswer(IDOK);
    mesh.Release();
    ExpectReports({"OpenGL failed to complete an earlier call: " + GlErrorText(GL_INVALID_OPERATION)});
    EXPECT_EQ(mesh.GetVertexArrayId(), 0u);
    // The array is deleted all the same: taking the old error is a step before the deletion and
    // does not replace it.
    EXPECT_EQ(Testing::LiveGlObjects(Testing::GlObjectKind::VertexArray), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A step of the build, named by an OpenGL call and which of its uses is made to fail, counted from
// 1. The prefix is the report's text up to the text of the error code.
struct FailingMeshStep {
    const char* call;
    int nth;
    const char* prefix;
    int buffersLeft;  // only a failed unbind leaves the buffer names undeleted
};

// The rows follow the build: vertex array, vertex buffer, its two attributes, index buffer,
// clean-up. A call used for both buffers or both attributes appears twice, so the second
// glBufferData is that of the index buffer.
const FailingMeshStep FailingMeshSteps[] = {
    {"glGenVertexArrays", 1, "OpenGL failed to get an unused vertex array ID: ", 0},
    {"glBindVertexArray", 1, "OpenGL failed to bind the vertex array: ", 0},
    {"glGenBuffers", 1, "OpenGL failed to get an unused vertex buffer ID: ", 0},
    {"glBindBuffer", 1, "OpenGL failed to bind the vertex buffer: ", 0},
    {"glBufferData", 1, "OpenGL failed to allocate the vertex buffer: ", 0},
    {"glVertexAttribPointer", 1, "OpenGL failed to set the POSITION vertex attribute: ", 0},
    {"glEnableVertexAttribArray", 1, "OpenGL failed to enable the POSITION vertex attribute: ", 0},
    {"glVertexAttribPointer", 2, "OpenGL failed to set the COLOR0 vertex attribute: ", 0},
    {"glEnableVertexAttribArray", 2, "OpenGL failed to enable the COLOR0 vertex attribute: ", 0},
    {"glGenBuffers", 2, "OpenGL failed to get an unused index buffer ID: ", 0},
    {"glBindBuffer", 2, "OpenGL failed to bind the index buffer: ", 0},
    {"glBufferData", 2, "OpenGL failed to allocate the index buffer: ", 0},
    // The clean-up: the unbind is the second glBindVertexArray.
    {"glBindVertexArray", 2, "OpenGL failed to unbind the vertex array: ", 2},
    {"glDeleteBuffers", 1, "OpenGL failed to delete the vertex buffer: ", 0},
    {"glDeleteBuffers", 2, "\nOpenGL failed to delete the index buffer: ", 0},
};

class FailingMeshStepTest : public RenderAssetTest, public testing::WithParamInterface<FailingMeshStep> {};

TEST_P(FailingMeshStepTest, IsReportedOnceAndLeavesNothingBehind) {
    const FailingMeshStep& step = GetParam();
    Testing::InjectGlErrorAfterCall(step.call, step.nth, GL_OUT_OF_MEMORY);
    Testing::ScriptMessageBoxAnswer(IDOK);
    Mesh mesh;
    // The failing build deletes the vertex array itself and leaves the ID at 0. The Release below
    // then has nothing to do, which is why one glDeleteVertexArrays is expected in total, even
    // when glGenVertexArrays is the step that failed.
    EXPECT_FALSE(CreateFromBytes(mesh, OneTriangleMeshBytes()));
    EXPECT_EQ(mesh.GetVertexArrayId(), 0u);
    ExpectReports({step.prefix + GlErrorText(GL_OUT_OF_MEMORY)});
    mesh.Release();
    EXPECT_EQ(Testing::LiveGlObjects(Testing::GlObjectKind::VertexArray), 0);
    EXPECT_EQ(Testing::LiveGlObjects(Testing::GlObjectKind::Buffer), step.buffersLeft);
    EXPECT_EQ(Testing::BadGlDeletions(), 0);
    EXPECT_EQ(CallsOf(Testing::GlCallsMade(), "glDeleteVertexArrays"), 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, FailingMeshStepTest, testing::ValuesIn(FailingMeshSteps),
                         [](const testing::TestParamInfo<FailingMeshStep>& testCase) {
                             // The number keeps the names apart, as the test framework needs:
                             // glBufferData1 and glBufferData2 differ only in it.
                             return std::string(testCase.param.call) + std::to_string(testCase.param.nth);
                         });

}  // namespace

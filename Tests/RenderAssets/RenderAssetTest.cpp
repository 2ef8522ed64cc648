/*
 * Gives the render-asset tests their files and their read-back of results. SetUp brings up the
 * graphics base first and then makes a scratch directory, on which the file writers and
 * MissingFile build their paths, so they are for use between SetUp and TearDown. The byte form of
 * WriteFile does the writing; the text form and the effect writer go through it. The report check
 * holds the whole debugger output and the whole run of boxes against one list, and the buffer
 * query reads whatever is bound at the moment.
 */
#include "RenderAssetTest.h"

#include <algorithm>
#include <filesystem>

#include <unistd.h>

const char* const PassThroughVertexShader =
    "#version 330\n"
    "layout(location = 0) in vec3 position;\n"
    "layout(location = 1) in vec4 colour;\n"
    "out vec4 vertexColour;\n"
    "void main() {\n"
    "    vertexColour = colour;\n"
    "    gl_Position = vec4(position, 1.0);\n"
    "}\n";

const char* const PassThroughFragmentShader =
    "#version 330\n"
    "in vec4 vertexColour;\n"
    "out vec4 fragmentColour;\n"
    "void main() {\n"
    "    fragmentColour = vertexColour;\n"
    "}\n";

void RenderAssetTest::SetUp() {
    GraphicsTest::SetUp();
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The process ID and the test's name keep runs and tests apart. A parametrised test has
    // slashes in its name, as in Steps/FailingMeshStepTest, which would split the path into nested
    // directories.
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    m_directory = (std::filesystem::temp_directory_path() /
                   ("RenderAssets-" + std::to_string(getpid()) + "-" + name))
                      .string();
    std::filesystem::create_directories(m_directory);
}

void RenderAssetTest::TearDown() {
    std::error_code ignored;
    // With the error code the removal reports a failure without throwing, so
    // GraphicsTest::TearDown still runs.
    std::filesystem::remove_all(m_directory, ignored);
    GraphicsTest::TearDown();
}

std::string RenderAssetTest::WriteFile(const std::string& name, const Bytes& bytes) {
    const std::string path = m_directory + "/" + name;
    WriteBytes(path, bytes);
    return path;
}

std::string RenderAssetTest::WriteFile(const std::string& name, const std::string& text) {
    return WriteFile(name, TextBytes(text));
}

std::string RenderAssetTest::MissingFile(const std::string& name) const {
    return m_directory + "/" + name;
}

std::string RenderAssetTest::WritePassThroughEffect(const std::string& name, uint8_t flags) {
    const std::string vertexShader = WriteFile(name + ".vert", PassThroughVertexShader);
    const std::string fragmentShader = WriteFile(name + ".frag", PassThroughFragmentShader);
    return WriteFile(name, EffectBytes(vertexShader, fragmentShader, flags));
}

// Order and number count as well as the text: a report that is made twice, or reaches only one of
// the two places, fails.
void RenderAssetTest::ExpectReports(const std::vector<std::string>& texts) {
    EXPECT_EQ(Testing::DebugOutput(), texts);
    std::vector<std::string> boxTexts;
    for (const Testing::MessageBoxRecord& box : Testing::MessageBoxesShown()) {
        boxTexts.push_back(box.text);
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_FALSE(box.hasCaption);
        EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK));
    }
    EXPECT_EQ(boxTexts, texts);
}

int RenderAssetTest::CallsOf(const std::vector<std::string>& calls, const char* function) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), function));
}

std::string GlErrorText(GLenum code) {
    return reinterpret_cast<const char*>(gluErrorString(code));
}

GLint BufferSize(GLenum target) {
    const auto getBufferParameteriv =
        GetTestGlFunction<PFNGLGETBUFFERPARAMETERIVPROC>("glGetBufferParameteriv");
    GLint size = -1;
    getBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    return size;
}

GLint GetInteger(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// The shader program builder: reading shader files, compiling, attaching and linking, and
// every failure's one report.
#include "Diagnostics/ErrorReporting.h"
#include "Graphics/OpenGlExtensions.h"
#include "Graphics/ShaderProgram.h"
#include "RenderAssetTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// The first fails at the compile. The second is valid GLSL and compiles; the missing main is found
// only when the program is linked, so it reaches the later step.
const char* const NotCompilingSource = "#version 330\nvoid main() { this is not GLSL; }\n";
const char* const WithoutMainSource = "#version 330\nfloat Helper() { return 1.0; }\n";

// Two working shader files for each test, of which a test replaces the one that it wants to fail.
// The tests that build own the program left in the slot, even a half-built one, and give it to
// DeleteProgram at the end.
class ShaderTest : public RenderAssetTest {
protected:
    void SetUp() override {
        // The base comes first: it makes the directory that WriteFile writes into.
        RenderAssetTest::SetUp();
        m_vertexShader = WriteFile("good.vert", PassThroughVertexShader);
        m_fragmentShader = WriteFile("good.frag", PassThroughFragmentShader);
    }

    // Deletes what the build left in the slot; afterwards no shader or program may be alive.
    void DeleteProgram(GLuint program) {
        // The tests start the slot at 0; where no program was made there is nothing to delete, but
        // the counts are still checked.
        if (program != 0) {
            glDeleteProgram(program);
        }
        EXPECT_EQ(Testing::LiveGlObjects(Testing::GlObjectKind::Shader), 0);
        EXPECT_EQ(Testing::LiveGlObjects(Testing::GlObjectKind::Program), 0);
        EXPECT_EQ(Testing::BadGlDeletions(), 0);
    }

    // Deleting a shader that is attached only marks it, so a finished program still counts its
    // shaders here: 2 after a full build, 1 when only the vertex shader got that far.
    static GLint AttachedShaders(GLuint program) {
        GLint count = -1;
        glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
        return count;
    }

    // Counts the tries, failed ones included: a missing vertex shader file gives 1.
    int FilesOpened() const { return CallsOf(Testing::FailableCallsMade(), "CreateFileA"); }

    std::string m_vertexShader;
    std::string m_fragmentShader;
};

TEST_F(ShaderTest, BuildsAndLinksTheProgram) {
    GLuint program = 0;
    EXPECT_TRUE(BuildProgram(m_vertexShader.c_str(), m_fragmentShader.c_str(), program));
    ASSERT_NE(program, 0u);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_EQ(AttachedShaders(program), 2);
    EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), 0) << "the build does not make the program current";
    EXPECT_EQ(FilesOpened(), 2);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    DeleteProgram(program);
}

TEST_F(ShaderTest, ReadsTheWholeFileWithATerminator) {
    struct ReadCase {
        const char* name;
        Bytes content;
    };
    // The size counts the terminator: the empty file gives 1, the 15 characters of text give 16,
    // and the four bytes with a NUL inside give 5.
    const ReadCase cases[] = {
        {"empty", {}},
        {"text", TextBytes("void main() {}\n")},
        {"NUL inside", {'a', 0, 'b', 'c'}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile("read.glsl", c.content);
        std::unique_ptr<char[]> buffer;
        uint32_t size = 0;
        // A text set beforehand shows that success does not touch it; an empty string could not
        // tell that from being cleared.
        std::string errorText = "left as it was";
        ASSERT_TRUE(ReadShaderFile(path.c_str(), buffer, size, &errorText));
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(size, c.content.size() + 1);
        // Built with its length, because a string made from the pointer alone would stop at the
        // NUL inside the third case.
        EXPECT_EQ(std::string(buffer.get(), c.content.size()), std::string(c.content.begin(), c.content.end()));
        EXPECT_EQ(buffer[c.content.size()], '\0');
        EXPECT_EQ(errorText, "left as it was");
    }
}

// OpenGL gets the source up to its first NUL only: what follows would not compile.
TEST_F(ShaderTest, SourceEndsAtItsFirstNul) {
    Bytes source = TextBytes(PassThroughVertexShader);
    source.push_back(0);
    const Bytes garbage = TextBytes("this is not GLSL");
    source.insert(source.end(), garbage.begin(), garbage.end());
    const std::string path = WriteFile("nul.vert", source);
    GLuint program = 0;
    EXPECT_TRUE(BuildProgram(path.c_str(), m_fragmentShader.c_str(), program));
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    DeleteProgram(program);
}

TEST_F(ShaderTest, MissingVertexShaderFileStopsBeforeTheFragmentShader) {
    Testing::ScriptMessageBoxAnswer(IDOK);
    GLuint program = 0;
    EXPECT_FALSE(BuildProgram(MissingFile("missing.vert").c_str(), m_fragmentShader.c_str(), program));
    ExpectReports({"Windows failed to open the shader file: " + GetWindowsErrorMessage(ERROR_FILE_NOT_FOUND)});
    EXPECT_EQ(FilesOpened(), 1) << "the fragment shader file is not opened";
    ASSERT_NE(program, 0u) << "the half-built program stays in the slot";
    EXPECT_EQ(AttachedShaders(program), 0);
    EXPECT_EQ(Testing::LiveGlObjects(Testing::GlObjectKind::Program), 1);
    DeleteProgram(program);
}

TEST_F(ShaderTest, NoShaderCompilerIsReportedOnceAndOpensNothing) {
    Testing::SetShaderCompilerAvailable(false);
    Testing::ScriptMessageBoxAnswer(IDOK);
    GLuint program = 0;
    EXPECT_FALSE(BuildProgram(m_vertexShader.c_str(), m_fragmentShader.c_str(), program));
    ExpectReports(
        {"Compiling shaders at run-time isn't supported on this implementation (this should never happen)"});
    // The compiler query comes before the file is read, so a context without a compiler costs no
    // file access.
    EXPECT_EQ(FilesOpened(), 0);
    DeleteProgram(program);
}

// Before OpenGL 4.1, a desktop context without ARB_ES2_compatibility refuses the compiler
// query as an invalid enumerant and leaves its answer false; it has a compiler all the same.
TEST_F(ShaderTest, AContextThatDoesNotKnowTheCompilerQueryBuildsAndLeavesNoError) {
    // The false answer alone would stop the build, as in the test above; only the invalid
    // enumerant beside it says that the question was not understood.
    Testing::SetShaderCompilerAvailable(false);
    // The query is made once for each shader, so both calls have to fail in this way; a second one
    // without the error would count as a plain no.
    Testing::InjectGlErrorAfterCall("glGetBooleanv", 1, GL_INVALID_ENUM);
    Testing::InjectGlErrorAfterCall("glGetBooleanv", 2, GL_INVALID_ENUM);
    GLuint program = 0;
    EXPECT_TRUE(BuildProgram(m_vertexShader.c_str(), m_fragmentShader.c_str(), program));
    EXPECT_NE(program, 0u);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DeleteProgram(program);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty()) << "the query's error was blamed on the deletion";
}

struct CompileFailure {
    ShaderKind kind;
    const char* prefix;
};

class CompileFailureTest : public ShaderTest, public testing::WithParamInterface<CompileFailure> {};

TEST_P(CompileFailureTest, ReportsTheCompileLogAndAttachesNothing) {
    const CompileFailure& c = GetParam();
    const std::string bad = WriteFile("bad.glsl", NotCompilingSource);
    const bool vertex = c.kind == ShaderKind::Vertex;
    Testing::ScriptMessageBoxAnswer(IDOK);
    GLuint program = 0;
    // The bad file takes the place of the kind under test and the working one keeps the other, so
    // a broken fragment shader fails after the vertex shader has already passed.
    EXPECT_FALSE(BuildProgram(vertex ? bad.c_str() : m_vertexShader.c_str(),
                              vertex ? m_fragmentShader.c_str() : bad.c_str(), program));
    ASSERT_EQ(Testing::MessageBoxesShown().size(), 1u);
    const std::string& report = Testing::MessageBoxesShown()[0].text;
    // The log's wording is the driver's, so the exact comparison of ExpectReports cannot be used.
    // A search backwards from position 0 finds the prefix only at the very start.
    ASSERT_EQ(report.rfind(c.prefix, 0), 0u) << report;
    const std::string log = report.substr(std::strlen(c.prefix));
    EXPECT_NE(log.find("error"), std::string::npos) << "the compile log follows: " << log;
    EXPECT_EQ(Testing::DebugOutput(), std::vector<std::string>{report});
    // A broken vertex shader ends the build with nothing attached and one shader deleted. With a
    // broken fragment shader the vertex shader is already attached, hence 1, and both have been
    // deleted, the failed one too.
    EXPECT_EQ(AttachedShaders(program), vertex ? 0 : 1) << "the failed shader is not attached";
    EXPECT_EQ(CallsOf(Testing::GlCallsMade(), "glDeleteShader"), vertex ? 1 : 2);
    EXPECT_EQ(CallsOf(Testing::GlCallsMade(), "glLinkProgram"), 0);
    DeleteProgram(program);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CompileFailureTest,
                         testing::Values(CompileFailure{ShaderKind::Vertex, "The vertex shader failed to compile:\n"},
                                         CompileFailure{ShaderKind::Fragment,
                                                        "The fragment shader failed to compile:\n"}),
                         [](const testing::TestParamInfo<CompileFailure>& testCase) {
                             return std::string(testCase.param.kind == ShaderKind::Vertex ? "Vertex" : "Fragment");
                         });

TEST_F(ShaderTest, ProgramThatDoesNotLinkReportsTheLinkLog) {
    const std::string withoutMain = WriteFile("nomain.vert", WithoutMainSource);
    Testing::ScriptMessageBoxAnswer(IDOK);
    GLuint program = 0;
    EXPECT_FALSE(BuildProgram(withoutMain.c_str(), m_fragmentShader.c_str(), program));
    ASSERT_EQ(Testing::MessageBoxesShown().size(), 1u);
    const std::string& report = Testing::MessageBoxesShown()[0].text;
    const std::string prefix = "The program failed to link:\n";
    ASSERT_EQ(report.rfind(prefix, 0), 0u) << report;
    EXPECT_GT(report.size(), prefix.size()) << "the link log follows";
    EXPECT_EQ(Testing::DebugOutput(), std::vector<std::string>{report});
    DeleteProgram(program);
}

// Every OpenGL failure of the build, by its call: one report, and a false build, except for
// a failed shader deletion, which is reported and changes nothing.
struct FailingShaderCall {
    const char* call;
    // Counted from 1 over the whole build, both shaders together: glGetShaderiv is called twice
    // for each, for the log's length and for the result, so the third call belongs to the fragment
    // shader.
    int nth;
    const char* prefix;
    bool buildSucceeds;
};

// Shared by both queries, as the text names no shader. The injected error is GL_OUT_OF_MEMORY,
// which fails the build here, while GL_INVALID_ENUM from the same call is accepted as a context
// that does not know the question.
const char* const CompilerQueryFailed = "OpenGL failed to find out if shaders can be compiled at run-time: ";

// In the order of the build: the program, then query, create, source, compile, log, result, attach
// and delete for the vertex shader, the same for the fragment shader, and the link last. A new
// OpenGL call in the builder needs a row here, and one more use of a listed call shifts the
// numbers of those after it.
const FailingShaderCall FailingShaderCalls[] = {
    {"glCreateProgram", 1, "OpenGL failed to create a program: ", false},
    {"glGetBooleanv", 1, CompilerQueryFailed, false},
    {"glCreateShader", 1, "OpenGL failed to get an unused vertex shader ID: ", false},
    {"glShaderSource", 1, "OpenGL failed to set the vertex shader source code: ", false},
    {"glCompileShader", 1, "OpenGL failed to compile the vertex shader source code: ", false},
    {"glGetShaderiv", 1, "OpenGL failed to get the length of the vertex shader compilation info: ", false},
    {"glGetShaderInfoLog", 1, "OpenGL failed to get compilation info of the vertex shader source code: ", false},
    {"glGetShaderiv", 2, "OpenGL failed to find out if compilation of the vertex shader source code succeeded: ",
     false},
    {"glAttachShader", 1, "OpenGL failed to attach the vertex shader to the program: ", false},
    {"glDeleteShader", 1, "OpenGL failed to delete the vertex shader ID: ", true},
    {"glGetBooleanv", 2, CompilerQueryFailed, false},
    {"glCreateShader", 2, "OpenGL failed to get an unused fragment shader ID: ", false},
    {"glShaderSource", 2, "OpenGL failed to set the fragment shader source code: ", false},
    {"glCompileShader", 2, "OpenGL failed to compile the fragment shader source code: ", false},
    {"glGetShaderiv", 3, "OpenGL failed to get the length of the fragment shader compilation info: ", false},
    {"glGetShaderInfoLog", 2, "OpenGL failed to get compilation info of the fragment shader source code: ", false},
    {"glGetShaderiv", 4,
     "OpenGL failed to find out if compilation of the fragment shader source code succeeded: ", false},
    {"glAttachShader", 2, "OpenGL failed to attach the fragment shader to the program: ", false},
    {"glDeleteShader", 2, "OpenGL failed to delete the fragment shader ID: ", true},
    {"glLinkProgram", 1, "OpenGL failed to link the program: ", false},
    {"glGetProgramiv", 1, "OpenGL failed to get the length of the program link info: ", false},
    {"glGetProgramInfoLog", 1, "OpenGL failed to get link info of the program: ", false},
    {"glGetProgramiv", 2, "OpenGL failed to find out if linking of the program succeeded: ", false},
};

class FailingShaderCallTest : public ShaderTest, public testing::WithParamInterface<FailingShaderCall> {};

TEST_P(FailingShaderCallTest, IsReportedOnce) {
    const FailingShaderCall& c = GetParam();
    Testing::InjectGlErrorAfterCall(c.call, c.nth, GL_OUT_OF_MEMORY);
    Testing::ScriptMessageBoxAnswer(IDOK);
    GLuint program = 0;
    EXPECT_EQ(BuildProgram(m_vertexShader.c_str(), m_fragmentShader.c_str(), program), c.buildSucceeds);
    ExpectReports({c.prefix + GlErrorText(GL_OUT_OF_MEMORY)});
    // Holds for each row: where the build stops before the first shader both counts are 0, and
    // where glCreateShader itself is made to fail, its shader still has to be deleted.
    EXPECT_EQ(CallsOf(Testing::GlCallsMade(), "glCreateShader"), CallsOf(Testing::GlCallsMade(), "glDeleteShader"))
        << "every shader that was created is deleted in its step";
    DeleteProgram(program);
}

INSTANTIATE_TEST_SUITE_P(Calls, FailingShaderCallTest, testing::ValuesIn(FailingShaderCalls),
                         [](const testing::TestParamInfo<FailingShaderCall>& testCase) {
                             return std::string(testCase.param.call) + std::to_string(testCase.param.nth);
                         });

// The file system's failures in the reader, each with the system's text for its code.
struct FailingFileCall {
    const char* call;
    DWORD code;
    const char* prefix;
    bool keepsBuffer;  // only a failed close leaves the block that was read
};

// One row for each system call the reader makes on a file, in order. By the time the close fails
// the contents are complete, so only that row keeps the buffer.
const FailingFileCall FailingFileCalls[] = {
    {"CreateFileA", ERROR_ACCESS_DENIED, "Windows failed to open the shader file: ", false},
    {"GetFileSizeEx", ERROR_INVALID_HANDLE, "Windows failed to get the size of shader: ", false},
    {"ReadFile", ERROR_HANDLE_EOF, "Windows failed to read the contents of shader: ", false},
    {"CloseHandle", ERROR_INVALID_HANDLE, "Windows failed to close the shader file handle: ", true},
};

class FailingFileCallTest : public ShaderTest, public testing::WithParamInterface<FailingFileCall> {};

TEST_P(FailingFileCallTest, ReaderGivesTheSystemText) {
    const FailingFileCall& c = GetParam();
    Testing::FailNextCall(c.call, c.code);
    std::unique_ptr<char[]> buffer;
    uint32_t size = 0;
    std::string errorText;
    EXPECT_FALSE(ReadShaderFile(m_vertexShader.c_str(), buffer, size, &errorText));
    EXPECT_EQ(errorText, c.prefix + GetWindowsErrorMessage(c.code));
    EXPECT_EQ(buffer != nullptr, c.keepsBuffer);
    // Without a handle there is nothing to close. A close that fails counts as the one close and
    // is not tried again.
    const bool opened = std::strcmp(c.call, "CreateFileA") != 0;
    EXPECT_EQ(CallsOf(Testing::FailableCallsMade(), "CloseHandle"), opened ? 1 : 0)
        << "an opened file is closed whatever failed";
    if (c.keepsBuffer) {
        EXPECT_EQ(std::strcmp(buffer.get(), PassThroughVertexShader), 0);
    }
}

// The failure hits the first matching call, which is the one for the vertex shader. BuildProgram
// passes the reader's text on unchanged and stops before it creates a shader, so the file is read
// first.
TEST_P(FailingFileCallTest, ShaderStepReportsTheReaderText) {
    const FailingFileCall& c = GetParam();
    Testing::FailNextCall(c.call, c.code);
    Testing::ScriptMessageBoxAnswer(IDOK);
    GLuint program = 0;
    EXPECT_FALSE(BuildProgram(m_vertexShader.c_str(), m_fragmentShader.c_str(), program));
    ExpectReports({c.prefix + GetWindowsErrorMessage(c.code)});
    EXPECT_EQ(CallsOf(Testing::GlCallsMade(), "glCreateShader"), 0);
    DeleteProgram(program);
}

INSTANTIATE_TEST_SUITE_P(Calls, FailingFileCallTest, testing::ValuesIn(FailingFileCalls),
                         [](const testing::TestParamInfo<FailingFileCall>& testCase) {
                             return std::string(testCase.param.call);
                         });

// The error text is optional: with a null pointer the reader may not write to it, and the false
// result is all the caller gets.
TEST_F(ShaderTest, ReaderWithoutErrorTextStillFails) {
    Testing::FailNextCall("GetFileSizeEx", ERROR_INVALID_HANDLE);
    std::unique_ptr<char[]> buffer;
    uint32_t size = 0;
    EXPECT_FALSE(ReadShaderFile(m_vertexShader.c_str(), buffer, size, nullptr));
    EXPECT_EQ(buffer, nullptr);
}

// A file that shrinks while it is read: the compiler must never see the unwritten rest of
// the block, and the game says so as it does for a short read of any data file.
TEST_F(ShaderTest, ShortReadIsReportedAndCompilesNothing) {
    // Here the report carries no system text, unlike the failed ReadFile in the table above, which
    // ends in the message for its code.
    Testing::FailNextCall("ShortReadFile", 0);
    Testing::ScriptMessageBoxAnswer(IDOK);
    GLuint program = 0;
    EXPECT_FALSE(BuildProgram(m_vertexShader.c_str(), m_fragmentShader.c_str(), program));
    ExpectReports({"Error reading file"});
    EXPECT_EQ(CallsOf(Testing::GlCallsMade(), "glShaderSource"), 0);
    DeleteProgram(program);
}

// The sizes are 32-bit: a file of 2^32 - 1 bytes would need a block of 2^32.
TEST_F(ShaderTest, FileTooLargeForTheBlockIsRefusedBeforeReading) {
    const std::string path = WriteFile("huge.glsl", Bytes{});
    // With the terminator the block would be 0xFFFFFFFF + 1 = 4294967296 bytes. In 32 bits that
    // sum wraps to 0, so the size has to be checked before the block is made; the error text names
    // the full number.
    std::filesystem::resize_file(path, 0xFFFFFFFFull);  // sparse: takes no space
    std::unique_ptr<char[]> buffer;
    uint32_t size = 0;
    std::string errorText;
    EXPECT_FALSE(ReadShaderFile(path.c_str(), buffer, size, &errorText));
    EXPECT_EQ(errorText, "Failed to allocate 4294967296 bytes to read in the shader program " + path);
    EXPECT_EQ(buffer, nullptr);
    // The refusal comes after the file was opened and measured, so there is no read but still one
    // close.
    EXPECT_EQ(CallsOf(Testing::FailableCallsMade(), "ReadFile"), 0);
    EXPECT_EQ(CallsOf(Testing::FailableCallsMade(), "CloseHandle"), 1);
}

}  // namespace

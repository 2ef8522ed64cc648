// Render-asset tests: the game's window and graphics device up (GraphicsTest), a scratch
// directory for the data and shader files that a test writes, and ways to read back what
// OpenGL holds and what was reported.
#pragma once

#include "AssetBytes.h"
#include "Platform/Testing.h"
#include "Support/GraphicsTestFixture.h"

#include <string>
#include <vector>

// Passes the position through and shows the colour as it arrives.
extern const char* const PassThroughVertexShader;
extern const char* const PassThroughFragmentShader;

class RenderAssetTest : public GraphicsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the scratch directory and gives its path.
    std::string WriteFile(const std::string& name, const Bytes& bytes);
    std::string WriteFile(const std::string& name, const std::string& text);
    // A path in the scratch directory where nothing is.
    std::string MissingFile(const std::string& name) const;
    // An effect file naming two pass-through shaders written beside it.
    std::string WritePassThroughEffect(const std::string& name, uint8_t flags);

    // Expects exactly these reports, each on the debugger output and in an ownerless box.
    static void ExpectReports(const std::vector<std::string>& texts);
    static int CallsOf(const std::vector<std::string>& calls, const char* function);

private:
    std::string m_directory;
};

// gluErrorString's text for a code, as the OpenGL failure reports append it.
std::string GlErrorText(GLenum code);

// The OpenGL queries that the game itself does not load.
template <typename Function>
Function GetTestGlFunction(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

GLint BufferSize(GLenum target);
GLint GetInteger(GLenum name);

#include "Graphics/Effect.h"

#include "Diagnostics/ErrorReporting.h"
#include "Graphics/DataFormats.h"
#include "Graphics/OpenGlExtensions.h"
#include "Graphics/ShaderProgram.h"

#include <cstring>
#include <utility>

namespace {

// One render state: what its bit switches on, and off, on every bind.
struct RenderStateSwitch {
    RenderStateFlags mask;
    void (*switchOn)();
    void (*switchOff)();
};

const RenderStateSwitch RenderStateSwitches[] = {
    {RenderState::AlphaBlending,
     [] {
         glEnable(GL_BLEND);
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
     },
     [] { glDisable(GL_BLEND); }},
    {RenderState::DepthTesting,
     [] {
         glEnable(GL_DEPTH_TEST);
         glDepthFunc(GL_LEQUAL);
     },
     [] { glDisable(GL_DEPTH_TEST); }},
    {RenderState::DepthWriting, [] { glDepthMask(GL_TRUE); }, [] { glDepthMask(GL_FALSE); }},
    {RenderState::FaceCulling,
     [] {
         glEnable(GL_CULL_FACE);
         glFrontFace(GL_CCW);
     },
     [] { glDisable(GL_CULL_FACE); }},
};

}  // namespace

FileImage Effect::ReadEffectFile(const char* path) {
    return ReadEffectImage(ReadDataFile(path), path);
}

FileImage Effect::ReadEffectImage(FileImage image, const char* pathForReports) {
    image = RejectMalformedImage(std::move(image), FindEffectImageProblem, pathForReports);
    if (!image) {
        return image;
    }
    // The check found both NULs and the byte after them inside the image.
    const char* vertexShaderPath = reinterpret_cast<const char*>(image.bytes.get());
    const char* fragmentShaderPath = vertexShaderPath + std::strlen(vertexShaderPath) + 1;
    m_vertexShaderPath = vertexShaderPath;
    m_fragmentShaderPath = fragmentShaderPath;
    m_renderStateFlags = static_cast<RenderStateFlags>(fragmentShaderPath[std::strlen(fragmentShaderPath) + 1]);
    return image;
}

bool Effect::Create(FileImage image) {
    if (!image) {
        // Nothing was read, so there are no paths to build from: the Effect keeps program 0.
        return false;
    }
    const bool built = BuildProgram(m_vertexShaderPath, m_fragmentShaderPath, m_programId);
    if (built) {
        m_localToWorldLocation = glGetUniformLocation(m_programId, "g_Local_To_World");
        m_worldToViewLocation = glGetUniformLocation(m_programId, "g_World_To_View");
        m_viewToScreenLocation = glGetUniformLocation(m_programId, "g_View_To_Screen");
    } else {
        Release();
    }
    // The paths point into the image, which goes now.
    image = FileImage();
    m_vertexShaderPath = nullptr;
    m_fragmentShaderPath = nullptr;
    return built;
}

void Effect::Bind() const {
    glUseProgram(m_programId);
    for (const RenderStateSwitch& state : RenderStateSwitches) {
        if (m_renderStateFlags & state.mask) {
            state.switchOn();
        } else {
            state.switchOff();
        }
    }
}

void Effect::Release() {
    if (m_programId == 0) {
        return;
    }
    // An error left by someone else must not be taken for the deletion's.
    TakePendingOpenGlError();
    glDeleteProgram(m_programId);
    ReportOpenGlError("OpenGL failed to delete the program: ");
    m_programId = 0;
}

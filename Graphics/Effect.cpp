/*
 * Turns an effect file into a linked program and a set of render-state flags, then applies both
 * before a draw. Reading stores the flags and passes the image on; Create takes the shader paths
 * from that image and needs a current OpenGL context. Bind relies on what those two steps left
 * behind.
 */
#include "Graphics/Effect.h"

#include "Diagnostics/ErrorReporting.h"
#include "Graphics/DataFormats.h"
#include "Graphics/OpenGlExtensions.h"
#include "Graphics/ShaderProgram.h"

#include <utility>

namespace {

// One render state of the effect file: what its bit switches on, and off, on every bind.
struct RenderStateSwitch {
    RenderStateFlags mask;
    void (*switchOn)();
    void (*switchOff)();
};

constexpr RenderStateSwitch RenderStateSwitches[] = {
    {RenderState::AlphaBlending,
     [] {
         glEnable(GL_BLEND);
         // Blends by source alpha: at alpha 0.25 a pixel becomes a quarter new colour and three
         // quarters old.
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

constexpr bool EverySwitchIsOneRenderStateInOrder() {
    // The sizes are compared first so that the loop cannot index past the end of the switch table.
    if (sizeof(RenderStateSwitches) / sizeof(RenderStateSwitches[0]) != RenderStateCount) {
        return false;
    }
    for (unsigned i = 0; i < RenderStateCount; ++i) {
        if (RenderStateSwitches[i].mask != RenderStateNames[i].mask) {
            return false;
        }
    }
    return true;
}
static_assert(EverySwitchIsOneRenderStateInOrder(), "one switch for each render state, in bit order");

}  // namespace

EffectImage Effect::ReadEffectFile(const char* path) {
    return ReadEffectImage(ReadDataFile(path), path);
}

EffectImage Effect::ReadEffectImage(FileImage file, const char* pathForReports) {
    EffectImage image(std::move(file), ViewEffectImage, pathForReports);
    if (image) {
        // Create reads only the paths, so the flags are taken here and stay set even if the
        // program fails to build.
        m_renderStateFlags = image.GetParts().renderStates;
    }
    return image;
}

bool Effect::Create(EffectImage image) {
    if (!image) {
        // Nothing was read, so there are no paths to build from: the Effect keeps program 0.
        return false;
    }
    // This reference points into the image and must not be used once the image is emptied below.
    const EffectImageView& paths = image.GetParts();
    const bool built = BuildProgram(paths.vertexShaderPath, paths.fragmentShaderPath, m_programId);
    if (built) {
        // A name that is not an active uniform gives -1, which glUniform calls silently ignore
        // while a program is current.
        m_localToWorldLocation = glGetUniformLocation(m_programId, LocalToWorldUniformName);
        m_worldToViewLocation = glGetUniformLocation(m_programId, WorldToViewUniformName);
        m_viewToScreenLocation = glGetUniformLocation(m_programId, ViewToScreenUniformName);
    } else {
        Release();
    }
    // The paths are not used again.
    image = EffectImage();
    return built;
}

void Effect::Bind() const {
    glUseProgram(m_programId);
    for (const RenderStateSwitch& state : RenderStateSwitches) {
        // OpenGL state outlives a draw, so without the off branch one effect's blending would
        // carry over into the next.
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
    // Zero makes a repeated call return early and tells Renderable::Draw to skip the object.
    m_programId = 0;
}

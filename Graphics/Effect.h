// The shading half of a material: a linked program, its render states and the locations
// of the three transform uniforms.
#pragma once

#include "Graphics/DataFile.h"
#include "Graphics/DataFormats.h"
#include "Platform/Win32.h"

// An effect file's image with its two shader paths and its render-state byte located in it.
using EffectImage = LocatedImage<EffectImageView>;

class Effect {
public:
    // Reads the whole effect file and takes the render-state flags from it; the returned
    // image holds the two shader paths.
    EffectImage ReadEffectFile(const char* path);
    // The same for an image already in memory: a malformed image is reported once, naming
    // `pathForReports`, and gives none with the Effect unchanged; none gives none silently.
    EffectImage ReadEffectImage(FileImage image, const char* pathForReports);
    // Builds the program from the image's shader paths and looks up the transform uniforms;
    // the image is released in every case. With no image there is nothing to build and the
    // program stays 0.
    bool Create(EffectImage image);
    // Makes the program current and sets every render state from the flags, on or off; no
    // error checks.
    void Bind() const;
    // Deletes the program; may be called in any state, any number of times.
    void Release();

    GLuint GetProgramId() const { return m_programId; }
    RenderStateFlags GetRenderStateFlags() const { return m_renderStateFlags; }
    GLint GetLocalToWorldLocation() const { return m_localToWorldLocation; }
    GLint GetWorldToViewLocation() const { return m_worldToViewLocation; }
    GLint GetViewToScreenLocation() const { return m_viewToScreenLocation; }

private:
    // An effect that was never read binds the device's default state: depth test and
    // depth writes on, culling on, no blending.
    RenderStateFlags m_renderStateFlags =
        RenderState::DepthTesting | RenderState::DepthWriting | RenderState::FaceCulling;
    GLuint m_programId = 0;
    GLint m_localToWorldLocation = -1;
    GLint m_worldToViewLocation = -1;
    GLint m_viewToScreenLocation = -1;
};

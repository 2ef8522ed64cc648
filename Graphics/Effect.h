// The shading half of a material: a linked program, its render states and the locations
// of the three transform uniforms.
#pragma once

#include "Graphics/DataFile.h"
#include "Graphics/DataFormats.h"
#include "Platform/Win32.h"

class Effect {
public:
    // Reads the whole effect file; points the two shader paths into the returned image and
    // takes the render-state flags from it.
    FileImage ReadEffectFile(const char* path);
    // The same for an image already in memory: a malformed image is reported once, naming
    // `pathForReports`, and gives none with the Effect unchanged; none gives none silently.
    FileImage ReadEffectImage(FileImage image, const char* pathForReports);
    // Builds the program and looks up the transform uniforms; the image is released in
    // every case. With no image there is nothing to build and the program stays 0.
    bool Create(FileImage image);
    // Makes the program current and sets the four render states; no error checks.
    void Bind() const;
    // Deletes the program; may be called in any state, any number of times.
    void Release();

    GLuint GetProgramId() const { return m_programId; }
    // Valid only between a successful read and Create.
    const char* GetVertexShaderPath() const { return m_vertexShaderPath; }
    const char* GetFragmentShaderPath() const { return m_fragmentShaderPath; }
    RenderStateFlags GetRenderStateFlags() const { return m_renderStateFlags; }
    GLint GetLocalToWorldLocation() const { return m_localToWorldLocation; }
    GLint GetWorldToViewLocation() const { return m_worldToViewLocation; }
    GLint GetViewToScreenLocation() const { return m_viewToScreenLocation; }

private:
    const char* m_vertexShaderPath = nullptr;    // into the file image, valid until Create
    const char* m_fragmentShaderPath = nullptr;  // likewise
    // An effect that was never read binds the device's default state: depth test and
    // depth writes on, culling on, no blending.
    RenderStateFlags m_renderStateFlags =
        RenderState::DepthTesting | RenderState::DepthWriting | RenderState::FaceCulling;
    GLuint m_programId = 0;
    GLint m_localToWorldLocation = -1;
    GLint m_worldToViewLocation = -1;
    GLint m_viewToScreenLocation = -1;
};

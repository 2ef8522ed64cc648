#include "Graphics/Material.h"

#include "Diagnostics/ErrorReporting.h"
#include "Graphics/DataFormats.h"
#include "Graphics/OpenGlExtensions.h"

#include <cstring>
#include <utility>

namespace {

// The entry points that send a uniform of one to four floats, by value count - 1.
PFNGLUNIFORM1FVPROC* const UniformSenders[] = {&glUniform1fv, &glUniform2fv, &glUniform3fv, &glUniform4fv};
constexpr unsigned UniformSenderCount = sizeof(UniformSenders) / sizeof(UniformSenders[0]);

}  // namespace

void Material::Load(const char* path) {
    LoadFromImage(ReadMaterialImage(ReadDataFile(path), path));
}

FileImage Material::ReadMaterialImage(FileImage image, const char* pathForReports) {
    return RejectMalformedImage(std::move(image), FindMaterialImageProblem, pathForReports);
}

void Material::LoadFromImage(FileImage image) {
    if (!image) {
        return;
    }
    // The checks guarantee every NUL and every record that is read below.
    const char* effectPath = reinterpret_cast<const char*>(image.bytes.get());
    const uint8_t* countByte = image.bytes.get() + std::strlen(effectPath) + 1;

    // The effect comes first: the uniforms are looked up on its program. Whatever the
    // effect gives, the material goes on with it.
    m_effect.Create(m_effect.ReadEffectFile(effectPath));

    m_uniformCount = *countByte;
    m_uniforms.reset(new MaterialUniform[m_uniformCount]);
    const uint8_t* records = countByte + 1;
    std::memcpy(m_uniforms.get(), records, sizeof(MaterialUniform) * m_uniformCount);

    // Without a program every uniform is -1. Asking OpenGL about program 0 would only leave
    // an invalid-value error behind, which the next frame's clear would report as its own.
    const GLuint program = m_effect.GetProgramId();
    const char* name = reinterpret_cast<const char*>(records + MaterialUniformRecordSize * m_uniformCount);
    for (unsigned i = 0; i < m_uniformCount; ++i) {
        m_uniforms[i].location = program != 0 ? glGetUniformLocation(program, name) : -1;
        name += std::strlen(name) + 1;
    }
}

void Material::Bind() const {
    for (unsigned i = 0; i < m_uniformCount; ++i) {
        const MaterialUniform& uniform = m_uniforms[i];
        if (uniform.valueCount >= 1 && uniform.valueCount <= UniformSenderCount) {
            (*UniformSenders[uniform.valueCount - 1])(uniform.location, 1, uniform.values);
        }
    }
}

void Material::Release() {
    m_effect.Release();
    m_uniforms.reset();
    m_uniformCount = 0;
}

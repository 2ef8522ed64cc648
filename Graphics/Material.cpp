#include "Graphics/Material.h"

#include "Diagnostics/ErrorReporting.h"
#include "Graphics/DataFormats.h"
#include "Graphics/OpenGlExtensions.h"

#include <cstring>
#include <utility>

namespace {

// The entry points that send each uniform type, by value count - 1.
PFNGLUNIFORM1FVPROC* const UniformSenders[] = {
#define UNIFORM_SENDER(valueCount, name, glType, sender) &sender,
    MATERIAL_UNIFORM_TYPES(UNIFORM_SENDER)
#undef UNIFORM_SENDER
};

}  // namespace

void Material::Load(const char* path) {
    LoadFromImage(ReadMaterialFile(path));
}

MaterialImage Material::ReadMaterialFile(const char* path) {
    return ReadMaterialImage(ReadDataFile(path), path);
}

MaterialImage Material::ReadMaterialImage(FileImage file, const char* pathForReports) {
    return MaterialImage(std::move(file), ViewMaterialImage, pathForReports);
}

void Material::LoadFromImage(MaterialImage image) {
    if (!image) {
        return;
    }
    const MaterialImageView& parts = image.GetParts();
    // The effect comes first: the uniforms are looked up on its program. Whatever the
    // effect gives, the material goes on with it.
    m_effect.Create(m_effect.ReadEffectFile(parts.effectPath));

    m_uniformCount = static_cast<uint8_t>(parts.uniformCount);
    m_uniforms.reset(new MaterialUniform[m_uniformCount]);
    std::memcpy(m_uniforms.get(), parts.uniformRecords, sizeof(MaterialUniform) * m_uniformCount);

    // Without a program every uniform is -1. Asking OpenGL about program 0 would only leave
    // an invalid-value error behind, which the next frame's clear would report as its own.
    const GLuint program = m_effect.GetProgramId();
    const char* name = parts.firstUniformName;
    for (unsigned i = 0; i < m_uniformCount; ++i, name = TextAfter(name)) {
        m_uniforms[i].location = program != 0 ? glGetUniformLocation(program, name) : -1;
    }
    // The names were the last thing read from the image, which goes now.
    image = MaterialImage();
}

void Material::Bind() const {
    for (unsigned i = 0; i < m_uniformCount; ++i) {
        const MaterialUniform& uniform = m_uniforms[i];
        if (FindMaterialUniformType(uniform.valueCount) != nullptr) {
            (*UniformSenders[uniform.valueCount - 1])(uniform.location, 1, uniform.values);
        }
    }
}

void Material::Release() {
    m_effect.Release();
    m_uniforms.reset();
    m_uniformCount = 0;
}

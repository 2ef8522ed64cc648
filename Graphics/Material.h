// How an object is shaded: its Effect and the values of the effect program's named uniforms.
#pragma once

#include "Graphics/DataFormats.h"
#include "Graphics/Effect.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Laid out exactly as a 24-byte record of the material file, so that the records are
// copied in one block.
struct MaterialUniform {
    float values[MaterialUniformMaxValueCount];
    GLint location;     // looked up by name at load; the file's value is never used
    uint8_t reserved0;
    uint8_t valueCount;  // one of MaterialUniformTypes; any other value: never set
    uint8_t reserved1[2];
};
static_assert(sizeof(MaterialUniform) == MaterialUniformRecordSize &&
                  offsetof(MaterialUniform, values) == MaterialUniformValuesOffset &&
                  offsetof(MaterialUniform, location) == MaterialUniformLocationOffset &&
                  offsetof(MaterialUniform, valueCount) == MaterialUniformValueCountOffset,
              "a uniform must match its file record");

// A material file's image with its effect path, records and names located in it.
using MaterialImage = LocatedImage<MaterialImageView>;

class Material {
public:
    // Reads the material file, loads its Effect and looks up its uniforms. A missing file
    // leaves the Material as it was; failures are reported by the steps that meet them.
    void Load(const char* path);
    // The read and the checks of Load, without OpenGL: the returned image holds the effect
    // path, the records and the names.
    static MaterialImage ReadMaterialFile(const char* path);
    // The same for an image already in memory: a malformed image is reported once, naming
    // `pathForReports`, and gives none; none gives none silently.
    static MaterialImage ReadMaterialImage(FileImage image, const char* pathForReports);
    // The rest of Load, from the image that the read gave (none does nothing); the image is
    // released once the uniforms are looked up.
    void LoadFromImage(MaterialImage image);
    // Sends every uniform to the current program (the Effect's, bound just before).
    void Bind() const;
    // Releases the Effect and frees the uniforms.
    void Release();

    Effect& GetEffect() { return m_effect; }
    const Effect& GetEffect() const { return m_effect; }
    uint8_t GetUniformCount() const { return m_uniformCount; }
    const MaterialUniform* GetUniforms() const { return m_uniforms.get(); }

private:
    Effect m_effect;
    std::unique_ptr<MaterialUniform[]> m_uniforms;
    uint8_t m_uniformCount = 0;
};

// The material file check and the reader of a material image. The load that follows needs
// OpenGL, so this walks a well-formed image on its own (path, count, records, names), where
// AddressSanitizer sees any step that the check let past the image's end, and holds the
// view that the load goes by to the same places.
#include "FuzzImage.h"
#include "Graphics/DataFormats.h"
#include "Graphics/Material.h"

#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartInputInTestMode();
    FileImage input = ImageOfInput(data, size);
    MaterialImageView oracle;
    const bool wellFormed = ViewMaterialImage(input.bytes.get(), input.size, oracle).empty();

    const MaterialImage image = Material::ReadMaterialImage(std::move(input), "fuzz.material");
    const MaterialImageView& view = image.GetParts();
    FUZZ_EXPECT(static_cast<bool>(image) == wellFormed);
    FUZZ_EXPECT(ReportsMade() == (wellFormed ? 0u : 1u));
    if (!wellFormed) {
        return 0;
    }
    const char* effectPath = reinterpret_cast<const char*>(image.GetBytes());
    const uint8_t* countByte = image.GetBytes() + std::strlen(effectPath) + 1;
    const uint8_t uniformCount = *countByte;
    MaterialUniform uniforms[255];
    std::memcpy(uniforms, countByte + 1, sizeof(MaterialUniform) * uniformCount);
    const char* name = reinterpret_cast<const char*>(countByte + 1 + sizeof(MaterialUniform) * uniformCount);
    FUZZ_EXPECT(view.effectPath == effectPath && view.uniformCount == uniformCount && view.firstUniformName == name);
    for (unsigned i = 0; i < uniformCount; ++i) {
        name += std::strlen(name) + 1;
    }
    FUZZ_EXPECT(reinterpret_cast<const uint8_t*>(name) <= image.GetBytes() + image.GetSize());
    return 0;
}

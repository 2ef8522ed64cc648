// The effect file check and the reader of an effect image: a well-formed image gives two
// NUL-terminated paths inside it and its render-state byte; any other gives exactly one report.
#include "FuzzImage.h"
#include "Graphics/DataFormats.h"
#include "Graphics/Effect.h"

#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartInputInTestMode();
    FileImage input = ImageOfInput(data, size);
    EffectImageView view;
    const bool wellFormed = ViewEffectImage(input.bytes.get(), input.size, view).empty();

    Effect effect;
    const RenderStateFlags unreadFlags = effect.GetRenderStateFlags();
    const EffectImage image = effect.ReadEffectImage(std::move(input), "fuzz.effect");
    FUZZ_EXPECT(static_cast<bool>(image) == wellFormed);
    FUZZ_EXPECT(ReportsMade() == (wellFormed ? 0u : 1u));
    if (!wellFormed) {
        FUZZ_EXPECT(image.GetParts().vertexShaderPath == nullptr && image.GetParts().fragmentShaderPath == nullptr);
        FUZZ_EXPECT(effect.GetRenderStateFlags() == unreadFlags);
        return 0;
    }
    const char* begin = reinterpret_cast<const char*>(image.GetBytes());
    const char* end = begin + image.GetSize();
    const char* vertexPath = image.GetParts().vertexShaderPath;
    const char* fragmentPath = image.GetParts().fragmentShaderPath;
    FUZZ_EXPECT(vertexPath == begin);
    FUZZ_EXPECT(fragmentPath == vertexPath + std::strlen(vertexPath) + 1);
    const char* flags = fragmentPath + std::strlen(fragmentPath) + 1;
    FUZZ_EXPECT(flags < end);
    FUZZ_EXPECT(effect.GetRenderStateFlags() == static_cast<RenderStateFlags>(*flags));
    return 0;
}

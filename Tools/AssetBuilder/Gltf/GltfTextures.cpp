/*
 * Goes through a glTF's materials and, for each one with a base colour texture, follows the
 * indices from material to texture to sampler and image, then fetches the image's bytes and
 * decodes them. The reading steps return false with the error text set, and the first refusal ends
 * the whole read. Optional values start at a default that stays when the file gives none. Order
 * matters twice: the texture info's coordinate set is stored before the transform may replace it,
 * and alpha is dropped only once the factor is read and the image decoded.
 */
#include "GltfTextures.h"

#include "MessageText.h"
#include "Texture/ImageDecoder.h"

#include <cmath>
#include <filesystem>

namespace {

// ReadWrap starts from this value and keeps it when the sampler or the key is missing.
constexpr int GltfRepeat = 10497;

// The extensions that give a texture an image of a kind the builder does not read, with
// `source` left as the fallback for readers without them.
struct ImageExtension {
    const char* name;
    const char* kind;
};
// Looked through only when a texture has no source, so the list just words the refusal: the name
// is the key under the texture's extensions, the kind is what the message calls the image.
const ImageExtension OtherImageExtensions[] = {
    {"KHR_texture_basisu", "KTX2 (Basis Universal)"},
    {"EXT_texture_webp", "WebP"},
    {"MSFT_texture_dds", "DDS"},
};

// The result is false in every case, so that a caller can set the error and fail in one return
// statement.
bool Refuse(const GltfFile& file, const std::string& what, std::string& error) {
    error = file.path + ": " + what;
    return false;
}

// A null object gives null, which lets lookups be nested without a test at each level.
const Json* FindIn(const Json* object, const char* key) {
    return object ? FindMember(*object, key) : nullptr;
}

// Null also where the document has no such array or holds something else under that name, so
// callers test only the result.
const Json* FindItemOf(const GltfFile& file, const char* array, uint64_t index) {
    const Json* items = FindMember(file.document, array);
    return items && items->is_array() ? FindItem(*items, index) : nullptr;
}

// A whole number under `key`, or the default where there is none; false for another value.
bool TakeIndex(const Json* object, const char* key, uint64_t& index) {
    const Json* value = FindIn(object, key);
    // A missing key or a null object succeeds and leaves index as the caller set it; a caller that
    // must have the key tests for it first. The limit of 32 bits lets the indices be cast to
    // unsigned later without loss.
    return !value || IsWholeNumber(*value, UINT32_MAX, index);
}

// The name used for the texture and in decoding messages. An image embedded as a data: URI or in a
// buffer has no file name, so it is told by its index, as in "image 2 of tower.glb".
std::string ImageName(const GltfFile& file, uint64_t index, const Json& image) {
    const Json* uri = FindMember(image, "uri");
    if (uri && uri->is_string() && uri->get<std::string>().compare(0, 5, "data:") != 0) {
        return ShowName(uri->get<std::string>());
    }
    return "image " + std::to_string(index) + " of " +
           ShowName(std::filesystem::path(file.path).filename().generic_string());
}

// A uri takes precedence over a bufferView, and texture.path is set only on the uri branch.
bool ReadImageBytes(GltfData& data, uint64_t index, const Json& image, BaseColourTexture& texture, ByteBlock& bytes,
                    std::string& error) {
    const std::string item = "image " + std::to_string(index);
    const Json* uri = FindMember(image, "uri");
    if (uri) {
        texture.path = uri->is_string() ? GltfUriFilePath(data.file.path, uri->get<std::string>()) : std::string();
        return uri->is_string() ? ReadGltfUriBytes(data.file.path, uri->get<std::string>(), item, bytes, error)
                                : Refuse(data.file, "its " + item + "'s uri is not a string", error);
    }
    uint64_t view = 0;
    GltfViewBytes viewBytes;
    // The separate test for the key is needed because TakeIndex accepts a missing one, which would
    // quietly read view 0.
    if (!FindMember(image, "bufferView") || !TakeIndex(&image, "bufferView", view)) {
        return Refuse(data.file, "its " + item + " has neither a uri nor a bufferView", error);
    }
    if (!ReadViewBytes(data, view, viewBytes, error)) {
        return false;
    }
    bytes.assign(viewBytes.bytes, viewBytes.bytes + viewBytes.size);
    return true;
}

// The image that the texture shows: its source, which for a texture of another kind of image
// is the fallback, if the file gives one.
bool FindTextureImage(const GltfFile& file, uint64_t textureIndex, const Json& texture, uint64_t& image,
                      std::string& error) {
    const std::string item = "texture " + std::to_string(textureIndex);
    // The source is tested before the extensions, so a texture that has both a WebP image and a
    // source is read from its source. On success the index is known to be in the images array,
    // which ReadTexture relies on.
    if (FindMember(texture, "source")) {
        if (!TakeIndex(&texture, "source", image) || !FindItemOf(file, "images", image)) {
            return Refuse(file, "its " + item + "'s source is not one of its images", error);
        }
        return true;
    }
    for (const ImageExtension& extension : OtherImageExtensions) {
        if (FindIn(FindMember(texture, "extensions"), extension.name)) {
            return Refuse(file,
                          "its " + item + " holds its image as " + extension.kind + " (" + extension.name +
                              ") with no PNG or JPEG fallback, and the builder reads PNG and JPEG only; export "
                              "the textures as PNG or JPEG",
                          error);
        }
    }
    return Refuse(file, "its " + item + " has no source image", error);
}

bool ReadWrap(const GltfFile& file, const Json* sampler, const char* key, TextureWrap& wrap, std::string& error) {
    // With a null sampler TakeIndex leaves this default in place, so no separate case is needed
    // for a texture without one.
    uint64_t code = GltfRepeat;
    if (!TakeIndex(sampler, key, code) || !TextureWrapOfGltfCode(static_cast<int>(code), wrap)) {
        return Refuse(file, std::string("a sampler's ") + key + " is not one of glTF's wrap modes", error);
    }
    return true;
}

// A null value succeeds and leaves the caller's defaults in numbers.
bool ReadNumbers(const Json* value, size_t count, double* numbers) {
    return !value || IsNumberArray(*value, count, numbers);
}

// KHR_texture_transform of the texture info, whose texCoord replaces the info's own.
bool ReadTransform(const GltfFile& file, const Json& info, BaseColourTexture& texture, std::string& error) {
    const Json* transform = FindIn(FindMember(info, "extensions"), "KHR_texture_transform");
    double offset[2] = {0, 0};
    double scale[2] = {1, 1};
    double rotation = 0;
    // Starts from the info's own set, so ReadTexture must have stored that before. With texCoord 0
    // in the info and 1 in the extension the result is 1; without the extension it stays 0.
    uint64_t set = texture.coordinateSet;
    if (!ReadNumbers(FindIn(transform, "offset"), 2, offset) || !ReadNumbers(FindIn(transform, "scale"), 2, scale) ||
        !ReadNumbers(FindIn(transform, "rotation"), 1, &rotation) || !TakeIndex(transform, "texCoord", set)) {
        return Refuse(file, "a KHR_texture_transform holds other than numbers where it gives its numbers", error);
    }
    TextureTransform& to = texture.sampling.transform;
    // Written even where there is no extension; the defaults then give the transform that changes
    // nothing: offset 0, rotation 0, scale 1.
    to = {{static_cast<float>(offset[0]), static_cast<float>(offset[1])},
          static_cast<float>(rotation),
          {static_cast<float>(scale[0]), static_cast<float>(scale[1])}};
    texture.coordinateSet = static_cast<unsigned>(set);
    return true;
}

// A material without the factor gets 1 in all four channels, which leaves the image's colours
// unchanged.
bool ReadFactor(const GltfFile& file, const Json& material, BaseColourTexture& texture, std::string& error) {
    const Json* factor = FindIn(FindMember(material, "pbrMetallicRoughness"), "baseColorFactor");
    double values[4] = {1, 1, 1, 1};
    if (!ReadNumbers(factor, 4, values)) {
        return Refuse(file, "a material's baseColorFactor is not four numbers", error);
    }
    for (int i = 0; i < 4; ++i) {
        texture.factor[i] = static_cast<float>(values[i]);
    }
    return true;
}

// glTF's OPAQUE: "the rendered output is fully opaque and any alpha value is ignored".
void IgnoreAlphaWhereOpaque(const Json& material, BaseColourTexture& texture) {
    const Json* mode = FindMember(material, "alphaMode");
    // A missing mode, or one that is not a string, counts as OPAQUE; MASK and BLEND keep their
    // alpha.
    if (mode && mode->is_string() && mode->get<std::string>() != "OPAQUE") {
        return;
    }
    // Overwrites what ReadFactor stored: an opaque material with factor alpha 0.5 ends with 1.
    texture.factor[3] = 1.0f;
    IgnoreImageAlpha(texture.image);
}

bool ReadTexture(GltfData& data, const Json& material, const Json& info, BaseColourTexture& texture,
                 std::string& error) {
    uint64_t textureIndex = 0;
    uint64_t set = 0;
    const Json* source = nullptr;
    if (!TakeIndex(&info, "index", textureIndex) || !(source = FindItemOf(data.file, "textures", textureIndex)) ||
        !TakeIndex(&info, "texCoord", set)) {
        return Refuse(data.file, "a material's baseColorTexture names no texture of the file, or no texCoord", error);
    }
    texture.coordinateSet = static_cast<unsigned>(set);
    uint64_t image = 0;
    uint64_t samplerIndex = 0;
    const Json* sampler = nullptr;
    // The key is tested first to tell a texture without a sampler, which is fine and leaves the
    // pointer null, from one naming a sampler that cannot be found, which is refused.
    if (FindMember(*source, "sampler") &&
        (!TakeIndex(source, "sampler", samplerIndex) || !(sampler = FindItemOf(data.file, "samplers", samplerIndex)))) {
        return Refuse(data.file, "its texture " + std::to_string(textureIndex) + " names a sampler it does not have",
                      error);
    }
    ByteBlock bytes;
    // These steps need only the JSON, so a faulty description is refused before any image is
    // loaded or decoded.
    if (!FindTextureImage(data.file, textureIndex, *source, image, error) ||
        !ReadWrap(data.file, sampler, "wrapS", texture.sampling.wrapU, error) ||
        !ReadWrap(data.file, sampler, "wrapT", texture.sampling.wrapV, error) ||
        !ReadTransform(data.file, info, texture, error) || !ReadFactor(data.file, material, texture, error)) {
        return false;
    }
    // Dereferenced without a test because FindTextureImage has already found this item.
    const Json& imageItem = *FindItemOf(data.file, "images", image);
    texture.name = ImageName(data.file, image, imageItem);
    std::string problem;
    if (!ReadImageBytes(data, image, imageItem, texture, bytes, error)) {
        return false;
    }
    // The decoder's text goes through Refuse so that it also names the glTF file.
    if (!DecodeImage(bytes.data(), bytes.size(), texture.name, texture.image, problem)) {
        return Refuse(data.file, problem, error);
    }
    IgnoreAlphaWhereOpaque(material, texture);
    return true;
}

}  // namespace

// Keys are indices into the materials array; a material without a base colour texture gets no
// entry. After a failure the map may hold a partly filled one, so it is usable only when the
// result is true.
bool ReadGltfBaseColourTextures(GltfData& data, std::map<unsigned, BaseColourTexture>& textures, std::string& error) {
    const Json* materials = FindMember(data.file.document, "materials");
    for (size_t m = 0; materials && materials->is_array() && m < materials->size(); ++m) {
        const Json& material = (*materials)[m];
        const Json* info = FindIn(FindMember(material, "pbrMetallicRoughness"), "baseColorTexture");
        // Each material decodes an image of its own, even where two share a texture.
        // IgnoreAlphaWhereOpaque changes the image in place, so sharing it would let an opaque
        // material strip the alpha that a blended one needs.
        if (info && !ReadTexture(data, material, *info, textures[static_cast<unsigned>(m)], error)) {
            return false;
        }
    }
    return true;
}

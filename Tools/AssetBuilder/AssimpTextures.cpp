/*
 * Walks the materials of an assimp scene and gathers, by material index, the base-colour image
 * with its wrap modes, coordinate set and factor. The texture type is chosen first, then the
 * mapping is checked, and only then is the image fetched, from the scene itself or from disk.
 * Either way it ends as RGBA texels in the same structure. The first failure stops the walk, with
 * an error that starts with the model's path.
 */
#include "AssimpTextures.h"

#include "Files.h"
#include "MessageText.h"
#include "Texture/ImageDecoder.h"

#include <assimp/material.h>
#include <assimp/texture.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TextureWrap WrapOfMapMode(aiTextureMapMode mode) {
    switch (mode) {
    case aiTextureMapMode_Mirror:
        return TextureWrap::MirroredRepeat;
    case aiTextureMapMode_Clamp:
    case aiTextureMapMode_Decal:
        return TextureWrap::ClampToEdge;
    default:
        return TextureWrap::Repeat;
    }
}

// `type` is written only on success, and then has at least one texture, so that
// ReadMaterialTexture can ask for index 0.
bool FindBaseColourTexture(const aiMaterial& material, aiTextureType& type) {
    for (aiTextureType candidate : {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE}) {
        if (material.GetTextureCount(candidate) > 0) {
            type = candidate;
            return true;
        }
    }
    return false;
}

// assimp's raw texels: mWidth by mHeight of blue, green, red and alpha, rows from the top.
bool TakeRawTexels(const aiTexture& embedded, const std::string& name, RgbaImage& image, std::string& error) {
    // Widened before multiplying: 65536 by 65536 would come to 0 in 32 bits, not 4294967296. The
    // limits are checked before the resize, so that a claimed size takes no memory.
    const uint64_t texels = uint64_t{embedded.mWidth} * embedded.mHeight;
    if (embedded.mWidth > MaxImageSide || embedded.mHeight > MaxImageSide || texels > MaxImageTexels) {
        error = "the image '" + name + "' is " + std::to_string(embedded.mWidth) + " x " +
                std::to_string(embedded.mHeight) + " texels, more than the builder reads (" +
                std::to_string(MaxImageSide) + " on a side, " + std::to_string(MaxImageTexels) + " in all)";
        return false;
    }
    image.width = embedded.mWidth;
    image.height = embedded.mHeight;
    image.texels.resize(static_cast<size_t>(texels) * 4);
    for (size_t i = 0; i < texels; ++i) {
        const aiTexel& texel = embedded.pcData[i];
        // aiTexel keeps blue first, so the channels are picked by name; texel 2 fills bytes 8 to
        // 11.
        const uint8_t rgba[4] = {texel.r, texel.g, texel.b, texel.a};
        std::copy(rgba, rgba + 4, image.texels.begin() + static_cast<std::ptrdiff_t>(i * 4));
    }
    return true;
}

bool ReadImage(const std::string& path, const aiScene& scene, const std::string& reference, BaseColourTexture& texture,
               std::string& error) {
    std::string problem;
    if (const aiTexture* embedded = scene.GetEmbeddedTexture(reference.c_str())) {
        texture.name = reference[0] == '*' ? "embedded image " + ShowName(reference.substr(1)) : ShowName(reference);
        // A height of 0 is assimp's mark for a compressed image, whose mWidth is then its size in
        // bytes.
        const bool decoded = embedded->mHeight == 0
                                 ? DecodeImage(reinterpret_cast<const uint8_t*>(embedded->pcData), embedded->mWidth,
                                               texture.name, texture.image, problem)
                                 : TakeRawTexels(*embedded, texture.name, texture.image, problem);
        error = decoded ? std::string() : path + ": " + problem;
        return decoded;
    }
    std::string file = reference.compare(0, 7, "file://") == 0 ? reference.substr(7) : reference;
    texture.name = ShowName(reference);
    // An absolute reference is used as it stands, and a relative one starts at the model's folder:
    // bark.png named by Meshes/Tree.fbx is read as Meshes/bark.png.
    texture.path = fs::path(file).is_absolute() ? file : (fs::path(path).parent_path() / file).generic_string();
    ByteBlock bytes;
    if (!ReadBinaryFile(texture.path, bytes, problem) ||
        !DecodeImage(bytes.data(), bytes.size(), texture.name, texture.image, problem)) {
        error = path + ": " + problem;
        return false;
    }
    return true;
}

bool ReadMaterialTexture(const std::string& path, const aiScene& scene, const aiMaterial& material, aiTextureType type,
                         BaseColourTexture& texture, std::string& error) {
    aiString reference;
    // These values stand where the material lacks the property: one that names just an image gets
    // UV mapping, set 0 and Wrap on both axes.
    aiTextureMapping mapping = aiTextureMapping_UV;
    unsigned uvIndex = 0;
    aiTextureMapMode modes[2] = {aiTextureMapMode_Wrap, aiTextureMapMode_Wrap};
    material.GetTexture(type, 0, &reference, &mapping, &uvIndex, nullptr, nullptr, modes);
    if (mapping != aiTextureMapping_UV) {
        error = path + ": its material '" + ShowName(material.GetName().C_Str()) + "' maps the image " +
                ShowName(reference.C_Str()) +
                " otherwise than by texture coordinates, which the builder does not read; map it by UV";
        return false;
    }
    texture.coordinateSet = uvIndex;
    texture.sampling.wrapU = WrapOfMapMode(modes[0]);
    texture.sampling.wrapV = WrapOfMapMode(modes[1]);
    texture.sampling.vFromBottom = true;
    float opacity = 1.0f;
    if (material.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS) {
        texture.factor[3] = opacity;
    }
    if (!ReadImage(path, scene, reference.C_Str(), texture, error)) {
        return false;
    }
    IgnoreImageAlpha(texture.image);
    return true;
}

}  // namespace

bool ReadAssimpBaseColourTextures(const std::string& path, const aiScene& scene,
                                  std::map<unsigned, BaseColourTexture>& textures, std::string& error) {
    for (unsigned m = 0; m < scene.mNumMaterials; ++m) {
        aiTextureType type = aiTextureType_NONE;
        // The && keeps textures[m] from creating an entry for a material without a texture, so a
        // missing key means none. After a failure the map still holds the entries made so far, the
        // failed one included.
        if (FindBaseColourTexture(*scene.mMaterials[m], type) &&
            !ReadMaterialTexture(path, scene, *scene.mMaterials[m], type, textures[m], error)) {
            return false;
        }
    }
    return true;
}

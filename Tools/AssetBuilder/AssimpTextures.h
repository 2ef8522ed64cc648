// The base-colour images of the materials that assimp reads (FBX, COLLADA): the material's
// first BASE_COLOR texture, else its first DIFFUSE one, mapped by texture coordinates (its UV
// index names the set), wrapped by its map modes (Wrap, Mirror; Clamp and Decal hold the
// edge), counted up from the image's bottom row. The image is embedded ("*N", or the name of
// an embedded texture: compressed bytes decoded as ImageDecoder.h holds images, or assimp's
// raw BGRA texels held to the same budget) or a file inside the model's folder (a reference
// outside it is refused already by CheckTextureReferences, also an absolute path written on
// the artist's machine). The texture replaces the material's colour, as both formats define
// it: the factor is 1, with the material's opacity as its alpha; the image's alpha is not
// the material's.
#pragma once

#include "ModelFormats.h"

#include <map>
#include <string>

bool ReadAssimpBaseColourTextures(const std::string& path, const aiScene& scene,
                                  std::map<unsigned, BaseColourTexture>& textures, std::string& error);

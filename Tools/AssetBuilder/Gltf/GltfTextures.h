// The base-colour images of a glTF's materials (pbrMetallicRoughness.baseColorTexture), each
// decoded as ImageDecoder.h holds images from elsewhere, with how the meshes read it:
// - the texture's `source` image: a `data:` URI, a file inside the model's folder, or a
//   bufferView (its `mimeType` aside: the bytes say what the image is). A texture given by
//   KHR_texture_basisu, EXT_texture_webp or MSFT_texture_dds takes its `source` as the
//   fallback that those extensions allow; one without it is refused, naming the kind;
// - the sampler's wrapS and wrapT (REPEAT where there is no sampler or no mode);
// - the texture's texCoord, and KHR_texture_transform's offset, rotation, scale and texCoord;
// - baseColorFactor as the factor; for alphaMode OPAQUE (glTF's default) the image's and the
//   factor's alpha are ignored, as glTF defines, and the corners are opaque.
// glTF's coordinates count v down from the image's top row.
#pragma once

#include "GltfAccessors.h"
#include "ModelFormats.h"

#include <map>
#include <string>

bool ReadGltfBaseColourTextures(GltfData& data, std::map<unsigned, BaseColourTexture>& textures, std::string& error);

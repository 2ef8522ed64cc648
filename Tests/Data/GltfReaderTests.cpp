// The builder's own glTF reader, byte by byte: each small file below holds one thing that a
// reader which trusts the file gets wrong, and is refused in the builder's words or read as
// glTF defines it. The buffer is embedded as base64; the mesh is one triangle, "Tri".
#include "DataTestSupport.h"
#include "ModelImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

ByteBlock Concatenate(std::initializer_list<ByteBlock> parts) {
    ByteBlock bytes;
    for (const ByteBlock& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

ByteBlock TrianglePositions() {
    return FloatBytes({0, 0, 0, 1, 0, 0, 0, 1, 0});
}

// Three positions and, from byte 36, three VEC3 colours: red, green, blue.
ByteBlock PositionsAndVec3Colours() {
    return Concatenate({TrianglePositions(), FloatBytes({1, 0, 0, 0, 1, 0, 0, 0, 1})});
}

// Three positions and, from byte 36, three VEC3 colours of normalised bytes, each padded to
// the 4 bytes that glTF aligns a vertex attribute's elements to.
ByteBlock PositionsAndByteColours() {
    return Concatenate({TrianglePositions(), ByteBlock{255, 55, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0}});
}

// Three positions of normalised SHORTs, each padded to 8 bytes: (0 0 0), (1 0 0), (0 1 0).
ByteBlock QuantisedPositions() {
    return ByteBlock{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F, 0, 0, 0, 0};
}

// Three positions and, from byte 36, one-byte indices of the triangle, one corner more than
// a mesh may have.
ByteBlock PositionsAndTooManyIndices() {
    ByteBlock bytes = TrianglePositions();
    for (uint64_t corner = 0; corner < 3 * 500000 + 1; ++corner) {
        bytes.push_back(static_cast<uint8_t>(corner % 3));
    }
    return bytes;
}

// Three positions, from byte 36 three texture coordinates: the centre of the red texel, a
// quarter of the way from it to the green one's, and the centre of the white one.
ByteBlock PositionsAndCoordinates() {
    return Concatenate({TrianglePositions(), FloatBytes({0.25f, 0.25f, 0.375f, 0.25f, 0.75f, 0.75f})});
}

// The same, and from byte 60 the 2 x 2 PNG.
ByteBlock PositionsCoordinatesAndImage() {
    return Concatenate({PositionsAndCoordinates(), QuadPng()});
}

// The PNG cut off inside its pixel data.
ByteBlock PositionsCoordinatesAndTruncatedImage() {
    ByteBlock bytes = PositionsCoordinatesAndImage();
    bytes.resize(bytes.size() - 20);
    return bytes;
}

const char* const PositionView = R"([{"buffer": 0, "byteLength": 36}])";
const char* const PositionAccessor = R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}])";
const char* const PositionOnly = R"({"POSITION": 0})";
const char* const PlainNode = R"({"mesh": 0})";

struct GltfCase {
    const char* name;
    ByteBlock (*buffer)();
    const char* views;
    const char* accessors;
    const char* attributes;
    const char* node;
    const char* extra;                   // more members of the document, each followed by ','
    const char* uri;                     // nullptr: the buffer as base64
    const char* expectedError;           // '@' is the model's path; nullptr: imported
    MeshVertex expected[3];              // the first three vertex records, when imported
    const char* primitive = nullptr;     // more members of the primitive, each after ','; nullptr: none
    const char* expectedNote = nullptr;  // of where the colours came from; nullptr: none
    const char* expectedWarning = nullptr;
};

const char* const CoordinateViews =
    R"([{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 24}])";
const char* const ImageViews = R"([{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 24},
    {"buffer": 0, "byteOffset": 60, "byteLength": 76}])";
const char* const PositionAndCoordinateAccessors =
    R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
        {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC2"}])";
const char* const TexturedMaterial = R"(, "material": 0)";
const char* const TextureNote = "mesh 'Tri' has the colours of the image 'image 0 of m.gltf' at its corners";
// QuadPng as a data: URI.
#define QUAD_PNG_URI                                                                                      \
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAE0lEQVR4nGP4z8DwHwyBNAgYAwBI/" \
    "AkrL2Kh4QAAAABJRU5ErkJggg=="

const GltfCase GltfCases[] = {
    // A byteStride of 4 for 12-byte elements would read each position over the next.
    {"ByteStrideShorterThanTheElement",
     TrianglePositions,
     R"([{"buffer": 0, "byteLength": 36, "byteStride": 4}])",
     PositionAccessor,
     PositionOnly,
     PlainNode,
     "",
     nullptr,
     "@: its accessor 0's buffer view 0 has a byteStride of 4, less than the 12 bytes of one element",
     {}},
    {"CountPastTheView",
     TrianglePositions,
     PositionView,
     R"([{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3"}])",
     PositionOnly,
     PlainNode,
     "",
     nullptr,
     "@: its accessor 0's 4 elements of 12 bytes, 12 apart from byte 0, reach beyond the 36 bytes of its buffer view 0",
     {}},
    {"InvalidBase64",
     TrianglePositions,
     PositionView,
     PositionAccessor,
     PositionOnly,
     PlainNode,
     "",
     "data:application/octet-stream;base64,AAAAAAAA*AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
     "@: its buffer 0 is a data URI whose base64 is not valid (only A-Z, a-z, 0-9, '+' and '/', and '=' at the end)",
     {}},
    {"SparseAccessorWithoutIndices",
     TrianglePositions,
     PositionView,
     R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
          "sparse": {"count": 1, "values": {"bufferView": 0}}}])",
     PositionOnly,
     PlainNode,
     "",
     nullptr,
     "@: its accessor 0's sparse part has no indices",
     {}},
    // Zeros under a sparse part: nothing holds them but the count, which a reader that
    // trusts it allocates (3.6 GB here).
    {"SparseAccessorOfAHugeCount",
     TrianglePositions,
     PositionView,
     R"([{"componentType": 5126, "count": 300000000, "type": "VEC3", "sparse": {"count": 300000000,
          "indices": {"bufferView": 0, "componentType": 5125}, "values": {"bufferView": 0}}}])",
     PositionOnly,
     PlainNode,
     "",
     nullptr,
     "@: its accessor 0 claims 300000000 elements, more than the bytes of the file and its buffers hold",
     {}},
    {"SparseCountBeyondTheValues",
     TrianglePositions,
     PositionView,
     R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "sparse": {"count": 3,
          "indices": {"bufferView": 0, "componentType": 5125}, "values": {"bufferView": 0, "byteOffset": 12}}}])",
     PositionOnly,
     PlainNode,
     "",
     nullptr,
     "@: its accessor 0's sparse values: 3 items of 12 bytes from byte 12 reach beyond the 36 bytes of its buffer "
     "view 0",
     {}},
    {"UnknownRequiredExtension",
     TrianglePositions,
     PositionView,
     PositionAccessor,
     PositionOnly,
     PlainNode,
     R"("extensionsUsed": ["KHR_materials_volume"], "extensionsRequired": ["KHR_materials_volume"],)",
     nullptr,
     "@: it requires the glTF extension KHR_materials_volume, which the builder does not read; export the model "
     "without it (the exporter's or the optimiser's option that adds it)",
     {}},
    // Plain floats where the extension says meshoptimizer's stream is: not built as positions.
    {"MeshoptViewThatDoesNotDecode",
     TrianglePositions,
     R"([{"buffer": 0, "byteLength": 36, "extensions": {"EXT_meshopt_compression": {"buffer": 0, "byteLength": 36,
          "byteStride": 12, "count": 3, "mode": "ATTRIBUTES"}}}])",
     PositionAccessor,
     PositionOnly,
     PlainNode,
     R"("extensionsUsed": ["EXT_meshopt_compression"], "extensionsRequired": ["EXT_meshopt_compression"],)",
     nullptr,
     "@: its buffer view 0's EXT_meshopt_compression data does not decode (meshoptimizer's error -1)",
     {}},
    // Refused before the indices take memory, not once they are placed.
    {"IndicesBeyondTheMeshBudget",
     PositionsAndTooManyIndices,
     R"([{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 1500001}])",
     R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
         {"bufferView": 1, "componentType": 5121, "count": 1500001, "type": "SCALAR"}])",
     R"({"POSITION": 0}, "indices": 1)",
     PlainNode,
     "",
     nullptr,
     "@: the mesh would have 1500001 face corners, more than the 1500000 a mesh may have",
     {}},
    // Linear red, green and blue, with the alpha of 1 that glTF gives a VEC3 colour.
    {"Vec3ColoursGetAlphaOne",
     PositionsAndVec3Colours,
     R"([{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 36}])",
     R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
         {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"}])",
     R"({"POSITION": 0, "COLOR_0": 1})",
     PlainNode,
     "",
     nullptr,
     nullptr,
     {{0, 0, 0, 255, 0, 0, 255}, {1, 0, 0, 0, 255, 0, 255}, {0, 1, 0, 0, 0, 255, 255}}},
    // 55 / 255 is linear 0.2157, shown as 128; alpha 1, as for any VEC3 colour.
    {"NormalisedByteColours",
     PositionsAndByteColours,
     R"([{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 12, "byteStride": 4}])",
     R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
         {"bufferView": 1, "componentType": 5121, "normalized": true, "count": 3, "type": "VEC3"}])",
     R"({"POSITION": 0, "COLOR_0": 1})",
     PlainNode,
     "",
     nullptr,
     nullptr,
     {{0, 0, 0, 255, 128, 0, 255}, {1, 0, 0, 0, 255, 0, 255}, {0, 1, 0, 0, 0, 255, 255}}},
    // KHR_mesh_quantization: 32767 is 1, and the node holds the scale (2) and the offset.
    {"QuantisedShortPositions",
     QuantisedPositions,
     R"([{"buffer": 0, "byteLength": 24, "byteStride": 8}])",
     R"([{"bufferView": 0, "componentType": 5122, "normalized": true, "count": 3, "type": "VEC3"}])",
     PositionOnly,
     R"({"mesh": 0, "scale": [2, 2, 2], "translation": [-1, 0, 0]})",
     R"("extensionsUsed": ["KHR_mesh_quantization"], "extensionsRequired": ["KHR_mesh_quantization"],)",
     nullptr,
     nullptr,
     {{-1, 0, 0, 204, 204, 204, 255}, {1, 0, 0, 204, 204, 204, 255}, {-1, 2, 0, 204, 204, 204, 255}}},
    // The image in a buffer view: each corner the image's bytes at its coordinate, filtered
    // between texel centres (191.25 of red, 63.75 of green); white's alpha of 51 is ignored,
    // the material being OPAQUE (glTF's default).
    {"BaseColourImageInABufferView",
     PositionsCoordinatesAndImage,
     ImageViews,
     PositionAndCoordinateAccessors,
     R"({"POSITION": 0, "TEXCOORD_0": 1})",
     PlainNode,
     R"("materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
        "textures": [{"source": 0}], "images": [{"bufferView": 2, "mimeType": "image/png"}],)",
     nullptr,
     nullptr,
     {{0, 0, 0, 255, 0, 0, 255}, {1, 0, 0, 191, 64, 0, 255}, {0, 1, 0, 255, 255, 255, 255}},
     TexturedMaterial,
     TextureNote,
     nullptr},
    // The factor multiplies the linear colour: red's 1 by 0.5 is sRGB 187.5, the filtered
    // 191.25 (linear 0.5225) by 0.5 is 139.8; green's 63.75 stays. Blended, alpha is the
    // image's times the factor's: 255 and 51 by 0.25 are 63.75 and 12.75.
    {"FactorTimesTheImageInLinearLight",
     PositionsAndCoordinates,
     CoordinateViews,
     PositionAndCoordinateAccessors,
     R"({"POSITION": 0, "TEXCOORD_0": 1})",
     PlainNode,
     R"("materials": [{"alphaMode": "BLEND", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0},
        "baseColorFactor": [0.5, 1, 1, 0.25]}}], "textures": [{"source": 0}], "images": [{"uri": ")" QUAD_PNG_URI
     R"("}],)",
     nullptr,
     nullptr,
     {{0, 0, 0, 188, 0, 0, 64}, {1, 0, 0, 140, 64, 0, 64}, {0, 1, 0, 188, 255, 255, 13}},
     TexturedMaterial,
     TextureNote,
     nullptr},
    // KHR_texture_transform moves u by 0.5 and reads TEXCOORD_1; the sampler clamps u, so
    // 1.25 reads the right column (green) rather than wrapping to red.
    {"TextureTransformAndClampingSampler",
     PositionsAndCoordinates,
     CoordinateViews,
     PositionAndCoordinateAccessors,
     R"({"POSITION": 0, "TEXCOORD_1": 1})",
     PlainNode,
     R"("extensionsUsed": ["KHR_texture_transform"], "materials": [{"pbrMetallicRoughness": {"baseColorTexture":
        {"index": 0, "extensions": {"KHR_texture_transform": {"offset": [0.5, 0], "texCoord": 1}}}}}],
        "samplers": [{"wrapS": 33071}], "textures": [{"source": 0, "sampler": 0}],
        "images": [{"uri": ")" QUAD_PNG_URI R"("}],)",
     nullptr,
     nullptr,
     {{0, 0, 0, 0, 255, 0, 255}, {1, 0, 0, 0, 255, 0, 255}, {0, 1, 0, 255, 255, 255, 255}},
     TexturedMaterial,
     TextureNote,
     nullptr},
    // 64 x 64 texels over three corners: the mesh shows the image only there.
    {"ImageMuchFinerThanTheMesh",
     PositionsAndCoordinates,
     CoordinateViews,
     PositionAndCoordinateAccessors,
     R"({"POSITION": 0, "TEXCOORD_0": 1})",
     PlainNode,
     R"("materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}], "textures": [{"source": 0}],
        "images": [{"uri": "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAEAAAABACAIAAAAlC+aJAAAAT0lEQVR42u3PQQkAAAgEsMtkJsMaywi+hcEKLNP1WgQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQELgt+nOE8TEOHaQAAAABJRU5ErkJggg=="}],)",
     nullptr,
     nullptr,
     {{0, 0, 0, 200, 100, 50, 255}, {1, 0, 0, 200, 100, 50, 255}, {0, 1, 0, 200, 100, 50, 255}},
     TexturedMaterial,
     TextureNote,
     "@: mesh 'Tri' shows the image 'image 0 of m.gltf' only at its corners, and the image is much finer than "
     "the mesh; subdivide the mesh before export, or bake the image into a colour attribute"},
    {"TexturedMeshWithoutItsCoordinates",
     PositionsAndCoordinates,
     CoordinateViews,
     PositionAndCoordinateAccessors,
     PositionOnly,
     PlainNode,
     R"("materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}], "textures": [{"source": 0}],
        "images": [{"uri": ")" QUAD_PNG_URI R"("}],)",
     nullptr,
     "@: mesh 'Tri' takes its colour from the image 'image 0 of m.gltf', but has no texture coordinates to read it "
     "by (set 0)",
     {},
     TexturedMaterial},
    // A KTX2 texture whose file does not require the extension, and gives no fallback.
    {"BasisTextureWithoutFallback",
     PositionsAndCoordinates,
     CoordinateViews,
     PositionAndCoordinateAccessors,
     R"({"POSITION": 0, "TEXCOORD_0": 1})",
     PlainNode,
     R"("extensionsUsed": ["KHR_texture_basisu"], "materials": [{"pbrMetallicRoughness": {"baseColorTexture":
        {"index": 0}}}], "textures": [{"extensions": {"KHR_texture_basisu": {"source": 0}}}],
        "images": [{"uri": "data:image/ktx2;base64,q0tUWCAyMLsNChoK"}],)",
     nullptr,
     "@: its texture 0 holds its image as KTX2 (Basis Universal) (KHR_texture_basisu) with no PNG or JPEG "
     "fallback, and the builder reads PNG and JPEG only; export the textures as PNG or JPEG",
     {},
     TexturedMaterial},
    {"TruncatedImageInABufferView",
     PositionsCoordinatesAndTruncatedImage,
     R"([{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 24},
         {"buffer": 0, "byteOffset": 60, "byteLength": 56}])",
     PositionAndCoordinateAccessors,
     R"({"POSITION": 0, "TEXCOORD_0": 1})",
     PlainNode,
     R"("materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}], "textures": [{"source": 0}],
        "images": [{"bufferView": 2}],)",
     nullptr,
     "@: the image 'image 0 of m.gltf' claims 2 x 2 texels, which its 56 bytes cannot hold: it is cut short or "
     "damaged",
     {},
     TexturedMaterial},
};

std::string WriteCase(const GltfCase& c, const std::string& directory) {
    const ByteBlock buffer = c.buffer();
    const std::string uri = c.uri ? c.uri : "data:application/octet-stream;base64," + Base64(buffer);
    const std::string text = std::string(R"({"asset": {"version": "2.0"}, )") + c.extra +
                             R"( "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [)" + c.node +
                             R"(], "meshes": [{"name": "Tri", "primitives": [{"attributes": )" + c.attributes +
                             (c.primitive ? c.primitive : "") + R"(}]}], "accessors": )" + c.accessors +
                             R"(, "bufferViews": )" + c.views + R"(, "buffers": [{"byteLength": )" +
                             std::to_string(buffer.size()) + R"(, "uri": ")" + uri + R"("}]})";
    const std::string path = directory + "/m.gltf";
    WriteFileOrFail(path, ByteBlock(text.begin(), text.end()));
    const std::string settings = "default-colour 0.8 0.8 0.8\n";
    WriteFileOrFail(directory + "/m.import.txt", ByteBlock(settings.begin(), settings.end()));
    return path;
}

class GltfReaderTest : public testing::TestWithParam<GltfCase> {};

TEST_P(GltfReaderTest, ReadsWhatTheBytesHoldOrRefusesThem) {
    const GltfCase& c = GetParam();
    const std::string path = WriteCase(c, MakeScratchDirectory());
    MeshData mesh;
    std::vector<std::string> warnings;
    std::string error;
    const bool imported = ImportModel(path, mesh, warnings, error);
    if (c.expectedError) {
        std::string expected = c.expectedError;
        expected.replace(expected.find('@'), 1, path);
        EXPECT_FALSE(imported);
        EXPECT_EQ(error, expected);
        return;
    }
    ASSERT_TRUE(imported) << error;
    EXPECT_EQ(mesh.colourNotes, c.expectedNote ? std::vector<std::string>{c.expectedNote} : std::vector<std::string>{});
    std::string expectedWarning = c.expectedWarning ? c.expectedWarning : "";
    if (!expectedWarning.empty()) {
        expectedWarning.replace(expectedWarning.find('@'), 1, path);
    }
    EXPECT_EQ(warnings, c.expectedWarning ? std::vector<std::string>{expectedWarning} : std::vector<std::string>{});
    ASSERT_EQ(mesh.vertices.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const MeshVertex& got = mesh.vertices[i];
        const MeshVertex& want = c.expected[i];
        EXPECT_NEAR(got.x, want.x, 1e-6) << "vertex " << i;
        EXPECT_NEAR(got.y, want.y, 1e-6) << "vertex " << i;
        EXPECT_NEAR(got.z, want.z, 1e-6) << "vertex " << i;
        const int gotColour[4] = {got.red, got.green, got.blue, got.alpha};
        const int wantColour[4] = {want.red, want.green, want.blue, want.alpha};
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_EQ(gotColour[channel], wantColour[channel]) << "vertex " << i << ", channel " << channel;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Gltf, GltfReaderTest, testing::ValuesIn(GltfCases),
                         [](const testing::TestParamInfo<GltfCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

}  // namespace

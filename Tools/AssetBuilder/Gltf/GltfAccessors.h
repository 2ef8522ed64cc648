// glTF's accessors, read element by element from their buffer views, every byte checked to
// lie inside the view and the view inside its buffer before it is read: an element's offset,
// its stride (a byteStride smaller than the element is refused) and its size; the count of
// elements, and of a sparse accessor's indices and values, against the bytes that hold them
// before any memory is reserved for them. A view compressed by EXT_meshopt_compression (or
// its KHR name) is decoded with meshoptimizer first, its filter applied, and its decoded size
// held to MaxDecodedGltfBytes. Integers are dequantised as glTF defines them: a normalised
// BYTE is c / 127 (at least -1), UNSIGNED_BYTE c / 255, SHORT c / 32767 (at least -1),
// UNSIGNED_SHORT c / 65535; others are taken as their values.
#pragma once

#include "GltfFile.h"

#include <cstdint>
#include <string>
#include <vector>

// The most that the builder decodes from compressed views of one model: far beyond what the
// game draws (16,777,216 vertices of position and colour), and a bound on what a small file
// that compresses well can make the builder allocate.
constexpr uint64_t MaxDecodedGltfBytes = 256ull << 20;

enum class GltfComponent : uint32_t {
    Byte = 5120,
    UnsignedByte = 5121,
    Short = 5122,
    UnsignedShort = 5123,
    UnsignedInt = 5125,
    Float = 5126,
};

struct GltfAccessor {
    uint64_t index = 0;
    GltfComponent component = GltfComponent::Float;
    uint32_t componentSize = 4;
    uint32_t components = 1;  // SCALAR 1, VEC2 2, ... MAT4 16
    std::string type;         // "VEC3"
    bool normalized = false;
    uint64_t count = 0;
};

// The accessors' bytes, with the views that decoding made, each decoded once.
struct GltfData {
    GltfFile& file;
    std::vector<ByteBlock> decodedViews;
    std::vector<bool> viewDecoded;
    uint64_t decodedBytes = 0;
};

// "accessor 3", for the problems of what uses it.
std::string NameAccessor(uint64_t index);

// The accessor's layout, checked: a component type and type that glTF has, a count of at
// least 1, and `normalized` only for integers of 8 and 16 bits.
bool ReadAccessorLayout(const GltfData& data, uint64_t index, GltfAccessor& accessor, std::string& error);

// Every element's components, dequantised: count times components values.
bool ReadAccessorValues(GltfData& data, const GltfAccessor& accessor, std::vector<float>& values, std::string& error);
// An index accessor's values as whole numbers.
bool ReadAccessorIndices(GltfData& data, const GltfAccessor& accessor, std::vector<uint32_t>& values,
                         std::string& error);

// The bytes of a buffer view: its part of its buffer, or what decoding it made.
struct GltfViewBytes {
    const uint8_t* bytes = nullptr;
    uint64_t size = 0;
    uint64_t stride = 0;  // its byteStride, 0 when it gives none
};

bool ReadViewBytes(GltfData& data, uint64_t viewIndex, GltfViewBytes& view, std::string& error);

// "UNSIGNED_SHORT", as glTF names its component types.
const char* NameGltfComponent(GltfComponent component);

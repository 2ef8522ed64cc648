/*
 * Checks the images of mesh, effect and material files and gives access to their parts, without
 * copying the image. Each walk tests a length before it reads the bytes that the length covers,
 * and fills the caller's view only once nothing is left to fail, so a rejected image leaves the
 * view untouched. The record readers then work from such a view and check nothing again. The
 * writers lay out the same records through the same offsets. There is no shared state; the views
 * point into the image, so it must outlive them.
 */
#include "Graphics/DataFormats.h"

#include <cstring>

namespace {

// The offset just past the NUL that ends the text starting at `offset`, or 0 when the
// image ends first (a text's end is never at offset 0).
size_t FindEndOfText(const uint8_t* image, size_t size, size_t offset) {
    // A text that ends on the last byte makes the next offset equal to size, so callers may pass
    // that offset on and get 0 here.
    if (offset >= size) {
        return 0;
    }
    const void* nul = std::memchr(image + offset, 0, size - offset);
    // For the bytes 'a', 'b', NUL from offset 0 the NUL is at 2 and the result is 3, which is
    // where the next part starts.
    return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - image) + 1 : 0;
}

// Only for an offset whose closing NUL has been found, since the result is used as a C string.
const char* TextAt(const uint8_t* image, size_t offset) {
    return reinterpret_cast<const char*>(image + offset);
}

std::string ByteCount(uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// Gives 0 or 1 as a number rather than a bool, so that the scan can gather results with OR and no
// branch.
uint32_t IsIndexOutOfRange(const uint8_t* indices, size_t i, uint32_t vertexCount) {
    return static_cast<uint32_t>(ReadLittleEndian32(indices + MeshIndexSize * i) >= vertexCount);
}

// An index at or past the vertex count would make a draw read beyond the vertex buffer, so
// the indices are checked where the positions are not. Every mesh load pays for this scan,
// so it must cost far less than the upload it guards.
// It has no early exit, and it goes in blocks of eight indices, each index of a block kept
// in its own lane until the end: at -O2 GCC vectorises only loops whose trip count it
// knows, as the inner one's (-fopt-info-vec). The scan runs two to three times as fast at
// -O2 as one loop over all the indices, and no slower at -O3.
bool AnyIndexOutOfRange(const uint8_t* indices, uint32_t indexCount, uint32_t vertexCount) {
    constexpr size_t BlockSize = 8;
    uint32_t outOfRangeInLane[BlockSize] = {};
    size_t i = 0;
    // With 19 indices the blocks cover 0 to 7 and 8 to 15, and the loop below takes 16 to 18.
    for (; i + BlockSize <= indexCount; i += BlockSize) {
        for (size_t lane = 0; lane < BlockSize; ++lane) {
            outOfRangeInLane[lane] |= IsIndexOutOfRange(indices, i + lane, vertexCount);
        }
    }
    uint32_t anyOutOfRange = 0;
    for (; i < indexCount; ++i) {
        anyOutOfRange |= IsIndexOutOfRange(indices, i, vertexCount);
    }
    for (uint32_t outOfRange : outOfRangeInLane) {
        anyOutOfRange |= outOfRange;
    }
    return anyOutOfRange != 0;
}

// A second pass, run only after the scan has found a bad index, so well-formed meshes never pay
// for its early exit and text building.
std::string DescribeFirstIndexOutOfRange(const uint8_t* indices, uint32_t indexCount, uint32_t vertexCount) {
    for (uint32_t i = 0; i < indexCount; ++i) {
        const uint32_t index = ReadLittleEndian32(indices + MeshIndexSize * i);
        if (index >= vertexCount) {
            return "its index number " + std::to_string(i) + " (counting from 0) is " + std::to_string(index) +
                   ", which is not below its vertex count of " + std::to_string(vertexCount);
        }
    }
    return std::string();
}

}  // namespace

std::string ViewMeshImage(const uint8_t* image, size_t size, MeshImageView& view) {
    // The counts may be read only once the header is known to be there.
    if (size < MeshHeaderSize) {
        return "it holds " + ByteCount(size) + ", but a mesh file needs at least " + std::to_string(MeshHeaderSize) +
               " for its vertex and index counts";
    }
    const uint32_t vertexCount = ReadLittleEndian32(image + MeshVertexCountOffset);
    const uint32_t indexCount = ReadLittleEndian32(image + MeshIndexCountOffset);
    // Three vertices and three indices need 8 + 48 + 12 = 68 bytes. A longer image is accepted,
    // and its extra bytes stay outside usedSize.
    const uint64_t needed = MeshImageSize(vertexCount, indexCount);
    if (size < needed) {
        return "it holds " + ByteCount(size) + ", but a mesh file with vertex count " + std::to_string(vertexCount) +
               " and index count " + std::to_string(indexCount) + " needs " + std::to_string(needed);
    }
    const uint8_t* indices = image + MeshIndicesOffset(vertexCount);
    // With a vertex count of 0 every index is out of range, so such a mesh passes only if it has
    // no indices either.
    if (AnyIndexOutOfRange(indices, indexCount, vertexCount)) {
        return DescribeFirstIndexOutOfRange(indices, indexCount, vertexCount);
    }
    view.vertexCount = vertexCount;
    view.indexCount = indexCount;
    view.vertexRecords = image + MeshHeaderSize;
    view.indices = indices;
    // The cast loses nothing, because needed is at most size here.
    view.usedSize = static_cast<size_t>(needed);
    return std::string();
}

// The vertex must be below the view's vertexCount; this is not checked.
MeshVertexRecord ReadMeshVertexRecord(const MeshImageView& mesh, uint32_t vertex) {
    const uint8_t* record = mesh.vertexRecords + MeshVertexRecordSize * vertex;
    MeshVertexRecord values;
    for (size_t axis = 0; axis < 3; ++axis) {
        values.position[axis] = ReadLittleEndianFloat32(record + MeshVertexPositionOffset + Float32Size * axis);
    }
    // The colour is four single bytes, so it has no byte order to convert.
    std::memcpy(values.colour, record + MeshVertexColourOffset, sizeof values.colour);
    return values;
}

// The index parameter is a position in the index list and must be below indexCount; the result is
// a vertex number.
uint32_t ReadMeshIndex(const MeshImageView& mesh, uint32_t index) {
    return ReadLittleEndian32(mesh.indices + MeshIndexSize * index);
}

void WriteMeshHeader(uint32_t vertexCount, uint32_t indexCount, uint8_t* header) {
    WriteLittleEndian32(vertexCount, header + MeshVertexCountOffset);
    WriteLittleEndian32(indexCount, header + MeshIndexCountOffset);
}

// Fills all 16 bytes of the record: 12 of position, then 4 of colour.
void WriteMeshVertexRecord(const MeshVertexRecord& vertex, uint8_t* record) {
    for (size_t axis = 0; axis < 3; ++axis) {
        WriteLittleEndianFloat32(vertex.position[axis], record + MeshVertexPositionOffset + Float32Size * axis);
    }
    std::memcpy(record + MeshVertexColourOffset, vertex.colour, sizeof vertex.colour);
}

// The parts have no fixed offsets, so each is found from the end of the one before. Paths of one
// character each end at 2 and 4, the flags are byte 4, and usedSize is 5. An empty path is
// accepted, being just its NUL.
std::string ViewEffectImage(const uint8_t* image, size_t size, EffectImageView& view) {
    const size_t vertexShaderPathEnd = FindEndOfText(image, size, 0);
    if (vertexShaderPathEnd == 0) {
        return "it ends before the NUL that closes the vertex shader path of an effect file";
    }
    const size_t fragmentShaderPathEnd = FindEndOfText(image, size, vertexShaderPathEnd);
    if (fragmentShaderPathEnd == 0) {
        return "it ends before the NUL that closes the fragment shader path of an effect file";
    }
    // The second path may close on the very last byte, leaving no flags to read.
    if (fragmentShaderPathEnd >= size) {
        return "it ends before the render-state byte that follows the shader paths of an effect file";
    }
    view.vertexShaderPath = TextAt(image, 0);
    view.fragmentShaderPath = TextAt(image, vertexShaderPathEnd);
    view.renderStates = image[fragmentShaderPathEnd];
    view.usedSize = fragmentShaderPathEnd + 1;
    return std::string();
}

const MaterialUniformType* FindMaterialUniformTypeOfGlType(int glType) {
    for (const MaterialUniformType& type : MaterialUniformTypes) {
        if (type.glType == glType) {
            return &type;
        }
    }
    return nullptr;
}

std::string ListMaterialUniformTypeNames() {
    std::string list;
    for (unsigned i = 0; i < MaterialUniformTypeCount; ++i) {
        // No separator before the first name, " and " before the last, a comma between the others.
        list += i == 0 ? "" : (i + 1 == MaterialUniformTypeCount ? " and " : ", ");
        list += MaterialUniformTypes[i].name;
    }
    return list;
}

std::string ViewMaterialImage(const uint8_t* image, size_t size, MaterialImageView& view) {
    const size_t effectPathEnd = FindEndOfText(image, size, 0);
    if (effectPathEnd == 0) {
        return "it ends before the NUL that closes the effect file path of a material file";
    }
    if (effectPathEnd >= size) {
        return "it ends before the uniform count that follows the effect file path of a material file";
    }
    // The length leaves out the NUL, as the offset functions add 2 for the NUL and the count byte.
    // A path of 5 characters puts the count at 6 and the records at 7; with two uniforms the names
    // start at 7 + 48 = 55.
    const size_t effectPathLength = effectPathEnd - 1;
    const unsigned uniformCount = image[effectPathEnd];
    const size_t namesOffset = MaterialUniformNamesOffset(effectPathLength, uniformCount);
    if (size < namesOffset) {
        return "it holds " + ByteCount(size) + ", but a material file with uniform count " +
               std::to_string(uniformCount) + " needs " + std::to_string(namesOffset) + " before the names";
    }
    size_t nameEnd = namesOffset;
    for (unsigned i = 0; i < uniformCount; ++i) {
        // The end of one name is the start of the next, so the same variable carries the walk
        // forward.
        nameEnd = FindEndOfText(image, size, nameEnd);
        if (nameEnd == 0) {
            return "it ends before the NUL that closes the name of uniform " + std::to_string(i + 1) + " of " +
                   std::to_string(uniformCount) + " of a material file";
        }
    }
    view.effectPath = TextAt(image, 0);
    view.uniformCount = uniformCount;
    view.uniformRecords = image + MaterialUniformRecordsOffset(effectPathLength);
    // With no uniforms this points just past the count byte, possibly at the end of the image, so
    // it may be read only when uniformCount is above 0.
    view.firstUniformName = TextAt(image, namesOffset);
    view.usedSize = nameEnd;
    return std::string();
}

MaterialUniformValues ReadMaterialUniformRecord(const MaterialImageView& material, unsigned uniform) {
    const uint8_t* record = material.uniformRecords + MaterialUniformRecordSize * uniform;
    MaterialUniformValues values;
    // All four floats are read whatever the value count, since every record has room for four.
    for (size_t i = 0; i < MaterialUniformMaxValueCount; ++i) {
        values.values[i] = ReadLittleEndianFloat32(record + MaterialUniformValuesOffset + Float32Size * i);
    }
    // Passed on unchecked: a count outside 1 to 4 does not make the file malformed, and
    // FindMaterialUniformType gives null for it.
    values.valueCount = record[MaterialUniformValueCountOffset];
    return values;
}

void WriteMaterialUniformRecord(const MaterialUniformValues& uniform, uint8_t* record) {
    // Clears the reserved bytes 20, 22 and 23, which nothing below writes, so equal uniforms give
    // identical records.
    std::memset(record, 0, MaterialUniformRecordSize);
    for (size_t i = 0; i < MaterialUniformMaxValueCount; ++i) {
        WriteLittleEndianFloat32(uniform.values[i], record + MaterialUniformValuesOffset + Float32Size * i);
    }
    // The game looks the location up by name.
    WriteLittleEndian32(static_cast<uint32_t>(-1), record + MaterialUniformLocationOffset);
    record[MaterialUniformValueCountOffset] = uniform.valueCount;
}

std::string DescribeMalformedFile(const char* path, const std::string& problem) {
    // The walks word their problems to follow the colon, starting with "it" or "its".
    return std::string("The file \"") + path + "\" is malformed: " + problem;
}

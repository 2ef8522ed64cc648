/*
 * Turns one Draco stream into a primitive's positions, colours and triangle indices.
 * DecodeDracoPrimitive gets the compressed view's bytes from ReadViewBytes, decodes them to a mesh
 * and hands it to TakePositions and then TakeColours before it copies the faces. Both look their
 * attribute up by the id in the extension's JSON and read it through ReadDracoValues. One Draco
 * point becomes one vertex, so positions, colours and indices share a numbering. A failure ends
 * the work at once and can leave the geometry partly filled.
 */
#include "GltfDraco.h"

#include <draco/compression/decode.h>
#include <draco/mesh/mesh.h>

#include <memory>

namespace {

// Returns false every time, so that a caller can set the message and fail in one return statement.
bool Refuse(const GltfData& data, const std::string& what, std::string& error) {
    error = data.file.path + ": " + what;
    return false;
}

// The Draco attribute that the extension's `attributes` names for `semantic`, or nullptr.
const draco::PointAttribute* FindDracoAttribute(const draco::Mesh& mesh, const Json& extension, const char* semantic) {
    const Json* attributes = FindMember(extension, "attributes");
    const Json* id = attributes ? FindMember(*attributes, semantic) : nullptr;
    uint64_t uniqueId = 0;
    // The limit of UINT32_MAX keeps the cast below from cutting a larger id down to one that
    // belongs to another attribute.
    if (!id || !IsWholeNumber(*id, UINT32_MAX, uniqueId)) {
        return nullptr;
    }
    return mesh.GetAttributeByUniqueId(static_cast<uint32_t>(uniqueId));
}

// The most an integer of Draco's stored type stands for, for colours that it does not say
// are normalised; 0 for floats.
double IntegerScale(const draco::PointAttribute& attribute) {
    if (attribute.normalized()) {
        return 0.0;  // ConvertValue divides itself
    }
    switch (attribute.data_type()) {
    case draco::DT_UINT8:
        return 255.0;
    case draco::DT_UINT16:
        return 65535.0;
    // Other integer types give 0 as floats do, so TakeColours checks the data type as well to tell
    // the two apart.
    default:
        return 0.0;
    }
}

bool ReadDracoValues(const draco::Mesh& mesh, const draco::PointAttribute& attribute, int components, double scale,
                     std::vector<float>& values) {
    const uint32_t points = mesh.num_points();
    // Four floats a point whatever `components` is, so callers step by 4: point 2 starts at index
    // 8.
    values.assign(static_cast<size_t>(points) * 4, 1.0f);  // alpha 1 where none is given
    float value[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (uint32_t i = 0; i < points; ++i) {
        // Points can share a stored value, so the point's index is mapped to the attribute's own
        // value index first.
        if (!attribute.ConvertValue<float>(attribute.mapped_index(draco::PointIndex(i)),
                                           static_cast<int8_t>(components), value)) {
            return false;
        }
        for (int c = 0; c < components; ++c) {
            // With a scale of 255 a stored 51 becomes 0.2; with a scale of 0 the converted value
            // is kept.
            values[static_cast<size_t>(i) * 4 + static_cast<size_t>(c)] =
                scale > 0.0 ? static_cast<float>(value[c] / scale) : value[c];
        }
    }
    return true;
}

bool TakePositions(const GltfData& data, const std::string& element, const draco::Mesh& mesh, const Json& extension,
                   GltfGeometry& geometry, std::string& error) {
    const draco::PointAttribute* positions = FindDracoAttribute(mesh, extension, "POSITION");
    if (!positions || positions->num_components() != 3) {
        return Refuse(data, element + ": its Draco data has no POSITION of three components", error);
    }
    std::vector<float> values;
    if (!ReadDracoValues(mesh, *positions, 3, 0.0, values)) {
        return Refuse(data, element + ": its Draco positions cannot be read as numbers", error);
    }
    // Packs four floats a point into three: point 1's x moves from values[4] to positions[3].
    geometry.positions.resize(static_cast<size_t>(mesh.num_points()) * 3);
    for (size_t i = 0; i < mesh.num_points(); ++i) {
        for (size_t c = 0; c < 3; ++c) {
            geometry.positions[i * 3 + c] = values[i * 4 + c];
        }
    }
    return true;
}

bool TakeColours(const GltfData& data, const std::string& element, const draco::Mesh& mesh, const Json& extension,
                 GltfGeometry& geometry, std::string& error) {
    const draco::PointAttribute* colours = FindDracoAttribute(mesh, extension, "COLOR_0");
    // Colours are optional: without them geometry.colours is left as it was, and the primitive
    // still decodes.
    if (!colours) {
        return true;
    }
    const int components = colours->num_components();
    const bool integer = colours->data_type() != draco::DT_FLOAT32;
    // The component count is tested before ReadDracoValues runs, because that writes into an array
    // of four. An integer type that is neither normalised nor given a scale, such as a 32-bit one,
    // is refused here too.
    if ((components != 3 && components != 4) || (integer && !colours->normalized() && IntegerScale(*colours) == 0.0) ||
        !ReadDracoValues(mesh, *colours, components, IntegerScale(*colours), geometry.colours)) {
        return Refuse(data, element + ": its Draco COLOR_0 is not three or four floats or 8- or 16-bit integers",
                      error);
    }
    return true;
}

}  // namespace

bool DecodeDracoPrimitive(GltfData& data, const std::string& element, const Json& extension, GltfGeometry& geometry,
                          std::string& error) {
    const Json* view = FindMember(extension, "bufferView");
    uint64_t viewIndex = 0;
    if (!view || !IsWholeNumber(*view, UINT64_MAX, viewIndex)) {
        return Refuse(data, element + ": its KHR_draco_mesh_compression names no bufferView", error);
    }
    GltfViewBytes bytes;
    if (!ReadViewBytes(data, viewIndex, bytes, error)) {
        return false;
    }
    draco::DecoderBuffer buffer;
    // The buffer points at the view's bytes and does not copy them, so they must stay in place
    // until decoding ends.
    buffer.Init(reinterpret_cast<const char*>(bytes.bytes), static_cast<size_t>(bytes.size));
    draco::Decoder decoder;
    draco::StatusOr<std::unique_ptr<draco::Mesh>> decoded = decoder.DecodeMeshFromBuffer(&buffer);
    if (!decoded.ok()) {
        return Refuse(
            data,
            element + ": its KHR_draco_mesh_compression data does not decode: " + decoded.status().error_msg_string(),
            error);
    }
    // The mesh belongs to `decoded`, so this reference holds only while that does.
    const draco::Mesh& mesh = *decoded.value();
    if (!TakePositions(data, element, mesh, extension, geometry, error) ||
        !TakeColours(data, element, mesh, extension, geometry, error)) {
        return false;
    }
    geometry.indexed = true;
    geometry.indices.resize(static_cast<size_t>(mesh.num_faces()) * 3);
    for (uint32_t f = 0; f < mesh.num_faces(); ++f) {
        const draco::Mesh::Face& face = mesh.face(draco::FaceIndex(f));
        for (size_t c = 0; c < 3; ++c) {
            // Corners are point indices, which are the vertex numbers used above, so they need no
            // remapping. Face 2 fills indices 6, 7 and 8.
            geometry.indices[static_cast<size_t>(f) * 3 + c] = face[c].value();
        }
    }
    return true;
}

/*
 * Turns the JSON and bytes of a glTF accessor into one flat array, of floats or of 32-bit indices.
 * ReadAccessorLayout comes first and fills a GltfAccessor from the JSON; ReadAccessorValues and
 * ReadAccessorIndices take that layout to ReadElements, which reads the base elements and then
 * writes a sparse part over them. Bytes are found through ReadViewBytes, which points into a
 * buffer of the file or into a decoded copy of a meshopt view. GltfData holds the state that the
 * calls share: the decoded views, so that a view used twice is decoded once, and the count of
 * decoded bytes, held to one limit per model. A refusal leaves its reason in `error` and returns
 * false up through the callers.
 */
#include "GltfAccessors.h"

#include "MessageText.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cstring>

namespace {

// A row of the table below: what the readers need to know of a component type to step over it and
// to convert it.
struct ComponentType {
    GltfComponent component;
    uint32_t size;
    // False for UnsignedInt and Float: ReadComponent ignores the normalized flag for these two, so
    // ReadAccessorLayout refuses an accessor that sets it.
    bool mayBeNormalized;
};

// FindComponentType matches a file's componentType against the enumerators' own values, so a type
// without a row here is refused, whatever ReadComponent can read.
const ComponentType ComponentTypes[] = {
    {GltfComponent::Byte, 1, true},          {GltfComponent::UnsignedByte, 1, true}, {GltfComponent::Short, 2, true},
    {GltfComponent::UnsignedShort, 2, true}, {GltfComponent::UnsignedInt, 4, false}, {GltfComponent::Float, 4, false},
};

// A row of the table of glTF's type names. The count of components gives both an element's size in
// bytes and its place in the flat array: a VEC3 of Short takes 3 * 2 = 6 bytes, and element 2
// starts at value 6.
struct ElementType {
    const char* name;
    uint32_t components;
};

const ElementType ElementTypes[] = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4},
                                    {"MAT2", 4},   {"MAT3", 9}, {"MAT4", 16}};

// Returns false whatever it is given, so that a check can set the message and leave in one
// statement.
bool Refuse(const GltfData& data, const std::string& what, std::string& error) {
    error = data.file.path + ": " + what;
    return false;
}

// Null when the document has no such array, so callers test a single pointer for a missing array
// and a missing item alike.
const Json* FindArrayItem(const GltfData& data, const char* array, uint64_t index) {
    const Json* items = FindMember(data.file.document, array);
    return items ? FindItem(*items, index) : nullptr;
}

// A member that must be a whole number when given; `number` keeps its default otherwise.
bool TakeWholeNumber(const Json& object, const char* key, bool required, uint64_t& number) {
    // An absent member fails only when it is required. An optional one leaves `number` alone,
    // which is why callers set it beforehand: byteOffset starts at 0 and stays 0 when the file
    // leaves it out.
    const Json* value = FindMember(object, key);
    if (!value) {
        return !required;
    }
    // The bound is the whole range of the type, so a huge number passes here; callers must hold it
    // to an array's length or to the bytes at hand before using it.
    return IsWholeNumber(*value, UINT64_MAX, number);
}

// Returns a double because it holds any 32-bit integer exactly, so an index passes through
// unchanged; a float would round 16777217 to 16777216. Values are copied out with memcpy since
// `at` need not be aligned for their type. The caller must have checked that the component's bytes
// are there.
double ReadComponent(const uint8_t* at, GltfComponent component, bool normalized) {
    switch (component) {
    case GltfComponent::Byte: {
        const int8_t value = static_cast<int8_t>(at[0]);
        // The signed range has one more value below zero than above: -128 / 127 is about -1.008,
        // so it is held to -1, and -127 and -128 both give -1. The same goes for -32768 in Short.
        return normalized ? std::max(value / 127.0, -1.0) : value;
    }
    case GltfComponent::UnsignedByte:
        return normalized ? at[0] / 255.0 : at[0];
    case GltfComponent::Short: {
        int16_t value = 0;
        std::memcpy(&value, at, sizeof value);  // little-endian, as the hosts that build are
        return normalized ? std::max(value / 32767.0, -1.0) : value;
    }
    case GltfComponent::UnsignedShort: {
        uint16_t value = 0;
        std::memcpy(&value, at, sizeof value);
        return normalized ? value / 65535.0 : value;
    }
    case GltfComponent::UnsignedInt: {
        uint32_t value = 0;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    // Float leaves the switch and is read below, so the function ends in a return without a
    // default case, and a compiler can still warn of an enumerator that is not handled.
    case GltfComponent::Float:
        break;
    }
    float value = 0.0f;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Whether `count` items of `size` bytes, `stride` apart from `offset`, fit in `available`
// bytes; the count is held to the bytes first, so that nothing overflows.
bool Fits(uint64_t offset, uint64_t count, uint64_t stride, uint64_t size, uint64_t available) {
    // With count, stride and offset each held to `available`, the sum below is at most about the
    // square of it, far from 64 bits for buffers that fit in memory. The stride of a single item
    // is not checked, as it is multiplied by 0.
    if (offset > available || count > available || size > available || (count > 1 && stride > available)) {
        return false;
    }
    // The last item needs its size but not a full stride, so a view may end without padding: 3
    // items of 12 bytes, 16 apart from byte 4, end at 4 + 2 * 16 + 12 = 48, not at 52.
    return count == 0 || offset + (count - 1) * stride + size <= available;
}

// EXT_meshopt_compression's fields of one view, as meshoptimizer takes them.
struct MeshoptView {
    // Has no default: it must be set before ReadMeshoptFields, which puts it in its messages.
    const char* extension;
    uint64_t buffer = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
    uint64_t stride = 0;
    uint64_t count = 0;
    std::string mode;
    // The filter is optional, and TakeString leaves this default when the file names none.
    std::string filter = "NONE";
};

// Looks for the EXT name first, so that one is used when a view carries both. `name` is set only
// when an extension is found, and points to a literal, so it stays valid after the call.
const Json* FindMeshoptExtension(const Json& view, const char*& name) {
    const Json* extensions = FindMember(view, "extensions");
    for (const char* candidate : {"EXT_meshopt_compression", "KHR_meshopt_compression"}) {
        const Json* extension = extensions ? FindMember(*extensions, candidate) : nullptr;
        if (extension) {
            name = candidate;
            return extension;
        }
    }
    return nullptr;
}

// An absent member counts as success and leaves `text` as it was; only a member of another type
// fails. A missing mode therefore passes here and is refused by FindMeshoptShapeProblem, which
// accepts three modes by name.
bool TakeString(const Json& object, const char* key, std::string& text) {
    const Json* value = FindMember(object, key);
    if (value && value->is_string()) {
        text = value->get<std::string>();
    }
    return !value || value->is_string();
}

// Fills `fields` and checks that the compressed bytes lie inside their buffer. Whether count,
// stride, mode and filter suit each other is left to FindMeshoptShapeProblem, which must run
// before anything is decoded.
bool ReadMeshoptFields(const GltfData& data, const std::string& view, const Json& extension, MeshoptView& fields,
                       std::string& error) {
    const std::string item = view + "'s " + fields.extension;
    if (!TakeWholeNumber(extension, "buffer", true, fields.buffer) ||
        !TakeWholeNumber(extension, "byteOffset", false, fields.offset) ||
        !TakeWholeNumber(extension, "byteLength", true, fields.length) ||
        !TakeWholeNumber(extension, "byteStride", true, fields.stride) ||
        !TakeWholeNumber(extension, "count", true, fields.count) || !TakeString(extension, "mode", fields.mode) ||
        !TakeString(extension, "filter", fields.filter)) {
        return Refuse(data,
                      item +
                          " lacks buffer, byteLength, byteStride, count or mode, or gives one that is not "
                          "a whole number or a name",
                      error);
    }
    // The index is compared with the number of buffers first, as the second test already uses it.
    if (fields.buffer >= data.file.buffers.size() || !data.file.buffers[fields.buffer].hasBytes) {
        return Refuse(data, item + " names buffer " + std::to_string(fields.buffer) + ", which holds no bytes", error);
    }
    // The compressed data is one run of bytes, so it is checked as a single item of `length`
    // bytes; a stride has no meaning for it.
    if (!Fits(fields.offset, 1, 0, fields.length, data.file.buffers[fields.buffer].bytes.size())) {
        return Refuse(data,
                      item + "'s " + std::to_string(fields.length) + " bytes from byte " +
                          std::to_string(fields.offset) + " lie beyond its buffer",
                      error);
    }
    return true;
}

// The shapes meshoptimizer decodes: attribute streams of 4 to 256 bytes in fours, triangle
// lists and index sequences of 2- or 4-byte indices, and the filters of attribute streams.
std::string FindMeshoptShapeProblem(const MeshoptView& fields) {
    // Must come before DecodeMeshopt, since meshoptimizer takes the shape of its output as a
    // precondition and only asserts it. An accepted shape also has a stride other than 0, by which
    // DecodeMeshoptView divides.
    if (fields.count == 0) {
        return "a count of 0";
    }
    if (fields.mode == "ATTRIBUTES") {
        if (fields.stride == 0 || fields.stride > 256 || fields.stride % 4 != 0) {
            return "a byteStride of " + std::to_string(fields.stride) + ", where attributes take 4 to 256 in fours";
        }
        // The octahedral filter works on four components of 1 or 2 bytes, so on 4 or 8 bytes, and
        // the quaternion filter on four of 2 bytes, so on 8. The exponential filter takes 4-byte
        // components, which the multiple of four above already ensures.
        if ((fields.filter == "OCTAHEDRAL" && fields.stride != 4 && fields.stride != 8) ||
            (fields.filter == "QUATERNION" && fields.stride != 8)) {
            return "a byteStride of " + std::to_string(fields.stride) + ", which its filter " + ShowName(fields.filter) +
                   " does not take";
        }
        if (fields.filter != "NONE" && fields.filter != "OCTAHEDRAL" && fields.filter != "QUATERNION" &&
            fields.filter != "EXPONENTIAL") {
            return "the filter " + ShowName(fields.filter) + ", which the builder does not decode";
        }
        return std::string();
    }
    if (fields.mode != "TRIANGLES" && fields.mode != "INDICES") {
        return "the mode " + ShowName(fields.mode) + ", which the builder does not decode";
    }
    if (fields.stride != 2 && fields.stride != 4) {
        return "indices of " + std::to_string(fields.stride) + " bytes, where they take 2 or 4";
    }
    // DecodeMeshopt applies filters to attributes alone, so a filter named here would otherwise be
    // dropped without a word.
    if (fields.filter != "NONE") {
        return "the filter " + ShowName(fields.filter) + " on indices";
    }
    // TRIANGLES is coded by whole triangles, so 6 indices pass and 7 do not; INDICES is a plain
    // sequence and takes any count.
    return fields.mode == "TRIANGLES" && fields.count % 3 != 0
               ? "a triangle list of " + std::to_string(fields.count) + " indices, not a multiple of 3"
               : std::string();
}

// Returns meshoptimizer's result, 0 for success. `decoded` must already be count * stride bytes
// long, as the decoders write into it and do not grow it.
int DecodeMeshopt(const MeshoptView& fields, const uint8_t* source, ByteBlock& decoded) {
    const size_t count = static_cast<size_t>(fields.count);
    const size_t stride = static_cast<size_t>(fields.stride);
    const size_t length = static_cast<size_t>(fields.length);
    if (fields.mode == "TRIANGLES") {
        return meshopt_decodeIndexBuffer(decoded.data(), count, stride, source, length);
    }
    if (fields.mode == "INDICES") {
        return meshopt_decodeIndexSequence(decoded.data(), count, stride, source, length);
    }
    // Only ATTRIBUTES is left here, as FindMeshoptShapeProblem has refused other modes. The
    // filters then rewrite the decoded elements in place with the same stride, and run only on
    // success, as a failed decoding leaves nothing whole to filter.
    const int result = meshopt_decodeVertexBuffer(decoded.data(), count, stride, source, length);
    if (result == 0 && fields.filter == "OCTAHEDRAL") {
        meshopt_decodeFilterOct(decoded.data(), count, stride);
    } else if (result == 0 && fields.filter == "QUATERNION") {
        meshopt_decodeFilterQuat(decoded.data(), count, stride);
    } else if (result == 0 && fields.filter == "EXPONENTIAL") {
        meshopt_decodeFilterExp(decoded.data(), count, stride);
    }
    return result;
}

// Decodes one view into its slot of data.decodedViews. ReadViewBytes must have sized decodedViews
// and viewDecoded, as both are indexed here unchecked.
bool DecodeMeshoptView(GltfData& data, uint64_t viewIndex, const Json& extension, const char* name,
                       std::string& error) {
    const std::string view = "its buffer view " + std::to_string(viewIndex);
    MeshoptView fields;
    fields.extension = name;
    if (!ReadMeshoptFields(data, view, extension, fields, error)) {
        return false;
    }
    const std::string problem = FindMeshoptShapeProblem(fields);
    if (!problem.empty()) {
        return Refuse(data, view + "'s " + name + " gives " + problem, error);
    }
    // The additions below are held to the room left, so the total stays within the limit and this
    // subtraction does not wrap.
    const uint64_t left = MaxDecodedGltfBytes - data.decodedBytes;
    // Divides rather than multiplies, since count * stride could overflow and look small. With 100
    // bytes left and a stride of 12, 100 / 12 = 8 elements pass (96 bytes) and 9 do not (108).
    if (fields.count > left / fields.stride) {
        return Refuse(data,
                      view + "'s " + name + " decodes to " + std::to_string(fields.count) + " elements of " +
                          std::to_string(fields.stride) + " bytes, beyond the " + std::to_string(MaxDecodedGltfBytes) +
                          " bytes the builder decodes from one model",
                      error);
    }
    ByteBlock& decoded = data.decodedViews[viewIndex];
    decoded.assign(static_cast<size_t>(fields.count * fields.stride), 0);
    data.decodedBytes += decoded.size();
    // ReadMeshoptFields has checked that `length` bytes from here lie in the buffer.
    const uint8_t* source = data.file.buffers[fields.buffer].bytes.data() + fields.offset;
    const int result = DecodeMeshopt(fields, source, decoded);
    if (result != 0) {
        return Refuse(
            data, view + "'s " + name + " data does not decode (meshoptimizer's error " + std::to_string(result) + ")",
            error);
    }
    // Set last, so that a view whose data failed to decode is not taken for a decoded one by a
    // later call.
    data.viewDecoded[viewIndex] = true;
    return true;
}

// Handles a view without the meshopt extension. Nothing is copied: `bytes` points into the file's
// buffer and is good only while that buffer is left alone. The stride is not touched, as
// ReadViewBytes has set it already.
bool ReadPlainView(GltfData& data, uint64_t viewIndex, const Json& view, GltfViewBytes& bytes, std::string& error) {
    const std::string item = "buffer view " + std::to_string(viewIndex);
    uint64_t buffer = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
    if (!TakeWholeNumber(view, "buffer", true, buffer) || !TakeWholeNumber(view, "byteOffset", false, offset) ||
        !TakeWholeNumber(view, "byteLength", true, length)) {
        return Refuse(data, "its " + item + " lacks buffer or byteLength, or gives one that is not a whole number",
                      error);
    }
    if (buffer >= data.file.buffers.size()) {
        return Refuse(data,
                      "its " + item + " names buffer " + std::to_string(buffer) + ", but the file has " +
                          std::to_string(data.file.buffers.size()),
                      error);
    }
    const GltfBuffer& source = data.file.buffers[buffer];
    // A buffer may hold no bytes when its views are to be read from their compressed copies; those
    // go to DecodeMeshoptView, so only a view that lacks the extension is refused here.
    if (!source.hasBytes) {
        return Refuse(data,
                      "its " + item + " lies in buffer " + std::to_string(buffer) +
                          ", which is a stand-in of a compressed file and holds no bytes",
                      error);
    }
    if (!Fits(offset, 1, 0, length, source.bytes.size())) {
        return Refuse(data,
                      "its " + item + "'s " + std::to_string(length) + " bytes from byte " + std::to_string(offset) +
                          " lie beyond the " + std::to_string(source.bytes.size()) + " of buffer " +
                          std::to_string(buffer),
                      error);
    }
    bytes.bytes = source.bytes.data() + offset;
    bytes.size = length;
    return true;
}

const char* NameComponent(GltfComponent component) {
    switch (component) {
    case GltfComponent::Byte:
        return "BYTE";
    case GltfComponent::UnsignedByte:
        return "UNSIGNED_BYTE";
    case GltfComponent::Short:
        return "SHORT";
    case GltfComponent::UnsignedShort:
        return "UNSIGNED_SHORT";
    case GltfComponent::UnsignedInt:
        return "UNSIGNED_INT";
    case GltfComponent::Float:
        break;
    }
    return "FLOAT";
}

// Compares in 64 bits: narrowing the file's number to the enum first would let 2^32 plus a valid
// code pass for that code. `found` is left as it was when nothing matches.
bool FindComponentType(uint64_t code, ComponentType& found) {
    for (const ComponentType& type : ComponentTypes) {
        if (static_cast<uint64_t>(type.component) == code) {
            found = type;
            return true;
        }
    }
    return false;
}

// The accessor's own elements: from its view, each checked to lie inside it, or zeros when it
// has none (a sparse accessor's base), whose count must fit in the file's bytes as any other.
template <typename T>
bool ReadBaseElements(GltfData& data, const GltfAccessor& accessor, const Json& object, std::vector<T>& values,
                      std::string& error) {
    const std::string item = "its " + NameAccessor(accessor.index);
    const uint64_t elementSize = uint64_t{accessor.componentSize} * accessor.components;
    const Json* viewIndex = FindMember(object, "bufferView");
    uint64_t view = 0;
    uint64_t offset = 0;
    if (!viewIndex) {
        // Without a view there are no bytes to hold the count to, and a few characters of JSON
        // could ask for any amount of memory. Held to the source's size, the array stays within 64
        // bytes per source byte: 16 components of a MAT4 at 4 bytes each.
        if (accessor.count > data.file.sourceBytes) {
            return Refuse(data,
                          item + " claims " + std::to_string(accessor.count) +
                              " elements, more than the bytes of the file and its buffers hold",
                          error);
        }
        values.assign(static_cast<size_t>(accessor.count * accessor.components), T());
        return true;
    }
    GltfViewBytes bytes;
    if (!IsWholeNumber(*viewIndex, UINT64_MAX, view) || !TakeWholeNumber(object, "byteOffset", false, offset)) {
        return Refuse(data, item + "'s bufferView or byteOffset is not a whole number", error);
    }
    if (!ReadViewBytes(data, view, bytes, error)) {
        return false;
    }
    // A stride of 0 stands for elements packed end to end: a VEC3 of Float then steps by 12 bytes.
    // In an interleaved view with a byteStride of 32, the elements start at offset, offset + 32,
    // offset + 64, and the bytes between belong to other accessors.
    const uint64_t stride = bytes.stride != 0 ? bytes.stride : elementSize;
    if (stride < elementSize) {
        return Refuse(data,
                      item + "'s buffer view " + std::to_string(view) + " has a byteStride of " +
                          std::to_string(stride) + ", less than the " + std::to_string(elementSize) +
                          " bytes of one element",
                      error);
    }
    // Comes before the resize, so that the memory asked for is bounded by bytes that are really
    // there, and before the loop, which reads without further checks.
    if (!Fits(offset, accessor.count, stride, elementSize, bytes.size)) {
        return Refuse(data,
                      item + "'s " + std::to_string(accessor.count) + " elements of " + std::to_string(elementSize) +
                          " bytes, " + std::to_string(stride) + " apart from byte " + std::to_string(offset) +
                          ", reach beyond the " + std::to_string(bytes.size) + " bytes of its buffer view " +
                          std::to_string(view),
                      error);
    }
    values.resize(static_cast<size_t>(accessor.count * accessor.components));
    for (uint64_t i = 0; i < accessor.count; ++i) {
        const uint8_t* element = bytes.bytes + offset + i * stride;
        for (uint32_t c = 0; c < accessor.components; ++c) {
            // Normalized components are turned into fractions before the cast, so T decides what
            // is kept: float keeps the fraction, uint32_t drops it.
            values[static_cast<size_t>(i * accessor.components + c)] = static_cast<T>(
                ReadComponent(element + c * accessor.componentSize, accessor.component, accessor.normalized));
        }
    }
    return true;
}

// A sparse part's indices or values: tightly packed in a view, from its byteOffset.
bool ReadSparseBytes(GltfData& data, const std::string& item, const Json* part, uint64_t count, uint64_t size,
                     const uint8_t*& bytes, std::string& error) {
    uint64_t view = 0;
    uint64_t offset = 0;
    GltfViewBytes found;
    // A null `part` is a missing member of the sparse object; testing it here lets ApplySparse
    // pass on what FindMember gives for the values.
    if (!part || !TakeWholeNumber(*part, "bufferView", true, view) ||
        !TakeWholeNumber(*part, "byteOffset", false, offset)) {
        return Refuse(data, item + " have no bufferView (a whole number)", error);
    }
    if (!ReadViewBytes(data, view, found, error)) {
        return false;
    }
    // The item's size serves as its stride too, and the view's own byteStride is not used: 3
    // indices of 2 bytes need 6 bytes from the offset.
    if (!Fits(offset, count, size, size, found.size)) {
        return Refuse(data,
                      item + ": " + std::to_string(count) + " items of " + std::to_string(size) + " bytes from byte " +
                          std::to_string(offset) + " reach beyond the " + std::to_string(found.size) +
                          " bytes of its buffer view " + std::to_string(view),
                      error);
    }
    bytes = found.bytes + offset;
    return true;
}

// A sparse accessor's values replace those of the elements its indices name.
template <typename T>
bool ApplySparse(GltfData& data, const GltfAccessor& accessor, const Json& sparse, std::vector<T>& values,
                 std::string& error) {
    const std::string item = "its " + NameAccessor(accessor.index) + "'s sparse part";
    uint64_t count = 0;
    if (!TakeWholeNumber(sparse, "count", true, count) || count == 0 || count > accessor.count) {
        return Refuse(data, item + " gives no count from 1 to the accessor's " + std::to_string(accessor.count), error);
    }
    const Json* indices = FindMember(sparse, "indices");
    if (!indices) {
        return Refuse(data, item + " has no indices", error);
    }
    uint64_t code = 0;
    ComponentType indexType;
    // The order matters: `indexType` is filled only once FindComponentType has succeeded, and its
    // component is looked at after that.
    if (!TakeWholeNumber(*indices, "componentType", true, code) || !FindComponentType(code, indexType) ||
        (indexType.component != GltfComponent::UnsignedByte && indexType.component != GltfComponent::UnsignedShort &&
         indexType.component != GltfComponent::UnsignedInt)) {
        return Refuse(data, item + "'s indices are not of UNSIGNED_BYTE, UNSIGNED_SHORT or UNSIGNED_INT", error);
    }
    const uint64_t elementSize = uint64_t{accessor.componentSize} * accessor.components;
    const uint8_t* indexBytes = nullptr;
    const uint8_t* valueBytes = nullptr;
    const std::string sparseItem = "its " + NameAccessor(accessor.index) + "'s sparse ";
    // The second call may decode another view, yet indexBytes stays valid: ReadViewBytes gave each
    // view its own slot on the first call, and a view already decoded is not decoded again.
    if (!ReadSparseBytes(data, sparseItem + "indices", indices, count, indexType.size, indexBytes, error) ||
        !ReadSparseBytes(data, sparseItem + "values", FindMember(sparse, "values"), count, elementSize, valueBytes,
                         error)) {
        return false;
    }
    // The pairs are applied in the file's order, and that order is not checked; when two indices
    // name the same element, the later value stays.
    for (uint64_t i = 0; i < count; ++i) {
        // Read as not normalized, since a fraction would name no element. The trip through double
        // is exact for the three index types allowed above.
        const uint64_t element =
            static_cast<uint64_t>(ReadComponent(indexBytes + i * indexType.size, indexType.component, false));
        // Must precede the writes below, which would otherwise land beyond the end of `values`.
        // With 10 elements, index 9 is the last that passes.
        if (element >= accessor.count) {
            return Refuse(data,
                          item + "'s index " + std::to_string(i) + " names element " + std::to_string(element) +
                              ", but the accessor has " + std::to_string(accessor.count),
                          error);
        }
        for (uint32_t c = 0; c < accessor.components; ++c) {
            values[static_cast<size_t>(element * accessor.components + c)] = static_cast<T>(ReadComponent(
                valueBytes + i * elementSize + c * accessor.componentSize, accessor.component, accessor.normalized));
        }
    }
    return true;
}

// Reads the base first and the sparse part second; the other way round, the base would overwrite
// the replacements.
template <typename T>
bool ReadElements(GltfData& data, const GltfAccessor& accessor, std::vector<T>& values, std::string& error) {
    // Dereferenced without a test, so `accessor` must come from a successful ReadAccessorLayout on
    // the same document.
    const Json& object = *FindArrayItem(data, "accessors", accessor.index);
    if (!ReadBaseElements(data, accessor, object, values, error)) {
        return false;
    }
    const Json* sparse = FindMember(object, "sparse");
    return !sparse || ApplySparse(data, accessor, *sparse, values, error);
}

}  // namespace

std::string NameAccessor(uint64_t index) {
    return "accessor " + std::to_string(index);
}

// The pointer it hands out belongs to `data`, to a buffer or to a decoded view, and must not
// outlive it. The first use of a compressed view does the decoding, which is why `data` is not
// const here or in the readers above.
bool ReadViewBytes(GltfData& data, uint64_t viewIndex, GltfViewBytes& bytes, std::string& error) {
    const Json* view = FindArrayItem(data, "bufferViews", viewIndex);
    if (!view || !view->is_object()) {
        return Refuse(data,
                      "it names buffer view " + std::to_string(viewIndex) + ", but the file has " +
                          std::to_string(ArrayLength(FindMember(data.file.document, "bufferViews"))),
                      error);
    }
    uint64_t stride = 0;
    if (!TakeWholeNumber(*view, "byteStride", false, stride)) {
        return Refuse(data, "its buffer view " + std::to_string(viewIndex) + "'s byteStride is not a whole number",
                      error);
    }
    // The view's own byteStride is used for plain and compressed views alike; 0 is left when the
    // view gives none, and ReadBaseElements then packs the elements.
    bytes.stride = stride;
    // Both arrays get a slot for each of the file's views at once, on the first call. Growing them
    // view by view would move the slots while a caller may still hold a pointer, as ApplySparse
    // does.
    if (data.decodedViews.size() < ArrayLength(FindMember(data.file.document, "bufferViews"))) {
        data.decodedViews.resize(ArrayLength(FindMember(data.file.document, "bufferViews")));
        data.viewDecoded.resize(data.decodedViews.size(), false);
    }
    const char* name = nullptr;
    const Json* extension = FindMeshoptExtension(*view, name);
    if (!extension) {
        return ReadPlainView(data, viewIndex, *view, bytes, error);
    }
    if (!data.viewDecoded[viewIndex] && !DecodeMeshoptView(data, viewIndex, *extension, name, error)) {
        return false;
    }
    bytes.bytes = data.decodedViews[viewIndex].data();
    bytes.size = data.decodedViews[viewIndex].size();
    return true;
}

// Looks at the JSON alone: whether the view exists and holds enough bytes is found out only when
// the values are read. Fields are filled as the checks go, so `accessor` is incomplete after a
// failure.
bool ReadAccessorLayout(const GltfData& data, uint64_t index, GltfAccessor& accessor, std::string& error) {
    const std::string item = "its " + NameAccessor(index);
    const Json* object = FindArrayItem(data, "accessors", index);
    if (!object || !object->is_object()) {
        return Refuse(data,
                      "it names " + NameAccessor(index) + ", but the file has " +
                          std::to_string(ArrayLength(FindMember(data.file.document, "accessors"))) + " accessors",
                      error);
    }
    accessor.index = index;
    uint64_t code = 0;
    ComponentType component;
    if (!TakeWholeNumber(*object, "componentType", true, code) || !FindComponentType(code, component)) {
        return Refuse(data, item + " has no componentType that glTF defines", error);
    }
    accessor.component = component.component;
    accessor.componentSize = component.size;
    const Json* type = FindMember(*object, "type");
    const ElementType* element = nullptr;
    for (const ElementType& candidate : ElementTypes) {
        // Keeps an earlier match as the loop goes on; the names in the table differ, so at most
        // one row matches. A missing type, or one that is not a string, leaves `element` null.
        element = type && type->is_string() && type->get<std::string>() == candidate.name ? &candidate : element;
    }
    if (!element) {
        return Refuse(data, item + " has no type that glTF defines (SCALAR, VEC2 to VEC4, MAT2 to MAT4)", error);
    }
    accessor.type = element->name;
    accessor.components = element->components;
    // A count of 0 is refused here, so the readers have at least one element to deal with, and a
    // sparse part's range from 1 to the count is never empty.
    if (!TakeWholeNumber(*object, "count", true, accessor.count) || accessor.count == 0) {
        return Refuse(data, item + " has no count of at least 1", error);
    }
    const Json* normalized = FindMember(*object, "normalized");
    // Absent, or anything other than a boolean, counts as false.
    accessor.normalized = normalized && normalized->is_boolean() && normalized->get<bool>();
    if (accessor.normalized && !component.mayBeNormalized) {
        return Refuse(data,
                      item + " is normalized, which an accessor of " + NameComponent(accessor.component) + " cannot be",
                      error);
    }
    return true;
}

// Values of UnsignedInt above 2^24 are rounded to the nearest float, so numbers that must stay
// exact belong in ReadAccessorIndices.
bool ReadAccessorValues(GltfData& data, const GltfAccessor& accessor, std::vector<float>& values, std::string& error) {
    return ReadElements(data, accessor, values, error);
}

// The cast to uint32_t keeps a value whole only for unsigned components that are not normalized: a
// normalized UnsignedByte of 200 is 0.78 and would become 0. Callers must settle the component
// type from the layout before they call this.
bool ReadAccessorIndices(GltfData& data, const GltfAccessor& accessor, std::vector<uint32_t>& values,
                         std::string& error) {
    return ReadElements(data, accessor, values, error);
}

// Makes the name used in this file's own messages available to other files, so that both word a
// component type alike.
const char* NameGltfComponent(GltfComponent component) {
    return NameComponent(component);
}

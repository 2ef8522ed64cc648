/*
 * Reads a glTF model, binary or plain JSON, from bytes in memory into a GltfFile that holds its
 * document and its buffers. ReadGltfFile parses the document first, then checks its version, its
 * required extensions and the images it refers to, and loads the buffers last, so no buffer file
 * is opened for a model that fails a check. GlbChunks carries the binary chunk from the parse to
 * the buffers. Every URI that is read as a file goes through ReadUriBytes, which holds it to the
 * model's folder. The first problem ends the reading with one message that starts with the model's
 * path.
 */
#include "GltfFile.h"

#include "ConfinedFileSystem.h"
#include "MessageText.h"
#include "Files.h"

#include "Graphics/DataFormats.h"

#include <cstring>
#include <filesystem>

namespace {

constexpr size_t GlbHeaderSize = 12;
constexpr size_t GlbChunkHeaderSize = 8;
// Compared with a little-endian read, so the file's first byte, 'g' (0x67), is the lowest byte
// here.
constexpr uint32_t GlbMagic = 0x46546C67;        // "glTF"
constexpr uint32_t GlbJsonChunk = 0x4E4F534A;    // "JSON"
constexpr uint32_t GlbBinaryChunk = 0x004E4942;  // "BIN\0"

struct GltfExtension {
    const char* name;
    const char* use;
};

// What each extension that a file may require means to the builder.
const GltfExtension ReadExtensions[] = {
    {"KHR_mesh_quantization", "positions and colours as normalised or plain integers, dequantised"},
    {"EXT_meshopt_compression", "buffer views decoded with meshoptimizer"},
    {"KHR_meshopt_compression", "buffer views decoded with meshoptimizer"},
    {"KHR_draco_mesh_compression", "primitives decoded with Draco"},
    {"KHR_texture_transform", "the base-colour image's coordinates moved, turned and scaled"},
};

// Pointers into the bytes given to ReadGltfFile, not copies: they hold only while that block is
// neither freed nor changed.
struct GlbChunks {
    const uint8_t* json = nullptr;
    size_t jsonSize = 0;
    const uint8_t* binary = nullptr;  // nullptr: the file has no binary chunk
    size_t binarySize = 0;
};

// The chunks, each length held to the bytes that follow it (a reader that trusts a length
// allocates what it claims), then the header's length to the file's.
std::string FindGlbChunks(const ByteBlock& bytes, GlbChunks& chunks) {
    // With these 20 bytes present, the version at byte 4, the length at byte 8 and the first
    // chunk's header can be read without further tests.
    if (bytes.size() < GlbHeaderSize + GlbChunkHeaderSize) {
        return "it is shorter than a binary glTF's header and first chunk";
    }
    const uint32_t version = ReadLittleEndian32(bytes.data() + 4);
    if (version != 2) {
        return "it is binary glTF version " + std::to_string(version) + "; the builder reads version 2";
    }
    // A chunk header is read only when all 8 of its bytes fit. Each turn moves on by at least
    // those 8, so a chunk of length 0 cannot hold the loop in place.
    for (size_t offset = GlbHeaderSize; offset + GlbChunkHeaderSize <= bytes.size();) {
        const uint64_t length = ReadLittleEndian32(bytes.data() + offset);
        const uint32_t type = ReadLittleEndian32(bytes.data() + offset + 4);
        // The loop's condition keeps this from wrapping below zero. In a file of 100 bytes, the
        // chunk at byte 12 has 80 bytes after its header.
        const uint64_t following = bytes.size() - offset - GlbChunkHeaderSize;
        if (length > following) {
            return "its chunk at byte " + std::to_string(offset) + " claims " + std::to_string(length) +
                   " bytes, but only " + std::to_string(following) + " follow";
        }
        const uint8_t* data = bytes.data() + offset + GlbChunkHeaderSize;
        // The first chunk must be the JSON. After it the first binary chunk is taken, and further
        // ones or other types are stepped over.
        if (offset == GlbHeaderSize) {
            if (type != GlbJsonChunk) {
                return "its first chunk is not JSON, as a binary glTF's is";
            }
            chunks.json = data;
            chunks.jsonSize = static_cast<size_t>(length);
        } else if (type == GlbBinaryChunk && !chunks.binary) {
            chunks.binary = data;
            chunks.binarySize = static_cast<size_t>(length);
        }
        offset += GlbChunkHeaderSize + static_cast<size_t>(length);
    }
    // Compared after the chunks, so a file cut off inside a chunk is reported by that chunk, with
    // its offset.
    const uint64_t claimedLength = ReadLittleEndian32(bytes.data() + 8);
    if (claimedLength != bytes.size()) {
        return "its header claims " + std::to_string(claimedLength) + " bytes, but the file holds " +
               std::to_string(bytes.size());
    }
    // An empty string means success; ParseDocument goes on to the JSON only then.
    return std::string();
}

// The JSON chunk is padded with spaces to four bytes; some writers pad with zeros.
size_t TrimPadding(const uint8_t* text, size_t size) {
    while (size > 0 && (text[size - 1] == ' ' || text[size - 1] == '\0')) {
        --size;
    }
    return size;
}

// Gives -1 for a character outside the alphabet. '=' is one of these, which is how DecodeBase64
// refuses padding in the middle.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Standard base64, padded with '=' or not; any other character, or '=' before the end, and
// the text is no base64.
bool DecodeBase64(const std::string& text, size_t start, ByteBlock& bytes) {
    size_t end = text.size();
    // Takes off two '=' at most; a third stays in the text and fails as a digit.
    for (int pad = 0; pad < 2 && end > start && text[end - 1] == '='; ++pad) {
        --end;
    }
    const size_t digits = end - start;
    // One digit left over carries 6 bits, too few for a byte. Text with '=' must also be a
    // multiple of four long, padding included: "TQ==" and "TQ" pass, "TQ=" does not.
    if (digits % 4 == 1 || (end != text.size() && (text.size() - start) % 4 != 0)) {
        return false;
    }
    bytes.clear();
    // The 2 covers a last, incomplete group: 6 digits reserve 5 bytes and make 4.
    bytes.reserve(digits / 4 * 3 + 2);
    uint32_t group = 0;
    int bits = 0;
    for (size_t i = start; i < end; ++i) {
        const int value = Base64Value(text[i]);
        if (value < 0) {
            return false;
        }
        group = (group << 6) | static_cast<uint32_t>(value);
        bits += 6;
        // A byte is taken as soon as 8 bits are waiting, and the mask keeps only the bits left
        // over, so `group` never overflows. For "TWFu", T (19) and W (22) make 1238 in 12 bits:
        // 1238 >> 4 is 77, 'M', and the low 4 bits, 6, wait for the next digit.
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(group >> bits));
            group &= (1u << bits) - 1;
        }
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// A relative URI's path with its %XX escapes undone ("my%20model.bin").
std::string DecodePercentEscapes(const std::string& uri) {
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands, so "100%" is unchanged. The
        // length is tested before the digits are looked at.
        if (uri[i] == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 && HexValue(uri[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
            // Skips the two digits; the loop's own step passes the '%'.
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

// "http://..." and the like: a scheme of letters, digits, '+', '-' or '.' before a ':'.
bool HasScheme(const std::string& uri) {
    const size_t colon = uri.find(':');
    if (colon == std::string::npos || colon < 2) {
        return false;  // "C:" is a drive, not a scheme
    }
    // True only when the first character outside the set is that colon: "a/b:c" has no scheme,
    // because the '/' comes first.
    return uri.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") == colon;
}

std::string FolderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().generic_string();
}

std::string BesideTheModel(const std::string& modelPath, const std::string& uri) {
    const std::string folder = FolderOf(modelPath);
    // A model given without a folder, such as "tower.gltf", must lead to "tower.bin"; joining with
    // "/" would make it "/tower.bin", at the root of the disk.
    return folder.empty() ? DecodePercentEscapes(uri) : folder + "/" + DecodePercentEscapes(uri);
}

// The bytes of a buffer's URI: base64 data, or a file inside the model's folder.
bool ReadUriBytes(const std::string& modelPath, const std::string& uri, const std::string& item, ByteBlock& bytes,
                  std::string& error) {
    if (uri.compare(0, 5, "data:") == 0) {
        const size_t comma = uri.find(',');
        // ";base64" is 7 characters and must end right at the comma. Testing that the comma is at
        // 7 or later keeps the subtraction from wrapping.
        if (comma == std::string::npos || comma < 7 || uri.compare(comma - 7, 7, ";base64") != 0) {
            error = modelPath + ": its " + item + " is a data URI that is not base64";
            return false;
        }
        if (!DecodeBase64(uri, comma + 1, bytes)) {
            error = modelPath + ": its " + item +
                    " is a data URI whose base64 is not valid (only A-Z, a-z, 0-9, "
                    "'+' and '/', and '=' at the end)";
            return false;
        }
        return true;
    }
    // Tested before a path is built, or a web address would be looked for as a file in the model's
    // folder.
    if (HasScheme(uri)) {
        error = modelPath + ": its " + item + " is " + ShowName(uri) + ", which names no file beside the model";
        return false;
    }
    const std::string path = BesideTheModel(modelPath, uri);
    // The test is made on the path with its escapes undone, the same string that is opened below,
    // so "%2e%2e/a.bin" is judged as "../a.bin".
    if (!IsInsideFolder(path, FolderOf(modelPath))) {
        error = modelPath + ": it refers to " + ShowName(path) + ", which lies outside " + NameFolder(FolderOf(modelPath));
        return false;
    }
    std::string problem;
    if (!ReadBinaryFile(path, bytes, problem)) {
        error = modelPath + ": it refers to " + problem;
        return false;
    }
    return true;
}

// A buffer that EXT_meshopt_compression (or its KHR name) marks as a fallback holds nothing
// a decoder needs: every view of it is compressed elsewhere.
bool IsCompressionFallback(const Json& buffer) {
    const Json* extensions = FindMember(buffer, "extensions");
    for (const char* name : {"EXT_meshopt_compression", "KHR_meshopt_compression"}) {
        const Json* extension = extensions ? FindMember(*extensions, name) : nullptr;
        const Json* fallback = extension ? FindMember(*extension, "fallback") : nullptr;
        if (fallback && fallback->is_boolean() && fallback->get<bool>()) {
            return true;
        }
    }
    return false;
}

// Fills file.buffers[index], so the list must already have its full size.
bool ReadBuffer(const GlbChunks& chunks, size_t index, const Json& buffer, GltfFile& file, std::string& error) {
    const std::string item = "buffer " + std::to_string(index);
    const Json* length = FindMember(buffer, "byteLength");
    uint64_t byteLength = 0;
    if (!length || !IsWholeNumber(*length, UINT64_MAX, byteLength)) {
        error = file.path + ": its " + item + " has no byteLength (a whole number)";
        return false;
    }
    GltfBuffer& taken = file.buffers[index];
    // Comes after byteLength is checked but before the uri is looked at: a fallback buffer often
    // has none, and would otherwise be refused below. It returns without setting hasBytes.
    if (IsCompressionFallback(buffer)) {
        return true;
    }
    const Json* uri = FindMember(buffer, "uri");
    if (uri && !uri->is_string()) {
        error = file.path + ": its " + item + "'s uri is not a string";
        return false;
    }
    if (uri && !ReadUriBytes(file.path, uri->get<std::string>(), item, taken.bytes, error)) {
        return false;
    }
    if (!uri) {
        // The binary chunk can stand only for buffer 0; a plain .gltf has no chunk, so there every
        // buffer that is not a fallback needs a uri.
        if (index != 0 || !chunks.binary) {
            error = file.path + ": its " + item +
                    " has no uri, and only the first buffer of a .glb with a binary "
                    "chunk may have none";
            return false;
        }
        taken.bytes.assign(chunks.binary, chunks.binary + chunks.binarySize);
    }
    // More bytes than byteLength are accepted, since a .glb pads its binary chunk to four bytes: a
    // buffer of 10 bytes arrives as 12 and is cut to 10 below.
    if (taken.bytes.size() < byteLength) {
        error = file.path + ": its " + item + " holds " + std::to_string(taken.bytes.size()) +
                " bytes, fewer than its byteLength of " + std::to_string(byteLength);
        return false;
    }
    file.sourceBytes += taken.bytes.size();
    // The test above has shown byteLength to be no more than the size held, so the cast loses
    // nothing and the resize only shortens.
    taken.bytes.resize(static_cast<size_t>(byteLength));
    taken.hasBytes = true;
    return true;
}

bool ReadBuffers(const GlbChunks& chunks, GltfFile& file, std::string& error) {
    const Json* buffers = FindMember(file.document, "buffers");
    // One slot for each buffer in the document's order, so that a view's buffer number works as an
    // index here even where a fallback stays empty.
    file.buffers.resize(ArrayLength(buffers));
    for (size_t i = 0; i < file.buffers.size(); ++i) {
        if (!ReadBuffer(chunks, i, (*buffers)[i], file, error)) {
            return false;
        }
    }
    return true;
}

bool CheckVersion(GltfFile& file, std::string& error) {
    const Json* asset = FindMember(file.document, "asset");
    const Json* version = asset ? FindMember(*asset, "version") : nullptr;
    if (!version || !version->is_string()) {
        error = file.path + ": it has no asset version, which every glTF file states";
        return false;
    }
    const std::string text = version->get<std::string>();
    // The dot is part of the test: "2.0" and "2.1" pass, while "20.0" and a bare "2" are refused.
    if (text.compare(0, 2, "2.") != 0) {
        error = file.path + ": it is glTF " + ShowName(text) + "; the builder reads glTF 2.0 (export it as glTF 2.0)";
        return false;
    }
    return true;
}

bool CheckRequiredExtensions(const GltfFile& file, std::string& error) {
    // Only the required list is checked. An extension that a file uses without requiring it does
    // not stop the reading.
    const Json* required = FindMember(file.document, "extensionsRequired");
    for (size_t i = 0; i < ArrayLength(required); ++i) {
        const Json& name = (*required)[i];
        // An entry that is not a string is turned into its JSON text, so a 7 in the list becomes
        // "7", matches no known name and can be shown in the message.
        const std::string text = name.is_string() ? name.get<std::string>() : name.dump();
        if (!IsReadGltfExtension(text)) {
            error = file.path + ": it requires the glTF extension " + ShowName(text) +
                    ", which the builder does not read; export the model without it (the exporter's or the "
                    "optimiser's option that adds it)";
            return false;
        }
    }
    return true;
}

// The image that texture `textureIndex` shows, if it names one by URI.
const Json* ImageUriOfTexture(const Json& document, const Json& textureInfo) {
    const Json* index = FindMember(textureInfo, "index");
    uint64_t texture = 0;
    uint64_t image = 0;
    const Json* textures = FindMember(document, "textures");
    const Json* images = FindMember(document, "images");
    // Follows the indices from texture to image to uri: index 2 leads to textures[2], whose source
    // 0 leads to images[0]. IsWholeNumber must come before FindItem, because it sets the number
    // that FindItem checks. A broken link gives nullptr, which CheckImageReferences passes over.
    if (!index || !textures || !images || !IsWholeNumber(*index, UINT64_MAX, texture) ||
        !FindItem(*textures, texture)) {
        return nullptr;
    }
    const Json* source = FindMember((*textures)[static_cast<size_t>(texture)], "source");
    if (!source || !IsWholeNumber(*source, UINT64_MAX, image) || !FindItem(*images, image)) {
        return nullptr;
    }
    const Json* uri = FindMember((*images)[static_cast<size_t>(image)], "uri");
    return uri && uri->is_string() ? uri : nullptr;
}

bool IsOutsideTheFolder(const std::string& modelPath, const std::string& uri) {
    if (uri.compare(0, 5, "data:") == 0 || HasScheme(uri)) {
        return false;  // embedded, or nothing on this machine's disk
    }
    return !IsInsideFolder(BesideTheModel(modelPath, uri), FolderOf(modelPath));
}

// Nothing reads the textures, but a model must name no file outside its folder, and an image
// that is named will be copied along with it.
bool CheckImageReferences(const GltfFile& file, std::string& error) {
    static const char* const slots[] = {"baseColorTexture", "metallicRoughnessTexture", "normalTexture",
                                        "occlusionTexture", "emissiveTexture"};
    const Json* materials = FindMember(file.document, "materials");
    for (size_t m = 0; m < ArrayLength(materials); ++m) {
        const Json& material = (*materials)[m];
        const Json* pbr = FindMember(material, "pbrMetallicRoughness");
        for (const char* slot : slots) {
            const Json* info = FindMember(material, slot);
            // glTF keeps the base-colour and metallic-roughness textures inside
            // pbrMetallicRoughness and the other three on the material itself, so both places are
            // tried for each slot.
            info = info ? info : pbr ? FindMember(*pbr, slot) : nullptr;
            const Json* uri = info ? ImageUriOfTexture(file.document, *info) : nullptr;
            if (uri && IsOutsideTheFolder(file.path, uri->get<std::string>())) {
                const Json* name = FindMember(material, "name");
                const std::string named =
                    name && name->is_string() ? "'" + ShowName(name->get<std::string>()) + "'" : std::to_string(m);
                error = file.path + ": its material " + named + " refers to " + ShowName(uri->get<std::string>()) +
                        ", which lies outside " + NameFolder(FolderOf(file.path));
                return false;
            }
        }
    }
    // Covers images that no material above leads to. Materials go first, so an image that one of
    // them uses is reported with the material's name.
    const Json* images = FindMember(file.document, "images");
    for (size_t i = 0; i < ArrayLength(images); ++i) {
        const Json* uri = FindMember((*images)[i], "uri");
        if (uri && uri->is_string() && IsOutsideTheFolder(file.path, uri->get<std::string>())) {
            error = file.path + ": its image " + std::to_string(i) + " refers to " + ShowName(uri->get<std::string>()) +
                    ", which lies outside " + NameFolder(FolderOf(file.path));
            return false;
        }
    }
    return true;
}

bool ParseDocument(const ByteBlock& bytes, GlbChunks& chunks, GltfFile& file, std::string& error) {
    std::string problem;
    // The size is tested before the four bytes are read. Anything shorter, or without the magic,
    // is taken as JSON text.
    const bool binary = bytes.size() >= 4 && ReadLittleEndian32(bytes.data()) == GlbMagic;
    if (binary) {
        problem = FindGlbChunks(bytes, chunks);
    } else {
        chunks.json = bytes.data();
        chunks.jsonSize = bytes.size();
    }
    // When the chunks were refused, chunks.json may still be nullptr, so the parse must not run.
    if (problem.empty()) {
        ParseGltfJson(reinterpret_cast<const char*>(chunks.json),
                      binary ? TrimPadding(chunks.json, chunks.jsonSize) : chunks.jsonSize, file.document, problem);
    }
    if (!problem.empty()) {
        error = file.path + ": " + problem;
        return false;
    }
    return true;
}

}  // namespace

// Empty when the URI is embedded data or has a scheme, and so names no file on disk. For
// "models/tower.gltf", "my%20model.bin" gives "models/my model.bin".
std::string GltfUriFilePath(const std::string& modelPath, const std::string& uri) {
    return uri.compare(0, 5, "data:") == 0 || HasScheme(uri) ? std::string() : BesideTheModel(modelPath, uri);
}

// Gives code outside this file the reading that buffers get, with the same folder rule and
// messages; `item` is how the message names what was being read.
bool ReadGltfUriBytes(const std::string& modelPath, const std::string& uri, const std::string& item, ByteBlock& bytes,
                      std::string& error) {
    return ReadUriBytes(modelPath, uri, item, bytes, error);
}

// The name must match exactly, letter case included; a new entry in ReadExtensions is enough to
// let a file require it.
bool IsReadGltfExtension(const std::string& name) {
    for (const GltfExtension& extension : ReadExtensions) {
        if (name == extension.name) {
            return true;
        }
    }
    return false;
}

bool ReadGltfFile(const std::string& path, const ByteBlock& bytes, GltfFile& file, std::string& error) {
    file.path = path;
    GlbChunks chunks;
    if (!ParseDocument(bytes, chunks, file, error)) {
        return false;
    }
    // Starts the total with the model's own size, replacing what was there. It must come before
    // ReadBuffers, which adds the size of each buffer it loads.
    file.sourceBytes = bytes.size();
    return CheckVersion(file, error) && CheckRequiredExtensions(file, error) && CheckImageReferences(file, error) &&
           ReadBuffers(chunks, file, error);
}

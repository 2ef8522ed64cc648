// A glTF 2.0 file as it lies on disk: a .gltf's JSON, or a .glb's chunks (a 12-byte header
// of magic, version and length, then chunks of a length, a type and the data: the JSON, then
// optionally the binary buffer), each length checked against the bytes the file holds; and
// the bytes of every buffer, each from a base64 `data:` URI checked character by character,
// from a file beside the model (inside its folder once ".." and links are resolved, as for
// every file a model names), or from the .glb's binary chunk. The bytes of a file or chunk
// beyond a buffer's byteLength are not part of it.
//
// The file is refused when its asset version is not 2.x, when its extensionsRequired names
// an extension that the builder does not read (naming it), or when an image that a material
// or the file names lies outside the model's folder.
#pragma once

#include "ByteWriter.h"
#include "GltfJson.h"

#include <string>
#include <vector>

struct GltfBuffer {
    ByteBlock bytes;        // byteLength of them
    bool hasBytes = false;  // false for the stand-in buffer of a compressed file, which has none
};

struct GltfFile {
    std::string path;
    Json document;
    std::vector<GltfBuffer> buffers;
    uint64_t sourceBytes = 0;  // of the model's file and its buffers: what its counts must fit in
};

// The problem names the file ("PATH: what").
// `bytes` are the model file's own.
bool ReadGltfFile(const std::string& path, const ByteBlock& bytes, GltfFile& file, std::string& error);

// The bytes that a URI names: base64 `data:`, or a file inside the model's folder. `item`
// names what has the URI in problems ("image 2").
// The file that a URI names, beside the model; empty for a data: URI or another scheme.
std::string GltfUriFilePath(const std::string& modelPath, const std::string& uri);
bool ReadGltfUriBytes(const std::string& modelPath, const std::string& uri, const std::string& item, ByteBlock& bytes,
                      std::string& error);

// The extensions that the builder reads, and those whose meaning it need not know, as a
// producer names them in extensionsRequired.
bool IsReadGltfExtension(const std::string& name);

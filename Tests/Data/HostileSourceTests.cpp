// Sources as they come from the internet and from other people's tools: what the builder
// refuses, in its own words, instead of reading outside the asset folder, hanging, crashing,
// or writing NaN into data/; and output that is whole or untouched.
#include "DataTestSupport.h"
#include "ModelFormats.h"
#include "ModelImport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>

namespace fs = std::filesystem;

namespace {

// The exit code of a build or an inspection in which something was refused. Tests compare with
// this exact number rather than with "not zero": a command that `timeout` has to end exits with
// 124, so a hang cannot pass for a refusal.
constexpr int ExitProblem = 1;

// The text is copied byte for byte, so binary files made in a std::string go through here too. A
// literal with zeros inside must be given its length when the string is made, as in
// std::string("\0\0\0", 3), or it ends at the first zero.
void WriteText(const std::string& path, const std::string& text) {
    WriteFileOrFail(path, ByteBlock(text.begin(), text.end()));
}

// Nine floats of 4 bytes, so 36 bytes: the number that WriteIndexedGltf writes out as the length
// of its first buffer view and the offset of its second. Changing the vertices here changes those
// two, and the vertex numbers and coordinates in the expected messages.
const ByteBlock TrianglePositions = FloatBytes({0, 0, 0, 1, 0, 0, 0, 1, 0});

// A glTF whose one mesh, "Tri", is the non-indexed triangles of `positions`, placed by `nodes`
// (node 0 is the scene's root); the buffer is at `bufferUri`, or embedded when that is empty.
std::string TriangleGltf(const std::string& nodes, const std::string& bufferUri = "",
                         const ByteBlock& positions = TrianglePositions, const std::string& extras = "0") {
    // A VEC3 of floats takes 12 bytes, so the default 36 bytes give a count of 3. The division
    // drops a remainder: `positions` must hold whole vertices, and three of them for each
    // triangle, for the document to describe its buffer truly.
    const std::string count = std::to_string(positions.size() / 12);
    const std::string size = std::to_string(positions.size());
    // An embedded buffer needs no second file, which leaves the geometry or the JSON as the one
    // thing under test. With a URI, `positions` is not written anywhere; it still gives the count
    // and the sizes, so the caller must put the same bytes where the URI points.
    const std::string uri = bufferUri.empty() ? "data:application/octet-stream;base64," + Base64(positions) : bufferUri;
    // The closing brace is the last character of the text, and GltfImageUpTheTree relies on that:
    // it cuts the brace off and appends more members. `nodes` and `extras` go in as raw JSON, so a
    // caller can nest or malform them as it likes.
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": )" + nodes +
           R"(, "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0}}]}],)"
           R"( "accessors": [{"bufferView": 0, "componentType": 5126, "count": )" + count +
           R"(, "type": "VEC3"}], "bufferViews": [{"buffer": 0, "byteLength": )" + size +
           R"(}], "buffers": [{"byteLength": )" + size + R"(, "uri": ")" + uri + R"("}], "extras": )" + extras + "}";
}

std::string Repeat(const std::string& text, int times) {
    // Zero or fewer times gives an empty string. The deep cases call this twice, once for the
    // opening marks and once for the closing ones, so that the text is balanced and its depth
    // alone is wrong.
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

// Node i has node i + 1 as its only child; the last one holds the mesh.
std::string NodeChain(int length) {
    std::string nodes = "[";
    // The loop writes all nodes but the last, each with its trailing comma, and the return adds
    // the one with the mesh. A length of 3 gives [{"children": [1]},{"children": [2]},{"mesh":
    // 0}]; a length of 1 skips the loop and gives the mesh node alone.
    for (int i = 0; i + 1 < length; ++i) {
        nodes += R"({"children": [)" + std::to_string(i + 1) + "]},";
    }
    return nodes + R"({"mesh": 0}])";
}

// Node 0 holding `count` children, each of which places mesh 0 (or, when `placing` is false,
// nothing but the first).
std::string NodeFan(int count, bool placing = true) {
    // A count of 2 gives [{"children": [1,2]}, {"mesh": 0}, {"mesh": 0}], one node more than the
    // count: 70000 children make the 70001 nodes of ManyEmptyNodes. The count must be at least 1,
    // since it is the last child that closes the list and node 0.
    std::string nodes = R"([{"children": [)";
    for (int i = 1; i <= count; ++i) {
        nodes += std::to_string(i) + (i < count ? "," : "]}");
    }
    for (int i = 1; i <= count; ++i) {
        // The first child keeps the mesh even when the others are empty, so that the model has
        // something to show and is refused for its number of nodes, not for being empty.
        nodes += placing || i == 1 ? R"(, {"mesh": 0})" : ", {}";
    }
    return nodes + "]";
}

// Meshes/m.gltf: one mesh, "Tri", of the three vertices of TrianglePositions and `indexCount`
// one-byte indices 0, 1, 2, 0, 1, ... of primitive `mode` (4 triangles, 1 lines), placed by
// `nodes`; the buffer is Meshes/m.bin.
void WriteIndexedGltf(const std::string& meshes, const std::string& nodes, size_t indexCount, int mode = 4) {
    // Positions come first and the indices follow from byte 36, in a copy, because
    // TrianglePositions is shared by the whole file.
    ByteBlock buffer = TrianglePositions;
    for (size_t i = 0; i < indexCount; ++i) {
        // The remainder keeps each index at 0, 1 or 2, within the three vertices, whatever the
        // count. One byte per corner lets a file of about 1.5 MB go past the limit on corners, so
        // the file's size alone gives no warning of the work it asks for.
        buffer.push_back(static_cast<uint8_t>(i % 3));
    }
    // The name is fixed because the document below refers to it by "m.bin". A test that wants
    // several such models in one folder has to write them apart and move them, as
    // MeshesBeyondTheBuildsBudgetAreRefused does.
    WriteFileOrFail(meshes + "/m.bin", buffer);
    const std::string count = std::to_string(indexCount);
    const std::string primitive =
        R"({"attributes": {"POSITION": 0}, "indices": 1, "mode": )" + std::to_string(mode) + "}";
    const std::string accessors = R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}, )"
                                  R"({"bufferView": 1, "componentType": 5121, "count": )" +
                                  count + R"(, "type": "SCALAR"}])";
    const std::string views =
        R"([{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": )" + count + "}]";
    // The buffer's byteLength is taken from the finished buffer, 36 plus one byte per index, so it
    // agrees with the two views: 600 indices give 636. The model is then well formed, and what it
    // is refused for is its size.
    WriteText(meshes + "/m.gltf", R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": )" +
                                      nodes + R"(, "meshes": [{"name": "Tri", "primitives": [)" + primitive +
                                      R"(]}], "accessors": )" + accessors + R"(, "bufferViews": )" + views +
                                      R"(, "buffers": [{"byteLength": )" + std::to_string(buffer.size()) +
                                      R"(, "uri": "m.bin"}]})");
}

// It names the material Red but no library. Cases put a line of their own before it, so messages
// about that line say ":1", and a case that wants the colour has to supply a library defining Red.
const char* const TriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Red\nf 1 2 3\n";

// An OBJ triangle after a first line of KEYWORD and `count` words: corners 1 to 3 over and over
// for "f", else w1 ... wN.
void WriteObjWithLongLine(const std::string& path, const std::string& keyword, int count) {
    // The keyword is a word of the line too: "mtllib" with a count of 5000 makes the 5001 words of
    // the expected message. For "f" the line stands before the first "v", so its corners name
    // vertices not yet given; the message shows that the number of corners is what is refused.
    std::string line = keyword;
    for (int i = 1; i <= count; ++i) {
        line += (keyword == "f" ? " " + std::to_string(i % 3 + 1) : " w" + std::to_string(i));
    }
    WriteText(path, line + "\n" + TriangleObj);
}

// One face of this many corners round a circle: convex, counter-clockwise.
void WritePolygonObj(const std::string& path, int corners) {
    std::string vertices;
    std::string face = "f";
    for (int i = 0; i < corners; ++i) {
        const double angle = 2 * M_PI * i / corners;
        vertices += "v " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) + " 0\n";
        face += " " + std::to_string(i + 1);
    }
    WriteText(path, vertices + face + "\n");
}

// green-quad.fbx with more objects and connections.
std::string GreenQuadFbxWith(const std::string& objects, const std::string& connections) {
    // Both section headings must stand in the file exactly as spelt here, two spaces included. The
    // numbers 16 and 12 are the lengths of those headings with their newline, so the new text
    // becomes the first entry inside the braces. If a heading were missing, npos + 16 would wrap
    // round to 15 and put the text elsewhere without an error.
    const ByteBlock quad = ReadFileOrFail(SourcePath("Tests/Data/Models/green-quad.fbx"));
    std::string fbx(quad.begin(), quad.end());
    // The connections go in first, and the second search runs on the altered string, so neither
    // insertion works from a stale offset. An empty string for either leaves that section as it
    // is.
    fbx.insert(fbx.find("Connections:  {\n") + 16, connections);
    return fbx.insert(fbx.find("Objects:  {\n") + 12, objects);
}

// A binary FBX (version 7400) of nothing but these "OO" connections, child then parent.
std::string BinaryFbxOfConnections(const std::vector<std::pair<int64_t, int64_t>>& connections) {
    // The four bytes are copied in the host's order, which has to be little-endian, as binary FBX
    // stores its numbers.
    auto number = [](uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
    // A record of nothing but zeros ends a list of records. In this version it is 13 bytes: three
    // 4-byte numbers and a name length of 0.
    const std::string closer(13, '\0');
    // The signature has zeros inside, hence the explicit length of 23. With the version number the
    // header is 27 bytes long.
    const std::string header = std::string("Kaydara FBX Binary  \0\x1a\0", 23) + number(7400);
    std::string records;
    // Records give their ends as offsets from the start of the file, so the position of the first
    // nested one must be known beforehand: 27 bytes of header, 13 for the fixed part of the outer
    // record and 11 for its name, "Connections", make 51.
    const uint32_t first = static_cast<uint32_t>(header.size() + 13 + 11);
    for (const auto& connection : connections) {
        // A string property is 'S', a 4-byte length and the characters; a 64-bit number is 'L' and
        // 8 bytes. "OO" takes 7 bytes and the two ids 9 each, which makes the 25 written below as
        // the properties' length.
        std::string properties = std::string("S\2\0\0\0OOL", 8);
        properties.append(reinterpret_cast<const char*>(&connection.first), 8).append("L");
        properties.append(reinterpret_cast<const char*>(&connection.second), 8);
        // 14 is the record's own head: end, property count and property length of 4 bytes each,
        // the name's length and the one-letter name. The first connection therefore ends at 51 +
        // 14 + 25 = 90, where the second begins.
        const uint32_t end = first + static_cast<uint32_t>(records.size()) + 14 + 25;
        // The literals "\x01" and "C" are kept apart because C is a hexadecimal digit: joined,
        // they would be the single byte 0x1C.
        records += number(end) + number(3) + number(25) + "\x01" "C" + properties;
    }
    // The outer record ends after the zeros that close its list, so they count here: three
    // connections of 39 bytes give 51 + 117 + 13 = 181. The second run of zeros, after that end,
    // closes the list of top-level records.
    const uint32_t end = first + static_cast<uint32_t>(records.size() + closer.size());
    return header + number(end) + number(0) + number(0) + "\x0b" "Connections" + records + closer + closer;
}

// Tests/Data/Models/yellow-tent.dae with one text replaced, as Meshes/m.dae.
void WriteAlteredTent(const std::string& meshes, const std::string& text, const std::string& replacement) {
    const ByteBlock bytes = ReadFileOrFail(SourcePath("Tests/Data/Models/yellow-tent.dae"));
    std::string tent(bytes.begin(), bytes.end());
    // The first occurrence alone is replaced. It must exist, as replace() throws std::out_of_range
    // for a position of npos. Expected messages give line numbers of the altered file, so a
    // replacement that adds or removes a newline would shift them.
    WriteText(meshes + "/m.dae", tent.replace(tent.find(text), text.size(), replacement));
}

// Its text, with '@' standing for the model's folder.
std::string InFolder(std::string text, const std::string& folder) {
    // The search resumes behind the folder just put in, so an '@' in the folder's own name is not
    // replaced again and the loop ends. For the folder /tmp/t, "@/m.ply: is" becomes
    // "/tmp/t/m.ply: is"; a text without '@' comes back unchanged.
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + folder.size())) {
        text.replace(at, 1, folder);
    }
    return text;
}

// On success `error` is expected to be empty; the test compares it in both cases.
struct ImportResult {
    bool imported;
    std::string error;
};

// Imports Meshes/NAME (already written) under a default colour.
ImportResult Import(const std::string& meshes, const std::string& name) {
    // The settings file is named by the model's stem, m.gltf to m.import.txt. Without a default
    // colour, a model that brings none is refused for its lack of colours, which would hide the
    // message a case is about.
    WriteText(meshes + "/" + fs::path(name).stem().string() + ".import.txt", "default-colour 1 1 1\n");
    MeshData mesh;
    std::vector<std::string> warnings;
    std::string error;
    // The import runs inside the test program, with no time limit of its own, so an input that
    // hangs or crashes the reader takes the whole run with it. Inputs meant to do that go through
    // the command instead, in HostileBuildTest. Warnings are collected but not looked at.
    const bool imported = ImportModel(meshes + "/" + name, mesh, warnings, error);
    return {imported, error};
}

// `write` is a plain function pointer, so the lambdas of the tables can capture nothing: what they
// need comes from the folder they are given and from the constants of this file.
struct HostileModel {
    const char* name;
    const char* file;  // in Meshes/, which `write` fills; the folder above it is outside
    void (*write)(const std::string& meshes);
    const char* expectedError;  // '@' is the Meshes folder; empty: the model is imported
};

const HostileModel HostileReferences[] = {
    {"GltfBufferUpTheTree", "m.gltf",
     [](const std::string& meshes) {
         // The outside file exists and holds just the bytes that the model asks for, so a builder
         // that followed the path would import the model; the place of the file is the sole reason
         // to refuse it.
         WriteFileOrFail(meshes + "/../outside.bin", TrianglePositions);
         WriteText(meshes + "/m.gltf", TriangleGltf(R"([{"mesh": 0}])", "../outside.bin"));
     },
     "@/m.gltf: it refers to @/../outside.bin, which lies outside the folder @"},
    {"GltfBufferLinkedOutside", "m.gltf",
     [](const std::string& meshes) {
         WriteFileOrFail(meshes + "/../outside.bin", TrianglePositions);
         // A link's relative target is resolved from the folder that holds the link, so this leads
         // to the file above Meshes. The name "inside.bin" looks harmless as text; the target
         // shows only once links are resolved.
         fs::create_symlink("../outside.bin", meshes + "/inside.bin");
         WriteText(meshes + "/m.gltf", TriangleGltf(R"([{"mesh": 0}])", "inside.bin"));
     },
     "@/m.gltf: it refers to @/inside.bin, which lies outside the folder @"},
    {"GltfImageUpTheTree", "m.gltf",
     [](const std::string& meshes) {
         std::string gltf = TriangleGltf(R"([{"mesh": 0}])");
         // 16 is the length of the text searched for, up to and including the brace that opens the
         // primitive. Putting the material right behind that brace needs no knowledge of what
         // follows it.
         gltf.replace(gltf.find(R"("primitives": [{)"), 16, R"("primitives": [{"material": 0, )");
         // The document's last brace is dropped and written again after the added members. No
         // paint.png is written anywhere: the expected message is about where the path leads, not
         // about a file that cannot be found.
         WriteText(meshes + "/m.gltf",
                   gltf.substr(0, gltf.size() - 1) +
                       R"(, "materials": [{"name": "Painted", "pbrMetallicRoughness": {"baseColorTexture": )"
                       R"({"index": 0}}}], "textures": [{"source": 0}], "images": [{"uri": "../../paint.png"}]})");
     },
     "@/m.gltf: its material 'Painted' refers to ../../paint.png, which lies outside the folder @"},
    {"GltfBufferInASubfolder", "m.gltf",
     [](const std::string& meshes) {
         // The path climbs with ".." and comes back, ending inside Meshes. It is accepted, so the
         // check has to judge where a path ends up and not refuse it for containing "..".
         fs::create_directory(meshes + "/buffers");
         WriteFileOrFail(meshes + "/buffers/triangle.bin", TrianglePositions);
         WriteText(meshes + "/m.gltf", TriangleGltf(R"([{"mesh": 0}])", "buffers/../buffers/triangle.bin"));
     },
     ""},
    {"ObjLibraryUpTheTree", "m.obj",
     [](const std::string& meshes) {
         WriteText(meshes + "/../outside.mtl", "newmtl Red\nKd 1 0 0\n");
         WriteText(meshes + "/m.obj", std::string("mtllib ../outside.mtl\n") + TriangleObj);
     },
     "@/m.obj:1: the material library ../outside.mtl lies outside the folder @"},
    {"ObjLibraryLinkedToADevice", "m.obj",
     [](const std::string& meshes) {
         // The expected words are those for a file outside the folder, not those for a device:
         // where the link leads is judged before the kind of file. Reading /dev/zero would never
         // come to an end.
         fs::create_symlink("/dev/zero", meshes + "/zero.mtl");
         WriteText(meshes + "/m.obj", std::string("mtllib zero.mtl\n") + TriangleObj);
     },
     "@/m.obj:1: the material library zero.mtl lies outside the folder @"},
    {"ObjLibraryIsAFifo", "m.obj",
     [](const std::string& meshes) {
         // ASSERT_EQ returns from this lambda only. The test body therefore asks HasFatalFailure()
         // after calling it, or it would go on to import a model whose FIFO was never made.
         ASSERT_EQ(mkfifo((meshes + "/fifo.mtl").c_str(), 0600), 0);
         WriteText(meshes + "/m.obj", std::string("mtllib fifo.mtl\n") + TriangleObj);
     },
     "@/m.obj:1: the material library @/fifo.mtl: is not a regular file (a FIFO, a device or a socket), which the "
     "builder does not read"},
    {"GltfBufferIsAFifo", "m.gltf",
     [](const std::string& meshes) {
         ASSERT_EQ(mkfifo((meshes + "/fifo.bin").c_str(), 0600), 0);
         WriteText(meshes + "/m.gltf", TriangleGltf(R"([{"mesh": 0}])", "fifo.bin"));
     },
     "@/m.gltf: it refers to @/fifo.bin: is not a regular file (a FIFO, a device or a socket), which the builder "
     "does not read"},
    {"ModelIsAFifo", "m.ply",
     [](const std::string& meshes) { ASSERT_EQ(mkfifo((meshes + "/m.ply").c_str(), 0600), 0); },
     "@/m.ply: is not a regular file (a FIFO, a device or a socket), which the builder does not read"},
    // The tent's diffuse colour from an image (COLLADA's <init_from>) that is cut short.
    {"ColladaTextureCutShort", "m.dae",
     [](const std::string& meshes) {
         ByteBlock image = QuadPng();
         // The PNG of 76 bytes loses its last 20, leaving the 56 of the message. The size of 2 x 2
         // stands near the start of a PNG and survives, so the image still claims its texels.
         image.resize(image.size() - 20);
         WriteFileOrFail(meshes + "/tent.png", image);
         const ByteBlock bytes = ReadFileOrFail(SourcePath("Tests/Data/Models/yellow-tent.dae"));
         std::string tent(bytes.begin(), bytes.end());
         const std::string colour = R"(<color sid="diffuse">1 1 0 1</color>)";
         tent.replace(tent.find(colour), colour.size(), R"(<texture texture="tent_png" texcoord="UVMap"/>)");
         // 17 is the length of "<library_effects>", which is put back at the end of the
         // replacement, so the image library lands just before it and the effects stay as they
         // were.
         tent.replace(tent.find("<library_effects>"), 17,
                      R"(<library_images><image id="tent_png"><init_from>tent.png</init_from></image>)"
                      R"(</library_images><library_effects>)");
         WriteText(meshes + "/m.dae", tent);
     },
     "@/m.dae: the image 'tent.png' claims 2 x 2 texels, which its 56 bytes cannot hold: it is cut short or damaged"},
};

// The nesting limit of 256 is tried from both sides for glTF: a chain of 256 nodes, 0 to 255, is
// imported, and in the longer one node 256 is the first refused. Depths of 100,000 and more matter
// because a reader that recurses once per level needs stack for each of them. Other cases here
// have lengths, counts or links that the rest of the file contradicts.
const HostileModel DeepModels[] = {
    {"GltfNodesNestedAtTheLimit", "m.gltf",
     [](const std::string& meshes) { WriteText(meshes + "/m.gltf", TriangleGltf(NodeChain(256))); }, ""},
    {"GltfNodesNestedDeeper", "m.gltf",
     [](const std::string& meshes) { WriteText(meshes + "/m.gltf", TriangleGltf(NodeChain(100000))); },
     "@/m.gltf: glTF node 256 lies deeper than 256 levels in the node tree"},
    {"GltfArraysNestedDeeper", "m.gltf",
     [](const std::string& meshes) {
         // The brackets go into "extras", which may hold any JSON, so the document is valid apart
         // from its depth. The empty URI keeps the buffer embedded.
         WriteText(meshes + "/m.gltf",
                   TriangleGltf(R"([{"mesh": 0}])", "", TrianglePositions, Repeat("[", 200000) + Repeat("]", 200000)));
     },
     "@/m.gltf: its JSON nests deeper than 256 levels"},
    {"GltfNodeItsOwnAncestor", "m.gltf",
     [](const std::string& meshes) {
         // Node 0 leads to 1 and 1 back to 0. A walk down the tree without a check for this would
         // not end.
         WriteText(meshes + "/m.gltf", TriangleGltf(R"([{"children": [1], "mesh": 0}, {"children": [0]}])"));
     },
     "@/m.gltf: glTF node 0 is its own ancestor"},
    {"GltfNodeOfTwoParents", "m.gltf",
     [](const std::string& meshes) {
         // No loop here: node 2 is reached from 0 directly and again through 1. Repeated at each
         // level, such sharing would double the placements every time, so a node may have one
         // parent only.
         WriteText(meshes + "/m.gltf", TriangleGltf(R"([{"children": [1, 2]}, {"children": [2]}, {"mesh": 0}])"));
     },
     "@/m.gltf: glTF node 2 is a child of two nodes"},
    {"GlbChunkLongerThanTheFile", "m.glb",
     [](const std::string& meshes) {
         // This text is 29 bytes long, the number in the expected message. Total length and chunk
         // length come to 20 bytes of headers, so the total is 49, small enough for the single
         // byte written below with three zeros after it.
         const std::string json = R"({"asset": {"version": "2.0"}})";
         // Header: magic, version 2, total length; then the JSON chunk's length and type.
         WriteText(meshes + "/m.glb", std::string("glTF\x02\0\0\0", 8) + static_cast<char>(20 + json.size()) +
                                          std::string("\0\0\0\xFF\xFF\xFF\xFFJSON", 11) + json);
     },
     "@/m.glb: its chunk at byte 12 claims 4294967295 bytes, but only 29 follow"},
    {"GlbChunkLongerThanTheFileWhoseHeaderClaimsNothing", "m.glb",
     [](const std::string& meshes) {
         // The chunk's length is stored low byte first: 02 40 02 80 is 0x80024002, or 2147631106.
         // It follows 12 bytes of header whose total is 0, so a check against the header's claim
         // would learn nothing; the 2 bytes that really follow are what counts.
         WriteText(meshes + "/m.glb", std::string("glTF\x02\0\0\0\0\0\0\0\x02\x40\x02\x80JSON{}", 22));
     },
     "@/m.glb: its chunk at byte 12 claims 2147631106 bytes, but only 2 follow"},
    // A .gltf that is no JSON: assimp's format detection reads past the end of what it takes
    // of such bytes, and loops or crashes as what lies beyond them leads it.
    {"GltfThatIsNoJson", "m.gltf",
     [](const std::string& meshes) {
         WriteText(meshes + "/m.gltf", std::string("gindexarraylTF\x02\0\x01", 17) + std::string(10, '\0') +
                                           std::string(7, '\xff') + "{" + std::string(79, '\0') + "\x08" +
                                           std::string(15, '\0') + std::string("\x80\x02\0\0@\x02\0a", 8));
     },
     "@/m.gltf: its JSON does not begin with '{', as a glTF document does"},
    {"ColladaNodesNestedDeeper", "m.dae",
     [](const std::string& meshes) {
         // Two traps for a scanner that counts tags: the comment holds tags that are never closed,
         // and the attribute a>b has a '>' inside its quotes. Taking either for markup would give
         // a wrong depth or a false complaint about an open element.
         WriteText(meshes + "/m.dae", R"(<?xml version="1.0"?><COLLADA version="1.4.1"><library_visual_scenes>)"
                                      R"(<visual_scene id="s"><!-- <a> <b> -->)" +
                                          Repeat(R"(<node name="a>b">)", 100000) + Repeat("</node>", 100000) +
                                          R"(</visual_scene></library_visual_scenes><scene>)"
                                          R"(<instance_visual_scene url="#s"/></scene></COLLADA>)");
     },
     "@/m.dae: its XML elements nest deeper than 256 levels"},
    {"BinaryFbxRecordsNestedDeeper", "m.fbx",
     [](const std::string& meshes) {
         // The header, then records of a 4-byte end offset, property count and length, a
         // name of one letter, each holding the next, and each list closed by 13 zeros.
         constexpr uint32_t depth = 100000;
         // 14 bytes for three 4-byte numbers, the name's length and one letter. With the 13 zeros
         // that close its list, each level adds 27 bytes to the file.
         constexpr uint32_t recordSize = 14;
         constexpr uint32_t closerSize = 13;
         std::string fbx = std::string("Kaydara FBX Binary  \0\x1a\0", 23) + std::string("\xE8\x1C\0\0", 4);
         for (uint32_t level = 0; level < depth; ++level) {
             // A record ends behind all that it holds: from where it starts, 27 bytes for itself
             // and for each level still to come. The outermost starts at 27 and ends at 27 + 27 *
             // 100000 = 2700027; the innermost ends 27 bytes after its own start.
             const uint32_t end = static_cast<uint32_t>(fbx.size()) + (recordSize + closerSize) * (depth - level);
             // The eight zeros are the property count and the properties' length. "\x01" and "A"
             // are separate literals because A would otherwise be read as part of the hexadecimal
             // escape.
             fbx.append(reinterpret_cast<const char*>(&end), 4).append(8, '\0').append("\x01" "A");
         }
         // One closer for each record's list and one more for the list at the top of the file.
         WriteText(meshes + "/m.fbx", fbx + std::string(closerSize * (depth + 1), '\0'));
     },
     "@/m.fbx: its records nest deeper than 256 levels"},
    {"PlyWithoutTheEndOfItsHeader", "m.ply",
     [](const std::string& meshes) {
         // The last header line is "end_headers", with an s. Matching only the beginning of the
         // line would accept it.
         WriteText(meshes + "/m.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nend_headers\n0\n");
     },
     "@/m.ply: its header has no end_header line"},
    {"PlyHeaderLineThatPlyHasNot", "m.ply",
     [](const std::string& meshes) {
         WriteText(meshes + "/m.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                      "property fty float y\nend_header\n0 0\n1 0\n0 1\n");
     },
     "@/m.ply: its header line 5 is none that PLY has (format, element, property, comment or obj_info)"},
    {"PlyElementWithoutPropertiesBeyondTheFile", "m.ply",
     [](const std::string& meshes) {
         // The element has no properties, so its items have no size to multiply the count by; the
         // count is held against the bytes that are left, here the three newlines after
         // end_header.
         WriteText(meshes + "/m.ply", "ply\nformat ascii 1.0\nelement face 799522\nend_header\n\n\n\n");
     },
     "@/m.ply: its element 'face' claims 799522 items, more than the 3 bytes after its header hold"},
    // A text PLY's line that is not the item it stands for: assimp's reader corrupts its heap
    // on such lines.
    {"PlyTextItemOfAnotherShape", "m.ply",
     [](const std::string& meshes) {
         WriteText(meshes + "/m.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                      "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                                      "end_header\n0 0 0\n1 0 0 0 255\n0 1 0\n3 0 1 2\n");
     },
     "@/m.ply: its line 11 is not item 2 of its element 'vertex' (a number for each property; for a list, its "
     "count and as many numbers)"},
    // A list's count is bounded by the bytes left before anything is kept for its values.
    {"PlyListLongerThanTheFile", "m.ply",
     [](const std::string& meshes) {
         std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
                           "property float y\nproperty float z\nelement face 1\n"
                           "property list int int vertex_indices\nend_header\n";
         const ByteBlock positions = FloatBytes({0, 0, 0, 1, 0, 0, 0, 1, 0});
         ply.append(positions.begin(), positions.end());
         // The first number is the list's count, which the header declares as an int; a uchar
         // could claim no more than 255. The three that follow are the 12 bytes left in the
         // message.
         const int32_t corners[] = {500000000, 0, 1, 2};
         WriteText(meshes + "/m.ply", ply.append(reinterpret_cast<const char*>(corners), sizeof corners));
     },
     "@/m.ply: item 1 of its element 'face' claims a list of 500000000 values, more than the 12 bytes left hold"},
    {"PlyCornersOfAFloatType", "m.ply",
     [](const std::string& meshes) {
         // 1e300 fits no integer type, and converting such a value is undefined in C++, so the
         // type in the header is refused before a corner is converted.
         WriteText(meshes + "/m.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                      "property float z\nelement face 1\nproperty list uchar float vertex_indices\n"
                                      "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 1e300\n");
     },
     "@/m.ply: its list vertex_indices holds numbers of a floating-point type, not vertex numbers"},
    {"PlyThatIsNoPly", "m.ply",
     [](const std::string& meshes) {
         WriteText(meshes + "/m.ply", "format ascii 1.0\nelement vertex 1\nproperty float x\nend_header\n0\n");
     },
     "@/m.ply: it does not begin with the line 'ply'"},
    {"PlyCountBeyondTheFile", "m.ply",
     [](const std::string& meshes) {
         // Four bytes of data against a count of 4,000,000,000. The count still fits in 32 bits,
         // but four times it does not, so a size worked out in 32 bits would come out wrong.
         WriteText(meshes + "/m.ply", "ply\nformat binary_little_endian 1.0\nelement vertex 4000000000\n"
                                      "property float x\nend_header\n0123");
     },
     "@/m.ply: its element 'vertex' claims 4000000000 items, more than the 4 bytes after its header hold"},
    {"ColladaIndexThatIsNoNumber", "m.dae",
     [](const std::string& meshes) {
         WriteText(meshes + "/m.dae",
                   R"(<?xml version="1.0"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1"><library_geometries>)"
                   R"(<geometry id="g"><mesh><source id="s"><float_array id="a" count="9">0 0 0 1 0 0 0 1 0</float_array>)"
                   R"(<technique_common><accessor source="#a" count="3" stride="3"><param name="X" type="float"/>)"
                   R"(<param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common>)"
                   R"(</source><vertices id="v"><input semantic="POSITION" source="#s"/></vertices>
<triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2z</p></triangles></mesh>)"
                   R"(</geometry></library_geometries><library_visual_scenes><visual_scene id="s1"><node id="n">)"
                   R"(<instance_geometry url="#g"/></node></visual_scene></library_visual_scenes><scene>)"
                   R"(<instance_visual_scene url="#s1"/></scene></COLLADA>)");
     },
     "@/m.dae: its index list <p> on line 3 holds something other than whole numbers"},
    {"FbxObjectItsOwnParent", "m.fbx",
     [](const std::string& meshes) { WriteText(meshes + "/m.fbx", GreenQuadFbxWith("", "\tC:\"OO\" , 2000 ,2000\n")); },
     "@/m.fbx: its object 2000 is connected below itself"},
    {"FbxObjectsChainedDeeper", "m.fbx",
     [](const std::string& meshes) {
         std::string objects;
         std::string connections;
         // Object 10001 hangs from 0, the scene, and each later one from the one before: i = 2
         // connects 10002 to 10001. The ids start well above the 2000 that the file itself uses.
         for (int i = 1; i <= 100000; ++i) {
             objects += "\tModel: " + std::to_string(10000 + i) + ", \"Model::Link\", \"Null\" {\n\t}\n";
             connections += "\tC: \"OO\"," + std::to_string(10000 + i) + "," + std::to_string(i > 1 ? 9999 + i : 0) + "\n";
         }
         WriteText(meshes + "/m.fbx", GreenQuadFbxWith(objects, connections));
     },
     "@/m.fbx: its object 10256 is connected deeper than 256 levels below the scene"},
    {"BinaryFbxObjectsInALoop", "m.fbx",
     [](const std::string& meshes) {
         // 2000 and 3000 are each other's parents, and 2000 hangs from the scene as well, so a
         // walk from the scene reaches the loop. Without the third connection it would lie apart
         // from the scene.
         WriteText(meshes + "/m.fbx", BinaryFbxOfConnections({{2000, 3000}, {3000, 2000}, {2000, 0}}));
     },
     "@/m.fbx: its object 3000 is connected below itself"},
    // assimp's reader follows a null pointer for an array whose count is missing or 0.
    {"ColladaArrayWithoutCount", "m.dae",
     [](const std::string& meshes) { WriteAlteredTent(meshes, "count=\"12\"", "cownt=\"12\""); },
     "@/m.dae: its <float_array> on line 29 holds 12 values, but its count attribute does not say so"},
    {"ColladaArrayOfCountZero", "m.dae",
     [](const std::string& meshes) { WriteAlteredTent(meshes, "count=\"12\"", "count=\"0\""); },
     "@/m.dae: its <float_array> on line 29 holds 12 values, but its count attribute does not say so"},
    // assimp's reader takes an accessor's elements without looking at its array's end.
    {"ColladaAccessorFromAnOffset", "m.dae",
     [](const std::string& meshes) {
         // Four elements of three values from value 1 would need 13 values, one more than the
         // array holds. Count and stride are right by themselves; only together with the offset do
         // they pass the end.
         WriteAlteredTent(meshes, "count=\"4\" stride=\"3\"", "count=\"4\" stride=\"3\" offset=\"1\"");
     },
     "@/m.dae: its <accessor> on line 31 reads 4 elements of 3 values from value 1, past the 12 values of its "
     "array 'Tent-positions-array'"},
    {"ColladaAccessorOfMoreElements", "m.dae",
     [](const std::string& meshes) { WriteAlteredTent(meshes, "count=\"4\" stride=\"3\"", "count=\"5\" stride=\"3\""); },
     "@/m.dae: its <accessor> on line 31 reads 5 elements of 3 values from value 0, past the 12 values of its "
     "array 'Tent-positions-array'"},
    {"ColladaPolylistWithoutCornerCounts", "m.dae",
     [](const std::string& meshes) { WriteAlteredTent(meshes, "<vcount>3 3</vcount>", ""); },
     "@/m.dae: its <polylist> on line 41 does not hold the 2 primitives its count attribute gives"},
    {"ColladaPolylistOfMorePrimitivesThanItsCount", "m.dae",
     [](const std::string& meshes) { WriteAlteredTent(meshes, "<p>0 1 2  1 3 2</p>", "<p>0 1 2  1 3 2</p><p>0 1 2</p>"); },
     "@/m.dae: its <polylist> on line 41 does not hold the 2 primitives its count attribute gives"},
    {"ColladaPolylistLeftOpen", "m.dae",
     [](const std::string& meshes) { WriteAlteredTent(meshes, "</polylist>", "CCCC"); },
     "@/m.dae: its XML closes <mesh> on line 46, but <polylist> is open"},
    {"AsciiFbxRecordsNestedDeeper", "m.fbx",
     [](const std::string& meshes) {
         // The brace in quotes is a property and opens nothing. None of the records is closed, and
         // still the message is about depth, so the check stops at the limit instead of first
         // reading on to the end.
         WriteText(meshes + "/m.fbx", "; FBX 7.4.0 project file\nObjects: \"{\" {\n" + Repeat("Model: {\n", 100000));
     },
     "@/m.fbx: its records nest deeper than 256 levels"},
};

const HostileModel UnboundedGeometry[] = {
    {"GltfPositionNotANumber", "m.gltf",
     [](const std::string& meshes) {
         // The fourth float is the x of the second vertex. Messages count vertices from 1, hence
         // "vertex 2".
         WriteText(meshes + "/m.gltf", TriangleGltf(R"([{"mesh": 0}])", "", FloatBytes({0, 0, 0, std::nanf(""), 0, 0, 0, 1, 0})));
     },
     "@/m.gltf: mesh 'Tri', vertex 2: the position (nan, 0, 0) is not a number"},
    {"GltfPositionInfinite", "m.gltf",
     [](const std::string& meshes) {
         WriteText(meshes + "/m.gltf", TriangleGltf(R"([{"mesh": 0}])", "", FloatBytes({0, 0, 0, 1, 0, 0, 0, HUGE_VALF, 0})));
     },
     "@/m.gltf: mesh 'Tri', vertex 3: the position (0, inf, 0) is not a number"},
    {"GltfScaledBeyondTheBound", "m.gltf",
     [](const std::string& meshes) {
         // 1e30 is an ordinary finite float, so a test for NaN and infinity lets it through. It
         // appears only after the node's scale is applied to the x of 1, which is why the bound is
         // tested on placed positions.
         WriteText(meshes + "/m.gltf", TriangleGltf(R"([{"mesh": 0, "scale": [1e30, 1, 1]}])"));
     },
     "@/m.gltf: mesh 'Tri', vertex 2: placed at (1e+30, 0, 0), but a mesh file holds coordinates from -1e+06 to 1e+06"},
    {"PlyPositionInfinite", "m.ply",
     [](const std::string& meshes) {
         const std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
                                    "property float y\nproperty float z\nelement face 1\n"
                                    "property list uchar int vertex_indices\nend_header\n";
         ByteBlock ply(header.begin(), header.end());
         const ByteBlock positions = FloatBytes({0, 0, 0, 1, 0, -HUGE_VALF, 0, 1, 0});
         ply.insert(ply.end(), positions.begin(), positions.end());
         // The one face: a count of 3 in a byte, then the corners 0, 1 and 2 as 4-byte numbers,
         // low byte first; 13 bytes with no padding.
         ply.insert(ply.end(), {3, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0});
         WriteFileOrFail(meshes + "/m.ply", ply);
     },
     "@/m.ply: mesh 1, vertex 2: the position (1, 0, -inf) is not a number"},
    // Nothing of these would show: the check of every reader's result refuses them.
    {"ObjMeshOfTrianglesWithoutArea", "m.obj",
     [](const std::string& meshes) {
         // OBJ numbers vertices through the whole file, so Flat's are 4 to 6. They lie on one
         // line, and its two faces use them in both directions. Solid is sound, which shows that
         // one bad mesh is enough to refuse the model.
         WriteText(meshes + "/m.obj", "o Solid\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
                                      "o Flat\nv 0 0 1\nv 1 0 1\nv 2 0 1\nf 4 5 6\nf 6 5 4\n");
     },
     "@/m.obj: mesh 'Flat': all of its 2 triangles have no area (their corners lie on one line or one point), so "
     "nothing of it would show"},
    {"ObjMeshWithOneTriangleWithoutArea", "m.obj",
     [](const std::string& meshes) {
         // Vertices 1, 2 and 4 lie on one line, so the second face has no area, but the first one
         // has. A mesh is refused only if nothing of it would show.
         WriteText(meshes + "/m.obj", "o Solid\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 2 0 0\nf 1 2 3\nf 1 2 4\n");
     },
     ""},
    {"PlyOfOneVertex", "m.ply",
     [](const std::string& meshes) {
         // The face of three corners gives one triangle and that of four gives two, so the message
         // counts 3 for 2 faces.
         WriteText(meshes + "/m.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                                      "property float z\nelement face 2\nproperty list uchar int vertex_indices\n"
                                      "end_header\n0.5 0.5 0.5\n3 0 0 0\n4 0 0 0 0\n");
     },
     "@/m.ply: mesh 1: all of its 3 triangles have no area (their corners lie on one line or one point), so "
     "nothing of it would show"},
    {"PolygonOfTheMostCorners", "m.obj", [](const std::string& meshes) { WritePolygonObj(meshes + "/m.obj", 1024); },
     ""},
    {"PolygonOfMoreCorners", "m.obj", [](const std::string& meshes) { WritePolygonObj(meshes + "/m.obj", 1025); },
     "@/m.obj:1026: a face of 1025 corners, more than the 1024 a face may have; let the exporter triangulate it"},
    // Refused by its count, of the corners that the line holds beyond the words it keeps.
    {"FaceOfFarMoreCorners", "m.obj",
     [](const std::string& meshes) { WriteObjWithLongLine(meshes + "/m.obj", "f", 100000); },
     "@/m.obj:1: a face of 100000 corners, more than the 1024 a face may have; let the exporter triangulate it"},
    // Counted as the file is read: OBJ places each face once.
    {"ObjFacesBeyondTheBudget", "m.obj",
     [](const std::string& meshes) {
         WriteText(meshes + "/m.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + Repeat("f 1 2 3\n", 500001));
     },
     "@/m.obj:500004: the faces up to this line make 500001 triangles, more than the 500000 a mesh may have"},
    {"LineOfMoreWords", "m.obj",
     [](const std::string& meshes) { WriteObjWithLongLine(meshes + "/m.obj", "mtllib", 5000); },
     "@/m.obj:1: the line holds 5001 words, more than the 4096 a line may have"},
    {"OneMeshPlacedTooOften", "m.gltf",
     [](const std::string& meshes) {
         // A small mesh multiplied by its placements: 1365 triangles placed by 4098 nodes are
         // 5593770. The mesh alone is far below the limit, so the product has to be checked, not
         // the mesh.
         ByteBlock positions;
         for (int i = 0; i < 1365; ++i) {
             positions.insert(positions.end(), TrianglePositions.begin(), TrianglePositions.end());
         }
         WriteText(meshes + "/m.gltf", TriangleGltf(NodeFan(4098), "", positions));
     },
     "@/m.gltf: the mesh would have 5593770 triangles, more than the 500000 a mesh may have"},
    // Three vertices and 200 triangles: each placement counts, and the faces are counted
    // once, before any is built.
    {"FewTrianglesPlacedByManyNodes", "m.gltf",
     [](const std::string& meshes) { WriteIndexedGltf(meshes, NodeFan(5000), 600); },
     "@/m.gltf: the mesh would have 1000000 triangles, more than the 500000 a mesh may have"},
    {"TrianglesOfOneByteIndices", "m.gltf",
     [](const std::string& meshes) { WriteIndexedGltf(meshes, R"([{"mesh": 0}])", 3 * 500001); },
     "@/m.gltf: the mesh would have 1500003 face corners, more than the 1500000 a mesh may have"},
    {"TrianglesAtTheBudget", "m.gltf", [](const std::string& meshes) { WriteIndexedGltf(meshes, NodeFan(2500), 600); },
     ""},
    // Lines give no triangles, but each corner is work. (glTF's lines are refused at once, by
    // their mode, before a corner is read.)
    {"LinesOfMoreCorners", "m.ply",
     [](const std::string& meshes) {
         // Two corners each, so 750000 lines come to exactly the 1500000 allowed and one more goes
         // past it.
         constexpr uint32_t lines = 750001;
         std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
                           "property float y\nproperty float z\nelement face " +
                           std::to_string(lines) + "\nproperty list uchar int vertex_indices\nend_header\n";
         ply.append(TrianglePositions.begin(), TrianglePositions.end());
         const uint8_t line[9] = {2, 0, 0, 0, 0, 1, 0, 0, 0};  // two corners: vertices 0 and 1
         for (uint32_t i = 0; i < lines; ++i) {
             ply.append(reinterpret_cast<const char*>(line), sizeof line);
         }
         WriteText(meshes + "/m.ply", ply);
     },
     "@/m.ply: the mesh would have 1500002 face corners, more than the 1500000 a mesh may have"},
    {"ManyEmptyNodes", "m.gltf",
     [](const std::string& meshes) { WriteText(meshes + "/m.gltf", TriangleGltf(NodeFan(70000, false))); },
     "@/m.gltf: the model would have 70001 nodes, more than the 65536 a model may have"},
    // A newline in a name would start a line of its own in the build's output.
    {"NameOfControlCharacters", "m.gltf",
     [](const std::string& meshes) {
         std::string gltf = TriangleGltf(R"([{"mesh": 0}])", "", FloatBytes({0, 0, 0, std::nanf(""), 0, 0, 0, 1, 0}));
         WriteText(meshes + "/m.gltf", gltf.replace(gltf.find(R"("Tri")"), 5, R"("Tri\u001b[31m\nA")"));
     },
     "@/m.gltf: mesh 'Tri\\x1b[31m\\x0aA', vertex 2: the position (nan, 0, 0) is not a number"},
};

// One fixture for the three tables, which differ only in their subject; each is instantiated under
// its own prefix below.
class HostileModelTest : public testing::TestWithParam<HostileModel> {};

TEST_P(HostileModelTest, IsRefusedInTheBuildersWords) {
    // Meshes lies one level below the test's own directory, so that a case can put a file
    // "outside" at Meshes/.. without touching the files of another test.
    const std::string meshes = MakeScratchDirectory() + "/Meshes";
    fs::create_directory(meshes);
    GetParam().write(meshes);
    if (testing::Test::HasFatalFailure()) {
        return;
    }
    const ImportResult result = Import(meshes, GetParam().file);
    const std::string expected = InFolder(GetParam().expectedError, meshes);
    // An empty expectation means that the model must be imported, and the next line then asks for
    // an empty error as well. Both are checked, so a model refused for the wrong reason fails just
    // as one that is let through.
    EXPECT_EQ(result.imported, expected.empty()) << result.error;
    EXPECT_EQ(result.error, expected);
}

std::string NameOf(const testing::TestParamInfo<HostileModel>& caseInfo) {
    return caseInfo.param.name;
}

INSTANTIATE_TEST_SUITE_P(References, HostileModelTest, testing::ValuesIn(HostileReferences), NameOf);
INSTANTIATE_TEST_SUITE_P(Nesting, HostileModelTest, testing::ValuesIn(DeepModels), NameOf);
INSTANTIATE_TEST_SUITE_P(Geometry, HostileModelTest, testing::ValuesIn(UnboundedGeometry), NameOf);

struct NotAFile {
    const char* name;
    void (*make)(const std::string& path);
    const char* problem;
};

const char* const NotRegular = ": is not a regular file (a FIFO, a device or a socket), which the builder does not read";

const NotAFile NotFiles[] = {
    {"Directory", [](const std::string& path) { fs::create_directory(path); }, ": is a directory, not a file"},
    {"Fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, NotRegular},
    {"LinkToADevice", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, NotRegular},
    {"LargerThanTheLimit",
     [](const std::string& path) {
         WriteText(path, "");
         // One byte more than 64 MiB: 67108864 is still accepted, 67108865 is not. resize_file
         // needs an existing file, hence the empty one written first.
         fs::resize_file(path, (64u << 20) + 1);  // sparse: takes no space
     },
     ": holds 67108865 bytes; the builder reads files of at most 67108864 bytes"},
};

class NotAFileTest : public testing::TestWithParam<NotAFile> {};

// Refused before anything is opened: a FIFO would wait for a writer, a device never ends.
TEST_P(NotAFileTest, InspectRefusesItAtOnce) {
    const std::string path = MakeScratchDirectory() + "/x.msh";
    GetParam().make(path);
    // The command runs under a time limit because the failure to expect here is waiting for ever.
    // If the limit strikes, the exit code is not ExitProblem and the test fails instead of
    // hanging.
    const CommandResult result = RunAssetBuilderUnder("timeout 20 ", "inspect " + Quoted(path));
    EXPECT_EQ(result.exitCode, ExitProblem);
    // The whole output is compared, so the problem is reported once and with nothing around it.
    EXPECT_EQ(result.output, path + GetParam().problem + "\n");
}

INSTANTIATE_TEST_SUITE_P(Data, NotAFileTest, testing::ValuesIn(NotFiles),
                         [](const testing::TestParamInfo<NotAFile>& caseInfo) { return std::string(caseInfo.param.name); });

// A copy of the game's directory, Assets/ beside data/, to build in.
std::string CopyGameDirectory() {
    const std::string game = MakeScratchDirectory();
    // Effects name their shaders from the folder that holds Assets, as in
    // data/Shaders/Vertex.glsl, so data has to be copied beside it. Tests build into "built" and
    // leave the copied data alone, which lets them compare a new output with the one that came
    // with the game.
    fs::copy(SourcePath("Assets"), game + "/Assets", fs::copy_options::recursive);
    fs::copy(SourcePath("data"), game + "/data", fs::copy_options::recursive);
    return game;
}

TEST(HostileBuild, AShaderThatIsAFifoFailsTheBuildAtOnce) {
    const std::string game = CopyGameDirectory();
    ASSERT_EQ(mkfifo((game + "/data/Shaders/Zero.glsl").c_str(), 0600), 0);
    // The fragment shader is a real one, which leaves the FIFO as the only thing wrong with this
    // effect.
    WriteText(game + "/Assets/Effects/Zero.effect.txt",
              "vertex data/Shaders/Zero.glsl\nfragment data/Shaders/Fragment.glsl\nstates DepthTesting\n");
    const CommandResult result =
        RunAssetBuilderUnder("timeout 20 ", "build " + Quoted(game + "/Assets") + " " + Quoted(game + "/built"));
    EXPECT_EQ(result.exitCode, ExitProblem);
    EXPECT_NE(result.output.find("/data/Shaders/Zero.glsl" + std::string(NotRegular)), std::string::npos)
        << result.output;
}

// Named as any source whose file cannot be read, not passed over as if it were not there.
TEST(HostileBuild, ASourceThatIsNoFileIsNamed) {
    const std::string game = CopyGameDirectory();
    ASSERT_EQ(mkfifo((game + "/Assets/Meshes/fifo.ply").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", game + "/Assets/Materials/Zero.material.txt");
    const CommandResult result =
        RunAssetBuilderUnder("timeout 20 ", "build " + Quoted(game + "/Assets") + " " + Quoted(game + "/built"));
    EXPECT_EQ(result.exitCode, ExitProblem);
    // Both sources are looked for in the output of one run: the build goes on after the first and
    // names the second too.
    for (const char* source : {"Meshes/fifo.ply", "Materials/Zero.material.txt"}) {
        EXPECT_NE(result.output.find(game + "/Assets/" + source + NotRegular + "\n"), std::string::npos)
            << result.output;
    }
}

// A large model, written fast: triangles side by side, each of three vertices of its own.
void WriteLargePly(const std::string& path, uint32_t triangleCount) {
    std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(3 * triangleCount) +
                      "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                      std::to_string(triangleCount) + "\nproperty list uchar int vertex_indices\nend_header\n";
    // Rows of 1000 triangles, one unit apart and half a unit wide: number 1234 starts at (234, 1).
    // They do not touch, and no vertex is shared. Each takes 36 bytes of positions here and 13 of
    // corners in the next loop, so 300000 of them make 14.7 MB.
    for (uint32_t i = 0; i < triangleCount; ++i) {
        const float x = static_cast<float>(i % 1000);
        const float y = static_cast<float>(i / 1000);
        const ByteBlock corners = FloatBytes({x, y, 0, x + 0.5f, y, 0, x, y + 0.5f, 0});
        ply.append(corners.begin(), corners.end());
    }
    // A second loop, since PLY stores its elements one after another in the order of the header:
    // all vertices, then all faces.
    for (uint32_t i = 0; i < triangleCount; ++i) {
        const uint32_t corners[3] = {3 * i, 3 * i + 1, 3 * i + 2};
        ply += '\3';
        ply.append(reinterpret_cast<const char*>(corners), sizeof corners);
    }
    WriteText(path, ply);
}

struct BoxedBuild {
    std::string model;  // its path, as the builder names it
    std::string data;
    CommandResult result;
};

// Builds Assets/Meshes/`name` (written by `write`, under a default colour) beside
// pyramid.obj, with the environment settings of `settings` before the command.
template <typename Write>
BoxedBuild BuildBesideThePyramid(const std::string& name, Write write, const std::string& settings) {
    const std::string assets = MakeScratchDirectory() + "/Assets";
    fs::create_directories(assets + "/Meshes");
    // The pyramid is the witness: a sound model in the same build, whose output shows that the
    // failure of the other did not stop the run.
    fs::copy(SourcePath("Assets/Meshes/pyramid.obj"), assets + "/Meshes/pyramid.obj");
    const std::string model = assets + "/Meshes/" + name;
    // `write` gets the full path of the model. It is a template parameter and not a function
    // pointer so that a caller's lambda may capture, as the one that copies a file from
    // Tests/Data/Hostile does.
    write(model);
    WriteText(fs::path(model).replace_extension(".import.txt").string(), "default-colour 1 1 1\n");
    const std::string data = assets + "/../built";
    // `settings` is put straight before the command, as in "NAME=256 ", so it must end with a
    // space for the shell to read it as a variable of that command alone.
    return {model, data, RunAssetBuilderUnder(settings, "build " + Quoted(assets) + " " + Quoted(data))};
}

void ExpectTheRestBuilt(const BoxedBuild& build) {
    // Three things together: the build reports the problem, it still writes the pyramid, and it
    // leaves no mesh of the failed model that the game could load.
    EXPECT_EQ(build.result.exitCode, ExitProblem) << build.result.output;
    EXPECT_TRUE(fs::exists(build.data + "/pyramid.msh")) << build.result.output;
    EXPECT_FALSE(fs::exists(fs::path(build.data) / fs::path(build.model).filename().replace_extension(".msh")));
}

bool HasLine(const std::string& output, const std::string& line) {
    // The newline added in front lets the first line match like the others, and those around
    // `line` demand all of it: "a: 40" is not found in "a: 400" or "ba: 40". The last line of the
    // output matches only if it ends in a newline.
    return ("\n" + output).find("\n" + line + "\n") != std::string::npos;
}

// Models that crash an importer or claim memory far beyond what the file holds, each of at
// most 1 MiB (Tests/Data/Hostile/make-hostile-models.py makes them), and what the build says
// of them.
struct HostileFile {
    const char* file;  // in Tests/Data/Hostile
    // What follows "<model>: " in the builder's message; empty where any message naming the
    // model holds, for formats whose reader may refuse the file in its own words.
    const char* message;
};

// The common beginning of such messages, for a file where the reason that follows is left open.
// PastMemory also fixes the reason.
const char* const CutShort = "its import was cut short: ";
const char* const PastMemory = "its import was cut short: it went past its memory limit of 256 MiB";

const HostileFile HostileFiles[] = {
    {"gltf-sparse-without-indices.gltf", ""},
    {"gltf-short-stride.gltf", ""},
    {"gltf-sparse-of-count-3e8.gltf", ""},
    {"ply-face-list-of-count-5e8.ply", ""},
    {"collada-stride-of-1e9.dae",
     "its <accessor> on line 31 reads 4 elements of 1000000000 values from value 0, past the 12 values of its array "
     "'Tent-positions-array'"},
    {"collada-vertex-weights-of-count-2e9.dae", PastMemory},
    {"collada-vcount-of-4e8.dae", PastMemory},
    {"fbx-of-broken-records.fbx", CutShort},
    {"fbx-array-claiming-536870910-doubles.fbx",
     "its array at byte 197 holds 536870910 values of 8 bytes, more than the 67108864 bytes the builder reads of a "
     "file"},
    {"fbx-array-inflating-to-1-gib.fbx",
     "its array at byte 197 holds 134217726 values of 8 bytes, more than the 67108864 bytes the builder reads of a "
     "file"},
};

class HostileBuildTest : public testing::TestWithParam<HostileFile> {};

// The import's memory limit is lowered to 256 MiB, far below what each of these claims, so
// that the test itself stays small; the box holds the default limit in the same way.
TEST_P(HostileBuildTest, FailsThatModelAloneInTheBuildersWords) {
    const std::string file = GetParam().file;
    const BoxedBuild build = BuildBesideThePyramid(
        "x" + fs::path(file).extension().string(),
        [&](const std::string& model) { fs::copy(SourcePath("Tests/Data/Hostile/" + file), model); },
        "ASSET_BUILDER_IMPORT_MEMORY_MIB=256 ");
    ExpectTheRestBuilt(build);
    // The newline in front ties the model's path to the start of a line. What comes after the
    // expected message is free, so an empty one asks only that a line begins with the model and a
    // colon.
    const std::string named = "\n" + build.model + ": " + GetParam().message;
    EXPECT_NE(("\n" + build.result.output).find(named), std::string::npos) << build.result.output;
}

INSTANTIATE_TEST_SUITE_P(Box, HostileBuildTest, testing::ValuesIn(HostileFiles),
                         [](const testing::TestParamInfo<HostileFile>& caseInfo) {
                             // Test names may hold letters, digits and underscores only, so the
                             // hyphens and dots of the file names have to go.
                             return FileNameAsTestName(caseInfo.param.file);
                         });

constexpr uint32_t LargeModelTriangles = 300000;  // 14.7 MB, whose import holds more than that

// Ended by the box's memory limit, lowered below what a model of 14.7 MB can be imported in
// by any reader: its vertices alone take 10.8 MB, its file as much again.
TEST(HostileBuild, AnImportPastItsMemoryLimitFailsThatModelAlone) {
    const BoxedBuild build = BuildBesideThePyramid(
        "large.ply", [](const std::string& model) { WriteLargePly(model, LargeModelTriangles); },
        "ASSET_BUILDER_IMPORT_MEMORY_MIB=16 ");
    ExpectTheRestBuilt(build);
    EXPECT_TRUE(HasLine(build.result.output, build.model + ": its import was cut short: it went past its memory limit "
                                                           "of 16 MiB"))
        << build.result.output;
}

// The deadline, shortened to 40 milliseconds, well below what reading 14.7 MB and placing
// 900,000 vertices takes; the note comes at a fortieth of it.
TEST(HostileBuild, AnImportPastItsDeadlineIsStoppedAndNamed) {
    const BoxedBuild build = BuildBesideThePyramid(
        "large.ply", [](const std::string& model) { WriteLargePly(model, LargeModelTriangles); },
        "ASSET_BUILDER_IMPORT_DEADLINE_MS=40 ");
    ExpectTheRestBuilt(build);
    EXPECT_TRUE(HasLine(build.result.output,
                        build.model + ": still importing after 1 millisecond (it is stopped after 40 milliseconds)"))
        << build.result.output;
    EXPECT_TRUE(HasLine(build.result.output, build.model + ": its import was cut short: it took longer than 40 "
                                                           "milliseconds"))
        << build.result.output;
}

// A full disk, as a file size limit: the file that does not fit keeps its old bytes, and the
// failure names it and the system's reason once.
TEST(HostileBuild, AnOutputThatCannotBeWrittenWholeLeavesTheOldFile) {
    const std::string game = CopyGameDirectory();
    const std::string data = game + "/built";
    fs::create_directory(data);
    const std::string oldText = "the old file";
    // A short text that no build would produce, so finding it again afterwards proves that the
    // file was neither cut off nor replaced.
    WriteText(data + "/sphere.msh", oldText);
    // 20 blocks of 512 bytes: every output fits but the sphere's 19,240 bytes.
    const CommandResult result = RunAssetBuilderUnder("trap '' XFSZ; ulimit -f 20; exec ",
                                                      "build " + Quoted(game + "/Assets") + " " + Quoted(data));
    // The shell ignores the signal XFSZ before it runs the builder, and an ignored signal stays
    // ignored through exec. A write past the limit thus returns an error, "File too large",
    // instead of killing the process, and the exit code is the builder's own.
    EXPECT_EQ(result.exitCode, ExitProblem);
    const std::string failure = data + "/sphere.msh: cannot write the file: File too large\n";
    const size_t at = result.output.find(failure);
    EXPECT_NE(at, std::string::npos) << result.output;
    // The search starts behind the first message, so a second report of the same failure, or one
    // about another output, fails the test.
    EXPECT_EQ(result.output.find("cannot write", at + failure.size()), std::string::npos) << result.output;
    EXPECT_EQ(ReadFileOrFail(data + "/sphere.msh"), ByteBlock(oldText.begin(), oldText.end()));
    EXPECT_TRUE(fs::exists(data + "/pyramid.msh"));
    // Outputs are first written under a name ending in .partial. None may remain, neither that of
    // the sphere nor those of the outputs that succeeded.
    for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
        EXPECT_NE(entry.path().extension(), ".partial") << "left behind: " << entry.path();
    }
}

struct PlantedLink {
    const char* name;  // in the data directory
    bool hard;         // else symbolic
};

// A link planted where the build writes, at a temporary name or a final one, symbolic or
// hard, leaves the file it points to as it was: the temporary file is created new, and the
// rename replaces the name.
TEST(HostileBuild, ALinkPlantedAtAnOutputNameLeavesItsFileUntouched) {
    const std::string game = CopyGameDirectory();
    const std::string data = game + "/built";
    fs::create_directory(data);
    // Both kinds of link at both kinds of name. Opening an existing temporary name for writing
    // would go through the link and change the outside file, and so would writing directly to the
    // final name.
    const PlantedLink links[] = {
        {"sphere.msh.partial", false}, {"pyramid.msh", false}, {"plane.msh", true}, {"Opaque.effect.partial", true}};
    const std::string outsideText = "a file outside the data";
    for (const PlantedLink& link : links) {
        const std::string outside = game + "/outside-" + link.name;
        WriteText(outside, outsideText);
        if (link.hard) {
            fs::create_hard_link(outside, data + "/" + link.name);
        } else {
            fs::create_symlink(outside, data + "/" + link.name);
        }
    }
    const CommandResult result = RunAssetBuilder("build " + Quoted(game + "/Assets") + " " + Quoted(data));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (const PlantedLink& link : links) {
        EXPECT_EQ(ReadFileOrFail(game + "/outside-" + link.name), ByteBlock(outsideText.begin(), outsideText.end()))
            << link.name;
    }
    for (const char* output : {"sphere.msh", "pyramid.msh", "plane.msh", "Opaque.effect"}) {
        // symlink_status looks at the name itself; is_regular_file on the plain path would follow
        // a link left in place and be satisfied by the file behind it.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data + "/" + output))) << output;
        // The new output must equal the one that the game's data directory already holds, so this
        // also fails when a source was changed without building data again.
        EXPECT_EQ(ReadFileOrFail(data + "/" + output), ReadFileOrFail(game + "/data/" + output)) << output;
    }
}

// Three meshes of 400,000 triangles: the first two fit the build's budget, the third is
// refused naming the sum, and the rest is built.
TEST(HostileBuild, MeshesBeyondTheBuildsBudgetAreRefused) {
    const std::string assets = MakeScratchDirectory() + "/Assets";
    for (const char* name : {"a", "b", "c"}) {
        const std::string meshes = assets + "/Meshes/" + name;
        // WriteIndexedGltf always uses the names m.gltf and m.bin, so each model gets a folder to
        // be written in and is then moved up beside the others.
        fs::create_directories(meshes);
        WriteIndexedGltf(meshes, R"([{"mesh": 0}])", 3 * 400000);
        fs::rename(meshes + "/m.gltf", assets + "/Meshes/" + name + ".gltf");
        // Each round replaces the m.bin of the one before. That does no harm, as all three buffers
        // hold the same bytes and each document refers to "m.bin" beside it.
        fs::rename(meshes + "/m.bin", assets + "/Meshes/m.bin");
        WriteText(assets + "/Meshes/" + name + ".import.txt", "default-colour 1 1 1\n");
    }
    const std::string data = assets + "/../built";
    const CommandResult result = RunAssetBuilder("build " + Quoted(assets) + " " + Quoted(data));
    EXPECT_EQ(result.exitCode, ExitProblem);
    // Each mesh alone is within the 500000 triangles of a mesh, and two make 800000. The third
    // would bring the sum to 1200000, past the 1000000 of a build; that c is the one refused means
    // that the sources are taken in the order of their names.
    EXPECT_NE(result.output.find(assets + "/Meshes/c.gltf: the build would have 1200000 triangles with this mesh, "
                                          "more than the 1000000 a build may have\n"),
              std::string::npos)
        << result.output;
    EXPECT_TRUE(fs::exists(data + "/a.msh"));
    EXPECT_TRUE(fs::exists(data + "/b.msh"));
    EXPECT_FALSE(fs::exists(data + "/c.msh"));
}

// 300,000 triangles, within a mesh's budget, but each corner a vertex of its own: 18 MB.
TEST(HostileBuild, AnOutputBeyondTheFileBudgetIsRefused) {
    const std::string assets = MakeScratchDirectory() + "/Assets";
    fs::create_directories(assets + "/Meshes");
    WriteLargePly(assets + "/Meshes/large.ply", 300000);
    WriteText(assets + "/Meshes/large.import.txt", "default-colour 1 1 1\n");
    const std::string data = assets + "/../built";
    const CommandResult result = RunAssetBuilder("build " + Quoted(assets) + " " + Quoted(data));
    EXPECT_EQ(result.exitCode, ExitProblem);
    // The size in the message is 8 bytes and 20 for each of the 900000 corners. Sharing vertices
    // would make the file smaller; here none can be shared.
    EXPECT_NE(result.output.find(assets + "/Meshes/large.ply: the file would have 18000008 bytes, more than the "
                                          "16777216 an output file may have\n"),
              std::string::npos)
        << result.output;
    EXPECT_FALSE(fs::exists(data + "/large.msh"));
}

struct EffectReference {
    const char* name;
    const char* source;  // '@' is the folder above the game's
    void (*prepare)(const std::string& game);
    const char* problem;  // after "Effects/Far.effect.txt"; '@' as in `source`
};

const EffectReference EffectReferences[] = {
    {"AbsoluteShader", "vertex @/Vertex.glsl\nfragment data/Shaders/Fragment.glsl\nstates DepthTesting\n",
     [](const std::string&) {},
     ":1: the vertex shader @/Vertex.glsl is not a path from the game's folder, as data/... is"},
    {"ShaderUpTheTree", "vertex data/Shaders/Vertex.glsl\nfragment ../outside/Fragment.glsl\nstates DepthTesting\n",
     [](const std::string&) {},
     ":2: the fragment shader ../outside/Fragment.glsl lies outside the game's folder @/game"},
    {"ShaderLinkedToADevice",
     "vertex data/Shaders/Zero.glsl\nfragment data/Shaders/Fragment.glsl\nstates DepthTesting\n",
     [](const std::string& game) { fs::create_symlink("/dev/zero", game + "/data/Shaders/Zero.glsl"); },
     ":1: the vertex shader data/Shaders/Zero.glsl lies outside the game's folder @/game"},
};

class EffectReferenceTest : public testing::TestWithParam<EffectReference> {};

// A player's copy of the game holds its own folder only: an effect that names a shader
// elsewhere is refused at its line, before the shader is read.
TEST_P(EffectReferenceTest, IsRefusedNamingItsLine) {
    // The game is put one level down, so that the folder above it, '@' in the table, belongs to
    // this test and can hold the shaders that lie outside.
    const std::string scratch = MakeScratchDirectory();
    const std::string game = scratch + "/game";
    fs::create_directory(game);
    fs::copy(SourcePath("Assets"), game + "/Assets", fs::copy_options::recursive);
    fs::copy(SourcePath("data"), game + "/data", fs::copy_options::recursive);
    // Real shaders are placed where the effects point, so that a builder which read them would
    // succeed. The refusal can then only come from where they lie.
    fs::create_directory(scratch + "/outside");
    fs::copy(SourcePath("data/Shaders"), scratch + "/outside");
    fs::copy(SourcePath("data/Shaders/Vertex.glsl"), scratch + "/Vertex.glsl");
    // This comes after the copying, because a case may plant its link among the copied shaders.
    GetParam().prepare(game);
    WriteText(game + "/Assets/Effects/Far.effect.txt", InFolder(GetParam().source, scratch));
    const CommandResult result =
        RunAssetBuilderUnder("timeout 20 ", "build " + Quoted(game + "/Assets") + " " + Quoted(game + "/built"));
    EXPECT_EQ(result.exitCode, ExitProblem);
    EXPECT_NE(
        result.output.find(game + "/Assets/Effects/Far.effect.txt" + InFolder(GetParam().problem, scratch) + "\n"),
        std::string::npos)
        << result.output;
    EXPECT_FALSE(fs::exists(game + "/built/Far.effect"));
}

INSTANTIATE_TEST_SUITE_P(Data, EffectReferenceTest, testing::ValuesIn(EffectReferences),
                         [](const testing::TestParamInfo<EffectReference>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// A hard link is the file under a second name, which may be anywhere: each file that a
// source refers to is read with a warning naming it, once.
TEST(HostileBuild, AReferencedFileOfMoreThanOneHardLinkIsWarnedAbout) {
    const std::string game = CopyGameDirectory();
    const std::string meshes = game + "/Assets/Meshes";
    fs::copy(SourcePath("data/Shaders/Fragment.glsl"), game + "/outside.glsl");
    // Linking gives the file of the line above a second name, so both names report 2 links. Unlike
    // a symbolic link, neither name says where the other is, which is why the builder can warn but
    // not refuse.
    fs::create_hard_link(game + "/outside.glsl", game + "/data/Shaders/Linked.glsl");
    WriteText(game + "/Assets/Effects/Linked.effect.txt",
              "vertex data/Shaders/Vertex.glsl\nfragment data/Shaders/Linked.glsl\nstates DepthTesting\n");
    WriteText(game + "/outside.mtl", "newmtl Red\nKd 1 0 0\n");
    fs::create_hard_link(game + "/outside.mtl", meshes + "/linked.mtl");
    WriteText(meshes + "/linked.obj", std::string("mtllib linked.mtl\n") + TriangleObj);
    WriteFileOrFail(game + "/outside.bin", TrianglePositions);
    fs::create_hard_link(game + "/outside.bin", meshes + "/linked.bin");
    WriteText(meshes + "/buffered.gltf", TriangleGltf(R"([{"mesh": 0}])", "linked.bin"));
    // The glTF brings no colours and needs a default one. linked.obj gets no such file: its colour
    // has to come from linked.mtl, so the exit code of 0 also shows that the library was read in
    // spite of the warning.
    WriteText(meshes + "/buffered.import.txt", "default-colour 1 1 1\n");
    const CommandResult result = RunAssetBuilder("build " + Quoted(game + "/Assets") + " " + Quoted(game + "/built"));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (const std::string& file :
         {game + "/data/Shaders/Linked.glsl", meshes + "/linked.mtl", meshes + "/linked.bin"}) {
        const std::string warning = file +
                                    ": warning: the file has 2 hard links; the others may lie outside its "
                                    "folder, where no check of the builder reaches\n";
        const size_t at = result.output.find(warning);
        EXPECT_NE(at, std::string::npos) << warning << "in:\n" << result.output;
        // The second search starts one character after the first hit, so the same warning given
        // twice is found.
        EXPECT_EQ(result.output.find(warning, at + 1), std::string::npos) << result.output;
    }
}

// Names with terminal escapes or newlines are shown, not obeyed; and a warning for each of
// thousands of missing libraries is one warning with their count.
TEST(HostileBuild, MessagesAreEscapedAndFloodsCounted) {
    const std::string assets = MakeScratchDirectory() + "/Assets";
    fs::create_directories(assets + "/Meshes");
    std::string libraries;
    for (int i = 0; i < 3000; ++i) {
        libraries += (i % 1000 == 0 ? "\nmtllib" : "") + std::string(" a") + std::to_string(i) + ".mtl";
    }
    WriteText(assets + "/Meshes/m.obj", "o \x1b[31mRed\x1b]0;title\x07" + libraries + "\n" + TriangleObj);
    // An OBJ name ends with its line and so cannot hold a newline, but a file's name can. Printed
    // as it is, it would break the message into two lines.
    WriteText(assets + "/Meshes/two\nlines.obj", TriangleObj);
    const CommandResult result = RunAssetBuilder("build " + Quoted(assets) + " " + Quoted(assets + "/../built"));
    EXPECT_EQ(result.exitCode, ExitProblem);
    const std::string model = assets + "/Meshes/m.obj";
    EXPECT_NE(result.output.find(model + ":2: warning: the material library a0.mtl and 2999 more that the file names "
                                         "are not beside it; their materials give no colours\n"),
              std::string::npos)
        << result.output;
    // The word "warning" may occur once in the whole output, so the missing libraries get no
    // second message, for this line or the two after it.
    EXPECT_EQ(result.output.find("warning", result.output.find("warning") + 1), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(model + ": mesh '\\x1b[31mRed\\x1b]0;title\\x07' has no vertex colours"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find(assets + "/Meshes/two\\x0alines.obj: the file's name holds a control character; "
                                          "rename the file to build it\n"),
              std::string::npos)
        << result.output;
    // The last word on escapes: no raw escape character anywhere in the output, not only in the
    // messages looked for above.
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << result.output;
}

// Each source is read once: assimp reads the model from the bytes that the checks passed,
// never from the disk again, where the file may since have become another.
class OneReadTest : public testing::TestWithParam<const char*> {};

TEST_P(OneReadTest, AssimpReadsTheBytesThatWereChecked) {
    const ByteBlock checked = ReadFileOrFail(SourcePath(std::string("Tests/Data/Models/") + GetParam()));
    const std::string path = MakeScratchDirectory() + "/" + GetParam();
    const std::string since = "<not a model>";
    // The path exists but holds something else than `checked`. A reader that opened it again would
    // get this text and fail, so success proves that the bytes in memory were used. The path is
    // still needed to choose the format.
    WriteFileOrFail(path, ByteBlock(since.begin(), since.end()));
    const ModelFormat* format = FindModelFormat(path);
    ASSERT_NE(format, nullptr);
    ASSERT_NE(format->check, nullptr);  // a format that assimp reads
    // An empty string means that the check has no objection. It comes before the read, as the
    // reader is meant to get only bytes that have passed it.
    EXPECT_EQ(format->check(checked), "");
    ReadModel model;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(format->read(path, checked, model, warnings, error)) << error;
    // A read that succeeds with an empty scene would prove nothing about whose bytes were used.
    EXPECT_GT(model.scene->mNumMeshes, 0u);
}

INSTANTIATE_TEST_SUITE_P(AssimpFormats, OneReadTest, testing::Values("yellow-tent.dae", "green-quad.fbx"),
                         [](const testing::TestParamInfo<const char*>& model) { return FileNameAsTestName(model.param); });

}  // namespace

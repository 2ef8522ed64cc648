/*
 * Gives the data tests their common tools: reading and writing files, unpacking a mesh image,
 * measuring its triangles, and running the asset builder through the shell. The file and mesh
 * helpers record a failure and still return, so a test that can't go on without the data must
 * check what it got. The geometry helpers build on each other, from positions through differences
 * and cross products to face normals. Scratch directories lie under one root for the process, each
 * named after the running test, so they can be made only while a test runs.
 */
#include "DataTestSupport.h"

#include "Files.h"

#include "Graphics/DataFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

std::string SourcePath(const std::string& relativePath) {
    return std::string(GAME_SOURCE_DIR) + "/" + relativePath;
}

ByteBlock ReadFileOrFail(const std::string& path) {
    ByteBlock bytes;
    std::string error;
    EXPECT_TRUE(ReadBinaryFile(path, bytes, error)) << error;
    return bytes;
}

void WriteFileOrFail(const std::string& path, const ByteBlock& bytes) {
    std::string error;
    EXPECT_TRUE(WriteBinaryFile(path, bytes, error)) << error;
}

// Copies each record out of the image, so the mesh can be used after the image's bytes are gone.
MeshData DecodeMesh(const ByteBlock& image) {
    MeshData mesh;
    MeshImageView view;
    const std::string problem = ViewMeshImage(image.data(), image.size(), view);
    // An empty text means that the image was accepted; comparing the text itself puts the reason
    // into the failure message.
    EXPECT_EQ(problem, "");
    for (uint32_t i = 0; i < view.vertexCount; ++i) {
        const MeshVertexRecord record = ReadMeshVertexRecord(view, i);
        MeshVertex vertex;
        vertex.x = record.position[0];
        vertex.y = record.position[1];
        vertex.z = record.position[2];
        vertex.red = record.colour[0];
        vertex.green = record.colour[1];
        vertex.blue = record.colour[2];
        vertex.alpha = record.colour[3];
        mesh.vertices.push_back(vertex);
    }
    for (uint32_t i = 0; i < view.indexCount; ++i) {
        mesh.indices.push_back(ReadMeshIndex(view, i));
    }
    return mesh;
}

Point PositionOf(const MeshVertex& vertex) {
    return {vertex.x, vertex.y, vertex.z};
}

Point Subtract(const Point& a, const Point& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Point Cross(const Point& a, const Point& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const Point& a, const Point& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double Length(const Point& a) {
    return std::sqrt(Dot(a, a));
}

// Not of unit length: it is twice the triangle's area long, and its direction follows the order of
// the corners. (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), for an area of 0.5; swapping two corners
// turns it round, and a triangle without area gives zero.
Point FaceNormal(const MeshData& mesh, size_t triangle) {
    const Point a = PositionOf(mesh.vertices[mesh.indices[3 * triangle]]);
    const Point b = PositionOf(mesh.vertices[mesh.indices[3 * triangle + 1]]);
    const Point c = PositionOf(mesh.vertices[mesh.indices[3 * triangle + 2]]);
    return Cross(Subtract(b, a), Subtract(c, a));
}

Point TriangleCentre(const MeshData& mesh, size_t triangle) {
    Point centre = {0.0, 0.0, 0.0};
    for (size_t corner = 0; corner < 3; ++corner) {
        const Point p = PositionOf(mesh.vertices[mesh.indices[3 * triangle + corner]]);
        centre = {centre.x + p.x / 3.0, centre.y + p.y / 3.0, centre.z + p.z / 3.0};
    }
    return centre;
}

// Each vertex counts once, so a position that several vertices share weighs more. The mesh needs
// at least one vertex, or this divides zero by zero.
Point MeanPosition(const MeshData& mesh) {
    Point sum = {0.0, 0.0, 0.0};
    for (const MeshVertex& vertex : mesh.vertices) {
        sum = {sum.x + vertex.x, sum.y + vertex.y, sum.z + vertex.z};
    }
    const double count = static_cast<double>(mesh.vertices.size());
    return {sum.x / count, sum.y / count, sum.z / count};
}

namespace {

// This process's own scratch root, so that test runs of other build trees at the same time
// never share a directory; it goes when the process ends.
struct ScratchRoot {
    std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / ("DataTests-" + std::to_string(getpid()));
    ~ScratchRoot() {
        // With an error code remove_all reports a failed removal here instead of throwing, and an
        // exception leaving a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& ScratchRootPath() {
    // Made at the first call, so a process that asks for no scratch directory has nothing to
    // remove at its end.
    static const ScratchRoot root;
    return root.path;
}

}  // namespace

// GoogleTest takes only letters, digits and underscores in a parameter's name: "cube.glb" becomes
// "cube_glb". Names that differ only in other characters become the same, and a suite can't have
// two alike.
std::string FileNameAsTestName(const std::string& fileName) {
    std::string name = fileName;
    for (char& c : name) {
        // isalnum is undefined for negative values, which a plain char can have.
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

std::string MakeScratchDirectory() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
        // The names of parameterised tests hold slashes, which would otherwise make nested
        // directories.
        c = (c == '/') ? '_' : c;
    }
    const std::filesystem::path directory = ScratchRootPath() / name;
    // Clears what an earlier call left, so a second call in the same test empties the directory it
    // already uses.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory.string();
}

// Within single quotes the shell leaves spaces and dollar signs alone; the path itself must hold
// no single quote.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

CommandResult RunAssetBuilder(const std::string& arguments) {
    return RunAssetBuilderUnder("", arguments);
}

// The prefix stands directly before the builder's path, so it must end in its own space. The
// arguments reach the shell as they are, so paths in them need Quoted. Errors and normal output
// arrive in one text.
CommandResult RunAssetBuilderUnder(const std::string& shellPrefix, const std::string& arguments) {
    const std::string command = shellPrefix + Quoted(ASSET_BUILDER_PATH) + " " + arguments + " 2>&1";
    CommandResult result = {-1, std::string()};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return result;
    }
    char buffer[4096];
    size_t count = 0;
    // Reads to the end before closing, as a builder still writing to a closed pipe would be
    // stopped by a signal.
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, count);
    }
    const int status = pclose(pipe);
    // pclose gives a wait status, not the exit code; an end by a signal has no exit code and gives
    // -1, as a failed start does.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ByteBlock FloatBytes(std::initializer_list<float> values) {
    ByteBlock bytes;
    for (float value : values) {
        uint8_t little[4];
        std::memcpy(little, &value, sizeof little);  // the test hosts are little-endian, as glTF is
        bytes.insert(bytes.end(), little, little + 4);
    }
    return bytes;
}

// Three bytes make a group of 24 bits, cut into four digits of 6 bits from the top; bytes lacking
// at the end count as zero. No bytes give an empty text.
std::string Base64(const ByteBlock& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                               (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0);
        const size_t left = bytes.size() - i;
        for (size_t digit = 0; digit < 4; ++digit) {
            // With n bytes left, n + 1 digits carry data and the rest are padding: the single byte
            // 77 gives 19 and 16, so "TQ==".
            text += digit <= std::min<size_t>(left, 3) ? digits[(group >> (18 - 6 * digit)) & 63] : '=';
        }
    }
    return text;
}

ByteBlock QuadPng() {
    return ByteBlock{137, 80, 78, 71,  13,  10,  26,  10,  0,   0,   0,   13,  73,  72, 68, 82,  0,  0,  0,
                     2,   0,  0,  0,   2,   8,   6,   0,   0,   0,   114, 182, 13,  36, 0,  0,   0,  19, 73,
                     68,  65, 84, 120, 156, 99,  248, 207, 192, 240, 31,  12,  129, 52, 8,  24,  3,  0,  72,
                     252, 9,  43, 47,  98,  161, 225, 0,   0,   0,   0,   73,  69,  78, 68, 174, 66, 96, 130};
}

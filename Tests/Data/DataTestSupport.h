// Helpers shared by the data tests: the repository's files, meshes decoded back from
// their bytes, triangle geometry, scratch directories and runs of the builder command.
#pragma once

#include "ByteWriter.h"
#include "MeshData.h"

#include <initializer_list>
#include <string>

std::string SourcePath(const std::string& relativePath);
ByteBlock ReadFileOrFail(const std::string& path);
void WriteFileOrFail(const std::string& path, const ByteBlock& bytes);

// Walked as the game walks it; a malformed image fails the test and gives an empty mesh.
MeshData DecodeMesh(const ByteBlock& image);

struct Point {
    double x;
    double y;
    double z;
};

Point PositionOf(const MeshVertex& vertex);
Point Subtract(const Point& a, const Point& b);
Point Cross(const Point& a, const Point& b);
double Dot(const Point& a, const Point& b);
double Length(const Point& a);
// (b - a) x (c - a) of triangle `triangle`: its front side, by the counter-clockwise rule.
Point FaceNormal(const MeshData& mesh, size_t triangle);
Point TriangleCentre(const MeshData& mesh, size_t triangle);
Point MeanPosition(const MeshData& mesh);

// A file name as a test name: "quad-cube.obj" is "quad_cube_obj".
std::string FileNameAsTestName(const std::string& fileName);

// An empty directory of its own for the running test.
std::string MakeScratchDirectory();

struct CommandResult {
    int exitCode;
    std::string output;  // standard output and standard error together
};
CommandResult RunAssetBuilder(const std::string& arguments);
// The same behind shell words such as "timeout 10 " or "ulimit -f 20; exec ".
CommandResult RunAssetBuilderUnder(const std::string& shellPrefix, const std::string& arguments);
std::string Quoted(const std::string& path);

// The bytes of these floats as glTF lays them out: little-endian, as the test hosts are.
ByteBlock FloatBytes(std::initializer_list<float> values);
// Standard base64 with its '=' padding, as a data URI holds bytes.
std::string Base64(const ByteBlock& bytes);

// A 2 x 2 RGBA PNG, rows from the top: red, green; blue, and white of alpha 51.
ByteBlock QuadPng();

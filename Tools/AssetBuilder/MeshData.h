// A mesh as the builder holds it before writing: vertex records and a triangle list.
#pragma once

#include "ByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct MeshVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from the front
    // Where colours came from that the build should name: "mesh 'Cube' has the colours of the
    // image 'checker.png' at its corners".
    std::vector<std::string> colourNotes;
    // The image files that the model's materials use, as the import opened them (also when
    // it failed): they are no sources of their own.
    std::vector<std::string> imageFiles;
};

// The budgets of what the builder makes, counted as the elements are placed (a mesh placed
// by 5,000 nodes counts 5,000 times) and checked before the memory for them is taken. They
// are set by what the game draws at an interactive speed: CI draws its scene with a software
// renderer, which rasterises a few tens of millions of small triangles a second on a few
// cores, so a frame of 1,000,000 triangles is about as much as stays interactive there. A
// model worth drawing in this game is far below that: the sphere has 960 triangles, and a
// detailed game character some 50,000.
//
// A mesh, as the triangles of all its placements: half of what a frame may draw, so that a
// scene holds two of them at the limit beside the rest.
constexpr uint64_t MaxMeshTriangles = 500000;
// A mesh's face corners (its indices, once triangulated) as the nodes place them: three for
// each triangle the budget allows. Faces of one or two corners give no triangle, so they are
// bounded here, before each one is looked at.
constexpr uint64_t MaxMeshCorners = 3 * MaxMeshTriangles;
// A model's nodes, placing a mesh or not: a scene of this game is made of tens of objects, a
// detailed one of thousands; millions of empty ones are work and memory for nothing.
constexpr uint64_t MaxModelNodes = 65536;
// A mesh's vertices as its placements repeat them, each checked where it is placed.
constexpr uint64_t MaxPlacedVertices = 1u << 24;
// The polygon of the most corners that is taken (and fanned into triangles): no exporter
// writes one larger, and one line of a file should not become a million triangles.
constexpr uint64_t MaxFaceCorners = 1024;
// All the meshes of a build together: the most the game may draw in one frame.
constexpr uint64_t MaxBuildTriangles = 1000000;
// Every file the builder writes, which the game reads whole into memory when it starts: a
// mesh at the triangle budget whose vertices are shared, as a modeller's are, takes about
// 10 MB; one whose 1,500,000 corners are each a vertex of its own would take 30 MB.
constexpr uint64_t MaxOutputFileSize = 16u << 20;

// The size of the mesh file that EncodeMesh would make, found without making it.
uint64_t MeshFileSize(const MeshData& mesh);

// The mesh file, laid out as Graphics/DataFormats.h says.
ByteBlock EncodeMesh(const MeshData& mesh);

// A colour component from 0.0 to 1.0 as the byte that the GPU normalises back: for values
// that are already what the screen shows (sRGB), as painted colours and the game's own
// sources give them.
uint8_t ColourComponentToByte(float component);

// A linear colour component (light intensity, as glTF and the modellers' material colours
// store it) as the sRGB byte that shows it: the frame buffer takes the bytes as they stand.
uint8_t LinearColourComponentToByte(float component);

// The box that the vertices span, so that a model of the wrong size shows at once.
struct MeshExtent {
    float low[3] = {0.0f, 0.0f, 0.0f};
    float high[3] = {0.0f, 0.0f, 0.0f};
};

MeshExtent FindExtent(const MeshData& mesh);
// "extent 2 wide, 1.5 high, 2 deep (x -1 to 1, y 0 to 1.5, z -1 to 1)"
std::string DescribeExtent(const MeshExtent& extent);

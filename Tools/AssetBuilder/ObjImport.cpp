/*
 * Loads an OBJ file through tinyobjloader and turns the result into one mesh of coloured vertices
 * and triangle indices. ImportObjMesh refuses the file if the parser reports an error or a
 * warning, then copies the vertices and after them the triangles of all shapes into a single index
 * list. Each step checks what the parser delivered and reports the first problem through the error
 * text.
 */
#include "ObjImport.h"

#include "TextLines.h"

#include <tiny_obj_loader.h>

#include <sstream>

namespace {

// Cuts line breaks only at the end, so that a parser message closes the error text cleanly; breaks
// between several messages stay.
std::string WithoutTrailingLineBreaks(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// The line of the `vertexNumber`-th "v" statement (counting from 0), to point at it in a
// problem; 0 when it is not found.
int FindVertexLine(const std::string& path, size_t vertexNumber) {
    std::string text;
    std::string ignored;
    if (!ReadTextFile(path, text, ignored)) {
        return 0;
    }
    std::istringstream stream(text);
    std::string line;
    size_t vertexSeen = 0;
    for (int number = 1; std::getline(stream, line); ++number) {
        std::istringstream words(line);
        std::string keyword;
        // The counter moves only on lines whose first word is exactly "v", so "vt" and "vn" are
        // not counted. For vertexNumber 2 the third such line matches.
        if (words >> keyword && keyword == "v" && vertexSeen++ == vertexNumber) {
            return number;
        }
    }
    return 0;
}

bool TakeVertices(const std::string& path, const tinyobj::attrib_t& attributes, MeshData& mesh,
                  std::string& error) {
    const size_t vertexCount = attributes.vertices.size() / 3;
    // Both arrays hold three floats per vertex, so equal sizes mean a colour for each position.
    // The indexing below relies on it: vertex 2 has its values at 6, 7 and 8 in both.
    if (attributes.colors.size() != attributes.vertices.size()) {
        error = path + ": every vertex needs a colour, written \"v x y z red green blue\"";
        return false;
    }
    for (size_t i = 0; i < vertexCount; ++i) {
        MeshVertex vertex;
        vertex.x = attributes.vertices[3 * i];
        vertex.y = attributes.vertices[3 * i + 1];
        vertex.z = attributes.vertices[3 * i + 2];
        const float* colour = &attributes.colors[3 * i];
        for (int component = 0; component < 3; ++component) {
            // The negated test refuses NaN as well, before the conversion to a byte. The file is
            // read again for the line number only when a component fails.
            if (!(colour[component] >= 0.0f && colour[component] <= 1.0f)) {
                error = DescribeLineProblem(path, FindVertexLine(path, i),
                                            "a colour component of vertex " + std::to_string(i + 1) +
                                                " is outside 0 to 1");
                return false;
            }
        }
        vertex.red = ColourComponentToByte(colour[0]);
        vertex.green = ColourComponentToByte(colour[1]);
        vertex.blue = ColourComponentToByte(colour[2]);
        mesh.vertices.push_back(vertex);
    }
    return true;
}

bool TakeTriangles(const std::string& path, const std::vector<tinyobj::shape_t>& shapes, size_t vertexCount,
                   MeshData& mesh, std::string& error) {
    for (const tinyobj::shape_t& shape : shapes) {
        // The indices are copied as one flat run, so each face must have exactly three corners or
        // all later triangles would shift.
        for (unsigned char cornerCount : shape.mesh.num_face_vertices) {
            if (cornerCount != 3) {
                error = path + ": a face of " + std::to_string(cornerCount) + " corners was not split into triangles";
                return false;
            }
        }
        for (const tinyobj::index_t& corner : shape.mesh.indices) {
            // Indices count from 0 here, and the message adds 1 to match the file's numbering. The
            // sign is tested first, because a negative index cast to size_t would become a huge
            // number.
            if (corner.vertex_index < 0 || static_cast<size_t>(corner.vertex_index) >= vertexCount) {
                error = path + ": a face names vertex " + std::to_string(corner.vertex_index + 1) + ", but there are " +
                        std::to_string(vertexCount) + " vertices";
                return false;
            }
            mesh.indices.push_back(static_cast<uint32_t>(corner.vertex_index));
        }
    }
    // Vertices alone do not make a mesh, so a file without faces is refused.
    if (mesh.indices.empty()) {
        error = path + ": the mesh has no faces";
        return false;
    }
    return true;
}

}  // namespace

bool ImportObjMesh(const std::string& path, MeshData& mesh, std::string& error) {
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    // Without the white fallback, a vertex written without its colour leaves no colours.
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(path, config)) {
        const std::string reason = WithoutTrailingLineBreaks(reader.Error());
        error = path + ": " + (reason.empty() ? "cannot read the mesh" : reason);
        return false;
    }
    // The sources are ours: anything the reader had to guess about is a mistake in them.
    if (!reader.Warning().empty()) {
        error = path + ": " + WithoutTrailingLineBreaks(reader.Warning());
        return false;
    }
    // Clears what the caller passed in, but only once parsing has succeeded; a parse failure
    // leaves the mesh untouched, while a later one can leave it partly filled.
    mesh = MeshData();
    // The vertices must come first: && evaluates the second call's arguments only after
    // TakeVertices succeeds, so mesh.vertices.size() is then the full count that limits the
    // indices.
    return TakeVertices(path, reader.GetAttrib(), mesh, error) &&
           TakeTriangles(path, reader.GetShapes(), mesh.vertices.size(), mesh, error);
}

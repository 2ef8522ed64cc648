// The geometry of one drawn object on the GPU: a vertex array whose vertex buffer holds a
// position and a colour per vertex and whose index buffer holds a triangle list.
#pragma once

#include "Graphics/DataFile.h"
#include "Graphics/DataFormats.h"
#include "Platform/Win32.h"

#include <cstdint>

// A mesh file's image with its vertex records and indices located in it.
using MeshImage = LocatedImage<MeshImageView>;

class Mesh {
public:
    // Reads the whole mesh file and takes the counts from it; the returned image holds the
    // vertex records and the indices.
    MeshImage ReadMeshFile(const char* path);
    // The same for an image already in memory: a malformed image is reported once, naming
    // `pathForReports`, and gives none with the Mesh unchanged; none gives none silently.
    MeshImage ReadMeshImage(FileImage image, const char* pathForReports);
    // Builds the vertex array from the image's records and indices (none uploads nothing);
    // the image is released in every case. True when every OpenGL step and the clean-up
    // succeeded.
    bool Create(MeshImage image);
    // Deletes the vertex array; may be called in any state, any number of times.
    void Release();

    GLuint GetVertexArrayId() const { return m_vertexArrayId; }
    uint32_t GetIndexCount() const { return m_indexCount; }
    uint32_t GetVertexCount() const { return m_vertexCount; }

private:
    uint32_t m_vertexCount = 0;
    uint32_t m_indexCount = 0;
    GLuint m_vertexArrayId = 0;
};

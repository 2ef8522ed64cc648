// The geometry of one drawn object on the GPU: a vertex array whose vertex buffer holds a
// position and a colour per vertex and whose index buffer holds a triangle list.
#pragma once

#include "Graphics/DataFile.h"
#include "Platform/Win32.h"

#include <cstdint>

class Mesh {
public:
    // Reads the whole mesh file; sets the counts and points the data into the returned image.
    FileImage ReadMeshFile(const char* path);
    // The same for an image already in memory: a malformed image is reported once, naming
    // `pathForReports`, and gives none with the Mesh unchanged; none gives none silently.
    FileImage ReadMeshImage(FileImage image, const char* pathForReports);
    // Builds the vertex array from the image (also from none); the image is released in
    // every case. True when every OpenGL step and the clean-up succeeded.
    bool Create(FileImage image);
    // Deletes the vertex array; may be called in any state, any number of times.
    void Release();

    GLuint GetVertexArrayId() const { return m_vertexArrayId; }
    uint32_t GetIndexCount() const { return m_indexCount; }
    uint32_t GetVertexCount() const { return m_vertexCount; }

private:
    uint32_t m_vertexCount = 0;
    uint32_t m_indexCount = 0;
    const uint8_t* m_vertexRecords = nullptr;  // into the file image, valid until Create
    const uint8_t* m_indices = nullptr;        // likewise
    GLuint m_vertexArrayId = 0;
};

#include "Graphics/Mesh.h"

#include "Diagnostics/ErrorReporting.h"
#include "Graphics/DataFormats.h"
#include "Graphics/OpenGlExtensions.h"

#include <utility>

namespace {

// The file's vertex records are the GPU's vertices. The position starts each record, so its
// offset is passed as nullptr.
constexpr GLsizei VertexStride = MeshVertexRecordSize;
static_assert(MeshVertexPositionOffset == 0, "the position's offset is passed as nullptr");
constexpr GLuint PositionAttribute = 0;
constexpr GLuint ColourAttribute = 1;

// What the twelve build steps work on.
struct MeshBuild {
    GLuint& vertexArrayId;
    GLuint vertexBufferId;
    GLuint indexBufferId;
    GLsizeiptr vertexBytes;
    const void* vertexRecords;
    GLsizeiptr indexBytes;
    const void* indices;
};

struct MeshBuildStep {
    void (*call)(MeshBuild& build);
    const char* failurePrefix;
};

// Each step is followed by one glGetError; the first error ends the build.
const MeshBuildStep MeshBuildSteps[] = {
    {[](MeshBuild& b) { glGenVertexArrays(1, &b.vertexArrayId); },
     "OpenGL failed to get an unused vertex array ID: "},
    {[](MeshBuild& b) { glBindVertexArray(b.vertexArrayId); }, "OpenGL failed to bind the vertex array: "},
    {[](MeshBuild& b) { glGenBuffers(1, &b.vertexBufferId); }, "OpenGL failed to get an unused vertex buffer ID: "},
    {[](MeshBuild& b) { glBindBuffer(GL_ARRAY_BUFFER, b.vertexBufferId); }, "OpenGL failed to bind the vertex buffer: "},
    {[](MeshBuild& b) { glBufferData(GL_ARRAY_BUFFER, b.vertexBytes, b.vertexRecords, GL_STATIC_DRAW); },
     "OpenGL failed to allocate the vertex buffer: "},
    {[](MeshBuild&) { glVertexAttribPointer(PositionAttribute, 3, GL_FLOAT, GL_FALSE, VertexStride, nullptr); },
     "OpenGL failed to set the POSITION vertex attribute: "},
    {[](MeshBuild&) { glEnableVertexAttribArray(PositionAttribute); },
     "OpenGL failed to enable the POSITION vertex attribute: "},
    {[](MeshBuild&) {
         glVertexAttribPointer(ColourAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, VertexStride,
                               reinterpret_cast<const void*>(MeshVertexColourOffset));
     },
     "OpenGL failed to set the COLOR0 vertex attribute: "},
    {[](MeshBuild&) { glEnableVertexAttribArray(ColourAttribute); },
     "OpenGL failed to enable the COLOR0 vertex attribute: "},
    {[](MeshBuild& b) { glGenBuffers(1, &b.indexBufferId); }, "OpenGL failed to get an unused index buffer ID: "},
    {[](MeshBuild& b) { glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indexBufferId); },
     "OpenGL failed to bind the index buffer: "},
    {[](MeshBuild& b) { glBufferData(GL_ELEMENT_ARRAY_BUFFER, b.indexBytes, b.indices, GL_STATIC_DRAW); },
     "OpenGL failed to allocate the index buffer: "},
};

bool RunBuildSteps(MeshBuild& build) {
    for (const MeshBuildStep& step : MeshBuildSteps) {
        step.call(build);
        if (ReportOpenGlError(step.failurePrefix)) {
            return false;
        }
    }
    return true;
}

bool DeleteBuffer(GLuint bufferId, const char* failurePrefix) {
    if (bufferId == 0) {
        return true;
    }
    glDeleteBuffers(1, &bufferId);
    return !ReportOpenGlError(failurePrefix);
}

// The vertex array keeps both buffers alive, so their names can go. It is unbound first so
// that deleting the names does not detach the buffers from it.
bool CleanUpBuild(const MeshBuild& build) {
    if (build.vertexArrayId == 0) {
        return true;
    }
    glBindVertexArray(0);
    if (ReportOpenGlError("OpenGL failed to unbind the vertex array: ")) {
        return false;
    }
    bool succeeded = DeleteBuffer(build.vertexBufferId, "OpenGL failed to delete the vertex buffer: ");
    succeeded = DeleteBuffer(build.indexBufferId, "\nOpenGL failed to delete the index buffer: ") && succeeded;
    return succeeded;
}

}  // namespace

MeshImage Mesh::ReadMeshFile(const char* path) {
    return ReadMeshImage(ReadDataFile(path), path);
}

MeshImage Mesh::ReadMeshImage(FileImage file, const char* pathForReports) {
    MeshImage image(std::move(file), ViewMeshImage, pathForReports);
    if (image) {
        m_vertexCount = image.GetParts().vertexCount;
        m_indexCount = image.GetParts().indexCount;
    }
    return image;
}

bool Mesh::Create(MeshImage image) {
    // An error that someone else left must not be taken for the first step's.
    TakePendingOpenGlError();
    // Without an image the parts are empty: two empty buffers, nothing uploaded.
    const MeshImageView& data = image.GetParts();
    MeshBuild build{m_vertexArrayId,
                    0,
                    0,
                    static_cast<GLsizeiptr>(GLsizeiptr{VertexStride} * data.vertexCount),
                    data.vertexRecords,
                    static_cast<GLsizeiptr>(GLsizeiptr{MeshIndexSize} * data.indexCount),
                    data.indices};
    const bool built = RunBuildSteps(build);
    const bool cleanedUp = CleanUpBuild(build);

    // The data is on the GPU now (or never will be).
    image = MeshImage();

    if (!built || !cleanedUp) {
        Release();
        return false;
    }
    return true;
}

void Mesh::Release() {
    // An error left by someone else must not be taken for the deletion's, nor be lost.
    TakePendingOpenGlError();
    if (m_vertexArrayId == 0) {
        return;
    }
    glDeleteVertexArrays(1, &m_vertexArrayId);
    ReportOpenGlError("OpenGL failed to delete the vertex array: ");
    m_vertexArrayId = 0;
}

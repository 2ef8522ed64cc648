#include "Graphics/Renderable.h"

#include "Graphics/OpenGlExtensions.h"

#include <utility>

namespace {

// 60 degrees vertically: its half, the float nearest pi/6, is what the projection works with.
const float VerticalFieldOfView = static_cast<float>(3.14159265358979323846 / 3.0);
constexpr float NearPlaneDistance = 0.1f;
constexpr float FarPlaneDistance = 100.0f;

}  // namespace

Renderable::Renderable() : m_mesh(std::make_unique<Mesh>()), m_material(std::make_unique<Material>()) {}

bool Renderable::Load(const char* meshPath, const char* materialPath) {
    MeshImage meshImage = m_mesh->ReadMeshFile(meshPath);
    if (m_mesh->Create(std::move(meshImage))) {
        // The material cannot make the load fail: without it the object is drawn with
        // whatever its effect could build.
        m_material->Load(materialPath);
        return true;
    }
    Release();
    return false;
}

void Renderable::UpdateTransforms(Vector3 objectPosition, Quaternion objectOrientation, Vector3 cameraPosition,
                                  Quaternion cameraOrientation, float aspectRatio) {
    m_localToWorld = Matrix4x4(objectOrientation, objectPosition);
    m_worldToView = InvertRigidTransform(Matrix4x4(cameraOrientation, cameraPosition));
    m_viewToScreen =
        CreatePerspectiveProjection(VerticalFieldOfView, aspectRatio, NearPlaneDistance, FarPlaneDistance);
}

void Renderable::Draw() const {
    if (!m_mesh || !m_material) {
        return;
    }
    const Effect& effect = m_material->GetEffect();
    effect.Bind();
    // An effect without a program (its files failed, and said so) binds program 0, and the
    // object is not drawn. Uniform values would reach no program: even at location -1 OpenGL
    // raises an invalid-operation error, which every frame's clear would then report. And a
    // draw would go through the fixed-function pipeline, untransformed: a sphere would cover
    // the screen in white.
    if (effect.GetProgramId() == 0) {
        return;
    }
    m_material->Bind();
    glUniformMatrix4fv(effect.GetLocalToWorldLocation(), 1, GL_FALSE, m_localToWorld.e);
    glUniformMatrix4fv(effect.GetWorldToViewLocation(), 1, GL_FALSE, m_worldToView.e);
    glUniformMatrix4fv(effect.GetViewToScreenLocation(), 1, GL_FALSE, m_viewToScreen.e);
    glBindVertexArray(m_mesh->GetVertexArrayId());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_mesh->GetIndexCount()), GL_UNSIGNED_INT, nullptr);
}

void Renderable::Release() {
    // The material (with its effect's program) goes before the mesh.
    if (m_material) {
        m_material->Release();
        m_material.reset();
    }
    if (m_mesh) {
        m_mesh->Release();
        m_mesh.reset();
    }
}

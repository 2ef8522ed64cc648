// Everything one scene object needs to be drawn: its Mesh, its Material and the three
// transform matrices that its shaders receive.
#pragma once

#include "Graphics/Material.h"
#include "Graphics/Mesh.h"
#include "Math/Matrix4x4.h"

#include <memory>

class Renderable {
public:
    Renderable();

    // The mesh decides the result: false only when the Mesh could not be created, in which
    // case the Material and the Mesh are already released and gone.
    bool Load(const char* meshPath, const char* materialPath);
    void UpdateTransforms(Vector3 objectPosition, Quaternion objectOrientation, Vector3 cameraPosition,
                          Quaternion cameraOrientation, float aspectRatio);
    void Draw() const;
    // Material before Mesh; each is released and destroyed once.
    void Release();

    const Mesh* GetMesh() const { return m_mesh.get(); }
    const Material* GetMaterial() const { return m_material.get(); }
    const Matrix4x4& GetLocalToWorld() const { return m_localToWorld; }
    const Matrix4x4& GetWorldToView() const { return m_worldToView; }
    const Matrix4x4& GetViewToScreen() const { return m_viewToScreen; }

private:
    std::unique_ptr<Mesh> m_mesh;
    std::unique_ptr<Material> m_material;
    Matrix4x4 m_localToWorld;
    Matrix4x4 m_worldToView;
    Matrix4x4 m_viewToScreen;
};

// The content of the game: six objects seen by one camera, and the keys that move them.
#pragma once

#include "Graphics/Renderable.h"
#include "Math/Quaternion.h"
#include "Math/Vector3.h"

#include <memory>
#include <vector>

struct Camera {
    Vector3 position;
    Quaternion orientation;
    float aspectRatio = 4.0f / 3.0f;  // that of the 800 by 600 client area
};

struct GameObject {
    std::unique_ptr<Renderable> renderable = std::make_unique<Renderable>();
    Vector3 position;
    Quaternion orientation;

    // Releases and destroys the Renderable; afterwards the object holds none.
    void ReleaseRenderable();
};

struct DemoScene {
    Camera camera;
    std::vector<std::unique_ptr<GameObject>> objects;  // six, in draw order
    std::vector<Renderable*> drawList;                  // the objects' Renderables, same order
};

void BuildDemoScene(DemoScene& scene);
// Releases every Renderable, then empties the lists; the graphics device must still be up.
void ReleaseDemoScene(DemoScene& scene);
// Reads the keys and moves and turns the pyramid and moves the camera; once per frame.
void UpdateDemoScene(DemoScene& scene);

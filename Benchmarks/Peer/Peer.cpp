// The demo scene as a developer would write it with GLFW 3.3, to measure the game against:
// the same data files and shaders, the same positions, camera, draw order and frame size,
// with its own straightforward loading and drawing and none of the game's code. Everything
// the scene shows comes from data/: the meshes, the materials with their uniforms, the
// effects with their shaders and render states. As such a program would, it loads each file
// once (the four spheres share one mesh, the materials of one effect share its program) and
// computes the view and the projection once per frame.
//
//   Peer [frame options: Support/FrameOptions.h] [--unshared]
//
// --unshared loads every file once per object, as the game does, to measure what sharing
// saves.
//
// Prints "presented" once its first frame is presented, then the same "key value" lines as
// the game's FrameBench; with --first-frame it writes that frame's picture instead.
#define GL_GLEXT_PROTOTYPES
#define GLFW_INCLUDE_GLEXT
#include <GLFW/glfw3.h>

#include "Support/Arguments.h"
#include "Support/CurrentContext.h"
#include "Support/FrameOptions.h"
#include "Support/FrameTimes.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int FrameWidth = 800;
constexpr int FrameHeight = 600;

struct Mesh {
    GLuint vertexArray = 0;
    GLsizei indexCount = 0;
};

enum RenderStates : unsigned char { Blending = 1, DepthTest = 2, DepthWrite = 4, Culling = 8 };

struct Effect {
    GLuint program = 0;
    unsigned char states = 0;
    GLint localToWorld = -1, worldToView = -1, viewToScreen = -1;
};

struct Uniform {
    GLint location = -1;
    int size = 0;
    float values[4] = {};
};

struct Material {
    const Effect* effect = nullptr;
    std::vector<Uniform> uniforms;
};

struct Object {
    const char* meshPath;
    const char* materialPath;
    float x, y, z;
    const Mesh* mesh;
    const Material* material;
};

// The scene, in draw order: the transparent spheres last, so that they blend over the rest.
Object g_objects[] = {
    {"data/pyramid.msh", "data/OpaqueDefault.material", 0, -2, 0, nullptr, nullptr},
    {"data/plane.msh", "data/OpaqueDefault.material", 0, -2, 0, nullptr, nullptr},
    {"data/sphere.msh", "data/OpaqueRed.material", -3, -1, 2, nullptr, nullptr},
    {"data/sphere.msh", "data/OpaqueBlue.material", -1, -1, 2, nullptr, nullptr},
    {"data/sphere.msh", "data/TransparentGreen.material", 1, -1, 2, nullptr, nullptr},
    {"data/sphere.msh", "data/TransparentYellow.material", 3, -1, 2, nullptr, nullptr},
};
Object& g_pyramid = g_objects[0];
float g_pyramidYaw = 0.0f;
float g_camera[3] = {0.0f, 0.0f, 10.0f};

// Loaded files by path and owner: the owner is "" when the objects share what they load, and
// the object's number with --unshared, which loads as the game does: every object its own
// copy of every file, and every material its own program.
std::map<std::string, Mesh> g_meshes;
std::map<std::string, Effect> g_effects;
std::map<std::string, Material> g_materials;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

uint32_t ReadU32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);  // the files are little-endian, as is this machine
    return value;
}

// ---- loading ----

const Mesh& LoadMesh(const std::string& path, const std::string& owner) {
    auto found = g_meshes.find(path + owner);
    if (found != g_meshes.end()) {
        return found->second;
    }
    // Vertex count, index count, then 16-byte vertices (x, y, z floats, RGBA bytes) and 32-bit indices.
    const std::string bytes = ReadFile(path);
    Mesh& mesh = g_meshes[path + owner];
    if (bytes.size() < 8) {
        return mesh;
    }
    const uint32_t vertexCount = ReadU32(bytes, 0);
    const uint32_t indexCount = ReadU32(bytes, 4);
    if (bytes.size() < 8 + 16ull * vertexCount + 4ull * indexCount) {
        std::fprintf(stderr, "%s is too short\n", path.c_str());
        return mesh;
    }
    GLuint buffers[2];
    glGenVertexArrays(1, &mesh.vertexArray);
    glBindVertexArray(mesh.vertexArray);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, 16 * vertexCount, bytes.data() + 8, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16, reinterpret_cast<const void*>(12));
    glEnableVertexAttribArray(1);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, 4 * indexCount, bytes.data() + 8 + 16 * vertexCount, GL_STATIC_DRAW);
    glBindVertexArray(0);
    mesh.indexCount = static_cast<GLsizei>(indexCount);
    return mesh;
}

GLuint CompileShader(GLenum type, const std::string& path) {
    const std::string source = ReadFile(path);
    const char* text = source.c_str();
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "%s: %s\n", path.c_str(), log);
    }
    return shader;
}

const Effect& LoadEffect(const std::string& path, const std::string& owner) {
    auto found = g_effects.find(path + owner);
    if (found != g_effects.end()) {
        return found->second;
    }
    // The vertex shader's path, the fragment shader's, each ending in a NUL, then the render states.
    const std::string bytes = ReadFile(path);
    Effect& effect = g_effects[path + owner];
    const size_t fragmentPath = bytes.find('\0') + 1;  // 0 when there is no NUL
    const size_t states = fragmentPath == 0 ? 0 : bytes.find('\0', fragmentPath) + 1;
    if (states == 0 || states >= bytes.size()) {
        std::fprintf(stderr, "%s is malformed\n", path.c_str());
        return effect;
    }
    effect.states = static_cast<unsigned char>(bytes[states]);
    const GLuint vertexShader = CompileShader(GL_VERTEX_SHADER, bytes.c_str());
    const GLuint fragmentShader = CompileShader(GL_FRAGMENT_SHADER, bytes.c_str() + fragmentPath);
    effect.program = glCreateProgram();
    glAttachShader(effect.program, vertexShader);
    glAttachShader(effect.program, fragmentShader);
    glLinkProgram(effect.program);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(effect.program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024];
        glGetProgramInfoLog(effect.program, sizeof log, nullptr, log);
        std::fprintf(stderr, "%s: %s\n", path.c_str(), log);
    }
    effect.localToWorld = glGetUniformLocation(effect.program, "g_Local_To_World");
    effect.worldToView = glGetUniformLocation(effect.program, "g_World_To_View");
    effect.viewToScreen = glGetUniformLocation(effect.program, "g_View_To_Screen");
    return effect;
}

const Material& LoadMaterial(const std::string& path, const std::string& owner) {
    auto found = g_materials.find(path + owner);
    if (found != g_materials.end()) {
        return found->second;
    }
    // The effect's path and a NUL, the uniform count, that many 24-byte records (four float
    // values, then the number of values used at byte 21), then the uniforms' names, each with a NUL.
    const std::string bytes = ReadFile(path);
    Material& material = g_materials[path + owner];
    const size_t count = bytes.find('\0') + 1;  // 0 when there is no NUL
    if (count == 0 || count >= bytes.size()) {
        std::fprintf(stderr, "%s is malformed\n", path.c_str());
        return material;
    }
    material.effect = &LoadEffect(bytes.c_str(), owner);
    const size_t uniformCount = static_cast<unsigned char>(bytes[count]);
    size_t name = count + 1 + 24 * uniformCount;
    if (name > bytes.size()) {
        std::fprintf(stderr, "%s is too short\n", path.c_str());
        return material;
    }
    for (size_t i = 0; i < uniformCount && name != 0 && name < bytes.size(); ++i) {
        const size_t record = count + 1 + 24 * i;
        Uniform uniform;
        std::memcpy(uniform.values, bytes.data() + record, sizeof uniform.values);
        uniform.size = static_cast<unsigned char>(bytes[record + 21]);
        uniform.location = glGetUniformLocation(material.effect->program, bytes.c_str() + name);
        material.uniforms.push_back(uniform);
        name = bytes.find('\0', name) + 1;  // 0 past the last NUL
    }
    return material;
}

void LoadScene(bool shared) {
    for (Object& object : g_objects) {
        const std::string owner = shared ? "" : "#" + std::to_string(&object - g_objects);
        object.mesh = &LoadMesh(object.meshPath, owner);
        object.material = &LoadMaterial(object.materialPath, owner);
    }
}

// ---- drawing ----

// Row-major matrices for column vectors, sent untransposed: the shaders multiply with the
// vector on the left.
struct Matrix {
    float m[16];
};

Matrix Translation(float x, float y, float z) {
    return {{1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1}};
}

Matrix TurnedAboutY(float x, float y, float z, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {{c, 0, s, x, 0, 1, 0, y, -s, 0, c, z, 0, 0, 0, 1}};
}

Matrix Perspective(float fieldOfView, float aspect, float nearPlane, float farPlane) {
    const float f = 1.0f / std::tan(fieldOfView / 2.0f);
    const float depth = nearPlane - farPlane;
    return {{f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (farPlane + nearPlane) / depth, 2 * farPlane * nearPlane / depth,
             0, 0, -1, 0}};
}

void SetCapability(GLenum capability, bool on) {
    on ? glEnable(capability) : glDisable(capability);
}

void ApplyRenderStates(unsigned char states) {
    SetCapability(GL_BLEND, states & Blending);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SetCapability(GL_DEPTH_TEST, states & DepthTest);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(states & DepthWrite ? GL_TRUE : GL_FALSE);
    SetCapability(GL_CULL_FACE, states & Culling);
}

void SetUniform(const Uniform& uniform) {
    switch (uniform.size) {
    case 1: glUniform1fv(uniform.location, 1, uniform.values); break;
    case 2: glUniform2fv(uniform.location, 1, uniform.values); break;
    case 3: glUniform3fv(uniform.location, 1, uniform.values); break;
    case 4: glUniform4fv(uniform.location, 1, uniform.values); break;
    default: break;
    }
}

void DrawScene() {
    const Matrix view = Translation(-g_camera[0], -g_camera[1], -g_camera[2]);
    const Matrix projection = Perspective(3.14159265f / 3.0f, float(FrameWidth) / float(FrameHeight), 0.1f, 100.0f);
    glDepthMask(GL_TRUE);  // a transparent draw leaves depth writes off, and they gate the clear
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Object& object : g_objects) {
        if (object.material->effect == nullptr) {
            continue;  // a material file that could not be read
        }
        const Effect& effect = *object.material->effect;
        const float yaw = &object == &g_pyramid ? g_pyramidYaw : 0.0f;
        const Matrix model = TurnedAboutY(object.x, object.y, object.z, yaw);
        glUseProgram(effect.program);
        ApplyRenderStates(effect.states);
        for (const Uniform& uniform : object.material->uniforms) {
            SetUniform(uniform);
        }
        glUniformMatrix4fv(effect.localToWorld, 1, GL_FALSE, model.m);
        glUniformMatrix4fv(effect.worldToView, 1, GL_FALSE, view.m);
        glUniformMatrix4fv(effect.viewToScreen, 1, GL_FALSE, projection.m);
        glBindVertexArray(object.mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, object.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
}

// ---- the controls: A, D, W, S move the pyramid, Q and E turn it, the arrows move the camera ----

float Axis(GLFWwindow* window, int negative, int positive) {
    return (glfwGetKey(window, positive) == GLFW_PRESS ? 1.0f : 0.0f) -
           (glfwGetKey(window, negative) == GLFW_PRESS ? 1.0f : 0.0f);
}

void Update(GLFWwindow* window, float seconds) {
    const float distance = 3.0f * seconds;
    g_pyramid.x += Axis(window, GLFW_KEY_A, GLFW_KEY_D) * distance;
    g_pyramid.y += Axis(window, GLFW_KEY_S, GLFW_KEY_W) * distance;
    g_camera[0] += Axis(window, GLFW_KEY_LEFT, GLFW_KEY_RIGHT) * distance;
    g_camera[2] += Axis(window, GLFW_KEY_UP, GLFW_KEY_DOWN) * distance;
    g_pyramidYaw += Axis(window, GLFW_KEY_E, GLFW_KEY_Q) * (3.14159265f / 90.0f);  // 2 degrees a frame
}

double g_lastFrameAt = 0.0;

void RunFrame(GLFWwindow* window) {
    glfwPollEvents();
    const double now = glfwGetTime();
    Update(window, static_cast<float>(now - g_lastFrameAt));
    g_lastFrameAt = now;
    DrawScene();
    glfwSwapBuffers(window);
}

GLFWwindow* OpenWindow() {
    if (!glfwInit()) {
        return nullptr;
    }
    // The game's pixel format: 8 bits of red, green and blue, a 16-bit depth buffer, double buffered.
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 16);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(FrameWidth, FrameHeight, "Peer of Morvane's QLT4187 Game", nullptr, nullptr);
    if (window == nullptr) {
        glfwTerminate();
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    return window;
}

bool MeasureFrames(GLFWwindow* window, int warmupCount, int frameCount, const char* frameTimesPath) {
    for (int i = 0; i < warmupCount; ++i) {
        RunFrame(window);
    }
    FrameRecorder recorder(frameCount);
    for (int i = 0; i < frameCount && !glfwWindowShouldClose(window); ++i) {
        RunFrame(window);
        recorder.FrameEnded();
    }
    return recorder.Report(frameCount, frameTimesPath);
}

}  // namespace

int main(int argc, char** argv) {
    const FrameOptions options = ReadFrameOptions(argc, argv);

    GLFWwindow* window = OpenWindow();
    if (window == nullptr) {
        std::fprintf(stderr, "no window with an OpenGL context\n");
        return 1;
    }
    const double loadingAt = glfwGetTime();
    LoadScene(!HasFlag(argc, argv, "--unshared"));
    g_lastFrameAt = glfwGetTime();
    RunFrame(window);
    const double presentedAt = glfwGetTime();
    std::puts("presented");
    std::fflush(stdout);
    std::printf("ms-scene %.3f\n", (g_lastFrameAt - loadingAt) * 1e3);
    std::printf("ms-first-frame %.3f\n", (presentedAt - g_lastFrameAt) * 1e3);
    std::printf("renderer %s\n", DescribeCurrentRenderer());
    std::printf("programs-built %zu\n", g_effects.size());

    const bool ok = options.firstFramePath != nullptr
                        ? WritePresentedFrame(options.firstFramePath, FrameWidth, FrameHeight)
                        : MeasureFrames(window, options.warmupCount, options.frameCount, options.frameTimesPath);
    glfwDestroyWindow(window);
    glfwTerminate();
    std::fflush(stdout);
    return ok ? 0 : 1;
}

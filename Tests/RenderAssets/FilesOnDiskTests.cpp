// The game's readers on files on disk, in both builds (in the Windows one through the C run
// time's and Windows' own file functions, under Wine): a mesh is drawn whatever its
// positions, and the paths inside data files are UTF-8, as the content tool writes them.
#include "AssetBytes.h"
#include "Graphics/Material.h"
#include "Graphics/Renderable.h"
#include "Support/GraphicsTestFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// "é" in UTF-8.
#define E_ACUTE "\xC3\xA9"

// Each test's files in a folder of its own beside data/, removed afterwards.
class FilesOnDisk : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        m_folder = std::string("files-on-disk-") + testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        GraphicsTest::TearDown();
    }

    // The path of a file in the folder as the game is given it; the name is UTF-8.
    std::string PathOf(const std::string& name) const { return m_folder + "/" + name; }

    // The file is made through the file system's own names (UTF-16 on Windows), so that
    // only the game's reads go by the code page.
    std::string Write(const std::string& name, const Bytes& bytes) const {
        const std::string path = PathOf(name);
        std::ofstream file(fs::u8path(path), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file ? path : std::string();
    }

    std::string CopyOfDataFile(const char* dataFile, const std::string& name) const {
        const std::string path = PathOf(name);
        return fs::copy_file(dataFile, fs::u8path(path)) ? path : std::string();
    }

private:
    std::string m_folder;
};

bool IsBlack(const std::array<int, 3>& pixel) {
    return pixel == std::array<int, 3>{0, 0, 0};
}

// A white triangle facing the camera whose second corner is two million units to the right:
// it covers the frame's centre and its right edge, and nothing above y = 2.
TEST_F(FilesOnDisk, AMeshWithAFarVertexIsDrawn) {
    const std::string meshPath =
        Write("far.msh", MeshBytes({{-2, -2, 0, 255, 255, 255, 255}, {2e6f, -2, 0, 255, 255, 255, 255},
                                    {-2, 2, 0, 255, 255, 255, 255}},
                                   {0, 1, 2}));
    ASSERT_FALSE(meshPath.empty());
    Renderable triangle;
    ASSERT_TRUE(triangle.Load(meshPath.c_str(), "data/OpaqueDefault.material"));
    EXPECT_EQ(triangle.GetMesh()->GetIndexCount(), 3u);
    EXPECT_FALSE(IsBlack(DrawAtOriginAndRead(triangle, Quaternion(), 400, 300))) << "the centre";
    EXPECT_FALSE(IsBlack(DrawAtOriginAndRead(triangle, Quaternion(), 790, 300))) << "the right edge, toward the far vertex";
    EXPECT_TRUE(IsBlack(DrawAtOriginAndRead(triangle, Quaternion(), 400, 550))) << "above the triangle";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    triangle.Release();
}

// The material names its effect, and the effect its two shaders, by paths with letters
// outside ASCII; each is found, so the program is built and the material's colour found on it.
TEST_F(FilesOnDisk, AMaterialAndAnEffectNamedOutsideAsciiLoad) {
    const std::string vertexShader = CopyOfDataFile("data/Shaders/Vertex.glsl", "Sommet-" E_ACUTE "t" E_ACUTE ".glsl");
    const std::string fragmentShader = CopyOfDataFile("data/Shaders/Fragment.glsl", "Fragment-" E_ACUTE ".glsl");
    const std::string effectPath =
        Write("Opaque-" E_ACUTE "t" E_ACUTE ".effect", EffectBytes(vertexShader, fragmentShader, 0x0E));
    const std::string materialPath =
        Write("Mat" E_ACUTE "riau-" E_ACUTE ".material", MaterialBytes(effectPath, {{"g_Color", {1, 1, 1, 1}, 4}}));
    ASSERT_FALSE(vertexShader.empty() || fragmentShader.empty() || effectPath.empty() || materialPath.empty());

    Material material;
    material.Load(materialPath.c_str());
    EXPECT_NE(material.GetEffect().GetProgramId(), 0u);
    EXPECT_EQ(material.GetEffect().GetRenderStateFlags(), 0x0E);
    ASSERT_EQ(material.GetUniformCount(), 1u);
    EXPECT_NE(material.GetUniforms()[0].location, -1);
    EXPECT_NE(material.GetEffect().GetLocalToWorldLocation(), -1);
    material.Release();
}

}  // namespace

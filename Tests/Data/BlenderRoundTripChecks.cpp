// Blender's round trip, checked. Blender/round-trip.sh has Debian's Blender make a small
// model (Blender/export-model.py: a body coloured by its material, a painted box parented
// to it, a painted box mirrored by a negative scale), export it in every format with the
// settings of Assets/README.md, and the builder build the files. Each mesh file must hold
// the model as Blender shows it: every part with its extent in the game's axes and metres,
// the fronts of its faces outward, and the colour of Blender's picker within 1, and a
// material's alpha as the same byte (within 1) from every format that holds it. Where
// Blender writes a wrong file, the check shows the fault, and the README's workaround
// undoes it.
#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Part {
    std::string name;
    int colour[3];
    Point low;
    Point high;
};

struct ExpectedModel {
    std::vector<Part> parts;
    int top[3];  // of the two-tone box
    int sides[3];
    int glass[4];  // the glass box's colour and alpha
    double shearedArea;  // of the box and its child under a turned, unevenly scaled parent
};

std::string ExportDirectory() {
    const char* directory = std::getenv("BLENDER_ROUND_TRIP_DIRECTORY");
    return directory ? directory : "";
}

ExpectedModel ReadExpectedModel() {
    ExpectedModel model = {};
    std::ifstream file(ExportDirectory() + "/expected.txt");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        Part part;
        words >> part.name;
        if (part.name == "sheared") {
            words >> model.shearedArea;
            continue;
        }
        if (part.name == "glass") {
            words >> model.glass[0] >> model.glass[1] >> model.glass[2] >> model.glass[3];
            continue;
        }
        if (part.name == "corners") {
            words >> model.top[0] >> model.top[1] >> model.top[2] >> model.sides[0] >> model.sides[1] >>
                model.sides[2];
            continue;
        }
        words >> part.colour[0] >> part.colour[1] >> part.colour[2] >> part.low.x >> part.low.y >> part.low.z >>
            part.high.x >> part.high.y >> part.high.z;
        model.parts.push_back(part);
    }
    return model;
}

bool ColourIs(const MeshVertex& vertex, const int (&colour)[3]) {
    const int channels[3] = {vertex.red, vertex.green, vertex.blue};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(channels[i] - colour[i]) > 1) {
            return false;
        }
    }
    return true;
}

std::string NameColour(const MeshVertex& vertex) {
    return "(" + std::to_string(vertex.red) + ", " + std::to_string(vertex.green) + ", " +
           std::to_string(vertex.blue) + ")";
}

class BlenderExportTest : public testing::Test {
protected:
    void SetUp() override {
        if (ExportDirectory().empty()) {
            GTEST_SKIP() << "BLENDER_ROUND_TRIP_DIRECTORY is not set: run this through Blender/round-trip.sh";
        }
        model = ReadExpectedModel();
        ASSERT_EQ(model.parts.size(), 3u) << "expected.txt names the body and the two boxes";
    }

    MeshData ReadMesh(const std::string& name) {
        return DecodeMesh(ReadFileOrFail(ExportDirectory() + "/data/" + name + ".msh"));
    }

    ExpectedModel model;
};

struct Export {
    const char* mesh;           // in data/
    const char* whitePart;      // a part whose colour the format cannot hold, which comes out white
    const char* insideOutPart;  // a part whose faces the exporter turns inward
};

const Export Exports[] = {
    {"model-glb", nullptr, nullptr},
    {"model-gltf", nullptr, nullptr},
    {"model-obj", nullptr, nullptr},
    {"model-fbx", nullptr, nullptr},
    // Written in metres (Apply Scalings: FBX Units Scale), and with Blender's own axes.
    {"model-fbx-units", nullptr, nullptr},
    {"model-fbx-z-up", nullptr, nullptr},
    {"model-dae", nullptr, nullptr},
    // PLY has no materials, and Blender 3.4's exporter bakes a negative scale into the
    // positions without turning the faces round: the mirrored box comes out inside out.
    {"model-ply", "Body", "Mirrored"},
    // The README's workaround: the scale applied in Blender, then the faces recalculated
    // to face outside.
    {"scale-applied-ply", "Body", nullptr},
};

class BlenderFormatTest : public BlenderExportTest, public testing::WithParamInterface<Export> {};

TEST_P(BlenderFormatTest, HoldsEachPartWithItsExtentColourAndOutwardFaces) {
    const Export& format = GetParam();
    std::vector<Part> parts = model.parts;
    for (Part& part : parts) {
        if (format.whitePart && part.name == format.whitePart) {
            part.colour[0] = part.colour[1] = part.colour[2] = 255;
        }
    }
    const MeshData mesh = ReadMesh(format.mesh);
    ASSERT_FALSE(mesh.indices.empty());
    // Each vertex belongs to the part of its colour.
    std::vector<int> partOf(mesh.vertices.size(), -1);
    std::vector<MeshData> partMeshes(parts.size());
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        for (size_t p = 0; p < parts.size(); ++p) {
            if (ColourIs(mesh.vertices[v], parts[p].colour)) {
                partOf[v] = static_cast<int>(p);
                partMeshes[p].vertices.push_back(mesh.vertices[v]);
            }
        }
        ASSERT_GE(partOf[v], 0) << "vertex " << v << " has the colour " << NameColour(mesh.vertices[v])
                                << ", which is no part's";
    }
    for (size_t p = 0; p < parts.size(); ++p) {
        ASSERT_FALSE(partMeshes[p].vertices.empty()) << parts[p].name << " is missing";
        const MeshExtent extent = FindExtent(partMeshes[p]);
        const double low[] = {parts[p].low.x, parts[p].low.y, parts[p].low.z};
        const double high[] = {parts[p].high.x, parts[p].high.y, parts[p].high.z};
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(extent.low[axis], low[axis], 1e-4) << parts[p].name << ", axis " << axis;
            EXPECT_NEAR(extent.high[axis], high[axis], 1e-4) << parts[p].name << ", axis " << axis;
        }
    }
    // The parts are convex: a front faces away from its part's centre.
    for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
        const int p = partOf[mesh.indices[3 * t]];
        ASSERT_EQ(partOf[mesh.indices[3 * t + 1]], p) << "triangle " << t << " joins two parts";
        ASSERT_EQ(partOf[mesh.indices[3 * t + 2]], p) << "triangle " << t << " joins two parts";
        const Point centre = {(parts[p].low.x + parts[p].high.x) / 2, (parts[p].low.y + parts[p].high.y) / 2,
                              (parts[p].low.z + parts[p].high.z) / 2};
        const double outward = Dot(FaceNormal(mesh, t), Subtract(TriangleCentre(mesh, t), centre));
        const bool insideOut = format.insideOutPart && parts[p].name == format.insideOutPart;
        EXPECT_TRUE(insideOut ? outward < 0.0 : outward > 0.0)
            << "triangle " << t << " of " << parts[p].name << " faces " << (outward > 0.0 ? "outward" : "inward");
    }
}

INSTANTIATE_TEST_SUITE_P(Blender, BlenderFormatTest, testing::ValuesIn(Exports),
                         [](const testing::TestParamInfo<Export>& caseInfo) {
                             return FileNameAsTestName(caseInfo.param.mesh);
                         });

struct CornerColours {
    const char* mesh;
    bool keepsTheTop;
};

const CornerColours CornerCases[] = {
    // Blender 3.4's glTF exporter gives vertex N the colour of face corner N: the top's
    // red, painted on the corners of the last face, is gone.
    {"corners-painted", false},
    // The README's workaround: every face with vertices of its own (Edge Split at 0
    // degrees, applied) and the colours converted to the vertices.
    {"corners-per-vertex", true},
    // Blender 3.4's PLY exporter does the same; faces with vertices of their own are enough
    // for it, as it writes face-corner colours only.
    {"corners-painted-ply", false},
    {"corners-split-ply", true},
};

class BlenderCornerColourTest : public BlenderExportTest, public testing::WithParamInterface<CornerColours> {};

TEST_P(BlenderCornerColourTest, EachFaceKeepsItsPaintedColourOnlyWithItsOwnVertices) {
    const MeshData mesh = ReadMesh(GetParam().mesh);
    size_t topTriangles = 0;
    size_t triangles = mesh.indices.size() / 3;
    for (size_t t = 0; t < triangles; ++t) {
        const Point normal = FaceNormal(mesh, t);
        const bool top = normal.y > 0.5 * Length(normal);
        for (int corner = 0; corner < 3; ++corner) {
            const MeshVertex& vertex = mesh.vertices[mesh.indices[3 * t + corner]];
            const bool inTopColour = ColourIs(vertex, model.top);
            EXPECT_TRUE(inTopColour || ColourIs(vertex, model.sides)) << "triangle " << t << ": " << NameColour(vertex);
            topTriangles += top && inTopColour && corner == 0 ? 1 : 0;
            if (GetParam().keepsTheTop) {
                EXPECT_EQ(inTopColour, top) << "triangle " << t << ", corner " << corner;
            }
        }
    }
    EXPECT_EQ(topTriangles, GetParam().keepsTheTop ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Blender, BlenderCornerColourTest, testing::ValuesIn(CornerCases),
                         [](const testing::TestParamInfo<CornerColours>& caseInfo) {
                             return FileNameAsTestName(caseInfo.param.mesh);
                         });

class BlenderTransparencyTest : public BlenderExportTest, public testing::WithParamInterface<const char*> {};

// Blender's Alpha 0.4 is 102 from every format: the alpha is coverage, which no format's
// colour conversion touches.
TEST_P(BlenderTransparencyTest, AMaterialsAlphaArrivesAsTheSameByte) {
    const MeshData mesh = ReadMesh(GetParam());
    ASSERT_FALSE(mesh.vertices.empty());
    for (const MeshVertex& vertex : mesh.vertices) {
        const int channels[4] = {vertex.red, vertex.green, vertex.blue, vertex.alpha};
        for (int i = 0; i < 4; ++i) {
            EXPECT_LE(std::abs(channels[i] - model.glass[i]), 1)
                << (i == 3 ? "alpha " : "colour channel ") << channels[i] << ", not " << model.glass[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Blender, BlenderTransparencyTest,
                         testing::Values("glass-glb", "glass-obj", "glass-fbx", "glass-dae"),
                         [](const testing::TestParamInfo<const char*>& caseInfo) {
                             return FileNameAsTestName(caseInfo.param);
                         });

struct ShearedChild {
    const char* mesh;
    bool keepsTheShape;
};

const ShearedChild ShearedChildren[] = {
    // The child's shear relative to its parent is lost by the glTF and FBX exporters.
    {"sheared-glb", false},
    {"sheared-fbx", false},
    {"sheared-obj", true},
    {"sheared-dae", true},
    // The README's workaround: the parent's rotation and scale applied before exporting.
    {"sheared-applied-glb", true},
    {"sheared-applied-fbx", true},
};

double SurfaceArea(const MeshData& mesh) {
    double area = 0.0;
    for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
        area += Length(FaceNormal(mesh, t)) / 2;
    }
    return area;
}

class BlenderShearTest : public BlenderExportTest, public testing::WithParamInterface<ShearedChild> {};

TEST_P(BlenderShearTest, AChildUnderATurnedUnevenlyScaledParentKeepsItsShapeOnlyWhereTheFormatCanHoldIt) {
    const double area = SurfaceArea(ReadMesh(GetParam().mesh));
    if (GetParam().keepsTheShape) {
        EXPECT_NEAR(area, model.shearedArea, 1e-3);
    } else {
        EXPECT_GT(std::fabs(area - model.shearedArea), 0.1) << "the area is " << area;
    }
}

INSTANTIATE_TEST_SUITE_P(Blender, BlenderShearTest, testing::ValuesIn(ShearedChildren),
                         [](const testing::TestParamInfo<ShearedChild>& caseInfo) {
                             return FileNameAsTestName(caseInfo.param.mesh);
                         });

}  // namespace

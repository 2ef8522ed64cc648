// The meshes as the renderer needs them: well-formed, every triangle's front (its corners
// counter-clockwise) facing the viewer outside, and placed where the scene expects them.
#include "DataTestSupport.h"
#include "MeshCheck.h"
#include "SphereGenerator.h"

#include "Graphics/DataFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Three groups of tests work on meshes in memory: .msh files decoded from the source tree and held
// against a table of expectations, spheres generated for several segment and ring counts, and
// small index lists handed to CheckMeshResult for its verdict and message. Each test loads or
// builds its own mesh, so no state passes between them and their order does not matter. The Expect
// helpers carry the geometry checks that several tests share. An ASSERT inside a helper leaves
// only that helper, so the calling test carries on after it.
enum class Facing { AwayFromCentre, Up };

struct ShippedMesh {
    const char* path;
    Facing facing;
    float lowestY;
    float highestY;
    float radius;  // 0: not a sphere
};

const ShippedMesh ShippedMeshes[] = {
    {"data/pyramid.msh", Facing::AwayFromCentre, 0.0f, 1.5f, 0.0f},
    {"data/plane.msh", Facing::Up, 0.0f, 0.0f, 0.0f},
    {"data/sphere.msh", Facing::AwayFromCentre, -1.0f, 1.0f, 1.0f},
};

// A normal no longer than this counts as having no direction; for the flat mesh it is also the
// least upward component accepted.
constexpr double NormalLengthAtLeast = 1e-6;
constexpr float PositionTolerance = 1e-6f;

// Compares each normal with the direction from `inside` to the triangle's centre; a positive dot
// product means the front looks away. This suits shapes whose every face has `inside` behind it,
// as convex ones do. A dented shape could fail although correctly wound.
void ExpectEveryTriangleFacesAwayFrom(const MeshData& mesh, const Point& inside) {
    // Without this an empty mesh would pass, since the loop would never run.
    ASSERT_GE(mesh.indices.size(), 3u) << "the mesh has no triangle";
    for (size_t triangle = 0; triangle < mesh.indices.size() / 3; ++triangle) {
        const Point normal = FaceNormal(mesh, triangle);
        // A zero normal gives a dot product of 0, which would be misreported as facing inward, so
        // a degenerate triangle ends the check first.
        ASSERT_GT(Length(normal), NormalLengthAtLeast) << "triangle " << triangle << " is degenerate";
        EXPECT_GT(Dot(normal, Subtract(TriangleCentre(mesh, triangle), inside)), 0.0)
            << "triangle " << triangle << " faces inward";
    }
}

void ExpectEveryIndexNamesAVertex(const MeshData& mesh) {
    ASSERT_FALSE(mesh.indices.empty());
    for (size_t i = 0; i < mesh.indices.size(); ++i) {
        EXPECT_LT(mesh.indices[i], mesh.vertices.size()) << "index " << i;
    }
}

// Measures from the origin, so a sphere that is round but off centre fails too. The tolerance
// grows with the radius: 2.5e-6 for a radius of 2.5.
void ExpectVerticesAtRadius(const MeshData& mesh, float radius) {
    ASSERT_FALSE(mesh.vertices.empty());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        EXPECT_NEAR(Length(PositionOf(mesh.vertices[i])), radius, 1e-6 * radius) << "vertex " << i;
    }
}

class ShippedMeshTest : public testing::TestWithParam<ShippedMesh> {
protected:
    MeshData LoadMesh() {
        const ByteBlock image = ReadFileOrFail(SourcePath(GetParam().path));
        return DecodeMesh(image);
    }
};

TEST_P(ShippedMeshTest, IsAWellFormedTriangleList) {
    const MeshData mesh = LoadMesh();
    ASSERT_FALSE(mesh.indices.empty());
    // The other tests divide by three and drop any remainder, so stray indices at the end are
    // caught only here.
    EXPECT_EQ(mesh.indices.size() % 3, 0u);
    ExpectEveryIndexNamesAVertex(mesh);
}

TEST_P(ShippedMeshTest, EveryTriangleFrontFacesOutward) {
    const MeshData mesh = LoadMesh();
    if (GetParam().facing == Facing::AwayFromCentre) {
        // The origin would not do for the pyramid: its lowest point is at y = 0, and a base face
        // in that plane would give a dot product of 0 from there, which fails.
        ExpectEveryTriangleFacesAwayFrom(mesh, MeanPosition(mesh));
        return;
    }
    ASSERT_GE(mesh.indices.size(), 3u) << "the mesh has no triangle";
    for (size_t triangle = 0; triangle < mesh.indices.size() / 3; ++triangle) {
        const Point normal = FaceNormal(mesh, triangle);
        EXPECT_GT(normal.y, NormalLengthAtLeast) << "triangle " << triangle << " does not face up";
        // Exact on purpose: in a level triangle the edges have no y part, and every term of the
        // cross product's x and z has such a part as a factor.
        EXPECT_EQ(normal.x, 0.0) << "triangle " << triangle;
        EXPECT_EQ(normal.z, 0.0) << "triangle " << triangle;
    }
}

TEST_P(ShippedMeshTest, RestsWhereTheSceneExpects) {
    const MeshData mesh = LoadMesh();
    ASSERT_FALSE(mesh.vertices.empty());
    // Starting from a real vertex rather than 0 keeps a mesh lying wholly above or below y = 0
    // from seeming to reach it.
    float lowest = mesh.vertices[0].y;
    float highest = lowest;
    for (const MeshVertex& vertex : mesh.vertices) {
        lowest = std::min(lowest, vertex.y);
        highest = std::max(highest, vertex.y);
    }
    EXPECT_NEAR(lowest, GetParam().lowestY, PositionTolerance);
    EXPECT_NEAR(highest, GetParam().highestY, PositionTolerance);
    if (GetParam().radius > 0.0f) {
        ExpectVerticesAtRadius(mesh, GetParam().radius);
    }
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedMeshTest, testing::ValuesIn(ShippedMeshes),
                         [](const testing::TestParamInfo<ShippedMesh>& caseInfo) {
                             const std::string path = caseInfo.param.path;
                             // Skips the five characters of "data/" and stops at the first dot: in
                             // "data/pyramid.msh" the dot is at 12, so 7 characters remain,
                             // "pyramid". A new row needs the same folder and a stem that is valid
                             // in a test name.
                             return path.substr(5, path.find('.') - 5);
                         });

struct SphereCase {
    float radius;
    unsigned segments;
    unsigned rings;
};

const SphereCase SphereCases[] = {
    {1.0f, 32, 16},   // the shipped sphere
    {2.5f, 3, 2},     // the fewest allowed: two three-sided pyramids base to base
    {0.25f, 7, 5},    // odd counts
    {1.0f, 64, 33},   // odd rings put no circle on the equator
};

class SphereGeneratorTest : public testing::TestWithParam<SphereCase> {
protected:
    MeshData Generate() const {
        SphereParameters sphere;
        sphere.radius = GetParam().radius;
        sphere.segments = GetParam().segments;
        sphere.rings = GetParam().rings;
        return GenerateSphere(sphere);
    }
};

TEST_P(SphereGeneratorTest, CountsFollowSegmentsAndRings) {
    const MeshData mesh = Generate();
    const size_t segments = GetParam().segments;
    const size_t rings = GetParam().rings;
    // One vertex at each pole and a circle of them between neighbouring rings: 3 segments and 2
    // rings give 2 + 3 * 1 = 5 vertices and 6 triangles, so 18 indices.
    EXPECT_EQ(mesh.vertices.size(), 2 + segments * (rings - 1));
    EXPECT_EQ(mesh.indices.size(), 3 * 2 * segments * (rings - 1));
    ExpectEveryIndexNamesAVertex(mesh);
    const ByteBlock image = EncodeMesh(mesh);
    MeshImageView view;
    EXPECT_EQ(ViewMeshImage(image.data(), image.size(), view), "");
}

TEST_P(SphereGeneratorTest, VerticesLieOnTheRadius) {
    ExpectVerticesAtRadius(Generate(), GetParam().radius);
}

TEST_P(SphereGeneratorTest, EveryTriangleFacesAwayFromTheCentre) {
    ExpectEveryTriangleFacesAwayFrom(Generate(), Point{0.0, 0.0, 0.0});
}

// Each edge is walked once in each direction by its two triangles: no holes, no
// overlaps, and neighbours agree on which side is the front.
TEST_P(SphereGeneratorTest, SurfaceIsClosedAndConsistentlyWound) {
    const MeshData mesh = Generate();
    ASSERT_GE(mesh.indices.size(), 3u) << "the mesh has no triangle";
    // Counts edges by vertex index, not position, so a seam of duplicated vertices would show up
    // as open edges.
    std::map<std::pair<uint32_t, uint32_t>, int> directedEdges;
    for (size_t triangle = 0; triangle < mesh.indices.size() / 3; ++triangle) {
        for (size_t corner = 0; corner < 3; ++corner) {
            const uint32_t from = mesh.indices[3 * triangle + corner];
            const uint32_t to = mesh.indices[3 * triangle + (corner + 1) % 3];
            ++directedEdges[{from, to}];
        }
    }
    for (const auto& [edge, count] : directedEdges) {
        EXPECT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second;
        // Looked up with find because operator[] would insert the missing edge and hide the hole.
        const auto reverse = directedEdges.find({edge.second, edge.first});
        EXPECT_TRUE(reverse != directedEdges.end()) << "edge " << edge.first << "-" << edge.second << " is open";
    }
}

INSTANTIATE_TEST_SUITE_P(Data, SphereGeneratorTest, testing::ValuesIn(SphereCases));

TEST(SphereGeneratorColour, EveryVertexTakesTheColourAsBytes) {
    SphereParameters sphere;
    sphere.segments = 5;
    sphere.rings = 3;
    sphere.colour[0] = 1.0f;
    sphere.colour[1] = 0.5f;
    sphere.colour[2] = 0.0f;
    sphere.colour[3] = 0.25f;
    const MeshData mesh = GenerateSphere(sphere);
    ASSERT_FALSE(mesh.vertices.empty());
    for (const MeshVertex& vertex : mesh.vertices) {
        EXPECT_EQ(vertex.red, 255);
        // 0.5 * 255 is 127.5 and 0.25 * 255 is 63.75, so 128 and 64 require rounding to nearest
        // and no sRGB conversion.
        EXPECT_EQ(vertex.green, 128);
        EXPECT_EQ(vertex.blue, 0);
        EXPECT_EQ(vertex.alpha, 64);
    }
}

// The last check before a mesh is written, on what any reader gives (a reader of the
// builder's own, or the importer in its child process).
struct MeshResultCase {
    const char* name;
    std::vector<uint32_t> indices;  // into a triangle and a point on its first side
    // Each part gives a name, its first index and its index count. With no parts, the message
    // speaks of "the mesh".
    std::vector<MeshPart> parts;
    const char* error;  // after "m.obj: "; empty when the mesh passes
};

// Messages count from 1: index 4 in the sixth place is reported as triangle 2, corner 3, vertex 5.
// In the last case a solid triangle elsewhere does not excuse a part that is wholly flat.
const MeshResultCase MeshResultCases[] = {
    {"ATriangleAndAFlatOne", {0, 1, 2, 0, 1, 3}, {}, ""},
    {"IndicesNotInThrees", {0, 1, 2, 0}, {}, "its 4 indices are not a whole number of triangles"},
    {"IndexPastTheVertices", {0, 1, 2, 0, 1, 4}, {}, "triangle 2, corner 3 names vertex 5, but the mesh has 4"},
    {"OnlyAFlatTriangle", {0, 1, 3}, {},
     "the mesh: its triangle has no area (its corners lie on one line or one point), so nothing of it would show"},
    {"OnlyOneVertex", {2, 2, 2, 2, 2, 2}, {},
     "the mesh: all of its 2 triangles have no area (their corners lie on one line or one point), so nothing of it "
     "would show"},
    {"APartOfOnlyAFlatTriangle", {0, 1, 2, 0, 1, 3}, {{"mesh 'Solid'", 0, 3}, {"mesh 'Flat'", 3, 3}},
     "mesh 'Flat': its triangle has no area (its corners lie on one line or one point), so nothing of it would show"},
};

class MeshResultTest : public testing::TestWithParam<MeshResultCase> {};

TEST_P(MeshResultTest, IsWrittenOnlyWhenItsTrianglesFitAndShow) {
    MeshData mesh;
    // The fourth point is the midpoint of the first two, so triangle 0, 1, 3 has exactly no area,
    // while 0, 1, 2 has an area of 1.
    for (const Point& p : {Point{0, 0, 0}, Point{2, 0, 0}, Point{0, 1, 0}, Point{1, 0, 0}}) {
        MeshVertex vertex;
        vertex.x = static_cast<float>(p.x);
        vertex.y = static_cast<float>(p.y);
        vertex.z = static_cast<float>(p.z);
        mesh.vertices.push_back(vertex);
    }
    mesh.indices = GetParam().indices;
    std::string error;
    const bool passed = CheckMeshResult("m.obj", mesh, GetParam().parts, error);
    const std::string expected = GetParam().error;
    EXPECT_EQ(passed, expected.empty());
    // A mesh that passes must also leave the error text empty.
    EXPECT_EQ(error, expected.empty() ? "" : "m.obj: " + expected);
}

INSTANTIATE_TEST_SUITE_P(Data, MeshResultTest, testing::ValuesIn(MeshResultCases),
                         [](const testing::TestParamInfo<MeshResultCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

}  // namespace

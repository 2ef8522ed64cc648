// The glTF optimisers that artists run over a Blender export, checked. Optimisers/optimise.sh
// has Debian's Blender export the round trip's model with a see-through body (alpha 0.4) as
// plain.glb, rewrites it with gltfpack (its defaults quantise positions, -c and -cc also
// compress with meshopt) and gltf-transform (quantize, meshopt, draco, and optimize with all
// its steps), and the builder builds them all.
// Each must give the plain export's triangles, with the same fronts: every corner within
// one quantisation step of its place (the step of the bits that the optimiser keeps, across
// the model's extent) and its colour and alpha within 1.
#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string ExportDirectory() {
    const char* directory = std::getenv("OPTIMISED_GLTF_DIRECTORY");
    return directory ? directory : "";
}

MeshData ReadMesh(const std::string& name) {
    return DecodeMesh(ReadFileOrFail(ExportDirectory() + "/data/" + name + ".msh"));
}

struct Optimised {
    const char* mesh;  // in data/
    int positionBits;  // that the optimiser keeps, by its defaults or the setting optimise.sh gives
};

const Optimised OptimisedFiles[] = {
    {"gltfpack", 14},     // KHR_mesh_quantization
    {"gltfpack-c", 14},   // and EXT_meshopt_compression
    {"gltfpack-cc", 14},  // and more of meshopt's filters
    {"quantize", 14},     // gltf-transform quantize
    {"quantize-8", 8},    // --quantize-position 8
    {"meshopt", 14},      // gltf-transform meshopt: quantised, then EXT_meshopt_compression
    {"draco", 14},        // gltf-transform draco: KHR_draco_mesh_compression
    {"optimize", 14},     // gltf-transform optimize, all its steps: welded, joined, meshopt
};

struct Difference {
    double position = 0.0;  // the farthest corner from its place
    int colour = 0;         // the largest difference of red, green or blue
    int alpha = 0;
};

int ColourDifference(const MeshVertex& a, const MeshVertex& b) {
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// The difference of the two triangles' corners, the second's taken from `rotation` on, so
// that an optimiser may start a triangle at any corner and keep its front.
Difference CompareTriangles(const MeshData& a, size_t ta, const MeshData& b, size_t tb, size_t rotation) {
    Difference difference;
    for (size_t corner = 0; corner < 3; ++corner) {
        const MeshVertex& va = a.vertices[a.indices[3 * ta + corner]];
        const MeshVertex& vb = b.vertices[b.indices[3 * tb + (corner + rotation) % 3]];
        difference.position = std::max(difference.position, Length(Subtract(PositionOf(va), PositionOf(vb))));
        difference.colour = std::max(difference.colour, ColourDifference(va, vb));
        difference.alpha = std::max(difference.alpha, std::abs(va.alpha - vb.alpha));
    }
    return difference;
}

double LargestExtent(const MeshData& mesh) {
    const MeshExtent extent = FindExtent(mesh);
    double largest = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        largest = std::max(largest, static_cast<double>(extent.high[axis] - extent.low[axis]));
    }
    return largest;
}

class OptimisedGltfTest : public testing::TestWithParam<Optimised> {
protected:
    void SetUp() override {
        if (ExportDirectory().empty()) {
            GTEST_SKIP() << "OPTIMISED_GLTF_DIRECTORY is not set: run this through Optimisers/optimise.sh";
        }
    }
};

// The body's material is see-through in Blender: alpha 0.4, which is 102 of 255.
TEST(OptimisedGltf, ThePlainExportKeepsTheMaterialsAlpha) {
    if (ExportDirectory().empty()) {
        GTEST_SKIP() << "OPTIMISED_GLTF_DIRECTORY is not set: run this through Optimisers/optimise.sh";
    }
    const MeshData plain = ReadMesh("plain");
    int seeThrough = 0;
    for (const MeshVertex& vertex : plain.vertices) {
        EXPECT_TRUE(std::abs(vertex.alpha - 102) <= 1 || vertex.alpha == 255) << int{vertex.alpha};
        seeThrough += std::abs(vertex.alpha - 102) <= 1 ? 1 : 0;
    }
    EXPECT_GT(seeThrough, 0);
}

// The plain export's triangle nearest to triangle `t` of `optimised`, and how far it is.
size_t FindNearestTriangle(const MeshData& plain, const MeshData& optimised, size_t t, Difference& nearest) {
    size_t found = 0;
    nearest.position = HUGE_VAL;
    for (size_t p = 0; p < plain.indices.size() / 3; ++p) {
        for (size_t rotation = 0; rotation < 3; ++rotation) {
            const Difference difference = CompareTriangles(plain, p, optimised, t, rotation);
            if (difference.position < nearest.position) {
                nearest = difference;
                found = p;
            }
        }
    }
    return found;
}

TEST_P(OptimisedGltfTest, GivesThePlainExportsTrianglesWithinAQuantisationStep) {
    const MeshData plain = ReadMesh("plain");
    const MeshData optimised = ReadMesh(GetParam().mesh);
    const size_t triangles = plain.indices.size() / 3;
    ASSERT_EQ(optimised.indices.size() / 3, triangles);
    const double step = LargestExtent(plain) / ((1 << GetParam().positionBits) - 1);
    std::vector<bool> matched(triangles, false);
    Difference largest;
    for (size_t t = 0; t < triangles; ++t) {
        Difference nearest;
        matched[FindNearestTriangle(plain, optimised, t, nearest)] = true;
        largest.position = std::max(largest.position, nearest.position);
        largest.colour = std::max(largest.colour, nearest.colour);
        largest.alpha = std::max(largest.alpha, nearest.alpha);
    }
    std::printf(
        "%s: %zu vertices, %zu triangles; farthest corner %.3g (step %.3g), colour within %d, alpha within "
        "%d, %zu of the plain triangles met\n",
        GetParam().mesh, optimised.vertices.size(), triangles, largest.position, step, largest.colour, largest.alpha,
        static_cast<size_t>(std::count(matched.begin(), matched.end(), true)));
    EXPECT_LE(largest.position, step);
    EXPECT_LE(largest.colour, 1);
    EXPECT_LE(largest.alpha, 1);
    EXPECT_EQ(std::count(matched.begin(), matched.end(), false), 0) << "plain triangles that no triangle is near";
}

INSTANTIATE_TEST_SUITE_P(Optimisers, OptimisedGltfTest, testing::ValuesIn(OptimisedFiles),
                         [](const testing::TestParamInfo<Optimised>& caseInfo) {
                             return FileNameAsTestName(caseInfo.param.mesh);
                         });

}  // namespace

// The math types' values, case by case. EXPECT_EQ where the expected value is exact or
// is the float nearest the true value; a tight tolerance, stated at the test, where it is
// the rounded result of several steps.
#include "Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Vector4 {
    float x, y, z, w;
};

// M·p for the column vector p, the way a shader applies the matrix.
Vector4 Transform(const Matrix4x4& m, Vector4 p) {
    const float* e = m.e;
    return {e[0] * p.x + e[1] * p.y + e[2] * p.z + e[3] * p.w, e[4] * p.x + e[5] * p.y + e[6] * p.z + e[7] * p.w,
            e[8] * p.x + e[9] * p.y + e[10] * p.z + e[11] * p.w,
            e[12] * p.x + e[13] * p.y + e[14] * p.z + e[15] * p.w};
}

void ExpectMatrixEq(const Matrix4x4& actual, const float (&expected)[16]) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(actual.e[i], expected[i]) << "e" << i;
    }
}

void ExpectQuaternionEq(Quaternion actual, Quaternion expected) {
    EXPECT_EQ(actual.w, expected.w);
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

constexpr float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The renderer's projection: 60 degrees, whose half is the float nearest pi/6.
const float SixtyDegrees = static_cast<float>(3.14159265358979323846 / 3.0);

TEST(MathDefaults, AreZeroVectorIdentityQuaternionAndIdentityMatrix) {
    const Vector3 v;
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    ExpectQuaternionEq(Quaternion(), Quaternion(1, 0, 0, 0));
    ExpectMatrixEq(Matrix4x4(), Identity);
}

TEST(Vector3Operations, AddAndScaleComponentWise) {
    constexpr Vector3 a(1.5f, -2.0f, 0.25f);
    constexpr Vector3 b(0.5f, 4.0f, -8.0f);
    static_assert((a + b).z == -7.75f, "the sum is usable in constant expressions");

    const Vector3 sum = a + b;
    EXPECT_EQ(sum.x, 2.0f);
    EXPECT_EQ(sum.y, 2.0f);
    EXPECT_EQ(sum.z, -7.75f);

    Vector3 accumulated = a;
    accumulated += b;
    accumulated += b;
    EXPECT_EQ(accumulated.x, 2.5f);
    EXPECT_EQ(accumulated.y, 6.0f);
    EXPECT_EQ(accumulated.z, -15.75f);

    const Vector3 scaled = a * -4.0f;
    EXPECT_EQ(scaled.x, -6.0f);
    EXPECT_EQ(scaled.y, 8.0f);
    EXPECT_EQ(scaled.z, -1.0f);
}

struct AngleAxisCase {
    const char* name;
    float angle;
    Vector3 axis;
    Quaternion expected;  // cos and sin of the float half-angle, each the nearest float
};

const AngleAxisCase AngleAxisCases[] = {
    {"2 degrees about -y (the turn key)", 0.034906585f, {0, -1, 0}, {0.99984771f, 0, -0.017452406f, 0}},
    {"0 about z", 0.0f, {0, 0, 1}, {1, 0, 0, 0}},
    {"pi about x: cos of the float nearest pi/2 is not 0", 3.14159265f, {1, 0, 0}, {-4.37113883e-08f, 1, 0, 0}},
    {"60 degrees about z", SixtyDegrees, {0, 0, 1}, {0.866025388f, 0, 0, 0.5f}},
    // Here sin in float precision would round to the neighbour of the nearest float.
    {"tiny turn about x", 2.0f * 0.00101566606f, {1, 0, 0}, {0.999999464f, 0.00101566582f, 0, 0}},
};

TEST(QuaternionFromAngleAndAxis, UsesCosAndSinOfTheFloatHalfAngle) {
    for (const AngleAxisCase& c : AngleAxisCases) {
        SCOPED_TRACE(c.name);
        ExpectQuaternionEq(Quaternion(c.angle, c.axis), c.expected);
    }
}

constexpr float P12 = 1.0f / 4096.0f;
constexpr float P13 = 1.0f / 8192.0f;
constexpr float P25 = 1.0f / 33554432.0f;

struct ProductCase {
    const char* name;
    Quaternion a, b, expected;
};

const ProductCase ProductCases[] = {
    {"i j = k", {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
    {"j i = -k", {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, -1}},
    {"j k = i", {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}},
    {"k i = j", {0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}},
    {"i i = -1", {0, 1, 0, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}},
    {"every term with its sign", {1, 2, 3, 4}, {5, 6, 7, 8}, {-60, 12, 30, 24}},
    {"the same, swapped", {5, 6, 7, 8}, {1, 2, 3, 4}, {-60, 20, 14, 32}},
    // Terms of 2^-25 against 1 vanish one at a time (ties, to even), left to right; summed
    // first they would leave 1 - 2^-24.
    {"w subtracts left to right", {1, P12, P12, 0}, {1, P13, P13, 0}, {1, 3 * P13, 3 * P13, 0}},
    {"x adds left to right", {1, P25, P12, 0}, {1, -1, 0, P13}, {1, -1, P12, 3 * P13}},
};

TEST(QuaternionProduct, IsTheHamiltonProduct) {
    for (const ProductCase& c : ProductCases) {
        SCOPED_TRACE(c.name);
        ExpectQuaternionEq(c.a * c.b, c.expected);
    }
}

TEST(QuaternionConjugate, NegatesTheVectorPart) {
    ExpectQuaternionEq(Conjugate(Quaternion(1, 2, -3, 4)), Quaternion(1, -2, 3, -4));
}

struct RigidTransformCase {
    const char* name;
    Quaternion rotation;
    Vector3 translation;
    float expected[16];
};

const RigidTransformCase RigidTransformCases[] = {
    {"identity rotation, translation (1, 2, 3)", {1, 0, 0, 0}, {1, 2, 3}, {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}},
    {"not normalised: (0, 2, 0, 0)", {0, 2, 0, 0}, {0, 0, 0}, {1, 0, 0, 0, 0, -7, 0, 0, 0, 0, -7, 0, 0, 0, 0, 1}},
    {"120 degrees about (1, 1, 1): e1, e6, e8 hold the sums",
     {0.5f, 0.5f, 0.5f, 0.5f},
     {0, 0, 0},
     {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
    {"every product in its element: (1, 2, 3, 4)",
     {1, 2, 3, 4},
     {-1.5f, 0.25f, 7},
     {-49, 20, 10, -1.5f, 4, -39, 28, 0.25f, 22, 20, -25, 7, 0, 0, 0, 1}},
};

TEST(MatrixFromRotationAndTranslation, FillsTheElementsRowByRow) {
    for (const RigidTransformCase& c : RigidTransformCases) {
        SCOPED_TRACE(c.name);
        ExpectMatrixEq(Matrix4x4(c.rotation, c.translation), c.expected);
    }
}

// Components whose doubled squares are 2^-25, half an ulp below 1, which vanishes when
// subtracted from 1 (a tie, to even), and about 2^-24, one ulp below 1. Subtracted in the
// other order, or summed first, the pair gives 1 - 2^-23 where the stated order gives
// 1 - 2^-24, or the reverse.
const float VanishingComponent = 1.0f / 8192.0f;
const float UlpComponent = static_cast<float>(std::sqrt(0.5) / 4096.0);
constexpr float OneMinusUlp = 1.0f - 1.0f / 16777216.0f;
constexpr float OneMinusTwoUlps = 1.0f - 1.0f / 8388608.0f;

struct DiagonalCase {
    const char* name;
    Quaternion rotation;
    float e0, e5, e10;
};

const DiagonalCase DiagonalCases[] = {
    {"e0 = (1 - yy) - zz", {1, 0, VanishingComponent, UlpComponent}, OneMinusUlp, OneMinusUlp, 1},
    {"e5 = (1 - xx) - zz", {1, UlpComponent, 0, VanishingComponent}, 1, OneMinusTwoUlps, OneMinusUlp},
    {"e5 = (1 - xx) - zz, not summed first", {1, VanishingComponent, 0, UlpComponent}, OneMinusUlp, OneMinusUlp, 1},
    {"e10 = (1 - xx) - yy", {1, VanishingComponent, UlpComponent, 0}, OneMinusUlp, 1, OneMinusUlp},
};

TEST(MatrixFromRotationAndTranslation, SubtractsTheDiagonalTermsInTheirOrder) {
    for (const DiagonalCase& c : DiagonalCases) {
        SCOPED_TRACE(c.name);
        const Matrix4x4 m(c.rotation, Vector3());
        EXPECT_EQ(m.e[0], c.e0);
        EXPECT_EQ(m.e[5], c.e5);
        EXPECT_EQ(m.e[10], c.e10);
    }
}

struct TurnCase {
    const char* name;
    Quaternion rotation;
    Vector3 expectedImageOfX;
};

const double H = 0.3;

const TurnCase TurnCases[] = {
    {"2 degrees about -y turns x toward -z", Quaternion(0.034906585f, Vector3(0, -1, 0)), {0.99939083f, 0, -0.034899496f}},
    {"(cos h, 0, 0, sin h) turns x clockwise about z",
     Quaternion(static_cast<float>(std::cos(H)), 0, 0, static_cast<float>(std::sin(H))),
     {static_cast<float>(std::cos(2.0 * H)), static_cast<float>(-std::sin(2.0 * H)), 0}},
};

// Within 2e-7: a few ulps of the rounded quaternion components.
TEST(MatrixFromRotationAndTranslation, TurnsClockwiseSeenFromTheAxisTip) {
    for (const TurnCase& c : TurnCases) {
        SCOPED_TRACE(c.name);
        const Vector4 image = Transform(Matrix4x4(c.rotation, Vector3()), {1, 0, 0, 1});
        EXPECT_NEAR(image.x, c.expectedImageOfX.x, 2e-7f);
        EXPECT_NEAR(image.y, c.expectedImageOfX.y, 2e-7f);
        EXPECT_NEAR(image.z, c.expectedImageOfX.z, 2e-7f);
        EXPECT_EQ(image.w, 1.0f);
    }
}

TEST(InvertRigidTransform, NegatesAPureTranslation) {
    const Matrix4x4 inverse = InvertRigidTransform(Matrix4x4(Quaternion(), Vector3(1, 2, 3)));
    ExpectMatrixEq(inverse, {1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, -3, 0, 0, 0, 1});
}

TEST(InvertRigidTransform, TransposesTheBlockAndRotatesTheTranslationBack) {
    const Matrix4x4 m(Quaternion(1, 2, 3, 4), Vector3(-1.5f, 0.25f, 7));
    // Block transposed; row i of the translation is -(column i of the block) . t.
    ExpectMatrixEq(InvertRigidTransform(m), {-49, 4, 22, -228.5f, 20, -39, 20, -100.25f, 10, 28, -25, 183, 0, 0, 0, 1});
}

TEST(InvertRigidTransform, NeverReadsTheBottomRow) {
    Matrix4x4 m(Quaternion(0.5f, 0.5f, 0.5f, 0.5f), Vector3(3, -4, 5));
    const Matrix4x4 clean = InvertRigidTransform(m);
    m.e[12] = 5;
    m.e[13] = 6;
    m.e[14] = 7;
    m.e[15] = 8;
    ExpectMatrixEq(InvertRigidTransform(m), clean.e);
    EXPECT_EQ(clean.e[15], 1.0f);
}

// Terms are subtracted left to right: -(1) - 2^-24 rounds back to -1 (a tie, to even)
// twice, where any other grouping sums the two small terms first and gets -(1 + 2^-23).
TEST(InvertRigidTransform, SubtractsTheTermsLeftToRight) {
    constexpr float HalfUlpOfOne = 1.0f / 16777216.0f;
    Matrix4x4 m;
    m.e[0] = m.e[4] = m.e[8] = 1;
    m.e[3] = 1;
    m.e[7] = HalfUlpOfOne;
    m.e[11] = HalfUlpOfOne;
    EXPECT_EQ(InvertRigidTransform(m).e[3], -1.0f);
}

struct ProjectionCase {
    const char* name;
    float fieldOfView, aspectRatio, nearDistance, farDistance;
    float expected[16];
};

const ProjectionCase ProjectionCases[] = {
    {"the renderer's: 60 degrees, 4/3, 0.1, 100 (each the float nearest)",
     SixtyDegrees,
     4.0f / 3.0f,
     0.1f,
     100.0f,
     {1.2990382f, 0, 0, 0, 0, 1.7320509f, 0, 0, 0, 0, -1.0020020f, -0.20020020f, 0, 0, -1, 0}},
    {"60 degrees, portrait 0.875: the division, not a product with 1/aspect",
     SixtyDegrees,
     0.875f,
     0.1f,
     100.0f,
     {1.9794867f, 0, 0, 0, 0, 1.7320509f, 0, 0, 0, 0, -1.0020020f, -0.20020020f, 0, 0, -1, 0}},
    {"90 degrees, 2, 1, 3: xScale is yScale over the aspect", 3.14159265f / 2.0f, 2.0f, 1.0f, 3.0f,
     {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -3, 0, 0, -1, 0}},
};

TEST(CreatePerspectiveProjection, GivesTheScalesAndDepthTerms) {
    for (const ProjectionCase& c : ProjectionCases) {
        SCOPED_TRACE(c.name);
        ExpectMatrixEq(CreatePerspectiveProjection(c.fieldOfView, c.aspectRatio, c.nearDistance, c.farDistance),
                       c.expected);
    }
}

TEST(CreatePerspectiveProjection, MapsTheNearAndFarPlanesOntoDepthMinusOneAndOne) {
    const Matrix4x4 projection = CreatePerspectiveProjection(SixtyDegrees, 4.0f / 3.0f, 0.1f, 100.0f);
    const struct {
        float viewZ, depth;
    } planes[] = {{-0.1f, -1.0f}, {-100.0f, 1.0f}};
    for (const auto& plane : planes) {
        SCOPED_TRACE(plane.viewZ);
        const Vector4 clip = Transform(projection, {0, 0, plane.viewZ, 1});
        EXPECT_EQ(clip.w, -plane.viewZ);
        EXPECT_NEAR(clip.z / clip.w, plane.depth, 1e-6f);
    }
}

}  // namespace

// Properties of the rotations over many random unit quaternions and translations. The
// seed is fixed, so a failure repeats.
#include "Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Draws random rotations and translations and checks that products, conjugates and rigid inverses
// obey their algebraic rules. Each test makes its own generator, so its samples don't depend on
// which other tests run. Results that carry rounding are held to a tolerance, with matrix products
// summed in double; results that must be exact are compared bit by bit. The ASSERT checks stop a
// test at its first failing sample and print the sample's number.
constexpr int SampleCount = 2000;
// Rounding of float products of unit-sized values, with room for a few steps.
constexpr double RotationTolerance = 1e-6;
// The same, relative to a translation of up to 50 in each direction.
constexpr double TranslationTolerance = 2e-5;

class RandomRigidTransforms {
public:
    // Draws points in a cube of four dimensions and keeps those inside the unit ball, so that the
    // directions are spread evenly; scaling every point of the cube would favour its corners. For
    // example (0.9, 0.5, 0, 0) has squared length 1.06 and is drawn again. About three in ten
    // points are kept.
    Quaternion NextUnitQuaternion() {
        double c[4];
        double length = 0.0;
        do {
            length = 0.0;
            for (double& component : c) {
                component = m_unit(m_engine);
                length += component * component;
            }
        } while (length < 1e-4 || length > 1.0);
        // Until here this is the squared length, so the lower bound of 1e-4 means a length of
        // 0.01, which keeps the divisions below away from zero.
        length = std::sqrt(length);
        return Quaternion(static_cast<float>(c[0] / length), static_cast<float>(c[1] / length),
                          static_cast<float>(c[2] / length), static_cast<float>(c[3] / length));
    }

    // The vector can be almost 87 long (50 times the root of 3), and a rotation can turn all of
    // that into one element. Floats of that size are about 7.6e-6 apart, hence the wider
    // translation tolerance.
    Vector3 NextTranslation() {
        return Vector3(static_cast<float>(50.0 * m_unit(m_engine)), static_cast<float>(50.0 * m_unit(m_engine)),
                       static_cast<float>(50.0 * m_unit(m_engine)));
    }

private:
    std::mt19937 m_engine{20261222u};
    std::uniform_real_distribution<double> m_unit{-1.0, 1.0};
};

// Element (row, column) of the product a·b, in double so that only the operands' rounding shows.
double ProductElement(const Matrix4x4& a, const Matrix4x4& b, int row, int column) {
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) {
        // Elements are stored row by row: row 1, column 3 sums a.e[4]·b.e[3], a.e[5]·b.e[7],
        // a.e[6]·b.e[11] and a.e[7]·b.e[15]. A double holds the product of two floats exactly.
        sum += static_cast<double>(a.e[4 * row + k]) * static_cast<double>(b.e[4 * k + column]);
    }
    return sum;
}

// Stricter than comparing the floats, since 0 and -0 are equal as numbers but differ in their
// bits.
bool SameBits(Quaternion a, Quaternion b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }

TEST(RigidTransformProperties, InverseTimesMatrixIsTheIdentity) {
    RandomRigidTransforms random;
    for (int sample = 0; sample < SampleCount; ++sample) {
        const Matrix4x4 m(random.NextUnitQuaternion(), random.NextTranslation());
        const Matrix4x4 inverse = InvertRigidTransform(m);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                const double expected = row == column ? 1.0 : 0.0;
                // Column 3 holds the translation, so its error grows with the distance; the other
                // columns hold only rotation terms.
                const double tolerance = column == 3 ? TranslationTolerance : RotationTolerance;
                ASSERT_NEAR(ProductElement(inverse, m, row, column), expected, tolerance)
                    << "sample " << sample << ", row " << row << ", column " << column;
            }
        }
    }
}

TEST(QuaternionProperties, TimesItsConjugateIsTheIdentity) {
    RandomRigidTransforms random;
    for (int sample = 0; sample < SampleCount; ++sample) {
        const Quaternion q = random.NextUnitQuaternion();
        const Quaternion product = q * Conjugate(q);
        ASSERT_NEAR(product.w, 1.0, RotationTolerance) << "sample " << sample;
        ASSERT_NEAR(product.x, 0.0, RotationTolerance) << "sample " << sample;
        ASSERT_NEAR(product.y, 0.0, RotationTolerance) << "sample " << sample;
        ASSERT_NEAR(product.z, 0.0, RotationTolerance) << "sample " << sample;
    }
}

TEST(QuaternionProperties, IdentityOnEitherSideGivesTheOtherOperandExactly) {
    RandomRigidTransforms random;
    const Quaternion identity;
    for (int sample = 0; sample < SampleCount; ++sample) {
        // Scaled so that operands that are not of unit length are covered too.
        const Quaternion unit = random.NextUnitQuaternion();
        // Runs through 1 to 7, so sample 9 is scaled by 3.
        const float scale = 1.0f + static_cast<float>(sample % 7);
        const Quaternion q(unit.w * scale, unit.x * scale, unit.y * scale, unit.z * scale);
        ASSERT_TRUE(SameBits(identity * q, q)) << "sample " << sample;
        ASSERT_TRUE(SameBits(q * identity, q)) << "sample " << sample;
    }
}

TEST(QuaternionProperties, ProductStoredIntoAnOperandEqualsTheFreshProduct) {
    RandomRigidTransforms random;
    for (int sample = 0; sample < SampleCount; ++sample) {
        const Quaternion a = random.NextUnitQuaternion();
        const Quaternion b = random.NextUnitQuaternion();
        const Quaternion fresh = a * b;

        // Here the destination is also the left, the right, or both operands. A product that
        // changed an operand before it had finished reading it would differ from the fresh one.
        Quaternion left = a;
        left = left * b;
        Quaternion right = b;
        right = a * right;
        Quaternion both = a;
        both = both * both;

        ASSERT_TRUE(SameBits(left, fresh)) << "sample " << sample;
        ASSERT_TRUE(SameBits(right, fresh)) << "sample " << sample;
        // Compared with a * a, because fresh holds a * b.
        ASSERT_TRUE(SameBits(both, a * a)) << "sample " << sample;
    }
}

// So o * r applies the turn r after the orientation o, about the world axes.
TEST(QuaternionProperties, BlockOfAProductIsTheBlocksInReverseOrder) {
    RandomRigidTransforms random;
    for (int sample = 0; sample < SampleCount; ++sample) {
        const Quaternion a = random.NextUnitQuaternion();
        const Quaternion b = random.NextUnitQuaternion();
        const Matrix4x4 ofProduct(a * b, Vector3());
        const Matrix4x4 ofA(a, Vector3());
        const Matrix4x4 ofB(b, Vector3());
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                // The matrix of a * b must be B·A, so the operands are passed in reverse. Only the
                // 3 by 3 block is compared, as the translations are zero.
                ASSERT_NEAR(ofProduct.e[4 * row + column], ProductElement(ofB, ofA, row, column), RotationTolerance)
                    << "sample " << sample << ", row " << row << ", column " << column;
            }
        }
    }
}

}  // namespace

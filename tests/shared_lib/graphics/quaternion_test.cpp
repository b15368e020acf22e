/*
 * Checks quaternion rotation against matrices worked out separately in double precision. The same
 * three angles go through fromAngles and toMatrix4 on one side and through eulerRotation on the
 * other, and expectMatrixNear compares the two cell by cell. The remaining tests use values that
 * can be worked out by hand: the identity, a half turn, the conjugate and straight-line blending.
 * The helpers hold no state, so the tests can run in any order.
 */
#include "graphics/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/camera.h"

using namespace Shared::Graphics;

namespace {

const double pi = 3.14159265358979323846;

using Matrix3d = double[3][3];  // [row][column]

// Starts from the identity and overwrites the four cells of the turning plane. For axis 1, a is 2
// and b is 0, so the sine lands in out[0][2] and its negative in out[2][0], the usual signs for a
// turn about y.
void rotationAboutAxis(int axis, double angle, Matrix3d out) {
    const double c = std::cos(angle), s = std::sin(angle);
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;  // the two axes that turn
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) out[r][col] = (r == col) ? 1.0 : 0.0;
    out[a][a] = c;
    out[a][b] = -s;
    out[b][a] = s;
    out[b][b] = c;
}

void multiply(const Matrix3d left, const Matrix3d right, Matrix3d out) {
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) {
            // Each cell is cleared before its sum is built, so out must be a different array from
            // left and right.
            out[r][col] = 0;
            for (int k = 0; k < 3; ++k) out[r][col] += left[r][k] * right[k][col];
        }
}

// Rx · Ry · Rz from the textbook rotation matrices, the frame turned about x
// first and then about its own y and z.
void eulerRotation(double ax, double ay, double az, Matrix3d out) {
    Matrix3d rx, ry, rz, rxy;
    rotationAboutAxis(0, ax, rx);
    rotationAboutAxis(1, ay, ry);
    rotationAboutAxis(2, az, rz);
    multiply(rx, ry, rxy);
    multiply(rxy, rz, out);
}

void expectMatrixNear(const Matrix4f &actual, const Matrix3d expected, double tolerance) {
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            // Outside the upper 3x3 block the matrix must look like the identity, which also means
            // that it carries no translation.
            const double want = (row < 3 && col < 3) ? expected[row][col] : (row == col ? 1.0 : 0.0);
            // Matrix4f is indexed column by column while Matrix3d is indexed by row first: row 0
            // of column 2 is actual[8] but expected[0][2].
            EXPECT_NEAR(actual[col * 4 + row], want, tolerance) << "column " << col << " row " << row;
        }
}

Quaternion fromAngles(float x, float y, float z) {
    Quaternion q;
    q.fromEulerAngles(EulerAngles(x, y, z));
    return q;
}

float length(const Quaternion &q) { return std::sqrt(q.w * q.w + q.v.x * q.v.x + q.v.y * q.v.y + q.v.z * q.v.z); }

}  // namespace

TEST(QuaternionTest, DefaultsAreTheIdentity) {
    const Camera camera;
    EXPECT_EQ(camera.orientation.w, 1.0f);
    EXPECT_EQ(camera.orientation.v, Vec3f(0, 0, 0));
    EXPECT_EQ(camera.position, Vec3f(0, 0, 0));
    const Matrix4f m = Quaternion().toMatrix4();
    // Multiples of 5 (0, 5, 10, 15) are the diagonal cells of a 4x4 matrix stored flat.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

TEST(QuaternionTest, AnglesGiveTheRotationOfTheMatrixProduct) {
    struct Case {
        double x, y, z;
    } cases[] = {
        {0, 0, 0}, {pi / 2, 0, 0}, {0, pi / 3, 0}, {0, 0, -pi / 4}, {0.3, -1.1, 2.5}, {-2.9, 0.7, -0.2}, {pi, pi / 2, pi},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "angles " << c.x << " " << c.y << " " << c.z);
        const Quaternion q = fromAngles(float(c.x), float(c.y), float(c.z));
        EXPECT_NEAR(length(q), 1.0f, 1e-6f);
        Matrix3d expected;
        eulerRotation(c.x, c.y, c.z, expected);
        expectMatrixNear(q.toMatrix4(), expected, 2e-6);
    }
}

TEST(QuaternionTest, HalfTurnAboutXIsTheXUnitQuaternion) {
    const Quaternion q = fromAngles(float(pi), 0, 0);
    // The float nearest to pi is not exactly pi, so the cosine of its half is a tiny non-zero
    // number and w can't be compared with 0 exactly.
    EXPECT_NEAR(q.w, 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(q.v.x, 1.0f);
    EXPECT_EQ(q.v.y, 0.0f);
    EXPECT_EQ(q.v.z, 0.0f);
}

TEST(QuaternionTest, ConjugateFlipsSignsAndInvertsTheRotation) {
    const Quaternion q(0.5f, Vec3f(0.0f, -0.5f, 0.70710677f));
    const Quaternion c = q.conjugate();
    EXPECT_EQ(c.w, 0.5f);
    EXPECT_EQ(c.v.x, 0.0f);
    EXPECT_TRUE(std::signbit(c.v.x)) << "a zero component keeps a flipped sign bit";
    EXPECT_EQ(c.v.y, 0.5f);
    EXPECT_EQ(c.v.z, -0.70710677f);

    // The inverse of a rotation is its transpose.
    const Quaternion unit = fromAngles(0.4f, -1.3f, 2.2f);
    const Matrix4f m = unit.toMatrix4();
    const Matrix4f inverse = unit.conjugate().toMatrix4();
    // Reading m with row and column swapped compares the inverse with the transpose.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) EXPECT_NEAR(inverse[col * 4 + row], m[row * 4 + col], 1e-6f);
}

TEST(QuaternionTest, LerpBlendsComponentsWithoutNormalisingOrClamping) {
    const Quaternion from;                                        // identity
    const Quaternion to(0.0f, Vec3f(0.0f, 1.0f, 0.0f));           // half turn about y
    struct Case {
        float t, w, y;
    } cases[] = {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.5f}, {0.25f, 0.75f, 0.25f}, {2.0f, -1.0f, 2.0f}};
    // Each component follows from + t * (to - from). At t = 2 that gives w = 1 + 2 * (0 - 1) = -1
    // and y = 0 + 2 * 1 = 2, so t beyond 1 runs past the target.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t);
        const Quaternion q = from.lerp(c.t, to);
        EXPECT_FLOAT_EQ(q.w, c.w);
        EXPECT_FLOAT_EQ(q.v.y, c.y);
        EXPECT_EQ(q.v.x, 0.0f);
        EXPECT_EQ(q.v.z, 0.0f);
    }
    // Halfway, w and y are both 0.5, and the length is the root of 0.25 + 0.25.
    EXPECT_NEAR(length(from.lerp(0.5f, to)), std::sqrt(0.5f), 1e-6f) << "halfway is shorter than a unit quaternion";
}

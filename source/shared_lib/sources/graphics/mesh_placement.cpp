/*
 * Turns an origin and three angles in degrees into a placement, and writes that placement out as a
 * 4x4 matrix. The rotation is kept as three columns, each the image of one model axis; at builds
 * them one turn at a time, and toMatrix copies them out with the origin.
 */
#include "graphics/mesh_placement.h"

#include <cmath>

namespace Shared { namespace Graphics {

namespace {

const float degreesToRadians = 3.14159265358979f / 180.0f;

// The three columns of a matrix times each column of another.
void turnColumns(const Vec3f (&by)[3], Vec3f (&columns)[3]) {
    // The right side is worked out in full before the assignment, so x, y and z are all still the
    // old ones. The two arrays must be different.
    for (Vec3f &column : columns) column = by[0] * column.x + by[1] * column.y + by[2] * column.z;
}

}  // namespace

MeshPlacement MeshPlacement::at(const Vec3f &origin, float turnZ, float turnX, float turnY) {
    MeshPlacement placement;
    placement.origin = origin;
    // The last turn named acts on the model first: columns = Rz * Rx * Ry.
    const float y = turnY * degreesToRadians;
    // With turnY at 90 the first column is (0, 0, -1): the model's x axis ends up pointing along
    // negative z.
    placement.columns[0] = Vec3f(std::cos(y), 0.0f, -std::sin(y));
    placement.columns[1] = Vec3f(0.0f, 1.0f, 0.0f);
    placement.columns[2] = Vec3f(std::sin(y), 0.0f, std::cos(y));
    // A zero angle would multiply by the identity, so the step is skipped. This turn must come
    // before the one about z, as each call multiplies from the left.
    if (turnX != 0.0f) {
        const float x = turnX * degreesToRadians;
        const Vec3f byX[3] = {Vec3f(1.0f, 0.0f, 0.0f), Vec3f(0.0f, std::cos(x), std::sin(x)),
                              Vec3f(0.0f, -std::sin(x), std::cos(x))};
        turnColumns(byX, placement.columns);
    }
    if (turnZ != 0.0f) {
        const float z = turnZ * degreesToRadians;
        const Vec3f byZ[3] = {Vec3f(std::cos(z), std::sin(z), 0.0f), Vec3f(-std::sin(z), std::cos(z), 0.0f),
                              Vec3f(0.0f, 0.0f, 1.0f)};
        turnColumns(byZ, placement.columns);
    }
    return placement;
}

// Writes column by column, so columns[1].z lands in element 1 * 4 + 2 = 6. The origin fills
// elements 12 to 14, and the bottom row is 0, 0, 0, 1.
void MeshPlacement::toMatrix(float matrix[16]) const {
    for (int c = 0; c < 3; ++c) {
        matrix[c * 4 + 0] = columns[c].x;
        matrix[c * 4 + 1] = columns[c].y;
        matrix[c * 4 + 2] = columns[c].z;
        matrix[c * 4 + 3] = 0.0f;
    }
    matrix[12] = origin.x;
    matrix[13] = origin.y;
    matrix[14] = origin.z;
    matrix[15] = 1.0f;
}

}}  // namespace Shared::Graphics

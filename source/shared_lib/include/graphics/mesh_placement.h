#pragma once

#include "graphics/vec.h"

namespace Shared { namespace Graphics {

// Where a model stands and how it is turned: what glTranslatef followed by
// glRotatef about z, then x, then y would make of the modelview, applied to
// the model's own vertices on the CPU.
class MeshPlacement {
public:
    MeshPlacement() = default;
    // Turns in degrees, as glRotatef takes them.
    static MeshPlacement at(const Vec3f &origin, float turnZ, float turnX, float turnY);

    Vec3f place(const Vec3f &point) const { return turn(point) + origin; }
    Vec3f turn(const Vec3f &direction) const {
        return columns[0] * direction.x + columns[1] * direction.y + columns[2] * direction.z;
    }
    // Column-major, as glMultMatrixf takes it.
    void toMatrix(float matrix[16]) const;

private:
    Vec3f columns[3] = {Vec3f(1.0f, 0.0f, 0.0f), Vec3f(0.0f, 1.0f, 0.0f), Vec3f(0.0f, 0.0f, 1.0f)};
    Vec3f origin;
};

}}  // namespace Shared::Graphics

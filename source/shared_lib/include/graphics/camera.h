#pragma once

#include "graphics/quaternion.h"
#include "graphics/vec.h"

namespace Shared { namespace Graphics {

// The free camera of the intro and of the menu backdrop. The renderer turns it
// into the model-view matrix (the conjugate orientation, then a translation by
// the negated position); callers read and write both members directly.
class Camera {
public:
    Quaternion orientation;  // identity
    Vec3f position;          // (0, 0, 0)
};

}}  // namespace Shared::Graphics

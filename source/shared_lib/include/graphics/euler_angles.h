#pragma once

namespace Shared { namespace Graphics {

// A rotation given as three angles in radians about the x, y and z axes, the
// form in which the intro and the menu describe their camera orientations.
class EulerAngles {
public:
    float x, y, z;

    EulerAngles(float x, float y, float z) : x(x), y(y), z(z) {}
};

}}  // namespace Shared::Graphics

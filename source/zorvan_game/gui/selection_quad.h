#pragma once

#include "util/streflop_math.h"
#include "world/cell_pos.h"

namespace Zorvan { namespace Game {

// The rubber-band rectangle of a drag over the 3D view, in virtual-screen
// units: where the button went down and where the mouse is now.
class SelectionQuad {
public:
    // Switched on at one point.
    void setPosDown(const Vec2i &pos) {
        enabled = true;
        posDown = pos;
        posUp = pos;
    }
    void setPosUp(const Vec2i &pos) { posUp = pos; }
    void disable() { enabled = false; }

    bool isEnabled() const { return enabled; }
    const Vec2i &getPosDown() const { return posDown; }
    const Vec2i &getPosUp() const { return posUp; }
    // The distance between the corners, by the reproducible square root.
    float diagonal() const {
        const float dx = static_cast<float>(posUp.x - posDown.x);
        const float dy = static_cast<float>(posUp.y - posDown.y);
        return Shared::Util::streflopSqrtf(dx * dx + dy * dy);
    }

private:
    Vec2i posDown{0, 0};
    Vec2i posUp{0, 0};
    bool enabled = false;
};

}}  // namespace Zorvan::Game

#pragma once

namespace Zorvan { namespace Game {

// The marker shown in the 3D view where the last order went: two cones that
// turn and, as fade grows, fade out.
class Mouse3d {
public:
    static constexpr float fadeStep = 0.02f;
    static constexpr int rotationStep = 3;

    // Shown again, fully opaque.
    void enable() {
        enabled = true;
        fade = 0.0f;
    }
    // One world step: the marker stays enabled; the renderer hides it by fade.
    void update() {
        if (!enabled) return;
        rotation = (rotation + rotationStep) % 360;
        fade = fade + fadeStep < 1.0f ? fade + fadeStep : 1.0f;
    }

    bool isEnabled() const { return enabled; }
    int getRotation() const { return rotation; }
    float getFade() const { return fade; }

private:
    bool enabled = false;
    int rotation = 0;
    float fade = 0.0f;
};

}}  // namespace Zorvan::Game

#pragma once

#include <vector>

#include "graphics/vec.h"

namespace Zorvan { namespace Game {

// The match camera as the content types and the scripts reach it: where it
// looks and its shake. The match issue's camera adds its movement, limits and
// input on top; each shake request is also kept for the callers' checks.
class GameCamera {
public:
    struct ShakeRequest {
        int duration;
        int intensity;
        bool cameraDistanceAffected;
        Shared::Graphics::Vec3f position;
    };

    // A shake from this far away or farther adds nothing.
    static constexpr float shakeFalloffDistance = 50.0f;
    // What the cell y adds to the camera's z when centring on a cell.
    static constexpr float centerZOffset = 8.0f;

    // Starts or adds to a shake of intensity / 1000 that dies away over
    // duration camera updates; with cameraDistanceAffected it is weaker the
    // farther the camera is from position. A second shake adds its strength
    // and lasts the longer of its duration and the time left of the first.
    void shake(int duration, int intensity, bool cameraDistanceAffected, const Shared::Graphics::Vec3f &position);
    // One camera update: a running shake moves the view at random by up to
    // half its intensity and weakens.
    void update();

    // Jumps to x and z + centerZOffset at the present height.
    void centerXZ(float x, float z);
    void setPos(const Shared::Graphics::Vec3f &value) {
        pos = value;
        destPos = value;
    }
    const Shared::Graphics::Vec3f &getPos() const { return pos; }
    const Shared::Graphics::Vec3f &getDestPos() const { return destPos; }

    float getShakeIntensity() const { return shakeIntensity; }
    float getShakeDecrement() const { return shakeDecrement; }
    const Shared::Graphics::Vec2f &getShakeOffset() const { return shakeOffset; }
    const std::vector<ShakeRequest> &getShakeRequests() const { return shakeRequests; }

private:
    Shared::Graphics::Vec3f pos;
    Shared::Graphics::Vec3f destPos;
    float shakeIntensity = 0.0f;
    float shakeDecrement = 0.0f;
    Shared::Graphics::Vec2f shakeOffset;
    std::vector<ShakeRequest> shakeRequests;
};

}}  // namespace Zorvan::Game

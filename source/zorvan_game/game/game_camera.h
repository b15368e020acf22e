#pragma once

#include <vector>

#include "graphics/vec.h"

namespace Zorvan { namespace Game {

// The match camera as the content types reach it: the camera shake that a
// projectile's arrival asks for. This stand-in records each request; the
// camera of the match issue, with its movement and the distance falloff of
// the shake, replaces it.
class GameCamera {
public:
    struct ShakeRequest {
        int duration;
        int intensity;
        bool cameraDistanceAffected;
        Shared::Graphics::Vec3f position;
    };

    // Starts or adds to a shake; with cameraDistanceAffected the strength is
    // meant to fall with the camera's distance from position.
    void shake(int duration, int intensity, bool cameraDistanceAffected, const Shared::Graphics::Vec3f &position);

    const std::vector<ShakeRequest> &getShakeRequests() const { return shakeRequests; }

private:
    std::vector<ShakeRequest> shakeRequests;
};

}}  // namespace Zorvan::Game

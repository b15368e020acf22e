#include "game/game_camera.h"

#include <cmath>
#include <cstdlib>

namespace Zorvan { namespace Game {

namespace {

float distance(const Shared::Graphics::Vec3f &a, const Shared::Graphics::Vec3f &b) {
    const Shared::Graphics::Vec3f d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// A value from -0.5 to 0.48 in steps of 1/50; the view's jitter needs no
// peer to agree on it, so it does not draw from the match's generator.
float jitter() { return static_cast<float>(std::rand() % 50) / 50.0f - 0.5f; }

}  // namespace

void GameCamera::shake(int duration, int intensity, bool cameraDistanceAffected,
                       const Shared::Graphics::Vec3f &position) {
    shakeRequests.push_back(ShakeRequest{duration, intensity, cameraDistanceAffected, position});
    const bool running = shakeIntensity > 0.0f;
    const float timeLeft = running && shakeDecrement != 0.0f ? shakeIntensity / shakeDecrement : 0.0f;
    float added = static_cast<float>(intensity) / 1000.0f;
    if (cameraDistanceAffected) {
        added *= 1.0f - distance(pos, position) / shakeFalloffDistance;
    }
    if (!running && duration <= 0) {
        // No time to shake in and none left of an earlier shake: a fall kept
        // from an old shake, or none at all, would never end this one.
        return;
    }
    shakeIntensity = running ? shakeIntensity + added : added;
    if (static_cast<float>(duration) > timeLeft) {
        shakeDecrement = shakeIntensity / static_cast<float>(duration);
    } else if (timeLeft != 0.0f) {
        shakeDecrement = shakeIntensity / timeLeft;
    }
}

void GameCamera::update() {
    if (shakeIntensity > 0.0f) {
        shakeOffset.x = jitter() * shakeIntensity;
        shakeOffset.y = jitter() * shakeIntensity;
        shakeIntensity -= shakeDecrement;
    } else {
        shakeOffset = Shared::Graphics::Vec2f();
    }
}

void GameCamera::centerXZ(float x, float z) {
    pos.x = x;
    pos.z = z + centerZOffset;
    destPos.x = pos.x;
    destPos.z = pos.z;
}

}}  // namespace Zorvan::Game

#include "game/game_camera.h"

namespace Zorvan { namespace Game {

void GameCamera::shake(int duration, int intensity, bool cameraDistanceAffected,
                       const Shared::Graphics::Vec3f &position) {
    shakeRequests.push_back(ShakeRequest{duration, intensity, cameraDistanceAffected, position});
}

}}  // namespace Zorvan::Game

// The script manager's camera, sound and video functions.
#include "game/game_camera.h"
#include "game/script/script_manager.h"
#include "type_instances/unit.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

// Camera functions go through this check, because gameCamera starts null; callers may then use the
// reference without testing it.
GameCamera &ScriptManager::requireCamera() {
    if (gameCamera == nullptr) {
        throw Shared::Platform::talvor_runtime_error("This engine function needs the match's camera", true);
    }
    return *gameCamera;
}

// The cell's y becomes the camera's z: pos (12, 40) calls centerXZ(12.0, 40.0).
void ScriptManager::setCameraPosition(const Shared::Graphics::Vec2i &pos) {
    requireCamera().centerXZ(static_cast<float>(pos.x), static_cast<float>(pos.y));
}

// An index other than this player's is no error: the view stays put and the camera isn't even
// required.
void ScriptManager::networkSetCameraPositionForFaction(int factionIndex, const Shared::Graphics::Vec2i &pos) {
    if (factionIndex == requireMatchWorld().getThisFactionIndex()) {
        setCameraPosition(pos);
    }
}

// teamIndex is compared unshifted, unlike the teamNumber of networkShowMessageForTeam, which
// counts from 1.
void ScriptManager::networkSetCameraPositionForTeam(int teamIndex, const Shared::Graphics::Vec2i &pos) {
    if (teamIndex == requireMatchWorld().getThisTeamIndex()) {
        setCameraPosition(pos);
    }
}

// Without cameraDistanceAffected, unitId is ignored and no world is needed; source stays as
// constructed.
void ScriptManager::shakeCamera(int strength, int duration, bool cameraDistanceAffected, int unitId) {
    GameCamera &camera = requireCamera();
    Shared::Graphics::Vec3f source;
    if (cameraDistanceAffected) {
        const Unit *unit = requireMatchWorld().findUnitById(unitId);
        if (unit == nullptr) {
            return;
        }
        source = unit->getCurrMidHeightVector();
    }
    // shake takes duration before strength, the reverse of this method: shakeCamera(5, 200, ...)
    // passes 200, 5. Both are int, so the compiler won't catch a swap.
    camera.shake(duration, strength, cameraDistanceAffected, source);
}

void ScriptManager::playStaticSound(const std::string &path) { requireMatchWorld().playStaticSound(path); }

void ScriptManager::playStreamingSound(const std::string &path) { requireMatchWorld().playStreamingSound(path); }

void ScriptManager::stopStreamingSound(const std::string &path) { requireMatchWorld().stopStreamingSound(path); }

void ScriptManager::stopAllSound() { requireMatchWorld().stopAllSound(); }

void ScriptManager::playStaticVideo(const std::string &path) { requireMatchWorld().playStaticVideo(path); }

void ScriptManager::stopAllVideo() { requireMatchWorld().stopAllVideo(); }

}}  // namespace Zorvan::Game

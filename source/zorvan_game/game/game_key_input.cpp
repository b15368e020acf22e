// The player's keys during a match: the control groups, the chat line, the
// match's hot-key table (looked up by action name in the key bindings at
// every press), the camera keys, the unit hot keys of the Gui and the save key.

#include <cstdio>
#include <exception>
#include <string>

#include "game/game.h"
#include "global/config.h"
#include "global/lang.h"
#include "network/client_interface.h"
#include "network/network_manager.h"
#include "platform/sdl/key_codes.h"
#include "sound/sound.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/faction_type.h"
#include "util/system_flags.h"
#include "world/world.h"
#include "menu/main_menu.h"

using Shared::Platform::isKeyPressed;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The bindings are named from 1 to 10, while the Gui is given group indexes from 0 to 9.
const int groupKeyCount = 10;
// Together with 0, the state that ResetCameraMode restores, these are the camera states that the
// key handling tells apart.
const int freeCameraState = 1;
const int followCameraState = 2;
// The height a photo of a local match may be taken from.
const float photoModeMaxHeight = 500.0f;
const int altModifiers = KMOD_LALT | KMOD_RALT;

// A missing key configuration gives the same SDLK_UNKNOWN that callers treat as an unbound action,
// so they need no null check of their own.
SDL_Keycode boundKey(const char *action) {
    const Config *keys = Config::findInstance(cfgMainKeys);
    return keys != nullptr ? keys->getSDLKey(action) : SDLK_UNKNOWN;
}

// The test for SDLK_UNKNOWN comes first so that an action without a key can't match an event whose
// own key code is unknown.
bool bound(const char *action, const SDL_KeyboardEvent &key, bool modifiersAllowed) {
    const SDL_Keycode code = boundKey(action);
    return code != SDLK_UNKNOWN && isKeyPressed(code, key, modifiersAllowed);
}

std::string text(const char *languageKey) { return Lang::getInstance().getString(languageKey); }

// The language key of each health-bar mode, in the order the key steps them.
struct HealthbarStep {
    // This is the value kept in healthbarMode, not a position in the table: the values jump from 2
    // to 4 and from 8 to 12.
    int mode;
    const char *languageKey;
};
const HealthbarStep healthbarSteps[] = {{0, "HealthbarsFactionDefault"}, {1, "HealthbarsOff"},
                                        {2, "HealthbarsAlways"},         {4, "HealthbarsIfNeeded"},
                                        {8, "HealthbarsSelected"},       {12, "HealthbarsSelectedOrNeeded"}};
const int healthbarStepCount = static_cast<int>(sizeof healthbarSteps / sizeof healthbarSteps[0]);

}  // namespace

void Game::reInitGui() { gui.init(this); }

// Returns true only when the key is a control group's. Modifiers are not looked at here, so a
// group key reaches the Gui with or without one held.
bool Game::sdlKeyDown(SDL_KeyboardEvent key) {
    if (currentUIState != nullptr) return false;
    if (headlessServerMode || !isInputReady() || chatManager.getEditEnabled()) return false;
    for (int n = 1; n <= groupKeyCount; ++n) {
        const std::string action = "GroupUnitsKey" + std::to_string(n);
        const SDL_Keycode groupKey = boundKey(action.c_str());
        const bool isGroup = groupKey != SDLK_UNKNOWN && groupKey == key.keysym.sym;
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("input.keysym.mod = %d groupHotKey = %d key = (%d) [%s] isgroup = %d\n", key.keysym.mod,
                        static_cast<int>(groupKey), static_cast<int>(key.keysym.sym), action.c_str(), isGroup);
        }
        if (isGroup) {
            gui.groupKey(n - 1);
            return true;
        }
    }
    return false;
}

void Game::keyDown(SDL_KeyboardEvent key) {
    if (headlessServerMode) return;
    try {
        if (!isInputReady()) return;
        if (routeToKeySetup([key](MainMenu &menu) { menu.keyDown(key); })) return;
        // Taken before the chat manager sees the key: comparing it with the state afterwards is
        // what tells the press that opens the chat line from those typed into it.
        const bool wasEditing = chatManager.getEditEnabled();
        chatManager.keyDown(key);
        if (!wasEditing && chatManager.getEditEnabled()) {
            // The player starts typing: the camera stops.
            cameraLeftKeyDown = cameraRightKeyDown = cameraUpKeyDown = cameraDownKeyDown = false;
            // The held-key flags are cleared along with the movement, because keyUp gives releases
            // to the chat while it is open and keyActionUp would not see them.
            gameCamera.setMove(Shared::Graphics::Vec3f(0.0f, 0.0f, 0.0f));
        }
        // This also stops the press that has just opened the chat line, so it does not act as a
        // hot key as well.
        if (chatManager.getEditEnabled()) return;
        // The result is not used: a key that acted in the table still goes on to the rotation keys
        // or the Gui, and to the save key.
        keyActionDown(key);
        // State and movement are read after the table has run, since the same press may have
        // switched the camera mode or set x or z. Only y is changed below, so movement along the
        // ground is kept.
        if (gameCamera.getState() == freeCameraState) {
            Shared::Graphics::Vec3f move = gameCamera.getMove();
            if (bound("CameraRotateLeft", key, true)) {
                gameCamera.setRotate(-1.0f);
            } else if (bound("CameraRotateRight", key, true)) {
                gameCamera.setRotate(1.0f);
            } else if (bound("CameraRotateUp", key, true)) {
                move.y = 1.0f;
            } else if (bound("CameraRotateDown", key, true)) {
                move.y = -1.0f;
            }
            gameCamera.setMove(move);
        } else {
            gui.hotKey(key);
        }
        if (bound("SaveGame", key, true)) {
            quickSaveGame();
        }
    } catch (const std::exception &error) {
        reportSlotError("Zorvan::Game::Game::keyDown", __LINE__, error.what());
    }
}

// The match's hot-key table: the first action bound to the key acts.
bool Game::keyActionDown(const SDL_KeyboardEvent &key) {
    // A copy of the current movement, of which each camera key changes one axis. With left held (x
    // = -1), pressing up sets z = 1 and the camera moves diagonally.
    Shared::Graphics::Vec3f move = gameCamera.getMove();
    // Captures the copy by reference, so it sends the values as they are at the call and must come
    // after the axis is set.
    const auto moveTo = [this, &move]() { gameCamera.setMove(move); };
    if (bound("RenderInGamePerformance", key, false)) {
        renderInGamePerformance = !renderInGamePerformance;
        Config::getInstance().setBool("PerformanceWarningEnabled", renderInGamePerformance, true);
    } else if (bound("RenderNetworkStatus", key, false)) {
        renderNetworkStatus = !renderNetworkStatus;
    } else if (bound("ShowFullConsole", key, false)) {
        showFullConsole = true;
    } else if (bound("SetMarker", key, (boundKey("SetMarker") == SDLK_LALT || boundKey("SetMarker") == SDLK_RALT))) {
        // The condition allows modifiers only if the marker is bound to an Alt key itself, because
        // pressing Alt puts its own modifier into the event.
        setMarker = true;
    } else if (bound("TogglePhotoMode", key, false)) {
        photoModeEnabled = !photoModeEnabled;
        // In a network game the mode still toggles, but the height limit is not raised. Switching
        // the mode off passes -1 in either kind of match.
        if (!photoModeEnabled) {
            gameCamera.setMaxHeight(-1.0f);
        } else if (!NetworkManager::getInstance().isNetworkGame()) {
            gameCamera.setMaxHeight(photoModeMaxHeight);
        }
    } else if (bound("ToggleHealthbars", key, false)) {
        nextHealthbarMode();
    } else if (bound("ToggleMusic", key, false)) {
        toggleMusic();
    } else if (bound("CameraModeLeft", key, false)) {
        move.x = -1.0f;
        moveTo();
        // Remembered apart from the movement: if right is pressed while left is held, right wins,
        // and keyActionUp needs this flag to go back to left.
        cameraLeftKeyDown = true;
    } else if (bound("CameraModeRight", key, false)) {
        move.x = 1.0f;
        moveTo();
        cameraRightKeyDown = true;
    } else if (bound("CameraModeUp", key, false)) {
        move.z = 1.0f;
        moveTo();
        cameraUpKeyDown = true;
    } else if (bound("CameraModeDown", key, false)) {
        move.z = -1.0f;
        moveTo();
        cameraDownKeyDown = true;
    } else if (bound("FreeCameraMode", key, false)) {
        // While the camera follows a unit the key is used up without effect; otherwise it switches
        // between states 0 and 1.
        if (gameCamera.getState() != followCameraState) {
            gameCamera.setState(gameCamera.getState() == freeCameraState ? 0 : freeCameraState);
            addConsoleLine(text("CameraModeSet") + " " +
                           text(gameCamera.getState() != 0 ? "FreeCamera" : "GameCamera"));
        }
    } else if (bound("ResetCameraMode", key, false)) {
        cameraFollowUnit = nullptr;
        gameCamera.setState(0);
    } else if (bound("PauseGame", key, false)) {
        togglePauseByPlayer();
    } else if (bound("ExtraTeamColorMarker", key, false)) {
        // Steps through 0, 1, 2 and 3, then back to 0.
        renderExtraTeamColor = (renderExtraTeamColor + 1) % 4;
    } else if (bound("ChangeFontColor", key, false)) {
        gui.switchToNextDisplayColor();
    } else if (bound("GameSpeedIncrease", key, false)) {
        // With clients connected the key does nothing, yet it still counts as handled.
        if (!NetworkManager::getInstance().isNetworkGameWithConnectedClients()) speedKeyPressed(true);
    } else if (bound("GameSpeedDecrease", key, false)) {
        if (!NetworkManager::getInstance().isNetworkGameWithConnectedClients()) speedKeyPressed(false);
    } else if (bound("BookmarkAdd", key, false)) {
        startMarkCell();
    } else if (bound("BookmarkRemove", key, false)) {
        unmarkCellPending = true;
    } else if (bound("CameraFollowSelectedUnit", key, false)) {
        toggleCameraFollowUnit();
    } else if (bound("ExitKey", key, false)) {
        toggleInGameMenuByKey();
    } else {
        return false;
    }
    return true;
}

void Game::keyUp(SDL_KeyboardEvent key) {
    if (headlessServerMode) return;
    try {
        if (!isInputReady()) return;
        if (routeToKeySetup([key](MainMenu &menu) { menu.keyUp(key); })) return;
        if (chatManager.getEditEnabled()) {
            chatManager.keyUp(key);
            return;
        }
        keyActionUp(key);
    } catch (const std::exception &error) {
        reportSlotError("Zorvan::Game::Game::keyUp", __LINE__, error.what());
    }
}

// A released key hands a camera movement to the opposite key still held.
void Game::keyActionUp(const SDL_KeyboardEvent &key) {
    // Releases are matched with modifiers allowed, unlike most presses: a modifier pressed while a
    // camera key is held must not hide its release, or the movement would go on.
    Shared::Graphics::Vec3f move = gameCamera.getMove();
    if (bound("ShowFullConsole", key, true)) {
        showFullConsole = false;
    } else if (bound("SetMarker", key, true)) {
        setMarker = false;
    } else if (bound("CameraRotateLeft", key, true) || bound("CameraRotateRight", key, true)) {
        gameCamera.setRotate(0.0f);
    } else if (bound("CameraRotateDown", key, true) || bound("CameraRotateUp", key, true)) {
        move.y = 0.0f;
    } else if (bound("CameraModeUp", key, true)) {
        cameraUpKeyDown = false;
        // With up held and then down pressed, z is -1. Releasing down finds cameraUpKeyDown set
        // and turns z to 1; releasing up after that gives 0.
        move.z = cameraDownKeyDown ? -1.0f : 0.0f;
    } else if (bound("CameraModeDown", key, true)) {
        cameraDownKeyDown = false;
        move.z = cameraUpKeyDown ? 1.0f : 0.0f;
    } else if (bound("CameraModeLeft", key, true)) {
        cameraLeftKeyDown = false;
        move.x = cameraRightKeyDown ? 1.0f : 0.0f;
    } else if (bound("CameraModeRight", key, true)) {
        cameraRightKeyDown = false;
        move.x = cameraLeftKeyDown ? -1.0f : 0.0f;
    } else {
        // A key that is none of these leaves the camera's movement untouched.
        return;
    }
    gameCamera.setMove(move);
}

void Game::keyPress(SDL_KeyboardEvent key) {
    if (headlessServerMode || !isInputReady()) return;
    if (routeToKeySetup([key](MainMenu &menu) { menu.keyPress(key); })) return;
    chatManager.keyPress(key);
}

bool Game::textInput(std::string input) {
    // An active UI state takes the text whatever the chat's state; without one, the chat manager
    // is offered it only while its line is open.
    if (currentUIState != nullptr) return currentUIState->textInput(input);
    return chatManager.getEditEnabled() && chatManager.textInput(input);
}

void Game::nextHealthbarMode() {
    int next = -1;
    for (int i = 0; i < healthbarStepCount; ++i) {
        // The remainder wraps the last step to the first: mode 4 at index 3 leads to index 4, mode
        // 8, and mode 12 at index 5 leads back to index 0.
        if (healthbarSteps[i].mode == healthbarMode) next = (i + 1) % healthbarStepCount;
    }
    // Reached when healthbarMode holds a value outside the table, such as 3. It returns to 0
    // without the console line that a normal step writes.
    if (next < 0) {
        std::printf("In [%s::%s Line: %d] Toggle Healthbars Hotkey - Invalid Value. Setting to default.\n",
                    __FILE_NAME__, __FUNCTION__, __LINE__);
        healthbarMode = 0;
        return;
    }
    healthbarMode = healthbarSteps[next].mode;
    addConsoleLine(text("Healthbar2") + ": " + text(healthbarSteps[next].languageKey));
}

void Game::toggleMusic() {
    const Faction *own = world != nullptr ? world->getFaction(world->getThisFactionIndex()) : nullptr;
    // Each link is tested before the next is followed, so a missing world, faction, faction type
    // or music ends in the quiet return below.
    Shared::Sound::StrSound *music = own != nullptr && own->getType() != nullptr ? own->getType()->getMusic() : nullptr;
    if (music == nullptr) return;
    // The volume itself is the on/off state; no separate flag is kept.
    if (music->getVolume() > 0.0f) {
        music->setVolume(0.0f);
        addConsoleLine(text("GameMusic") + " " + text("Off"));
        return;
    }
    float volume = static_cast<float>(Config::getInstance().getInt("SoundVolumeMusic", "90")) / 100.0f;
    // A setting of 45 gives 0.45. A setting of 0 gives 0.9 instead, since the music would
    // otherwise stay silent and the next press would again try to switch it on.
    music->setVolume(volume == 0.0f ? 0.9f : volume);
    addConsoleLine(text("GameMusic"));
}

void Game::startMarkCell() {
    const Faction *own = world != nullptr ? world->getFaction(world->getThisFactionIndex()) : nullptr;
    int ownMarkers = 0;
    if (own != nullptr) {
        for (const auto &entry : markedCells) {
            // Markers carry the player's start location, which is not the faction's index in the
            // world, so that is what must be compared.
            ownMarkers += entry.second.playerIndex == own->getStartLocationIndex() ? 1 : 0;
        }
    }
    if (ownMarkers >= maxOwnMarkers) {
        addConsoleLine(text("MaxMarkerCount") + " " + std::to_string(maxOwnMarkers));
        return;
    }
    // Nothing is marked yet: this only notes that a cell is to be marked. The limit is checked
    // before that, so a refused request leaves the flag as it was.
    markCellPending = true;
}

void Game::toggleCameraFollowUnit() {
    const Selection *selection = gui.getSelection();
    // Following needs exactly one selected unit; with none or several, the followed unit is
    // forgotten.
    if (selection->getCount() != 1) {
        cameraFollowUnit = nullptr;
        return;
    }
    cameraFollowUnit = selection->getUnit(0);
    gameCamera.setState(followCameraState);
    gameCamera.setPos(cameraFollowUnit->getCurrMidHeightVector());
    // Turns the unit's rotation into the camera's opposite-running angle, half a turn off: 0 gives
    // 180, 90 gives 90 and 270 gives 270. Starting from 540 rather than 180 keeps the result from
    // going negative for rotations up to 540, as % keeps the sign.
    const int yaw = (540 - static_cast<int>(cameraFollowUnit->getRotation())) % 360;
    gameCamera.setDestAngles(0.0f, static_cast<float>(yaw));
    // The current angles are set to the same values as the destination, leaving no turn between
    // the two.
    gameCamera.setHAng(static_cast<float>(yaw));
    gameCamera.setVAng(0.0f);
}

void Game::togglePauseByPlayer() {
    NetworkManager &network = NetworkManager::getInstance();
    if (network.getRole() == nrClient) {
        // Only the match's admin may pause from a client.
        const ClientInterface *client = network.getClientInterface(false);
        // Stands before the choice below, so it governs resuming as well as pausing. A host or a
        // local player does not pass through it.
        if (client == nullptr || client->getSessionKey() != gameSettings.getMasterserver_admin()) return;
    }
    if (isMatchPaused()) {
        resumeByPlayer();
    } else {
        // The join pause gives the same order with both arguments true; a player's own pause
        // passes false for both.
        commander.tryPauseGame(false, false);
    }
}

}}  // namespace Zorvan::Game

#pragma once

#include <cstdint>
#include <string>

#include "game/commander.h"
#include "game/game_camera.h"
#include "global/game_settings.h"

namespace Zorvan { namespace Game {

class Unit;
class World;

// The running match as the units and factions reach it: its world, its
// settings' flag set and the player's selection. A process-wide pointer, null
// outside a match. The match issue replaces this with the match itself; its
// hooks are virtual so that tests can record what the units ask of it.
class Game {
public:
    // Flag bits of the match settings that the units test.
    static const uint32_t flagSynchCheck = 8;
    static const uint32_t flagSynchMonitor = 16;
    static const uint32_t flagTeamUnitSharing = 0x20;
    static const uint32_t flagTeamResourceSharing = 0x40;

    Game() = default;
    virtual ~Game();
    Game(const Game &) = delete;
    Game &operator=(const Game &) = delete;

    static Game *getInstance() { return instance; }
    static void setInstance(Game *game) { instance = game; }

    World *getWorld() const { return world; }
    void setWorld(World *value) {
        world = value;
        commander.init(value);
    }

    // True when every given bit is set in the match settings' flag set.
    bool isFlagType1Set(uint32_t bits) const { return (flagTypes1 & bits) == bits; }
    void setFlagTypes1(uint32_t value) { flagTypes1 = value; }

    // Whether unit and command names are shown in each player's language.
    bool allowNativeLanguageTechtree() const { return nativeLanguageTechtree; }
    void setAllowNativeLanguageTechtree(bool value) { nativeLanguageTechtree = value; }

    // The match's settings (its path finder type) and its camera.
    GameSettings *getGameSettings() { return &gameSettings; }
    const GameSettings *getGameSettings() const { return &gameSettings; }
    GameCamera *getGameCamera() { return &gameCamera; }

    // --- Orders the units make for themselves ---
    // The commander that turns order records into commands of this match's world.
    Commander *getCommander() { return &commander; }

    // Set once the match is decided; the map may then be shown whole.
    bool getGameOver() const { return gameOver; }
    void setGameOver(bool value) { gameOver = value; }

    // A unit that is being destroyed leaves the player's selection.
    virtual void removeUnitFromSelection(const Unit *unit);
    // A white console line with the language key's text and a suffix.
    virtual void addConsoleLangLineWithSuffix(const char *languageKey, const std::string &suffix);

    // --- Interface hooks of work in place ---
    // A white console line with the language key's text alone.
    virtual void addConsoleLangLine(const char *languageKey);
    // The unit changed its type: the interface recomputes its panel when its
    // selection holds the unit.
    virtual void onUnitTypeChanged(const Unit *unit);

    // --- Saved game (game_save_game.cpp) ---
    // Writes the saved game, root "talvor-saved-game" (version, timestamp)
    // with the "Game" node holding the world's node, to the path
    // getSavedGamePath gives, creating its folders. Answers that path.
    std::string saveGame(const std::string &name, const std::string &folder);
    // folder + name under the logs folder, else under "UserData_Root", else
    // in the working folder; "talvor-saved_%s.xml" and
    // "talvor-auto-saved_%s.xml" get the local time for "%s".
    static std::string getSavedGamePath(const std::string &name, const std::string &folder);

private:
    static Game *instance;
    World *world = nullptr;
    uint32_t flagTypes1 = 0;
    bool nativeLanguageTechtree = true;
    bool gameOver = false;
    GameSettings gameSettings;
    GameCamera gameCamera;
    Commander commander;
};

}}  // namespace Zorvan::Game

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/commander.h"
#include "game/console.h"
#include "game/game_camera.h"
#include "global/game_settings.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class AiInterface;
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

    Game();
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

    // --- The match's pause for the scripts (game_pause.cpp) ---
    // In a network game only a forced change takes effect; pausing and
    // resuming say so on the console.
    virtual void setPaused(bool value, bool forceAllowPauseStateChange, bool clearCaches = false,
                           bool joinNetworkGame = false);
    bool getPaused() const { return paused; }
    bool isNetworkGame() const { return networkGame; }
    void setNetworkGame(bool value) { networkGame = value; }

private:
    bool paused = false;
    bool networkGame = false;
    // --- End of the match's pause for the scripts ---

public:
    // --- Computer players (game_computer_players.cpp) ---
    // The console the computer players' redirected log lines go to.
    Console *getConsole() { return &console; }
    // One AiInterface for every faction of the world that this machine plays
    // as a computer player, made after World::init (start location -1: each
    // Ai draws its own).
    void initComputerPlayers();
    // Stops and frees them (each waits for its step to end).
    void endComputerPlayers();
    // The faction's computer player, null for a faction the computer does
    // not play here.
    AiInterface *getAiInterface(int factionIndex) const;
    int getComputerPlayerCount() const;
    // The AI step of one world step, before the world frame: every computer
    // player the scenario lets play is signalled with the world's frame count
    // and waited for (up to 20000 ms); a player without a worker steps at
    // once. An error a step left is raised here, on the main thread.
    void stepComputerPlayers();
    // One "AiInterface" child per computer player, in faction order.
    void saveComputerPlayers(Shared::Xml::XmlNode *gameNode) const;
    // After initComputerPlayers, from a saved "Game" node.
    void loadComputerPlayers(const Shared::Xml::XmlNode *gameNode);

private:
    Console console;
    std::vector<std::unique_ptr<AiInterface>> aiInterfaces;
    // The players signalled in the current step (kept to allocate nothing).
    std::vector<AiInterface *> signalledComputerPlayers;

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

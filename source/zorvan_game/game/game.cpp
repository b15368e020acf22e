#include "game/game.h"

#include "ai/ai_interface.h"
#include "platform/sdl/slave_thread_controller.h"
#include "world/world.h"
#include "xml/xml_tree.h"

namespace Zorvan { namespace Game {

Game *Game::instance = nullptr;

Game::Game() = default;

Game::~Game() {
    endComputerPlayers();
    if (instance == this) {
        instance = nullptr;
    }
}

void Game::removeUnitFromSelection(const Unit *unit) { gui.getSelection()->removeUnit(unit); }

bool Game::isMouseCellValid() const {
    return world != nullptr && mouseCellPos.x >= 0 && mouseCellPos.y >= 0 && world->getMap()->isInside(mouseCellPos);
}

void Game::addConsoleLangLineWithSuffix(const char * /*languageKey*/, const std::string & /*suffix*/) {}

void Game::addConsoleLangLine(const char *languageKey) { addConsoleLangLineWithSuffix(languageKey, ""); }

void Game::onUnitTypeChanged(const Unit *unit) {
    if (gui.getSelection()->hasUnit(unit)) gui.onSelectionChanged();
}

void Game::recordReplayCommand(const NetworkCommand &record, int worldFrameCount) {
    ReplayCommandEntry entry;
    entry.frame = worldFrameCount;
    entry.record = record;
    recordedReplayCommands.push_back(entry);
}

bool Game::factionLostGame(const Faction * /*faction*/) const { return false; }

}}  // namespace Zorvan::Game

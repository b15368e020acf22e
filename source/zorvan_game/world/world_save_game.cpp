// The world's "World" node of saved games: the members that save themselves
// as children, the world's own counters and switches as attributes. The
// reader is the match set-up (world_setup.cpp, world_load_game.cpp).

#include <string>

#include "platform/sdl/mutex.h"
#include "platform/sdl/thread.h"
#include "type_instances/faction.h"
#include "global/game_settings.h"
#include "types/tech_tree.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"
#include "xml/xml_node.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

const char *flagText(bool value) { return value ? "1" : "0"; }

}  // namespace

void World::saveGame(XmlNode *parentNode) const {
    // Another thread would read units and cells while the main thread moves
    // them, and write a match that never was.
    if (!Shared::Platform::isMainThread()) {
        throw talvor_runtime_error("The world is saved on the main thread only; a dump asked for elsewhere is queued");
    }
    XmlNode *node = parentNode->addChild("World");
    map.saveGame(node);
    node->addAttribute("tileset", tileset.getName());
    if (techTree != nullptr) {
        techTree->saveGame(node);
    }
    node->addAttribute("techTree", techTree != nullptr ? techTree->getName(false) : std::string());
    timeFlow.saveGame(node);
    unitUpdater.saveGame(node);
    minimap.saveGame(node);
    stats.saveGame(node);
    for (const auto &faction : factions) {
        faction->saveGame(node);
    }
    node->addAttribute("random", std::to_string(random.getLastNumber()));
    node->addAttribute("thisFactionIndex", std::to_string(thisFactionIndex));
    node->addAttribute("thisTeamIndex", std::to_string(thisTeamIndex));
    node->addAttribute("frameCount", std::to_string(frameCount));
    {
        // No id may be handed out between two entries.
        MutexLocker locker(mutexFactionNextUnitId.get(), CODE_AT_LINE);
        for (const auto &entry : nextUnitIds) {
            XmlNode *next = node->addChild("FactionNextUnitId");
            next->addAttribute("key", std::to_string(entry.first));
            next->addAttribute("value", std::to_string(entry.second));
        }
    }
    node->addAttribute("fogOfWarOverride", flagText(fogOfWarOverride));
    node->addAttribute("fogOfWar", flagText(fogOfWar));
    node->addAttribute("fogOfWarSmoothingFrameSkip", std::to_string(fogOfWarSmoothingFrameSkip));
    node->addAttribute("fogOfWarSmoothing", flagText(fogOfWarSmoothing));
    node->addAttribute("unitParticlesEnabled", flagText(unitParticlesEnabled));
    node->addAttribute("nextCommandGroupId", std::to_string(nextCommandGroupId.load()));
    node->addAttribute("queuedScenarioName", queuedScenarioName);
    node->addAttribute("queuedScenarioKeepFactions", flagText(queuedScenarioKeepFactions));
    node->addAttribute("disableAttackEffects", flagText(disableAttackEffects));
}

void World::checkSavedWorldNode(const XmlNode *node) const {
    const std::size_t factionNodes = node->getChildList("Faction").size();
    if (factionNodes > static_cast<std::size_t>(GameSettings::slotCount)) {
        throw talvor_runtime_error("Saved world holds " + std::to_string(factionNodes) +
                                   " \"Faction\" elements, at most " + std::to_string(GameSettings::slotCount) +
                                   " are allowed");
    }
}

}}  // namespace Zorvan::Game

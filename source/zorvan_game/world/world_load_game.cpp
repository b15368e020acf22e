// The world's counters and switches read back from a saved game's "World"
// node. A saved game may come from another player, so every value is held
// to what the running match can take before any is used.

#include <climits>
#include <string>

#include "platform/sdl/mutex.h"
#include "type_instances/faction.h"
#include "util/random_gen.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

const int unitIdsPerFaction = 100000;

int intIn(const XmlNode *node, const char *name, int min, int max) {
    return node->getAttribute(name)->getIntValueInRange(min, max);
}

bool flag(const XmlNode *node, const char *name) { return node->getAttribute(name)->getIntValue() != 0; }

}  // namespace

void World::loadSavedWorldValues(const XmlNode *node) {
    const int factionCount = getFactionCount();
    stats.loadGame(node);
    random.setLastNumber(intIn(node, "random", 0, Shared::Util::RandomGen::modulus - 1));
    thisFactionIndex = intIn(node, "thisFactionIndex", -1, factionCount - 1);
    thisTeamIndex = intIn(node, "thisTeamIndex", -1, Faction::observerTeam);
    frameCount = intIn(node, "frameCount", 0, INT_MAX);
    {
        MutexLocker locker(mutexFactionNextUnitId.get(), CODE_AT_LINE);
        for (const XmlNode *child : node->getChildList("FactionNextUnitId")) {
            const int key = intIn(child, "key", 0, factionCount - 1);
            // Within the faction's own range: a larger counter would hand
            // out the next faction's ids.
            nextUnitIds[key] = intIn(child, "value", key * unitIdsPerFaction, (key + 1) * unitIdsPerFaction);
        }
    }
    fogOfWarOverride = flag(node, "fogOfWarOverride");
    fogOfWar = flag(node, "fogOfWar");
    fogOfWarSmoothingFrameSkip = intIn(node, "fogOfWarSmoothingFrameSkip", 0, INT_MAX);
    fogOfWarSmoothing = flag(node, "fogOfWarSmoothing");
    unitParticlesEnabled = flag(node, "unitParticlesEnabled");
    nextCommandGroupId = node->getAttribute("nextCommandGroupId")->getUintValue();
    queuedScenarioName = node->getAttribute("queuedScenarioName")->getValue();
    queuedScenarioKeepFactions = flag(node, "queuedScenarioKeepFactions");
    if (node->hasAttribute("disableAttackEffects")) {
        disableAttackEffects = flag(node, "disableAttackEffects");
    }
}

}}  // namespace Zorvan::Game

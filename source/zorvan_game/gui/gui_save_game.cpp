// The interface's part of a saved game: the "Gui" node with the panel's and
// the selection's nodes inside.

#include <string>

#include "game/game.h"
#include "gui/gui.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace {

std::string flag(bool value) { return value ? "1" : "0"; }

int intOf(const XmlNode *node, const char *name) { return node->getAttribute(name)->getIntValue(); }

}  // namespace

void Gui::saveGame(XmlNode *rootNode) const {
    XmlNode *node = rootNode->addChild("Gui");
    node->addAttribute("random", std::to_string(random.getLastNumber()));
    node->addAttribute("posObjWorld", posObjWorld.toText());
    node->addAttribute("validPosObjWorld", flag(validPosObjWorld));
    if (choosenBuildingType != nullptr) {
        node->addAttribute("choosenBuildingType", choosenBuildingType->getName(false));
        // The building is one of its builder's faction type, which with team
        // sharing need not be the local player's.
        const Unit *builder = selection.getUnit(0);
        const int factionIndex = builder != nullptr ? builder->getFactionIndex()
                                                    : (world != nullptr ? world->getThisFactionIndex() : 0);
        node->addAttribute("choosenBuildingTypeFactionIndex", std::to_string(factionIndex));
    }
    if (activeCommandType != nullptr) node->addAttribute("activeCommandType", activeCommandType->getName(false));
    node->addAttribute("activeCommandClass", std::to_string(activeCommandClass));
    node->addAttribute("activePos", std::to_string(activePos));
    node->addAttribute("lastPosDisplay", std::to_string(lastPosDisplay));
    display.saveGame(node);
    selection.saveGame(node);
    node->addAttribute("lastQuadCalcFrame", std::to_string(lastQuadCalcFrame));
    node->addAttribute("selectionCalculationFrameSkip", std::to_string(selectionCalculationFrameSkip));
    node->addAttribute("minQuadSize", std::to_string(minQuadSize));
    node->addAttribute("lastGroupRecall", std::to_string(lastGroupRecall));
    node->addAttribute("selectingBuilding", flag(selectingBuilding));
    node->addAttribute("selectingPos", flag(selectingPos));
    node->addAttribute("selectingMeetingPoint", flag(selectingMeetingPoint));
    node->addAttribute("selectedBuildingFacing", std::to_string(selectedBuildingFacing));
}

void Gui::loadGame(const XmlNode *rootNode, World *loadedWorld) {
    const XmlNode *node = rootNode->getChild("Gui");
    // The interface's own values are read and checked before anything
    // changes.
    const int randomState = intOf(node, "random");
    if (!Shared::Util::RandomGen::isValidState(randomState)) {
        throw talvor_runtime_error("The saved interface's generator state " + std::to_string(randomState) +
                                   " is not one it can hold");
    }
    const Vec2i loadedPosObjWorld = cellPosFromText(node->getAttribute("posObjWorld")->getValue());
    bool loadedValidPos = intOf(node, "validPosObjWorld") != 0;
    const UnitType *loadedBuilding = nullptr;
    if (node->hasAttribute("choosenBuildingType")) {
        const std::string name = node->getAttribute("choosenBuildingType")->getValue();
        const int factionIndex = intOf(node, "choosenBuildingTypeFactionIndex");
        if (factionIndex < 0 || factionIndex >= loadedWorld->getFactionCount()) {
            throw talvor_runtime_error("The saved interface's building faction " + std::to_string(factionIndex) +
                                       " is not one of the match's " +
                                       std::to_string(loadedWorld->getFactionCount()));
        }
        loadedBuilding = loadedWorld->getFaction(factionIndex)->getType()->getUnitType(name);
    }
    const int loadedActivePos = intOf(node, "activePos");
    const int loadedLastPosDisplay = intOf(node, "lastPosDisplay");
    const int loadedFrameSkip = intOf(node, "selectionCalculationFrameSkip");
    const int loadedMinQuadSize = intOf(node, "minQuadSize");
    const int loadedLastGroupRecall = intOf(node, "lastGroupRecall");

    display.loadGame(node);
    selection.loadGame(node, loadedWorld);

    random.setLastNumber(randomState);
    posObjWorld = loadedPosObjWorld;
    // A cell off the map would reach the building ghost, which reads the
    // map there, before the mouse has moved over the view.
    if (!loadedWorld->getMap()->isInside(loadedPosObjWorld)) loadedValidPos = false;
    validPosObjWorld = loadedValidPos;
    choosenBuildingType = loadedBuilding;
    activePos = loadedActivePos;
    lastPosDisplay = loadedLastPosDisplay;
    // The first drag after loading waits for the frame skip from now.
    lastQuadCalcFrame = game != nullptr ? game->getRenderFrameCount() : 0;
    selectionCalculationFrameSkip = loadedFrameSkip;
    minQuadSize = loadedMinQuadSize;
    lastGroupRecall = loadedLastGroupRecall;
    // A loaded match starts with no command pending, whatever the file says.
    const int keptActivePos = activePos;
    resetPendingCommand();
    activePos = keptActivePos;
}

}}  // namespace Zorvan::Game

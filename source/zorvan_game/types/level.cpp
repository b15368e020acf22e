/*
 * Gives a unit level its name and kill threshold, and stores a unit's level in saved games.
 * Restoring creates no Level: the saved name picks one of the unit type's own levels, so the saved
 * kill count is not read back.
 */
#include "types/level.h"

#include "global/lang.h"
#include "types/unit_type.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

void Level::init(const std::string &levelName, int killCount) {
    name = levelName;
    kills = killCount;
}

std::string Level::getName(bool translated) const {
    if (!translated) {
        return name;
    }
    return Lang::getInstance().getTechTreeString("LevelName_" + name, name.c_str());
}

void Level::saveGame(Shared::Xml::XmlNode *rootNode) const {
    Shared::Xml::XmlNode *levelNode = rootNode->addChild("Level");
    levelNode->addAttribute("name", name);
    levelNode->addAttribute("kills", std::to_string(kills));
}

const Level *Level::loadGame(const Shared::Xml::XmlNode *rootNode, const UnitType *unitType) {
    // Both checks come first because the lookup below dereferences the type and the "Level" child.
    if (unitType == nullptr || !rootNode->hasChild("Level")) {
        return nullptr;
    }
    // A saved name is only compared with the type's level names, so it needs
    // no character check.
    return unitType->getLevel(rootNode->getChild("Level")->getAttribute("name")->getValue());
}

}}  // namespace Zorvan::Game

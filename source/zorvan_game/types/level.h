#pragma once

#include <string>

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class UnitType;

// One experience level of a unit type: the unit reaches it at that many enemy
// kills.
class Level {
public:
    void init(const std::string &name, int kills);

    // The name, or its tech-tree text "LevelName_<name>" when translated.
    std::string getName(bool translated = false) const;
    int getKills() const { return kills; }

    // Appends a "Level" child with "name" and "kills".
    void saveGame(Shared::Xml::XmlNode *rootNode) const;
    // The level of unitType that the "Level" child of rootNode names; null
    // without such a child or when the type has no level of that name.
    static const Level *loadGame(const Shared::Xml::XmlNode *rootNode, const UnitType *unitType);

private:
    std::string name;
    int kills = 0;
};

}}  // namespace Zorvan::Game

#pragma once

#include <string>

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class Faction;
class UpgradeType;

enum UpgradeState { usUpgrading = 0, usUpgraded = 1 };

// One upgrade a faction started: under way or done.
class Upgrade {
public:
    Upgrade(const UpgradeType *type, int factionIndex) : type(type), factionIndex(factionIndex) {}

    UpgradeState getState() const { return state; }
    void setState(UpgradeState value) { state = value; }
    int getFactionIndex() const { return factionIndex; }
    const UpgradeType *getType() const { return type; }

    std::string toString() const;
    // Child "Upgrade" with "state", "factionIndex" and "type" (the name).
    void saveGame(Shared::Xml::XmlNode *parentNode) const;
    // The type is looked up in the faction's type, which raises for a name it
    // lacks; a state other than 0 or 1 raises talvor_runtime_error.
    static Upgrade *loadGame(const Shared::Xml::XmlNode *node, const Faction *faction);

private:
    const UpgradeType *type;
    int factionIndex;
    UpgradeState state = usUpgrading;
};

}}  // namespace Zorvan::Game

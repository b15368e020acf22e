#pragma once

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class Faction;
class Unit;
class World;

// A link to a unit by id and faction, resolved on every use: once the unit
// is removed the link yields null instead of a dangling pointer.
class UnitReference {
public:
    UnitReference() = default;
    explicit UnitReference(const Unit *unit) { set(unit); }

    // Id and faction of the unit; id -1 and no faction for null.
    void set(const Unit *unit);
    void clear();
    Unit *getUnit() const;
    int getUnitId() const { return id; }
    Faction *getFaction() const { return faction; }

    // Child "UnitReference" with "id" and, when a faction is set, its
    // "factionIndex".
    void saveGame(Shared::Xml::XmlNode *parentNode) const;
    // Reads the child back; without "factionIndex" the faction stays as it
    // was. An index outside the world's factions raises talvor_runtime_error.
    void loadGame(const Shared::Xml::XmlNode *parentNode, const World *world);

private:
    int id = -1;
    Faction *faction = nullptr;
};

}}  // namespace Zorvan::Game

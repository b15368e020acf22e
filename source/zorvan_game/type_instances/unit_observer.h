#pragma once

namespace Shared { namespace Xml {
class XmlNode;
}}

namespace Zorvan { namespace Game {

class Unit;

// Told of a unit's events; the in-game selection drops a killed unit. An
// observer that keeps state writes it into the saved game itself.
class UnitObserver {
public:
    enum Event { eKill = 0 };

    virtual ~UnitObserver() = default;
    virtual void unitEvent(Event event, const Unit *unit) = 0;
    virtual void saveGame(Shared::Xml::XmlNode *rootNode) const = 0;
};

}}  // namespace Zorvan::Game

#pragma once

namespace Zorvan { namespace Game {

class Unit;

// Told of a unit's events; the in-game selection drops a killed unit.
class UnitObserver {
public:
    enum Event { eKill = 0 };

    virtual ~UnitObserver() = default;
    virtual void unitEvent(Event event, const Unit *unit) = 0;
};

}}  // namespace Zorvan::Game

#pragma once

#include <vector>

#include "type_instances/unit_observer.h"

namespace Zorvan { namespace Game {

class Unit;

// The player's selected units in the order they were selected, as the map's
// searches and the units reach it; as a unit's observer it drops the unit
// when it is killed. The in-game interface's issue replaces this stand-in
// with the selection that also keeps groups, limits and the panel in step.
class Selection : public UnitObserver {
public:
    Selection() = default;
    ~Selection() override = default;
    Selection(const Selection &) = delete;
    Selection &operator=(const Selection &) = delete;

    // Adds the unit once, at the end.
    void select(Unit *unit);
    void unSelect(const Unit *unit);
    void clear() { units.clear(); }

    int getCount() const { return static_cast<int>(units.size()); }
    bool isEmpty() const { return units.empty(); }
    // Null for an index outside the list.
    Unit *getUnit(int i) const;
    bool hasUnit(const Unit *unit) const;

    void unitEvent(Event event, const Unit *unit) override;

private:
    std::vector<Unit *> units;
};

}}  // namespace Zorvan::Game

#pragma once

#include <functional>
#include <vector>

#include "type_instances/unit_observer.h"

namespace Zorvan { namespace Game {

class Unit;
class UnitType;

// The player's selected units in the order they were selected, as the map's
// searches and the units reach it; as a unit's observer it drops the unit
// when it is killed. The in-game interface's issue replaces this stand-in
// with the selection that also keeps the panel in step.
class Selection : public UnitObserver {
public:
    static const int maxGroups = 10;
    static const int defaultMaxUnitSelectCount = 36;  // "MaxUnitSelectCount"

    Selection() = default;
    ~Selection() override = default;
    Selection(const Selection &) = delete;
    Selection &operator=(const Selection &) = delete;

    // Adds the unit once, at the end, when it may join: alive, below the size
    // limit, of the faction of the units selected before, and of types that
    // may be selected together. True when it is in the selection afterwards.
    bool select(Unit *unit);
    void unSelect(const Unit *unit);
    void clear() { units.clear(); }

    int getCount() const { return static_cast<int>(units.size()); }
    bool isEmpty() const { return units.empty(); }
    // Null for an index outside the list.
    Unit *getUnit(int i) const;
    bool hasUnit(const Unit *unit) const;

    void unitEvent(Event event, const Unit *unit) override;

    // --- Control groups 0..9; another index raises talvor_runtime_error ---
    // The groups keep unit ids, so a unit that is gone leaves no dangling entry.
    // Appends the unit unless it is there, the group is full, or its type may
    // not join the group's first unit's; true when it is in the group.
    bool assignGroup(int groupIndex, const Unit *unit);
    // The group's units that findUnit still finds become the selection (added
    // to it without clearFirst).
    void recallGroup(int groupIndex, bool clearFirst, const std::function<Unit *(int)> &findUnit);
    // The group's first entry with that id goes.
    void removeUnitFromGroup(int groupIndex, int unitId);
    std::vector<int> getGroupUnitIds(int groupIndex) const;

    void setMaxUnitSelectCount(int value) { maxUnitSelectCount = value; }

private:
    struct GroupEntry {
        int unitId;
        const UnitType *type;
    };
    static void checkGroupIndex(int groupIndex);
    static bool maySelectTogether(const UnitType *first, const UnitType *other);

    std::vector<Unit *> units;
    std::vector<GroupEntry> groups[maxGroups];
    int maxUnitSelectCount = defaultMaxUnitSelectCount;
};

}}  // namespace Zorvan::Game

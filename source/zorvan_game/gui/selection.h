#pragma once

#include <array>
#include <vector>

#include "graphics/vec.h"
#include "type_instances/unit_observer.h"
#include "types/command_class.h"

namespace Shared { namespace Xml {
class XmlNode;
}}

namespace Zorvan { namespace Game {

class Gui;
class Unit;
class UnitType;
class World;


// The units the local player has selected and the player's ten control
// groups. The selection is kept ordered by unit type id (a unit joins before
// the first unit whose type id is not below its own), holds no unit twice and
// never more than "MaxUnitSelectCount" units (read at each call); every unit
// it holds has it as observer, so a killed unit leaves the selection and
// every group. Main thread only.
class Selection : public UnitObserver {
public:
    static constexpr int groupCount = 10;
    // The team of a player who only watches the match.
    static constexpr int observerTeamIndex = 8;
    static constexpr int defaultMaxUnitSelectCount = 36;
    // The unit cells of the panel that shows the selection.
    static constexpr int panelCellCount = 36;

    Selection() = default;
    ~Selection() override;
    Selection(const Selection &) = delete;
    Selection &operator=(const Selection &) = delete;

    // Stores the values and empties the selection without telling the gui.
    void init(Gui *gui, int factionIndex, int teamIndex, bool allowSharedTeamUnits);

    // Adds the unit when the selection rules let it join; true when it is in
    // the selection afterwards (also when it already was).
    bool select(Unit *unit, bool addToSelection = true);
    void select(const std::vector<Unit *> &units, bool addToSelection);
    void unSelect(int index);
    void unSelect(const std::vector<Unit *> &units);
    // Keeps only the alive selected units of the unit's type.
    void keepOnlyTypeOf(const Unit *unit);
    void clear() { selectedUnits.clear(); }

    bool isEmpty() const { return selectedUnits.empty(); }
    int getCount() const { return static_cast<int>(selectedUnits.size()); }
    // Null for an index outside the selection.
    Unit *getUnit(int index) const;
    const std::vector<Unit *> &getUnits() const { return selectedUnits; }
    bool hasUnit(const Unit *unit) const;
    bool isOwnOrSharedUnit(const Unit *unit) const;
    // The first selected unit's mid-height position; the selection must not
    // be empty.
    Shared::Graphics::Vec3f getReferencePosition() const;
    // The first selected unit whose type has a command of the class.
    Unit *getUnitFromCommandClass(CommandClass commandClass) const;

    bool isUniform() const;
    bool isCommandable() const;
    bool isCancelable() const;
    bool isMeetable() const;
    bool isObserver() const;

    // --- Control groups 0..9; another index raises talvor_runtime_error ---
    bool addUnitToGroup(int groupIndex, Unit *unit);
    // Adds the units (the selection's own when none are given) one by one;
    // the first refusal ends it with false.
    bool assignGroup(int groupIndex, bool clearGroup, const std::vector<Unit *> *units = nullptr);
    void recallGroup(int groupIndex, bool clearSelection);
    void removeUnitFromGroup(int groupIndex, int unitId);
    std::vector<int> getGroupUnitIds(int groupIndex) const;

    // A unit that is being destroyed leaves the selection and every group
    // (the gui is told only when the selection becomes empty).
    void unitEvent(Event event, const Unit *unit) override;
    void removeUnit(const Unit *unit);

    // The "Selection" child of rootNode, and back. Loading bypasses the
    // selection rules and tells no gui; ids the world does not know, "groups"
    // beyond the tenth and units beyond the selection limit are skipped.
    void saveGame(Shared::Xml::XmlNode *rootNode) const override;
    void loadGame(const Shared::Xml::XmlNode *rootNode, const World *world);

    int getFactionIndex() const { return factionIndex; }
    int getTeamIndex() const { return teamIndex; }
    bool getAllowSharedTeamUnits() const { return allowSharedTeamUnits; }

private:
    typedef std::vector<Unit *> UnitList;

    static int maxUnitSelectCount();
    static void checkGroupIndex(int groupIndex);
    void notifyGui() const;
    void insertByType(Unit *unit);
    bool unitAlone(const Unit *unit) const;

    int factionIndex = 0;
    int teamIndex = 0;
    bool allowSharedTeamUnits = false;
    UnitList selectedUnits;
    std::array<UnitList, groupCount> groups;
    Gui *gui = nullptr;
};

}}  // namespace Zorvan::Game

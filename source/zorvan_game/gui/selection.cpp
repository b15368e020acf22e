/*
 * Keeps the list of selected units and the numbered groups, decides which units may be held
 * together, and answers which orders the selection as a whole can take. During play units enter
 * through select or addUnitToGroup, which apply the joining rules and register this object as the
 * unit's observer. The lists hold plain pointers, so a unit's eKill event must reach removeUnit,
 * which drops it from the selection and the groups alike. Saving writes unit ids and loading looks
 * them up in the world, so the world's units must exist before loadGame runs.
 */
#include "gui/selection.h"

#include <algorithm>
#include <string>

#include "global/config.h"
#include "gui/gui.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/unit_type.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Util::SystemFlags;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

// The methods that add units keep each list free of duplicates, so erasing the first match removes
// the unit entirely. A unit that is not in the list is no error.
void eraseFirst(std::vector<Unit *> &units, const Unit *unit) {
    const auto found = std::find(units.begin(), units.end(), unit);
    if (found != units.end()) {
        units.erase(found);
    }
}

bool contains(const std::vector<Unit *> &units, const Unit *unit) {
    return std::find(units.begin(), units.end(), unit) != units.end();
}

}  // namespace

Selection::~Selection() {
    clear();
    for (UnitList &group : groups) {
        group.clear();
    }
}

// The faction, the team and the sharing flag decide in isOwnOrSharedUnit whose units can be
// commanded.
void Selection::init(Gui *gui, int factionIndex, int teamIndex, bool allowSharedTeamUnits) {
    this->gui = gui;
    this->factionIndex = factionIndex;
    this->teamIndex = teamIndex;
    this->allowSharedTeamUnits = allowSharedTeamUnits;
    clear();
}

// The setting is read again on each call, so a changed limit counts from the next unit added;
// units already held beyond it are not dropped here.
int Selection::maxUnitSelectCount() { return Config::getInstance().getInt("MaxUnitSelectCount", "36"); }

// Group methods call this before they index groups, so a bad index ends in an exception and not in
// a read outside the array.
void Selection::checkGroupIndex(int groupIndex) {
    if (groupIndex < 0 || groupIndex >= groupCount) {
        throw Shared::Platform::talvor_runtime_error("Invalid value for groupIndex = " + std::to_string(groupIndex),
                                                     true);
    }
}

void Selection::notifyGui() const {
    if (gui != nullptr) {
        gui->onSelectionChanged();
    }
}

// Returns true when the unit is held afterwards. addToSelection matters in one case only: when the
// front unit's type insists on a uniform selection and the new unit does not match it.
bool Selection::select(Unit *unit, bool addToSelection) {
    // The limit comes first: a full selection refuses even a unit it holds.
    if (getCount() >= maxUnitSelectCount()) {
        return false;
    }
    if (unit == nullptr) {
        return false;
    }
    if (hasUnit(unit)) {
        return true;
    }
    if (!unit->isAlive()) {
        return false;
    }
    const UnitType *type = unit->getType();
    // Any living unit can be selected on its own. To join others, its type must be commandable and
    // allow multiple selection.
    if (!selectedUnits.empty() && (!type->isCommandable() || !type->getMultiSelect())) {
        return false;
    }
    if (!selectedUnits.empty()) {
        const Unit *first = selectedUnits.front();
        // A dead front unit counts as different even when the types match.
        const bool same = first->getType() == type && first->isAlive();
        if (first->getType()->getUniformSelect() && !same) {
            if (addToSelection) {
                return false;
            }
            clear();
        }
        if (type->getUniformSelect() && !same) {
            return false;
        }
    }
    const bool ownOrShared = isOwnOrSharedUnit(unit);
    // A unit that is neither own nor shared can only enter an empty selection. isCommandable
    // relies on this when it checks ownership for a single unit only.
    if (!ownOrShared && !selectedUnits.empty()) {
        return false;
    }
    // A foreign unit, or one that may not share the selection, is replaced.
    if (getCount() == 1 &&
        (!isOwnOrSharedUnit(selectedUnits.front()) || !selectedUnits.front()->getType()->getMultiSelect())) {
        clear();
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] unit selected [%s]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, unit->toString().c_str());
    }
    // Without this registration the unit's death would not be reported and its pointer would stay
    // in the list. The interface is told last, when the list is complete.
    unit->addObserver(this);
    insertByType(unit);
    notifyGui();
    return true;
}

// Keeps the list in ascending order of type id, a new unit going ahead of those of its own type.
// With ids 2, 5, 5 held, another 5 goes to index 1 and a 7 to the end. The front unit, which many
// answers are taken from, therefore has the lowest id.
void Selection::insertByType(Unit *unit) {
    const int typeId = unit->getType()->getId();
    const auto place = std::find_if(selectedUnits.begin(), selectedUnits.end(),
                                    [typeId](const Unit *held) { return held->getType()->getId() >= typeId; });
    selectedUnits.insert(place, unit);
}

// Each unit passes the rules on its own: a refused one does not stop those after it, and the
// interface is notified for each one added.
void Selection::select(const std::vector<Unit *> &units, bool addToSelection) {
    for (Unit *unit : units) {
        select(unit, addToSelection);
    }
}

// An index outside the list is ignored. The observer registration stays, as a group may still hold
// the unit.
void Selection::unSelect(int index) {
    if (index < 0 || index >= getCount()) {
        return;
    }
    selectedUnits.erase(selectedUnits.begin() + index);
    notifyGui();
}

void Selection::unSelect(const std::vector<Unit *> &units) {
    for (const Unit *unit : units) {
        const auto found = std::find(selectedUnits.begin(), selectedUnits.end(), unit);
        if (found != selectedUnits.end()) {
            selectedUnits.erase(found);
            notifyGui();
        }
    }
}

void Selection::keepOnlyTypeOf(const Unit *unit) {
    // The matching units are gathered before the clear empties the list they come from. Dead ones
    // are left out, and the rest pass through the rules of select again.
    UnitList kept;
    for (Unit *held : selectedUnits) {
        if (held->isAlive() && held->getType() == unit->getType()) {
            kept.push_back(held);
        }
    }
    clear();
    select(kept, false);
}

// An index outside the list gives null, so callers may ask for unit 0 of an empty selection and
// test the result.
Unit *Selection::getUnit(int index) const {
    return index >= 0 && index < getCount() ? selectedUnits[index] : nullptr;
}

bool Selection::hasUnit(const Unit *unit) const { return contains(selectedUnits, unit); }

bool Selection::isOwnOrSharedUnit(const Unit *unit) const {
    return unit->getFactionIndex() == factionIndex ||
           (allowSharedTeamUnits && unit->getFaction()->getTeam() == teamIndex);
}

// The selection must not be empty, since front() on an empty vector is undefined.
Shared::Graphics::Vec3f Selection::getReferencePosition() const {
    return selectedUnits.front()->getCurrMidHeightVector();
}

// Returns the first match in list order. Units without such a command are passed over, and null
// means that no selected unit has one.
Unit *Selection::getUnitFromCommandClass(CommandClass commandClass) const {
    for (Unit *unit : selectedUnits) {
        const CommandType *commandType = unit->getType()->getFirstCommandTypeOfClass(commandClass);
        if (commandType != nullptr && commandType->getClass() == commandClass) {
            return unit;
        }
    }
    return nullptr;
}

// True for an empty selection, because all_of then never calls the comparison. Callers that go on
// to use a unit must test for emptiness themselves.
bool Selection::isUniform() const {
    return std::all_of(selectedUnits.begin(), selectedUnits.end(), [this](const Unit *unit) {
        return unit->getType() == selectedUnits.front()->getType();
    });
}

bool Selection::unitAlone(const Unit *unit) const { return isOwnOrSharedUnit(unit) && unit->isAlive(); }

bool Selection::isCommandable() const {
    if (selectedUnits.empty()) {
        return false;
    }
    if (getCount() == 1 && !unitAlone(selectedUnits.front())) {
        return false;
    }
    return selectedUnits.front()->getType()->isCommandable();
}

// Several units can always be cancelled, without a look at their orders. A single unit needs a
// current command of a class other than ccStop.
bool Selection::isCancelable() const {
    if (getCount() > 1) {
        return true;
    }
    if (getCount() == 1) {
        const Command *command = selectedUnits.front()->getCurrCommand();
        return command != nullptr && command->getCommandType()->getClass() != ccStop;
    }
    return false;
}

// The meeting point is a property of the unit type, so a mixed selection cannot set one even if
// each of its types has it.
bool Selection::isMeetable() const {
    if (selectedUnits.empty() || !isUniform()) {
        return false;
    }
    if (getCount() == 1 && !unitAlone(selectedUnits.front())) {
        return false;
    }
    const UnitType *type = selectedUnits.front()->getType();
    return type->isCommandable() && type->hasMeetingPoint();
}

bool Selection::isObserver() const { return getCount() == 1 && teamIndex == observerTeamIndex; }

// The rules compare the new unit with the group's first one only, and an empty group takes any
// unit. One already in the group gives true even when the group is full, whereas select tests its
// limit first.
bool Selection::addUnitToGroup(int groupIndex, Unit *unit) {
    checkGroupIndex(groupIndex);
    const int limit = maxUnitSelectCount();
    UnitList &group = groups[groupIndex];
    if (!group.empty() && unit != nullptr) {
        if (contains(group, unit)) {
            return true;
        }
        const Unit *first = group.front();
        if (!unit->getType()->getMultiSelect() || !first->getType()->getMultiSelect()) {
            return false;
        }
        // If either type insists on uniformity, both units must be alive and of the same type.
        if ((unit->getType()->getUniformSelect() || first->getType()->getUniformSelect()) &&
            !(unit->isAlive() && first->isAlive() && unit->getType() == first->getType())) {
            return false;
        }
    }
    if (unit == nullptr || static_cast<int>(group.size()) >= limit) {
        return false;
    }
    group.push_back(unit);
    unit->addObserver(this);
    return true;
}

// A null list stands for the current selection. Adding stops at the first refused unit and returns
// false, but the units added before it stay in the group.
bool Selection::assignGroup(int groupIndex, bool clearGroup, const std::vector<Unit *> *units) {
    checkGroupIndex(groupIndex);
    if (clearGroup) {
        groups[groupIndex].clear();
    }
    // A copy: the list may be the selection itself.
    const UnitList adding = units != nullptr ? *units : selectedUnits;
    for (Unit *unit : adding) {
        if (!addUnitToGroup(groupIndex, unit)) {
            return false;
        }
    }
    return true;
}

void Selection::recallGroup(int groupIndex, bool clearSelection) {
    checkGroupIndex(groupIndex);
    if (clearSelection) {
        clear();
    }
    const UnitList recalled = groups[groupIndex];
    for (Unit *unit : recalled) {
        // The units go through select, so the limit and the joining rules hold for a recall too,
        // and some members may be left out. A recall that does not clear counts as adding to the
        // selection.
        select(unit, !clearSelection);
    }
}

// Works by unit id and leaves the selection alone. An id that is not in the group changes nothing.
void Selection::removeUnitFromGroup(int groupIndex, int unitId) {
    checkGroupIndex(groupIndex);
    UnitList &group = groups[groupIndex];
    const auto found =
        std::find_if(group.begin(), group.end(), [unitId](const Unit *unit) { return unit->getId() == unitId; });
    if (found != group.end()) {
        group.erase(found);
    }
}

std::vector<int> Selection::getGroupUnitIds(int groupIndex) const {
    checkGroupIndex(groupIndex);
    std::vector<int> ids;
    for (const Unit *unit : groups[groupIndex]) {
        ids.push_back(unit->getId());
    }
    return ids;
}

void Selection::unitEvent(Event event, const Unit *unit) {
    if (event == eKill) {
        removeUnit(unit);
    }
}

void Selection::removeUnit(const Unit *unit) {
    const bool wasEmpty = selectedUnits.empty();
    eraseFirst(selectedUnits, unit);
    for (UnitList &group : groups) {
        eraseFirst(group, unit);
    }
    // The interface is told only when the last selected unit goes: dropping from 3 units to 2 is
    // silent, from 1 to 0 is not. The death of a unit held only in groups is silent as well.
    if (!wasEmpty && selectedUnits.empty()) {
        notifyGui();
    }
}

void Selection::saveGame(XmlNode *rootNode) const {
    XmlNode *node = rootNode->addChild("Selection");
    node->addAttribute("factionIndex", std::to_string(factionIndex));
    node->addAttribute("teamIndex", std::to_string(teamIndex));
    node->addAttribute("allowSharedTeamUnits", allowSharedTeamUnits ? "1" : "0");
    for (const Unit *unit : selectedUnits) {
        node->addChild("selectedUnits")->addAttribute("unitId", std::to_string(unit->getId()));
    }
    // An empty group still gets its node, because loadGame matches groups to nodes by position
    // alone.
    for (const UnitList &group : groups) {
        XmlNode *groupNode = node->addChild("groups");
        for (const Unit *unit : group) {
            groupNode->addChild("selectedUnits")->addAttribute("unitId", std::to_string(unit->getId()));
        }
    }
}

namespace {

// The units the node's "selectedUnits" children name, in order: ids the world
// does not know are skipped (a unit can only be observed when it exists), and
// so is every unit beyond the limit of one selection.
std::vector<Unit *> loadUnits(const XmlNode *node, const World *world, int limit) {
    // A limit of zero or less gives an empty list, which happens when the caller's list is already
    // full.
    std::vector<Unit *> units;
    for (const XmlNode *child : node->getChildList("selectedUnits")) {
        Unit *unit = world->lookupUnitById(child->getAttribute("unitId")->getIntValue());
        if (unit != nullptr && static_cast<int>(units.size()) < limit && !contains(units, unit)) {
            units.push_back(unit);
        }
    }
    return units;
}

}  // namespace

// Units are put in directly rather than through select: the saved order is kept, the joining rules
// are not applied and the interface is not notified. Nothing is cleared first, so loaded units are
// added behind any already held.
void Selection::loadGame(const XmlNode *rootNode, const World *world) {
    const XmlNode *node = rootNode->getChild("Selection");
    factionIndex = node->getAttribute("factionIndex")->getIntValue();
    teamIndex = node->getAttribute("teamIndex")->getIntValue();
    // A save without this attribute leaves the flag as it was before loading.
    if (node->hasAttribute("allowSharedTeamUnits")) {
        allowSharedTeamUnits = node->getAttribute("allowSharedTeamUnits")->getIntValue() != 0;
    }
    // The panel shows no more than its cells, whatever the setting says.
    const int limit = std::min(maxUnitSelectCount(), panelCellCount);
    // Only the room that is left gets filled: with a limit of 30 and 4 units held, at most 26 are
    // read.
    for (Unit *unit : loadUnits(node, world, limit - getCount())) {
        if (!hasUnit(unit)) {
            selectedUnits.push_back(unit);
            unit->addObserver(this);
        }
    }
    const std::vector<XmlNode *> groupNodes = node->getChildList("groups");
    // The shorter of the two lists sets the end: surplus saved groups are ignored, and groups
    // without a saved node stay as they are.
    for (std::size_t j = 0; j < groupNodes.size() && j < groups.size(); ++j) {
        UnitList &group = groups[j];
        for (Unit *unit : loadUnits(groupNodes[j], world, limit - static_cast<int>(group.size()))) {
            if (!contains(group, unit)) {
                group.push_back(unit);
                unit->addObserver(this);
            }
        }
    }
}

}}  // namespace Zorvan::Game

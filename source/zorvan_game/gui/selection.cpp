#include "gui/selection.h"

#include <algorithm>
#include <string>

#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

bool Selection::select(Unit *unit) {
    if (unit == nullptr) {
        return false;
    }
    if (hasUnit(unit)) {
        return true;
    }
    if (!unit->isAlive() || getCount() >= maxUnitSelectCount) {
        return false;
    }
    if (!units.empty()) {
        const Unit *first = units.front();
        if (first->getFaction() != unit->getFaction() || !maySelectTogether(first->getType(), unit->getType())) {
            return false;
        }
    }
    units.push_back(unit);
    return true;
}

void Selection::unSelect(const Unit *unit) {
    const auto found = std::find(units.begin(), units.end(), unit);
    if (found != units.end()) {
        units.erase(found);
    }
}

Unit *Selection::getUnit(int i) const { return i >= 0 && i < getCount() ? units[i] : nullptr; }

bool Selection::hasUnit(const Unit *unit) const { return std::find(units.begin(), units.end(), unit) != units.end(); }

void Selection::unitEvent(Event event, const Unit *unit) {
    if (event == eKill) {
        unSelect(unit);
    }
}

void Selection::checkGroupIndex(int groupIndex) {
    if (groupIndex < 0 || groupIndex >= maxGroups) {
        throw Shared::Platform::talvor_runtime_error("Invalid value for groupIndex = " + std::to_string(groupIndex),
                                                     true);
    }
}

bool Selection::maySelectTogether(const UnitType *first, const UnitType *other) {
    if (!first->getMultiSelect() || !other->getMultiSelect()) {
        return false;
    }
    return !(first->getUniformSelect() || other->getUniformSelect()) || first == other;
}

bool Selection::assignGroup(int groupIndex, const Unit *unit) {
    checkGroupIndex(groupIndex);
    std::vector<GroupEntry> &group = groups[groupIndex];
    const int unitId = unit->getId();
    if (std::any_of(group.begin(), group.end(), [unitId](const GroupEntry &entry) { return entry.unitId == unitId; })) {
        return true;
    }
    if (!group.empty() && (!unit->isAlive() || !maySelectTogether(group.front().type, unit->getType()))) {
        return false;
    }
    if (static_cast<int>(group.size()) >= maxUnitSelectCount) {
        return false;
    }
    group.push_back(GroupEntry{unitId, unit->getType()});
    return true;
}

void Selection::recallGroup(int groupIndex, bool clearFirst, const std::function<Unit *(int)> &findUnit) {
    checkGroupIndex(groupIndex);
    if (clearFirst) {
        clear();
    }
    for (const GroupEntry &entry : groups[groupIndex]) {
        if (Unit *unit = findUnit(entry.unitId)) {
            select(unit);
        }
    }
}

void Selection::removeUnitFromGroup(int groupIndex, int unitId) {
    checkGroupIndex(groupIndex);
    std::vector<GroupEntry> &group = groups[groupIndex];
    const auto found =
        std::find_if(group.begin(), group.end(), [unitId](const GroupEntry &entry) { return entry.unitId == unitId; });
    if (found != group.end()) {
        group.erase(found);
    }
}

std::vector<int> Selection::getGroupUnitIds(int groupIndex) const {
    checkGroupIndex(groupIndex);
    std::vector<int> ids;
    for (const GroupEntry &entry : groups[groupIndex]) {
        ids.push_back(entry.unitId);
    }
    return ids;
}

}}  // namespace Zorvan::Game

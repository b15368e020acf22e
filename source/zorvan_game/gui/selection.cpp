#include "gui/selection.h"

#include <algorithm>

namespace Zorvan { namespace Game {

void Selection::select(Unit *unit) {
    if (unit == nullptr || hasUnit(unit)) {
        return;
    }
    units.push_back(unit);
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

}}  // namespace Zorvan::Game

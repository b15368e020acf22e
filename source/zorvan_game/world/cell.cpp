/*
 * Holds the checked access to a cell's per-field unit pointers and the cutting of its height.
 */
#include "world/cell.h"

#include <string>

#include "graphics/particle_math.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

void Cell::throwInvalidField(int field) {
    // Field 2 gives the text "Invalid field value2".
    throw Shared::Platform::talvor_runtime_error("Invalid field value" + std::to_string(field));
}

void Cell::setUnit(int field, Unit *unit, unsigned char presenceSlot) {
    // Checked before either array is written, so a bad field raises with the unit and its slot
    // unchanged.
    checkField(field);
    units[field] = unit;
    presenceSlots[field] = presenceSlot;
}

Unit *Cell::getUnitWithEmptyCellMap(int field) const {
    checkField(field);
    return unitsWithEmptyCellMap[field];
}

void Cell::setUnitWithEmptyCellMap(int field, Unit *unit) {
    checkField(field);
    unitsWithEmptyCellMap[field] = unit;
}

void Cell::setHeight(float value) { height = Shared::Graphics::truncateDecimal(value); }

}}  // namespace Zorvan::Game

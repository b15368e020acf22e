#pragma once

namespace Zorvan { namespace Game {

class Map;
class Unit;

// One cell of the map's cell grid: the unit standing in it in each field
// (0 land, 1 air), the unit whose empty cell map covers it without blocking
// it, and its ground height.
class Cell {
public:
    Cell() = default;

    // Field 0 or 1; any other field raises "Invalid field value" + the number.
    // Inline: the range searches read every cell of a unit's sight.
    Unit *getUnit(int field) const {
        checkField(field);
        return units[field];
    }
    Unit *getUnitWithEmptyCellMap(int field) const;
    void setUnitWithEmptyCellMap(int field, Unit *unit);

    float getHeight() const { return height; }
    // The presence slot (UnitPresenceGrid::slotOf) of the field's unit when
    // it was written: the range searches tell allies from it without
    // reading the unit.
    unsigned char getPresenceSlot(int field) const { return presenceSlots[field]; }

private:
    // Only the map writes a cell's units, as it keeps count of them
    // (Map::setCellUnit).
    friend class Map;
    void setUnit(int field, Unit *unit, unsigned char presenceSlot);
    // Stored cut to six decimals, so every peer's water and slope tests
    // agree. Only the map writes heights, as it keeps which cells lie under
    // water (Map::setCellHeight).
    void setHeight(float value);

    static void checkField(int field) {
        if (field < 0 || field > 1) {
            throwInvalidField(field);
        }
    }
    [[noreturn]] static void throwInvalidField(int field);

    Unit *units[2] = {nullptr, nullptr};
    Unit *unitsWithEmptyCellMap[2] = {nullptr, nullptr};
    float height = 0.0f;
    // The presence-count slot each field's unit was counted under when it
    // was written (the unit itself may be gone by the time it is replaced).
    unsigned char presenceSlots[2] = {0, 0};
};

}}  // namespace Zorvan::Game

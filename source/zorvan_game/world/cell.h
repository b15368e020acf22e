#pragma once

namespace Zorvan { namespace Game {

class Unit;

// One cell of the map's cell grid: the unit standing in it in each field
// (0 land, 1 air), the unit whose empty cell map covers it without blocking
// it, and its ground height.
class Cell {
public:
    Cell() = default;

    // Field 0 or 1; any other field raises "Invalid field value" + the number.
    Unit *getUnit(int field) const;
    void setUnit(int field, Unit *unit);
    Unit *getUnitWithEmptyCellMap(int field) const;
    void setUnitWithEmptyCellMap(int field, Unit *unit);

    float getHeight() const { return height; }
    // Stored cut to six decimals, so every peer's water and slope tests agree.
    void setHeight(float value);

private:
    static void checkField(int field);

    Unit *units[2] = {nullptr, nullptr};
    Unit *unitsWithEmptyCellMap[2] = {nullptr, nullptr};
    float height = 0.0f;
};

}}  // namespace Zorvan::Game

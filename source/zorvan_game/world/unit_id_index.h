#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

namespace Zorvan { namespace Game {

class Faction;
class Unit;

// The world's one-lookup answer to "which unit has this id": the unit the
// first faction in the world's order holds under that id, as asking each
// faction in turn would answer, even when a saved game or a script gave two
// factions' units the same id. Orders, targets and scripts name units by id
// many times a frame, and asking every faction's own table was a leading
// cost of a large match.
//
// The factions keep it up to date: each one the world holds tells it of
// every id that joins or leaves its table, and the entry of that id is then
// worked out again from the factions in order. Like the factions' own
// tables it is changed on the main thread only, between the frames' reads.
class UnitIdIndex {
public:
    explicit UnitIdIndex(const std::vector<std::unique_ptr<Faction>> &factions) : factions(factions) {}
    UnitIdIndex(const UnitIdIndex &) = delete;
    UnitIdIndex &operator=(const UnitIdIndex &) = delete;

    Unit *find(int id) const {
        const auto found = units.find(id);
        return found == units.end() ? nullptr : found->second;
    }
    // After a faction's table gained or lost a unit of that id.
    void refresh(int id);
    void clear() { units.clear(); }

private:
    const std::vector<std::unique_ptr<Faction>> &factions;
    std::unordered_map<int, Unit *> units;
};

}}  // namespace Zorvan::Game

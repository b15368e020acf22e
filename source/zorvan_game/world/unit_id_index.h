#pragma once

#include <array>
#include <cstddef>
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
//
// The factions hand out ids in runs of their own from small numbers up, so
// ids below a bound are kept in pages of consecutive ids, made when first
// used: a lookup reads two short arrays in place of a hash table's scattered
// nodes. Other ids (from saved games or scripts) go to a hash table.
class UnitIdIndex {
public:
    explicit UnitIdIndex(const std::vector<std::unique_ptr<Faction>> &factions) : factions(factions) {}
    UnitIdIndex(const UnitIdIndex &) = delete;
    UnitIdIndex &operator=(const UnitIdIndex &) = delete;

    Unit *find(int id) const {
        if (id >= 0 && id < pagedIdLimit) {
            const std::size_t page = static_cast<std::size_t>(id) / pageSize;
            return page < pages.size() && pages[page] != nullptr ? (*pages[page])[id % pageSize] : nullptr;
        }
        const auto found = others.find(id);
        return found == others.end() ? nullptr : found->second;
    }
    // After a faction's table gained or lost a unit of that id.
    void refresh(int id);
    void clear();

private:
    static constexpr int pageSize = 1024;
    // 16 million ids: at most 16384 page entries.
    static constexpr int pagedIdLimit = 1 << 24;
    typedef std::array<Unit *, pageSize> Page;

    void set(int id, Unit *unit);

    const std::vector<std::unique_ptr<Faction>> &factions;
    std::vector<std::unique_ptr<Page>> pages;
    std::unordered_map<int, Unit *> others;
};

}}  // namespace Zorvan::Game

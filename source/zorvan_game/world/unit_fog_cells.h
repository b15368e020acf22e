#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "world/cell_pos.h"

namespace Zorvan { namespace Game {

// The minimap alpha of one surface cell of a unit's sight, and a unit's whole
// list of them: each surface cell once, by x and then y (as CellPosLess).
using FogCellAlpha = std::pair<Vec2i, float>;
using FogCellAlphas = std::vector<FogCellAlpha>;

// One surface cell of a shared fog table: its offset from the unit's surface
// cell and its minimap alpha.
struct FogSurfaceOffset {
    int dsx;
    int dsy;
    float alpha;
};
using FogSurfaceOffsets = std::vector<FogSurfaceOffset>;

// A unit's minimap alphas (a FogCellAlphas in content): a list of its own,
// or, for a unit whose whole fog square lies well inside the map, a table
// that all units of its sight and place in their surface cell share, moved
// to its surface cell. The fog step reads every local unit's alphas each
// second; a copy per unit sits cold in memory by then, while the few shared
// tables stay in the processor's caches. A shared table lives as long as the
// process.
class UnitFogCells {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = FogCellAlpha;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = FogCellAlpha;

        const_iterator(const UnitFogCells *cells, std::size_t index) : cells(cells), index(index) {}
        FogCellAlpha operator*() const { return cells->at(index); }
        const_iterator &operator++() {
            ++index;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return index == other.index && cells == other.cells; }
        bool operator!=(const const_iterator &other) const { return !(*this == other); }

    private:
        const UnitFogCells *cells;
        std::size_t index;
    };

    // The unit's own list from now on, emptied for the caller to fill.
    FogCellAlphas &ownCells() {
        sharedTable = nullptr;
        own.clear();
        return own;
    }
    // The shared table moved to the surface cell origin from now on.
    void share(const FogSurfaceOffsets &table, const Vec2i &origin) {
        own.clear();
        sharedTable = &table;
        sharedOrigin = origin;
    }
    void clear() {
        own.clear();
        sharedTable = nullptr;
    }

    std::size_t size() const { return sharedTable != nullptr ? sharedTable->size() : own.size(); }
    bool empty() const { return size() == 0; }
    // The cell at index (below size()), as the own list would hold it.
    FogCellAlpha at(std::size_t index) const {
        if (sharedTable == nullptr) {
            return own[index];
        }
        const FogSurfaceOffset &offset = (*sharedTable)[index];
        return FogCellAlpha(Vec2i(sharedOrigin.x + offset.dsx, sharedOrigin.y + offset.dsy), offset.alpha);
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // Null for a list of the unit's own.
    const FogSurfaceOffsets *getSharedTable() const { return sharedTable; }
    const Vec2i &getSharedOrigin() const { return sharedOrigin; }
    const FogCellAlphas &getOwnCells() const { return own; }

private:
    FogCellAlphas own;
    const FogSurfaceOffsets *sharedTable = nullptr;
    Vec2i sharedOrigin;
};

}}  // namespace Zorvan::Game

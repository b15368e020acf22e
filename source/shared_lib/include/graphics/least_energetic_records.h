#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace Shared { namespace Graphics {

// The records of a full particle pool that an update's emission replaces:
// the wanted least energetic ones, by energy and then by index, gathered
// while the records are offered once each in index order (the ageing pass
// offers them as it leaves them), then handed out least energetic first.
//
// Gathering more than are replaced gives the same records: every record left
// out has more energy than each gathered one that is still unreplaced, and one
// of those is left until the last replacement, so the least energetic record
// of the pool is always among the gathered ones, with the energies the
// replacements gave them.
//
// Kept by its system from update to update, so that it allocates nothing once
// its room has grown to the largest emission.
class LeastEnergeticRecords {
public:
    // Starts a gathering of wanted records (none: nothing is gathered).
    void begin(int wanted) {
        wantedCount = std::max(wanted, 0);
        offeredCount = 0;
        heap.clear();
        admitBelow = wantedCount > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    int getWanted() const { return wantedCount; }
    bool isGathering() const { return wantedCount > 0; }
    // How many records were offered since begin.
    int getOffered() const { return offeredCount; }

    // One record, its index above every index offered before it.
    void offer(int32_t energy, int index) {
        ++offeredCount;
        if (energy < admitBelow) {
            admit(energy, index);
        }
    }

    // The same in two halves, for a pass that keeps the bar in a register:
    // only a record below the bar needs admit, which gives the new bar; the
    // pass tells how many it offered in all.
    int64_t getAdmitBelow() const { return admitBelow; }
    int64_t admit(int32_t energy, int index) {
        const Key key{energy, index};
        if (static_cast<int>(heap.size()) < wantedCount) {
            heap.push_back(key);
            std::push_heap(heap.begin(), heap.end());
        } else {
            // Equal energy never comes here (the bar is the kept energy), so
            // the kept record with the lower index stays on a tie.
            std::pop_heap(heap.begin(), heap.end());
            heap.back() = key;
            std::push_heap(heap.begin(), heap.end());
        }
        if (static_cast<int>(heap.size()) == wantedCount) {
            admitBelow = heap.front().first;
        }
        return admitBelow;
    }
    void addOffered(int count) { offeredCount += count; }

    // Ends the gathering: from now on the least energetic record comes first.
    void beginReplacing() { std::make_heap(heap.begin(), heap.end(), moreEnergetic); }
    // The index of the least energetic record; it is out until put back.
    int takeLeast() {
        std::pop_heap(heap.begin(), heap.end(), moreEnergetic);
        const int index = heap.back().second;
        heap.pop_back();
        return index;
    }
    // A replaced record with its new energy.
    void putBack(int32_t energy, int index) {
        heap.push_back(Key{energy, index});
        std::push_heap(heap.begin(), heap.end(), moreEnergetic);
    }

private:
    using Key = std::pair<int32_t, int>;
    static bool moreEnergetic(const Key &a, const Key &b) { return b < a; }

    int wantedCount = 0;
    int offeredCount = 0;
    // Only a record of less energy can be among the wanted ones: any while
    // fewer are kept, else less than the most energetic kept one.
    int64_t admitBelow = std::numeric_limits<int64_t>::min();
    // While gathering, the most energetic kept record on top.
    std::vector<Key> heap;
};

}}  // namespace Shared::Graphics

#pragma once

#include <algorithm>
#include <vector>

#include "graphics/particle.h"

namespace Shared { namespace Graphics {

// The records of a particle system's pool. A pool starts as capacity zeroed
// records, but they are made only as emission first reaches them: a
// projectile's pool of a thousand rarely holds more than a hundred live ones,
// and zeroing the rest for every shot fired was most of a battle frame. A
// record that was never made reads as the zeroed record it stands for.
class ParticlePool {
public:
    explicit ParticlePool(int capacity) : capacity(std::max(capacity, 0)) {}

    // An empty pool of capacity records, the first made ones made (zeroed).
    void reset(int newCapacity, int made) {
        capacity = std::max(newCapacity, 0);
        records.clear();
        records.resize(static_cast<std::size_t>(std::min(std::max(made, 0), capacity)));
    }
    int getCapacity() const { return capacity; }
    // The records made so far, from index 0.
    int getMadeCount() const { return static_cast<int>(records.size()); }
    // Makes the next record, zeroed; only while fewer than capacity are made.
    void makeNext() {
        if (records.empty()) {
            // A trail or a burst holds a few dozen records: room for them at
            // once instead of growing from one.
            records.reserve(static_cast<std::size_t>(std::min(capacity, firstRoom)));
        }
        records.emplace_back();
    }
    // Makes the whole pool when fewer than count records are made (a count a
    // system set directly), so that the first count can be walked safely.
    void makeAtLeast(int count) {
        if (count > getMadeCount()) {
            records.resize(static_cast<std::size_t>(capacity));
        }
    }

    // The made records, contiguous from index 0.
    Particle *madeRecords() { return records.data(); }

    // Addressing a record that was not made yet makes the whole pool, so that
    // a record reached directly behaves as in a pool made at once, and
    // references to records stay valid from then on.
    Particle &operator[](int index) {
        if (index >= getMadeCount()) {
            records.resize(static_cast<std::size_t>(capacity));
        }
        return records[static_cast<std::size_t>(index)];
    }
    const Particle &operator[](int index) const {
        return index >= 0 && index < getMadeCount() ? records[static_cast<std::size_t>(index)] : unmade();
    }

private:
    static const Particle &unmade() {
        static const Particle zeroed;
        return zeroed;
    }

    static constexpr int firstRoom = 32;

    int capacity;
    std::vector<Particle> records;
};

}}  // namespace Shared::Graphics

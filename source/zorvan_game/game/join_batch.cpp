/*
 * Tracks one join pause in three slot lists: whom it is for, who was served a save and who plays.
 * A slot must be added first, because the marks ignore unknown slots; connection and request flags
 * are asked of the caller at each query, not stored.
 */
#include "game/join_batch.h"

#include <algorithm>

namespace Zorvan { namespace Game {

namespace {

bool contains(const std::vector<int> &list, int slot) { return std::find(list.begin(), list.end(), slot) != list.end(); }

}  // namespace

void JoinBatch::clear() {
    slots.clear();
    served.clear();
    in.clear();
}

bool JoinBatch::empty() const { return slots.empty(); }

void JoinBatch::add(int slot) {
    if (!holds(slot)) {
        slots.push_back(slot);
    }
}

bool JoinBatch::holds(int slot) const { return contains(slots, slot); }

const std::vector<int> &JoinBatch::getSlots() const { return slots; }

void JoinBatch::markServed(int slot) {
    if (holds(slot) && !contains(served, slot)) {
        served.push_back(slot);
    }
}

void JoinBatch::markIn(int slot) {
    if (holds(slot) && !isIn(slot)) {
        in.push_back(slot);
    }
}

bool JoinBatch::isIn(int slot) const { return contains(in, slot); }

std::vector<int> JoinBatch::dueForSave(const SeenOf &seenOf) const {
    std::vector<int> due;
    for (int slot : slots) {
        const Seen seen = seenOf(slot);
        // A player already marked in gets no further save, whatever its flags say.
        if (seen.connected && seen.asked && !seen.saveSent && !isIn(slot)) {
            due.push_back(slot);
        }
    }
    return due;
}

bool JoinBatch::waitsFor(int slot, const Seen &seen) const {
    return holds(slot) && seen.connected && !isIn(slot) && (seen.asked || seen.saveSent || contains(served, slot));
}

// If slot 2 is in and slot 5 has disconnected, the pause is finished and anyIn is true; had both
// disconnected before playing, anyIn would be false.
bool JoinBatch::finished(const SeenOf &seenOf) const {
    if (slots.empty()) {
        return false;
    }
    for (int slot : slots) {
        if (waitsFor(slot, seenOf(slot))) {
            return false;
        }
    }
    return true;
}

bool JoinBatch::anyIn() const { return !in.empty(); }

}}  // namespace Zorvan::Game

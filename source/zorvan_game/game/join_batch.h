#pragma once

#include <functional>
#include <vector>

namespace Zorvan { namespace Game {

// The players one join pause is for, and what the host owes each of them.
// Every player that has asked to be let in gets the save of the paused frame
// and a Ready of its own (those that asked together share one save); one
// that has not asked gets nothing, and the pause does not wait for it (it
// asks later, and a later pause lets it in); the pause ends once every
// player that asked plays or has gone. A player whose faction did not go to
// it with this pause is not of it: it waits for the next.
class JoinBatch {
public:
    // What the host sees of one of the players' slots.
    struct Seen {
        bool connected = false;
        bool asked = false;     // its request to be let in came
        bool saveSent = false;  // a save was announced to it
    };
    typedef std::function<Seen(int slot)> SeenOf;

    // A new pause: nobody is of it yet.
    void clear();
    bool empty() const;
    // A player the pause is for; adding it again changes nothing.
    void add(int slot);
    bool holds(int slot) const;
    const std::vector<int> &getSlots() const;
    // A save was announced to the player: the pause waits for it from now,
    // whatever its slot's flags say while it loads.
    void markServed(int slot);
    // The player has loaded the save and plays (its last Ready came).
    void markIn(int slot);
    bool isIn(int slot) const;

    // The players the next save goes to: connected, asked, not yet sent one.
    std::vector<int> dueForSave(const SeenOf &seenOf) const;
    // Whether the player is one the pause waits for: connected, asked or
    // served, and not playing yet.
    bool waitsFor(int slot, const Seen &seen) const;
    // Whether the pause was for somebody and waits for nobody any more.
    bool finished(const SeenOf &seenOf) const;
    // Whether any of them plays (else they all left).
    bool anyIn() const;

private:
    std::vector<int> slots;
    std::vector<int> served;
    std::vector<int> in;
};

}}  // namespace Zorvan::Game

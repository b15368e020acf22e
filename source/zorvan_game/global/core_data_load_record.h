#pragma once

#include <array>

#include "global/core_data_item_id.h"

namespace Zorvan { namespace Game {

// Which shared assets were tried: an item is marked before its file is read,
// so a file that fails is reported once and never read again.
//
// One flag per item rather than a growing container: the chat and mod-centre
// threads read the flags of items that were loaded before they started while
// the main thread marks others, and distinct flags never race.
class CoreDataLoadRecord {
public:
    CoreDataLoadRecord() { attempted.fill(false); }

    bool wasAttempted(CoreDataItemId id) const { return isRecordable(id) && attempted[id]; }

    // Marks the item; true when it was not marked before, that is when the
    // caller is to load it. The no-item id (and any unknown id) is never
    // marked, so its loads are always tried.
    bool markAttempted(CoreDataItemId id);
    // Lets the item be tried again.
    void forget(CoreDataItemId id) {
        if (isRecordable(id)) attempted[id] = false;
    }

private:
    static bool isRecordable(CoreDataItemId id) { return id > cdNoItem && id < cdItemIdEnd; }

    std::array<bool, cdItemIdEnd> attempted;
};

}}  // namespace Zorvan::Game

/*
 * Tests and sets a recordable id's flag, so a repeat returns false until forget clears it.
 */
#include "global/core_data_load_record.h"

namespace Zorvan { namespace Game {

bool CoreDataLoadRecord::markAttempted(CoreDataItemId id) {
    if (!isRecordable(id)) {
        return true;
    }
    if (attempted[id]) {
        return false;
    }
    attempted[id] = true;
    return true;
}

}}  // namespace Zorvan::Game

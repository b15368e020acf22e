// What the unit updater keeps on a unit: the order it gives up on, its hit
// records for the synchronisation checks.

#include <iterator>

#include "platform/sdl/mutex.h"
#include "type_instances/command.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"

using Shared::Platform::MutexLocker;

namespace Zorvan { namespace Game {

int Unit::cancelCurrCommand() {
    // The order that could not go on is the one being carried out, at the
    // front; orders queued behind it keep their places and their payments.
    return cancelQueuedCommand(true);
}

int Unit::cancelQueuedCommand(bool front) {
    changedActiveCommand = false;
    retryCurrCommandCount = 0;
    currentUnitTitle.clear();
    if (commands.empty()) {
        return crFailUndefined;
    }
    Command *cancelled = front ? commands.front() : commands.back();
    undoCommand(cancelled);
    {
        MutexLocker locker(&commandsMutex, CODE_AT_LINE);
        delete cancelled;
        dropCommandNode(front ? commands.begin() : std::prev(commands.end()));
    }
    unitPath->clear();
    return crSuccess;
}

}}  // namespace Zorvan::Game

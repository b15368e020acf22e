/*
 * Folds the results of one order into a single one, keeping no more than the first result and the
 * first failure after it.
 */
#include "game/command_result_fold.h"

#include <utility>

namespace Zorvan { namespace Game {

void CommandResultFold::add(CommandResult result) {
    ++count;
    if (count == 1) {
        first = std::move(result);
        firstFailed = first.code != crSuccess;
    } else if (!firstFailed && !laterFailed && result.code != crSuccess) {
        laterFailure = std::move(result);
        laterFailed = true;
    }
}

CommandResult CommandResultFold::take(CommandResult refusal) {
    if (count == 0) {
        return refusal;
    }
    if (count == 1) {
        return std::move(first);
    }
    // Several results never pass through unchanged: a failure among them gives crSomeFailed with
    // the earliest failure's text, none gives a default CommandResult.
    CommandResult combined;
    if (firstFailed || laterFailed) {
        combined.code = crSomeFailed;
        combined.text = std::move(firstFailed ? first.text : laterFailure.text);
    }
    return combined;
}

}}  // namespace Zorvan::Game

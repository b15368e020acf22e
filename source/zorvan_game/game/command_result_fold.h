#pragma once

#include "type_instances/command_result.h"

namespace Zorvan { namespace Game {

// One result for the per-unit results of one order, folded as they come:
// none is the refusal given, one stands as it is, of several the first
// failure names the text (else all succeeded). A list of the results took an
// allocation for every order a player gave.
class CommandResultFold {
public:
    void add(CommandResult result);
    // The folded result; the fold is left spent.
    CommandResult take(CommandResult refusal);

private:
    int count = 0;
    bool firstFailed = false;
    bool laterFailed = false;
    CommandResult first;
    CommandResult laterFailure;
};

}}  // namespace Zorvan::Game

#pragma once

#include <string>

namespace Zorvan { namespace Game {

// Codes of checking or giving an order; the commander adds codes of its own.
enum CommandResultCode {
    crSuccess = 0,
    crFailRes = 1,
    crFailReqs = 2,
    crFailUndefined = 4,
    // Some units of a group order failed (the commander's combined result).
    crSomeFailed = 5
};

// The outcome of checking or giving an order: a code and, for codes 1 and
// 2, the text that says what is missing.
struct CommandResult {
    CommandResultCode code = crSuccess;
    std::string text;
};

}}  // namespace Zorvan::Game

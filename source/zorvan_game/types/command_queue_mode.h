#pragma once

namespace Zorvan { namespace Game {

// How a unit's command queue takes a new command of a class.
enum CommandQueueMode {
    // Never appended; giving it clears the queue, and as the last queued
    // command it is cancelled when another is queued.
    neverQueued = 0,
    // Appended when the order asks for queueing, else replaces the queue.
    queuedOnRequest = 1,
    // As queuedOnRequest, but nothing stays queued behind it.
    queuedOnRequestLast = 2,
    // Always appended.
    alwaysQueued = 3
};

}}  // namespace Zorvan::Game

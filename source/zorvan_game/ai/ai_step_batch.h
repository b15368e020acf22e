#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Zorvan { namespace Game {

// The computer players' steps of one world step that went to their workers,
// counted down as each ends: the main thread hands them all over, does its
// own share, and then sleeps once until the last one has ended, woken by that
// one alone instead of by every worker in turn.
class AiStepBatch {
public:
    // Before any step of the batch is handed over (only while no step of an
    // earlier batch still runs).
    void begin(int steps);
    // Called once for each step handed over, when it ended, well or not.
    void stepEnded();
    // Sleeps until every step ended or at most that long; true when they did.
    bool waitAllEnded(std::chrono::milliseconds limit);

private:
    std::mutex mutex;
    std::condition_variable allEnded;
    int pending = 0;
};

}}  // namespace Zorvan::Game

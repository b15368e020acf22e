#pragma once

#include "platform/common/base_thread.h"
#include "platform/sdl/semaphore.h"

namespace Zorvan { namespace Game {

class Faction;

// A faction's worker, woken once per world frame. This stand-in runs no
// evaluation yet (the path and resource pre-pass comes with the faction
// worker issue): it answers each signal by reporting the frame done. Its only
// wait is a bounded one on its semaphore, so a stop request always ends it.
class FactionThread : public Shared::PlatformCommon::BaseThread {
public:
    explicit FactionThread(Faction *faction);
    ~FactionThread() override;

    void execute() override;
    // Wakes the worker for a frame; isSignalCompleted tells when it is done.
    void signalPathfinder(int frameIndex);
    bool isSignalCompleted(int frameIndex);
    // Also wakes the worker, so it sees the request at once.
    void signalQuit() override;

private:
    Faction *faction;
    Shared::Platform::Semaphore semaphore;
    int frameIndex = -1;
    bool frameDone = true;
};

}}  // namespace Zorvan::Game

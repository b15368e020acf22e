#pragma once

#include <string>
#include <utility>

#include "platform/common/base_thread.h"
#include "platform/sdl/semaphore.h"
#include "platform/sdl/slave_thread_controller.h"

namespace Shared { namespace Platform {
class Mutex;
}}  // namespace Shared::Platform

namespace Zorvan { namespace Game {

class Faction;

// A faction's worker. Once per world frame, while the main thread waits for
// it, it walks the faction's units and lets the unit updater prepare, for each
// unit that finishes its skill cycle in this frame, the part of its command
// step that may run off the main thread (path searches). The main thread then
// runs the real per-unit update, so the workers of all factions search in
// parallel and nothing they do decides the match.
//
// A pass that fails keeps its error text for the main thread, which raises
// it, and ends the body; a stopped body counts as done for every frame.
class FactionThread : public Shared::PlatformCommon::BaseThread,
                      public Shared::Platform::SlaveThreadControllerInterface {
public:
    explicit FactionThread(Faction *faction);
    ~FactionThread() override;

    void execute() override;
    // Setting true also wakes a waiting body, so that it sees the request.
    void setQuitStatus(bool value) override;

    // Starts the pass for a frame (0 or more); a negative frame only wakes the
    // body. isSignalPathfinderCompleted tells when the pass has ended.
    void signalPathfinder(int frameIndex);
    // True once the pass for exactly that frame has ended, and always when
    // the body is not running.
    bool isSignalPathfinderCompleted(int frameIndex);
    // Marks the pass for that frame done (when it is the frame signalled).
    void setTaskCompleted(int frameIndex);

    // The world's thread controller; its userdata is a pointer to the frame.
    void setMasterController(Shared::Platform::SlaveThreadController *master) override;
    void signalSlave(void *userdata) override;

    // Whether a pass failed, and its error text (empty while none did).
    bool hasFailed();
    std::string getErrorText();

private:
    // The frame to run a pass for, or -1 when there is none to run.
    int takeFrameToRun();
    Shared::Platform::SlaveThreadController *getMasterController();
    void runPass(int frameIndex, std::string &step);
    void recordFailure(const std::string &text);

    Faction *faction;
    Shared::Platform::Semaphore semTaskSignalled;
    // Guards frameIndex, masterController and the failure record.
    Shared::Platform::Mutex *triggerIdMutex;
    // The frame last signalled and whether its pass is done.
    std::pair<int, bool> frameIndex;
    Shared::Platform::SlaveThreadController *masterController = nullptr;
    bool failed = false;
    std::string errorText;
};

}}  // namespace Zorvan::Game

#pragma once

#include <condition_variable>
#include <mutex>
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
    // Sleeps until isSignalPathfinderCompleted or a failure, at most
    // milliseconds; true when the pass ended or failed. A body that stops
    // without ending its pass wakes nobody: callers wait in short slices.
    bool waitForPassEnd(int frameIndex, int milliseconds);
    // Marks the pass for that frame done (when it is the frame signalled).
    void setTaskCompleted(int frameIndex);
    // Whether the pass for that frame may prepare anything: false only when
    // none of the faction's units would be prepared, so that the frame can be
    // marked done without waking the body. Called by the main thread between
    // passes; when the units are locked elsewhere, or anything is amiss that
    // the pass itself would report, the pass is left to run.
    bool passHasWork(int frameIndex) const;
    // The pass for that frame counts as ended without running; for a frame
    // passHasWork answered false for.
    void completeWithoutPass(int frameIndex);
    // Runs the pass for a frame (0 or more) on the calling thread, as the
    // body would, with the same failure record, and marks it ended: for a
    // main thread that would otherwise only wait for it, as waking the body
    // and being woken by it cost more than many passes. False, having run
    // nothing, when the body is not running or has failed, or when the units
    // are locked elsewhere: the caller then signals the body instead.
    bool runPassOnCaller(int frameIndex);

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
    void runPass(int frameIndex, const char *&step);
    // Whether the pass for that frame is signalled and not yet ended.
    bool isPassToRun(int frameIndex);
    // Logs and records a failed pass.
    void recordPassFailure(const char *step, const char *error);
    void recordFailure(const std::string &text);
    // Wakes the waiters of waitForPassEnd.
    void notifyPassEnd();

    Faction *faction;
    Shared::Platform::Semaphore semTaskSignalled;
    // Guards frameIndex, masterController and the failure record.
    Shared::Platform::Mutex *triggerIdMutex;
    // The frame last signalled and whether its pass is done.
    std::pair<int, bool> frameIndex;
    Shared::Platform::SlaveThreadController *masterController = nullptr;
    bool failed = false;
    std::string errorText;
    // Only for the sleep of waitForPassEnd; the state stays under triggerIdMutex.
    std::mutex passEndWaitMutex;
    std::condition_variable passEndCondition;
};

}}  // namespace Zorvan::Game

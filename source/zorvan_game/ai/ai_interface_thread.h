#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/common/base_thread.h"
#include "platform/sdl/semaphore.h"
#include "platform/sdl/slave_thread_controller.h"

namespace Shared { namespace Platform {
class Mutex;
}}  // namespace Shared::Platform

namespace Zorvan { namespace Game {

class AiInterface;

// The worker of one computer player: once per world step, while the main
// thread waits for it, it runs its AiInterface's AI step (timer + 1, then
// Ai::update) under the interface's mutex, so the computer players think in
// parallel.
//
// An error that leaves a step is caught: its text is logged and kept, the
// frame counts as done so the main thread does not wait it out, and the main
// thread raises it (AiInterface::isWorkerFrameDone). The body then ends.
//
// The owner stops it with signalQuit (which waits for a running step) and
// then deletes it, which waits for the body to end; it is never left to
// delete itself while the owner frees the mutex it locks.
class AiInterfaceThread : public Shared::PlatformCommon::BaseThread,
                          public Shared::Platform::SlaveThreadControllerInterface {
public:
    // interfaceMutex is the owner's step lock; it must outlive this object.
    AiInterfaceThread(AiInterface *aiInterface, Shared::Platform::Mutex *interfaceMutex);
    ~AiInterfaceThread() override;

    void execute() override;
    // Setting true also wakes a waiting body, so that it sees the request.
    void setQuitStatus(bool value) override;
    // Detaches the interface (after a running step) and asks the body to quit.
    void signalQuit() override;
    bool canShutdown(bool deleteSelfIfBusy = false) override;

    // Starts a step for a frame (0 or more); a negative frame only wakes the
    // body, which steps again for the latest frame signalled.
    void signalFrame(int frameIndex);
    // Runs the step for a frame (0 or more) on the calling thread, under the
    // same lock and with the same failure record as the body's, and marks it
    // done: for a step that runs no rule, which costs less than waking the
    // body. A body that stopped or failed is signalled instead.
    void stepOnCaller(int frameIndex);
    // True once the step for exactly that frame has ended, and always when
    // the body is not running.
    bool isFrameDone(int frameIndex);
    void markFrameDone(int frameIndex);
    // Sleeps until isFrameDone or at most waitMillis; answers isFrameDone.
    bool waitFrameDone(int frameIndex, int64_t waitMillis);

    // Whether a step failed, and the text of its error.
    bool hasFailed();
    std::string getErrorText();

    void setMasterController(Shared::Platform::SlaveThreadController *master) override;
    void signalSlave(void *userdata) override;

private:
    Shared::Platform::SlaveThreadController *getMasterController();
    // The step of one frame; false when the interface was detached.
    bool runStep(int frame);
    void recordFailure(const std::string &text);

    // Guarded by interfaceMutex.
    AiInterface *aiInterface;
    Shared::Platform::Mutex *interfaceMutex;
    Shared::Platform::Semaphore frameSemaphore;
    // Guards signalledFrame, frameDone, masterController and the failure.
    std::unique_ptr<Shared::Platform::Mutex> frameMutex;
    int signalledFrame = 0;
    bool frameDone = false;
    Shared::Platform::SlaveThreadController *masterController = nullptr;
    bool failed = false;
    std::string errorText;
    // Wakes a main thread waiting for the frame (taken after frameMutex).
    std::mutex doneWaitMutex;
    std::condition_variable frameDoneCondition;
};

}}  // namespace Zorvan::Game

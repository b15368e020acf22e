#pragma once

#include <atomic>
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
class AiStepBatch;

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
    // body, which steps again for the latest frame signalled. A batch given
    // with the signal is told once that the step ended (well or not); also
    // when a newer signal replaces this one before the body took it, or when
    // the body ends without taking it, so that its waiter never waits for a
    // step that will not come.
    void signalFrame(int frameIndex, AiStepBatch *batch = nullptr);
    // Runs the step for a frame (0 or more) on the calling thread, under the
    // same lock and with the same failure record as the body's, and marks it
    // done: for a step that costs less than waking the body. Nobody waits
    // for such a frame but the caller, so nobody is woken. After a failure
    // nothing steps any more; a negative frame only wakes the body.
    void stepOnCaller(int frameIndex);
    // True once the step for exactly that frame has ended, and always when
    // the body is not running.
    bool isFrameDone(int frameIndex);
    void markFrameDone(int frameIndex);
    // Sleeps until isFrameDone or at most waitMillis; answers isFrameDone.
    bool waitFrameDone(int frameIndex, int64_t waitMillis);

    // Whether a step failed (read without a lock: asked for every player at
    // every world step), and the text of its error.
    bool hasFailed() const { return failed.load(std::memory_order_acquire); }
    std::string getErrorText();

    void setMasterController(Shared::Platform::SlaveThreadController *master) override;
    void signalSlave(void *userdata) override;

private:
    Shared::Platform::SlaveThreadController *getMasterController();
    // The step of one frame; false when the interface was detached.
    bool runStep(int frame);
    // runStep with its failure recorded; false when the interface was
    // detached or the step failed.
    bool runRecordedStep(int frame);
    void recordFailure(const std::string &text);
    // The batch of the signal the body takes, or null.
    AiStepBatch *takeBatch();
    static void endBatch(AiStepBatch *batch);

    // Guarded by interfaceMutex.
    AiInterface *aiInterface;
    Shared::Platform::Mutex *interfaceMutex;
    Shared::Platform::Semaphore frameSemaphore;
    // Guards signalledFrame, frameDone, signalledBatch, masterController and
    // the error text.
    std::unique_ptr<Shared::Platform::Mutex> frameMutex;
    int signalledFrame = 0;
    bool frameDone = false;
    AiStepBatch *signalledBatch = nullptr;
    Shared::Platform::SlaveThreadController *masterController = nullptr;
    // Set after errorText, under frameMutex.
    std::atomic<bool> failed{false};
    std::string errorText;
    // Wakes a main thread waiting for the frame (taken after frameMutex).
    std::mutex doneWaitMutex;
    std::condition_variable frameDoneCondition;
};

}}  // namespace Zorvan::Game

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/slave_thread_controller.h"

namespace Zorvan { namespace Game {

class FactionThread;
class World;

// How the main thread waits for the factions' workers.
struct FactionWorkerWaitSettings {
    // After this long the wait reports the workers still busy ...
    int waitMilliseconds = 20000;
    // ... and again after every such interval, for as long as it lasts.
    int reportIntervalMilliseconds = 20000;
    // "EnableNewThreadManager": drive the workers through the thread
    // controller instead of signalling and polling each faction.
    bool useThreadController = false;
};

// The main thread's step before its unit updates: clears the factions'
// pathfinding lists, signals every faction's worker that has something to
// prepare in the frame (the others' frames are marked done unwoken; of two
// or more, the main thread runs one pass itself), waits
// until each worker that exists has ended its pass, and writes the texts the
// workers kept for the synchronisation log.
//
// The unit updates never start while a worker may still touch the units: a
// slow pass is waited for however long it takes (a line every report
// interval names the factions still busy), and a worker that died raises its
// error here, on the main thread. A faction without a worker is not waited
// for.
//
// The owner destroys the barrier only after the factions' workers ended.
class FactionWorkerBarrier {
public:
    // Receives each "still waiting" line; by default the error log and
    // standard error.
    typedef std::function<void(const std::string &)> ReportSink;

    explicit FactionWorkerBarrier(const FactionWorkerWaitSettings &settings = FactionWorkerWaitSettings(),
                                  ReportSink reportSink = ReportSink());
    FactionWorkerBarrier(const FactionWorkerBarrier &) = delete;
    FactionWorkerBarrier &operator=(const FactionWorkerBarrier &) = delete;

    // Raises talvor_runtime_error naming the faction when a worker failed.
    void runWorkerPass(World &world, int frameIndex);

    const FactionWorkerWaitSettings &getSettings() const { return settings; }
    void setSettings(const FactionWorkerWaitSettings &value) { settings = value; }
    // An empty sink restores the default.
    void setReportSink(ReportSink value);

private:
    void signalWorkers(World &world, int frameIndex);
    void signalPassWorkers(int frameIndex);
    void waitForWorkers(World &world, int frameIndex);
    void sleepOnBusyWorker(World &world, int frameIndex);
    // Raises talvor_runtime_error for the first worker that failed.
    void raiseWorkerFailure(World &world) const;
    // Raises the error of a worker that failed; true when every worker has
    // ended its pass for the frame.
    bool allWorkersDone(World &world, int frameIndex) const;
    void reportBusyWorkers(World &world, int frameIndex, long long waitedMilliseconds) const;

    FactionWorkerWaitSettings settings;
    ReportSink reportSink;
    Shared::Platform::SlaveThreadController controller;
    // The workers of the current frame, as handed to the controller.
    std::vector<Shared::Platform::SlaveThreadControllerInterface *> workers;
    // Without the controller: the workers with a pass to run in the frame.
    std::vector<FactionThread *> passWorkers;
    int signalledFrame = 0;
};

}}  // namespace Zorvan::Game

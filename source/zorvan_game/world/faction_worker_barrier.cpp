#include "world/faction_worker_barrier.h"

#include <chrono>
#include <cstdio>

#include "type_instances/faction.h"
#include "type_instances/faction_thread.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// How long one wait on the thread controller lasts before the workers are
// looked at (a dead worker never reports to it).
const int controllerSliceMilliseconds = 50;
// The longest sleep on one busy worker between looks at them all.
const int pollSliceMilliseconds = 5;

void reportToLog(const std::string &line) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugError, "%s\n", line.c_str());
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Takes the workers off the controller when the wait ends, however it ends,
// so that neither keeps a pointer to the other between frames.
class SlaveDetacher {
public:
    // Null: nothing to detach.
    explicit SlaveDetacher(Shared::Platform::SlaveThreadController *controller) : controller(controller) {}
    ~SlaveDetacher() {
        if (controller != nullptr) {
            controller->clearSlaves();
        }
    }
    SlaveDetacher(const SlaveDetacher &) = delete;
    SlaveDetacher &operator=(const SlaveDetacher &) = delete;

private:
    Shared::Platform::SlaveThreadController *controller;
};

}  // namespace

FactionWorkerBarrier::FactionWorkerBarrier(const FactionWorkerWaitSettings &settings, ReportSink reportSink)
    : settings(settings), reportSink(reportSink ? std::move(reportSink) : ReportSink(reportToLog)) {}

void FactionWorkerBarrier::setReportSink(ReportSink value) {
    reportSink = value ? std::move(value) : ReportSink(reportToLog);
}

void FactionWorkerBarrier::runWorkerPass(World &world, int frameIndex) {
    // A worker that failed in an earlier frame is not signalled again: its
    // error is raised before any worker starts a pass.
    raiseWorkerFailure(world);
    for (int i = 0; i < world.getFactionCount(); ++i) {
        world.getFaction(i)->clearUnitsPathfinding();
    }
    {
        SlaveDetacher detacher(settings.useThreadController ? &controller : nullptr);
        signalWorkers(world, frameIndex);
        waitForWorkers(world, frameIndex);
    }
    for (int i = 0; i < world.getFactionCount(); ++i) {
        world.getFaction(i)->flushWorldSynchThreadedLog();
    }
}

// A worker whose pass would prepare nothing is not woken: its frame is marked
// done at once. Waking a thread and waiting for it costs more than most
// passes, and in most frames most factions have no move to prepare.
void FactionWorkerBarrier::signalWorkers(World &world, int frameIndex) {
    workers.clear();
    passWorkers.clear();
    for (int i = 0; i < world.getFactionCount(); ++i) {
        FactionThread *worker = world.getFaction(i)->getWorkerThread();
        if (worker == nullptr) {
            continue;
        }
        if (!worker->passHasWork(frameIndex)) {
            worker->completeWithoutPass(frameIndex);
        } else if (!settings.useThreadController) {
            passWorkers.push_back(worker);
        } else {
            // Only workers that exist are handed over: the controller waits
            // for a report from each slave it holds.
            workers.push_back(worker);
        }
    }
    if (!settings.useThreadController) {
        signalPassWorkers(frameIndex);
        return;
    }
    controller.setSlaves(workers);
    signalledFrame = frameIndex;
    controller.signalSlaves(&signalledFrame);
}

// With two passes or more to run, the main thread, which would only wait for
// them, runs the first itself once the others are under way: that spares a
// wake-up of a worker and, as often, the main thread's own sleep and wake-up,
// which together cost more than many passes. A lone pass is still the
// worker's, so that a slow one is reported while it runs.
void FactionWorkerBarrier::signalPassWorkers(int frameIndex) {
    const std::size_t first = passWorkers.size() >= 2 ? 1 : 0;
    for (std::size_t i = first; i < passWorkers.size(); ++i) {
        passWorkers[i]->signalPathfinder(frameIndex);
    }
    if (first == 1 && !passWorkers.front()->runPassOnCaller(frameIndex)) {
        passWorkers.front()->signalPathfinder(frameIndex);
    }
}

void FactionWorkerBarrier::waitForWorkers(World &world, int frameIndex) {
    typedef std::chrono::steady_clock Clock;
    const Clock::time_point start = Clock::now();
    long long nextReport = settings.waitMilliseconds;
    while (!allWorkersDone(world, frameIndex)) {
        const long long waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (waited >= nextReport) {
            reportBusyWorkers(world, frameIndex, waited);
            nextReport += settings.reportIntervalMilliseconds > 0 ? settings.reportIntervalMilliseconds : 1;
        }
        if (settings.useThreadController) {
            controller.waitTillSlavesTrigger(controllerSliceMilliseconds);
        } else {
            sleepOnBusyWorker(world, frameIndex);
        }
    }
}

// Sleeps until the first worker still in its pass ends it, for one slice at
// most, so that the reports and a worker that stopped are seen in time.
// Spinning here instead cost the main thread as much as the passes took.
void FactionWorkerBarrier::sleepOnBusyWorker(World &world, int frameIndex) {
    for (int i = 0; i < world.getFactionCount(); ++i) {
        Faction *faction = world.getFaction(i);
        FactionThread *worker = faction->getWorkerThread();
        if (worker != nullptr && !faction->isWorkerThreadSignalCompleted(frameIndex)) {
            worker->waitForPassEnd(frameIndex, pollSliceMilliseconds);
            return;
        }
    }
}

void FactionWorkerBarrier::raiseWorkerFailure(World &world) const {
    for (int i = 0; i < world.getFactionCount(); ++i) {
        FactionThread *worker = world.getFaction(i)->getWorkerThread();
        if (worker != nullptr && worker->hasFailed()) {
            throw talvor_runtime_error("The worker thread of faction " + std::to_string(i) +
                                       " failed: " + worker->getErrorText());
        }
    }
}

bool FactionWorkerBarrier::allWorkersDone(World &world, int frameIndex) const {
    raiseWorkerFailure(world);
    for (int i = 0; i < world.getFactionCount(); ++i) {
        if (!world.getFaction(i)->isWorkerThreadSignalCompleted(frameIndex)) {
            return false;
        }
    }
    // A worker records its failure before its body stops running, and a
    // stopped worker counts as done: a second look catches one that failed
    // during the first.
    raiseWorkerFailure(world);
    return true;
}

void FactionWorkerBarrier::reportBusyWorkers(World &world, int frameIndex, long long waitedMilliseconds) const {
    std::string busy;
    for (int i = 0; i < world.getFactionCount(); ++i) {
        if (!world.getFaction(i)->isWorkerThreadSignalCompleted(frameIndex)) {
            busy += (busy.empty() ? "" : ", ") + std::to_string(i);
        }
    }
    reportSink("Still waiting after " + std::to_string(waitedMilliseconds) + " ms for the workers of factions [" +
               busy + "] to end their pass for frame " + std::to_string(frameIndex) +
               "; the units are updated once they have");
}

}}  // namespace Zorvan::Game

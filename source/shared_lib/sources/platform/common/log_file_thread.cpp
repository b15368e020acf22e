#include "platform/common/log_file_thread.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/common/chrono.h"
#include "util/system_flags.h"

namespace Shared { namespace PlatformCommon {

using Shared::Platform::MutexLocker;
using Shared::Util::SystemFlags;

namespace {

// A batch is written every 5 whole seconds, or after 2 when this many lines wait.
const int64_t saveIntervalSeconds = 5;
const int64_t crowdedSaveIntervalSeconds = 2;
const std::size_t crowdedQueueLength = 1000000;
const unsigned int idleSleepMillis = 25;

}  // namespace

LogFileThread::LogFileThread(EntryWriter writer)
    : writer(writer != nullptr ? writer : &SystemFlags::logDebugEntry),
      mutexLogList(new Mutex(CODE_AT_LINE)),
      lastSaveToDisk(currentTime()) {
    setThreadName("LogFileThread");
}

LogFileThread::~LogFileThread() {
    endBodyBeforeDestruction();
    // Lines queued after the body's last batch, or before a body that was told
    // to quit before it began, are written rather than lost.
    try {
        saveToDisk();
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__, __FUNCTION__, __LINE__, ex.what());
    } catch (...) {
        std::fprintf(stderr, "In [%s::%s Line: %d] UNKNOWN Error\n", __FILE_NAME__, __FUNCTION__, __LINE__);
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("#1 In [%s::%s Line: %d] LogFile thread is deleting\n", __FILE_NAME__, __FUNCTION__, __LINE__);
    }
    delete mutexLogList;
    mutexLogList = nullptr;
}

bool LogFileThread::canShutdown(bool deleteSelfIfShutdownDelayed) {
    return canShutdownWhenIdle(deleteSelfIfShutdownDelayed);
}

void LogFileThread::addLogEntry(DebugType type, const std::string &logEntry) {
    LogFileEntry entry{type, logEntry, currentTime()};
    MutexLocker locker(mutexLogList, CODE_AT_LINE);
    logList.push_back(std::move(entry));
}

std::size_t LogFileThread::getLogEntryCount() {
    MutexLocker locker(mutexLogList, CODE_AT_LINE);
    return logList.size();
}

void LogFileThread::saveToDisk() {
    std::vector<LogFileEntry> batch;
    {
        MutexLocker locker(mutexLogList, CODE_AT_LINE);
        if (logList.empty()) {
            return;
        }
        batch = logList;
    }
    // No lock is held while writing, so producers never wait for the files.
    for (const LogFileEntry &entry : batch) {
        writer(entry.type, entry.entry, entry.entryDateTime);
    }
    // Only this thread removes entries, so the batch is still at the front.
    MutexLocker locker(mutexLogList, CODE_AT_LINE);
    const std::size_t written = std::min(batch.size(), logList.size());
    logList.erase(logList.begin(), logList.begin() + static_cast<std::ptrdiff_t>(written));
}

bool LogFileThread::isSaveDue(int64_t now) {
    const int64_t sinceSave = now - lastSaveToDisk;
    return sinceSave >= saveIntervalSeconds ||
           (sinceSave >= crowdedSaveIntervalSeconds && getLogEntryCount() >= crowdedQueueLength);
}

void LogFileThread::printVerbose(const char *format, int line) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf(format, __FILE_NAME__, "execute", line);
    }
}

void LogFileThread::execute() {
    setRunningStatus(true);
    ThreadRunningGuard runningGuard(this);
    try {
        if (isSystemTraceEnabled()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d]\n", __FILE_NAME__, __FUNCTION__,
                                     __LINE__);
        }
        setExecutingTask(true);
        ThreadTaskGuard taskGuard(this);
        if (!getQuitStatus()) {
            if (isSystemTraceEnabled()) {
                SystemFlags::handleDebug(SystemFlags::debugSystem, "LogFile thread is running\n");
            }
            runLoop();
        }
        // Everything still queued goes out before the thread may be shut down.
        saveToDisk();
    } catch (const std::exception &ex) {
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__, __FUNCTION__, __LINE__, ex.what());
        }
    } catch (...) {
        printVerbose("In [%s::%s Line: %d] UNKNOWN Error\n", __LINE__);
    }
    printVerbose("In [%s::%s Line: %d] LogFile thread is starting to exit\n", __LINE__);
    const bool mustDeleteSelf = getDeleteSelf();
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] LogFile thread is exiting, mustDeleteSelf = %d\n", __FILE_NAME__, __FUNCTION__,
                    __LINE__, mustDeleteSelf);
    }
    setRunningStatus(false);
    if (mustDeleteSelf) {
        printVerbose("In [%s::%s Line: %d] LogFile thread is deleting self\n", __LINE__);
        if (!isThreadDeleted(this)) {
            setDeleteAfterExecute(true);
        }
    }
}

void LogFileThread::runLoop() {
    while (!getQuitStatus()) {
        const int64_t now = currentTime();
        if (isSaveDue(now)) {
            lastSaveToDisk = now;
            saveToDisk();
        } else if (!getQuitStatus()) {
            sleepMillis(idleSleepMillis);
        }
    }
}

void LogFileThread::startWriter() { start(); }

bool LogFileThread::isWriterRunning() { return getRunningStatus(); }

void LogFileThread::requestWriterQuit() { signalQuit(); }

bool LogFileThread::isWriterBusy() { return !canShutdown(false); }

bool LogFileThread::shutdownAndWaitWriter() { return shutdownAndWait(); }

Shared::Util::LogWriter *LogFileThread::createLogWriter() { return new LogFileThread(); }

void LogFileThread::installAsLogWriter() { SystemFlags::setLogWriterFactory(&LogFileThread::createLogWriter); }

}}  // namespace Shared::PlatformCommon

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/base_thread.h"
#include "util/log_writer.h"

namespace Shared { namespace PlatformCommon {

using Shared::Util::DebugType;

// One queued log line, stamped with the time it was queued.
struct LogFileEntry {
    DebugType type;
    std::string entry;
    int64_t entryDateTime;
};

// Takes the writing of debug log lines off the threads that make them: lines are
// queued by any thread and written in batches by this one, through
// SystemFlags::logDebugEntry. Every queued line is written, also when the thread
// is stopped or deleted.
class LogFileThread : public BaseThread, public Shared::Util::LogWriter {
public:
    // Where a batch goes; SystemFlags::logDebugEntry unless replaced.
    using EntryWriter = void (*)(DebugType type, const std::string &text, int64_t time);

    explicit LogFileThread(EntryWriter writer = nullptr);
    ~LogFileThread() override;

    void execute() override;
    bool canShutdown(bool deleteSelfIfShutdownDelayed = false) override;

    void addLogEntry(DebugType type, const std::string &logEntry) override;
    std::size_t getLogEntryCount() override;
    // Writes everything queued at the moment of the call; lines queued meanwhile
    // stay for the next batch.
    void saveToDisk();

    // SystemFlags's view of the writer.
    void startWriter() override;
    bool isWriterRunning() override;
    void requestWriterQuit() override;
    bool isWriterBusy() override;
    bool shutdownAndWaitWriter() override;

    // The factory for SystemFlags::setLogWriterFactory.
    static Shared::Util::LogWriter *createLogWriter();
    // Makes SystemFlags::init start a LogFileThread for threaded logging.
    static void installAsLogWriter();

private:
    bool isSaveDue(int64_t now);
    void runLoop();
    void printVerbose(const char *format, int line);

    EntryWriter writer;
    Mutex *mutexLogList;
    std::vector<LogFileEntry> logList;
    int64_t lastSaveToDisk;
};

}}  // namespace Shared::PlatformCommon

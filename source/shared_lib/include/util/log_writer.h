#pragma once

#include <cstddef>
#include <string>

#include "util/system_flags_type.h"

namespace Shared { namespace Util {

// The background writer that SystemFlags hands file-bound log lines to, so that
// the threads producing lines never wait for file output. The writer stamps each
// line with the time it was queued and later passes (type, text, that time) to
// SystemFlags::logDebugEntry, in queue order, from its own thread.
//
// SystemFlags::init creates one through the factory installed with
// SystemFlags::setLogWriterFactory and starts it; SystemFlags::Close stops it:
// requestWriterQuit, then polls isWriterBusy (for at most 15 seconds) until the
// final batch is out, then shutdownAndWaitWriter, and deletes the object when
// that reports the thread stopped.
//
// The operations other than addLogEntry and getLogEntryCount carry names of their
// own so that a thread class can implement them by forwarding to its thread base
// without clashing with that base's members.
class LogWriter {
public:
    virtual ~LogWriter() = default;

    // Starts the writer's thread. Called once, right after creation.
    virtual void startWriter() = 0;
    // Queues one line with the current time; called on any thread. Must not block
    // on file output and must not fail.
    virtual void addLogEntry(DebugType type, const std::string &text) = 0;
    // The number of lines queued and not yet written.
    virtual std::size_t getLogEntryCount() = 0;
    // True from start until the thread has ended (also before its body begins).
    virtual bool isWriterRunning() = 0;
    // Asks the thread to write what is still queued and end.
    virtual void requestWriterQuit() = 0;
    // True while the thread still has lines to write before it may be shut down.
    virtual bool isWriterBusy() = 0;
    // Waits a bounded time for the thread to end; true when it has ended and the
    // object may be deleted.
    virtual bool shutdownAndWaitWriter() = 0;
};

// Makes a new, not yet started writer; null when none can be made.
using LogWriterFactory = LogWriter *(*)();

}}  // namespace Shared::Util

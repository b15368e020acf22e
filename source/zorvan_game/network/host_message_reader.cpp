/*
 * Runs a read function on a worker thread, one message at a time, so the caller can ask for a read
 * and collect the result later. startRead sets a flag that wakes run, and take or takeOnceRead
 * moves the stored message out; the flags and the result are guarded by one mutex.
 */
#include "network/host_message_reader.h"

#include <utility>

namespace Zorvan { namespace Game {

HostMessageReader::HostMessageReader(ReadFunction read) : read(std::move(read)) {
    worker = std::thread([this] { run(); });
}

HostMessageReader::~HostMessageReader() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

void HostMessageReader::startRead() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // An untaken result also blocks a new read, so no message is overwritten.
        if (readAsked || reading || hasResult) {
            return;
        }
        readAsked = true;
    }
    wake.notify_all();
}

bool HostMessageReader::take(HostMessage &message) {
    std::lock_guard<std::mutex> lock(mutex);
    return takeResult(message);
}

bool HostMessageReader::takeOnceRead(HostMessage &message, int waitMillis) {
    std::unique_lock<std::mutex> lock(mutex);
    readDone.wait_for(lock, std::chrono::milliseconds(waitMillis), [this] { return !readAsked && !reading; });
    return takeResult(message);
}

bool HostMessageReader::takeResult(HostMessage &message) {
    if (!hasResult) {
        return false;
    }
    message = std::move(result);
    result = HostMessage();
    hasResult = false;
    return true;
}

void HostMessageReader::run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || readAsked; });
        if (stopping) {
            return;
        }
        readAsked = false;
        reading = true;
        // Unlocked during the read, so callers of take and startRead are not held up by it.
        lock.unlock();
        HostMessage message = read();
        lock.lock();
        reading = false;
        if (message.type != nmtInvalid || message.error) {
            result = std::move(message);
            hasResult = true;
        }
        // Notified even when nothing was stored, so takeOnceRead can return false before its time
        // is up.
        readDone.notify_all();
    }
}

}}  // namespace Zorvan::Game

#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "network/network_message.h"
#include "network/network_types.h"

namespace Zorvan { namespace Game {

// What one read of the host's next message brought.
struct HostMessage {
    NetworkMessageType type = nmtInvalid;
    // Null for a type the reader does not read (the caller refuses it).
    std::unique_ptr<NetworkMessage> message;
    // The message's body arrived whole and passed its checks.
    bool received = false;
    // A message its checks refused: raised again by the thread that takes
    // the message.
    std::exception_ptr error;
};

// Reads the host's messages off the main thread, for the joining lobby and
// the start barrier: the main thread hands one read when the host's bytes
// wait and takes what it read in a later frame. A record that comes slowly
// holds only this worker, for at most the record's bound; meanwhile the
// window draws and takes input, and the message is simply not there yet.
// One read at a time, and none begins unless asked: whoever reads the
// connection next (the match's receiver) finds nothing read ahead.
class HostMessageReader {
public:
    typedef std::function<HostMessage()> ReadFunction;

    explicit HostMessageReader(ReadFunction read);
    // Waits for a read under way: the owner closes the connection first, so
    // that the read ends at once.
    ~HostMessageReader();
    HostMessageReader(const HostMessageReader &) = delete;
    HostMessageReader &operator=(const HostMessageReader &) = delete;

    // Begins a read unless one is under way or its message waits to be taken.
    void startRead();
    // The finished read's message; false while a read is under way or none
    // was asked for.
    bool take(HostMessage &message);
    // As take, once a read under way ended or waitMillis passed: for a
    // connection that has ended, whose read ends at once.
    bool takeOnceRead(HostMessage &message, int waitMillis);

private:
    void run();
    // Under the lock.
    bool takeResult(HostMessage &message);

    ReadFunction read;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable readDone;
    bool readAsked = false;
    bool reading = false;
    bool hasResult = false;
    bool stopping = false;
    HostMessage result;
    std::thread worker;
};

}}  // namespace Zorvan::Game

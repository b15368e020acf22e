#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/posix/ip_address.h"
#include "platform/sdl/mutex.h"

namespace Shared { namespace Platform {

using PLATFORM_SOCKET = int;
const PLATFORM_SOCKET INVALID_PLATFORM_SOCKET = -1;

// A wait for readiness: whole seconds and microseconds.
struct SocketTimeout {
    long seconds = 0;
    long microseconds = 0;
};

// One IPv4 TCP stream endpoint. Failures are reported by the result and by
// closing the handle (isConnected and isHandleValid then answer false); only
// creating a handle and switching its blocking mode throw talvor_runtime_error.
// Every wait is bounded: 3 seconds of retries in send and peek, and
// receiveLimitMillis in receive (or what is left of the record's, see
// beginRecord). A read never blocks in the system: it waits for readiness
// without holding readMutex, so a peer that stalls in the middle of a record
// keeps no other thread from the socket.
//
// One socket is shared by threads: the owner's reader thread reads while the main
// thread sends, asks isConnected or closes it. readMutex guards every read and
// readiness test for reading, writeMutex every send; a thread that needs both
// takes writeMutex first. The owner deletes a socket only once the other threads
// have left its operations.
class Socket {
public:
    Socket();
    // Adopts an open handle (from accept); no option is changed.
    explicit Socket(PLATFORM_SOCKET handle);
    virtual ~Socket();
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    // Shuts both directions down and closes the handle; nothing when closed.
    virtual void disconnectSocket();
    // Ends the connection once what this end has sent went out: the write
    // side is shut, and a thread of its own reads off the peer's bytes
    // until the peer closes too or lingerMillis passed, then closes the
    // handle. A peer that had stopped reading still gets the last words;
    // the caller never waits.
    void disconnectSocketAfterSending(int lingerMillis);
    virtual std::string getIpAddress() const { return ipAddress; }
    virtual void setIpAddress(const std::string &value) { ipAddress = value; }

    // The dotted text (connectedAddress when empty) as a host-order number;
    // -1 when it does not parse.
    uint32_t getIpAddressAsNumber(const std::string &text = "") const;

    // Throws "Error setting I/O mode for socket" when the switch fails.
    void setBlocking(bool block);
    bool getBlocking() const { return isBlocking; }
    bool isHandleValid() const;
    static bool isHandleValid(const PLATFORM_SOCKET *handle);
    PLATFORM_SOCKET getSocketId() const { return sock; }

    // The whole buffer, or a failure: 0 or a negative value with the socket
    // closed. A send that stays short after 3 seconds of retries also closes the
    // socket and answers -1, so no caller mistakes a cut stream for a sent one.
    int send(const void *data, int dataSize);
    // Bytes read: up to dataSize, or with tryReceiveUntilDataSizeMet all of
    // them unless the time runs out first. 0 when the peer closed or the
    // handle is invalid, negative after an error; both close the socket, and so
    // does a shortfall of an until-size-met receive (which answers what it got).
    int receive(void *data, int dataSize, bool tryReceiveUntilDataSizeMet = false);
    // The reads from now on belong to one record of the peer's: together they
    // get receiveLimitMillis from this call, so a peer that sends a record a
    // byte at a time cannot stretch it beyond that bound. Lasts until the
    // next call.
    void beginRecord();
    // A receive ended by its bound, the record it read not whole: the peer
    // stalled rather than left.
    bool recordTimedOut() const { return recordTimeout.load(); }
    // Bytes available without removing them; with mustGetData the peek retries
    // for 3 seconds. A "would block" without mustGetData answers -1 and keeps
    // the socket open.
    int peek(void *data, int dataSize, bool mustGetData = true, int *lastSocketError = nullptr);
    // Bytes waiting, 0 when none or closed.
    int getDataToRead(bool wantImmediateReply = false);
    bool hasDataToRead();
    bool hasDataToReadWithWait(int waitMicroseconds);
    bool isReadable(bool lockMutex = true);
    // False only when the readiness test itself fails; a time-out answers true.
    bool isWritable(const SocketTimeout *timeout = nullptr, bool lockMutex = true);
    // False for a closed handle or a peer that went away (which closes it).
    bool isConnected();

    static bool hasDataToRead(PLATFORM_SOCKET handle);
    // One readiness test over many handles (the first 64 valid ones). When any
    // is ready every entry's value says whether its handle was; true then.
    static bool hasDataToRead(std::map<PLATFORM_SOCKET, bool> &socketTriggeredList);
    static bool hasDataToReadWithWait(PLATFORM_SOCKET handle, int waitMicroseconds);

    static std::string getHostName();
    // The host's IPv4 addresses without loopback: the host name's, then the up
    // interfaces' not yet listed.
    static std::vector<std::string> getLocalIPAddressList();
    static void getLocalIPAddressListForPlatform(std::vector<std::string> &addresses);
    // The broadcast address of the interface holding the dotted address; empty
    // when no interface holds it.
    static std::string getBroadcastAddressForInterface(const std::string &ipText);

    // The calling thread's last socket error, as the network layer numbers it.
    static int getLastSocketError();
    // prefix + ": " + message + " (" + number + ")"; 0 stands for the last error.
    static std::string describeSocketError(const std::string &prefix, int errorNumber = 0);
    static std::string getLastSocketErrorText(const int *errorNumber = nullptr);
    [[noreturn]] static void throwSocketError(const std::string &message);

    // Process-wide options of new sockets, filled by start-up from the settings.
    static int broadcastPort;
    static bool disableNagle;
    static int defaultSendBufferSize;
    static int defaultReceiveBufferSize;
    // The longest a receive (or a record, see beginRecord) waits for the
    // bytes it misses before the socket is closed.
    static std::atomic<int> receiveLimitMillis;

protected:
    // A new IPv4 TCP handle (close-on-exec); throws "Error creating socket".
    static PLATFORM_SOCKET createStreamHandle();
    void disconnectSocketHandle();
    Mutex *getReadMutex() { return readMutex; }
    Mutex *getWriteMutex() { return writeMutex; }

    PLATFORM_SOCKET sock = INVALID_PLATFORM_SOCKET;
    std::string connectedAddress;

private:
    static std::string describeErrorNumber(const std::string &prefix, int number);
    void applyProcessOptions();
    int sendWithRetries(const char *data, int dataSize);
    // Waits, within the deadline and at most one slice, for the handle to
    // become readable; holds no lock while it waits.
    bool waitReadable(int64_t deadlineMillis);
    int peekOnce(void *data, int dataSize, int &error);
    // Who is at the other end, for the log: the accepted peer's address, or
    // the host a client socket connected to.
    std::string peerAddress() const;
    void logWriteTimeout();

    std::string ipAddress;
    Mutex *readMutex;
    Mutex *writeMutex;
    Mutex *destructorMutex;
    bool inSocketDestructor = false;
    bool isBlocking = true;
    // 0 while no record is begun.
    std::atomic<int64_t> recordDeadlineMillis{0};
    std::atomic<bool> recordTimeout{false};
    time_t lastWriteTimeoutLogTime = 0;
};

// Writes the host-order number as "a.b.c.d" (at most 15 characters and the zero)
// and answers the number of characters written.
int ipNumberToText(uint32_t address, char *buffer);

}}  // namespace Shared::Platform

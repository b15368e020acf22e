#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/network_types.h"

namespace Shared { namespace Platform {
class Socket;
}}

namespace Zorvan { namespace Game {

// The base of every message two game processes exchange. A message is its
// type byte and a record whose length the receiver knows from the type (or
// from counts inside it): there is no length prefix. The receiver takes the
// type byte first, builds the empty message of that type and lets it read
// exactly the rest.
//
// Two encodings exist, chosen once for the whole process and never
// negotiated: the raw record (numbers little-endian, texts in their full
// fixed width), the default, and the packed form (numbers big-endian, texts
// behind a 16-bit length).
//
// A lost connection is no error here: a read answers false and a send
// returns quietly. A short read or write on a connection that is still open,
// and bytes that break the message's own limits, raise talvor_runtime_error;
// after hostile bytes the connection is closed, since the stream has lost
// its framing.
class NetworkMessage {
public:
    typedef std::vector<unsigned char> Bytes;

    virtual ~NetworkMessage() = default;

    // Reads the body of a message whose type byte was already taken.
    virtual bool receive(Shared::Platform::Socket *socket, NetworkMessageType type);
    virtual bool receive(Shared::Platform::Socket *socket) = 0;
    // Sends the whole message, type byte included, in the current encoding.
    virtual void send(Shared::Platform::Socket *socket) = 0;
    // The bytes of the raw record after the type byte.
    virtual std::size_t getRecordSize() const = 0;
    // The raw record to send; empty for the messages that send their fields
    // directly.
    virtual Bytes getData() const { return Bytes(); }
    virtual NetworkMessageType getFixedType() const = 0;
    // Empty for the messages that have no packed form of their own.
    virtual std::string getPackFormat() const = 0;
    // The packed form's bytes, type byte included; 0 without a packed form.
    virtual std::size_t getPackedLength() const = 0;
    // Fills the fields from a packed buffer that begins with the type byte.
    virtual void unpackMessage(const unsigned char *buffer, std::size_t size) = 0;
    virtual Bytes packMessage() = 0;

    int8_t getMessageType() const { return messageType; }

    // ---- The encoding of the process ----

    static bool useRawStructWireForm() { return rawStructWireForm; }
    // Set by start-up before any connection exists.
    static void setRawStructWireForm(bool value) { rawStructWireForm = value; }

    // ---- Trace and statistics ----

    // Called with every buffer sent and received; reads the settings
    // "DebugNetworkPacketStats", "DebugNetworkPackets" and
    // "DebugNetworkPacketSizes" (all off by default).
    static void tracePacket(const std::string &label, const void *data, int dataSize, bool isSend);
    static std::string getPacketStatsText();
    static void resetPacketStats();

protected:
    explicit NetworkMessage(int8_t messageType) : messageType(messageType) {}
    NetworkMessage(const NetworkMessage &) = default;
    NetworkMessage &operator=(const NetworkMessage &) = default;

    // The bytes as they are (a packed buffer begins with its type byte).
    static void send(Shared::Platform::Socket *socket, const void *data, int dataSize);
    // The type byte, then the data, in one write.
    static void send(Shared::Platform::Socket *socket, const void *data, int dataSize, int8_t messageType);
    // The type byte, the 32-bit compressed size little-endian, then the data.
    static void send(Shared::Platform::Socket *socket, const void *data, int dataSize, int8_t messageType,
                     int32_t compressedSize);
    // Exactly dataSize bytes: true when they all arrived, false when the peer
    // went; raises when the socket is still open but the bytes fell short.
    static bool receive(Shared::Platform::Socket *socket, void *data, int dataSize, bool tryReceiveUntilDataSizeMet);

    // Reads the packed body behind the type byte already taken (which stands
    // first in the buffer unpackMessage is given) and unpacks it; bytes that
    // do not unpack are refused as rejectMessage does.
    bool receivePackedBody(Shared::Platform::Socket *socket, int8_t typeByte);

    // For bytes that break a message's limits: closes the connection and
    // raises talvor_runtime_error naming the message and the fault.
    [[noreturn]] void rejectMessage(Shared::Platform::Socket *socket, const std::string &fault) const;

    int8_t messageType;

private:
    static bool rawStructWireForm;
};

}}  // namespace Zorvan::Game

/*
 * Moves message bytes over a socket for the derived message classes and, when the settings ask for
 * it, prints and counts them. The send overloads build one buffer, prefix included, and hand it to
 * sendBuffer, so type byte and data leave in a single socket call. The static receive reads an
 * exact number of bytes, and receivePackedBody builds on it to fill a message's fields. Both
 * directions pass through tracePacket, which feeds statistics shared by the whole process behind
 * one mutex.
 */
#include "network/network_message.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "global/config.h"
#include "platform/common/chrono.h"
#include "platform/posix/socket.h"
#include "platform/sdl/mutex.h"
#include "util/byte_order.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;
using Shared::Platform::Socket;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::Chrono;
using Shared::Util::PlatformByteOrder;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

// Nothing in the bytes tells which encoding they use, so two processes with different values here
// would misread each other. It is a plain bool without a lock, which is why it must be settled
// before threads start to exchange messages.
bool NetworkMessage::rawStructWireForm = true;

namespace {

const char *const outgoingLabel = "\nOUTGOING PACKET:\n";
const char *const incomingLabel = "\nINCOMING PACKET:\n";

// An estimate of the statistics, left out of the text until first set.
struct Estimate {
    int64_t value = 0;
    bool set = false;

    // Halves the distance to the newest sample in whole numbers, with the initial 0 counting as an
    // earlier sample: 100 and then 200 give 50 and then 125.
    void average(int64_t sample) {
        value = (value + sample) / 2;
        set = true;
    }
};

// The traffic of one direction.
struct DirectionStats {
    Chrono timer;
    // No stopwatch reading equals -1, so the first packet takes the branch for a new millisecond,
    // and likewise for a new second.
    int64_t lastMillis = -1;
    int64_t millisCount = 0;
    int64_t lastSecond = -1;
    int64_t secondCount = 0;
    Estimate perMillis;
    Estimate perSecond;
    Estimate averageSize;

    // The caller holds the mutex of the statistics. The size estimate moves with every packet, the
    // two rate estimates only when the clock has reached another millisecond or second.
    void count(int dataSize) {
        if (!timer.isStarted()) {
            timer.start();
        }
        const int64_t millis = timer.getMillis();
        if (millis == lastMillis) {
            ++millisCount;
        } else {
            lastMillis = millis;
            perMillis.average(millisCount);
        }
        const int64_t second = timer.getSeconds();
        if (second == lastSecond) {
            ++secondCount;
        } else {
            lastSecond = second;
            perSecond.average(secondCount);
        }
        averageSize.average(dataSize);
    }
};

// The mutex guards all the other members, as sends and receives may come from different threads.
struct PacketStats {
    Mutex mutex{CODE_AT_LINE};
    Chrono printTimer;
    int64_t lastPrintSecond = 0;
    DirectionStats sent;
    DirectionStats received;
};

// Being reached through a pointer that is never deleted, the mutex and the counters stay usable
// even while static objects are being destroyed at exit.
PacketStats &packetStats() {
    static PacketStats *stats = new PacketStats();  // lives to the end of the process
    return *stats;
}

// Without a configuration every flag counts as off, so messages can be traced before one exists.
bool configFlag(const char *key) {
    const Config *config = Config::findInstance();
    return config != nullptr && config->getBool(key, "false");
}

// The limit itself passes without the warning: 10 prints plain, 11 prints with it.
void appendLine(std::string &text, const char *label, const Estimate &estimate, bool warnAboveTen) {
    if (!estimate.set) {
        return;
    }
    text += label + std::to_string(estimate.value);
    if (warnAboveTen && estimate.value > 10) {
        text += "  ****WARNING WIN32 LIMIT EXCEEDED****";
    }
    text += "\n";
}

// Takes no lock itself: countPacket calls it with the mutex already held, and getPacketStatsText
// locks first.
std::string statsTextLocked(PacketStats &stats) {
    std::string text = "Current Timer Milliseconds: " + std::to_string(stats.printTimer.getMillis()) + "\n";
    appendLine(text, "send p / msec: ", stats.sent.perMillis, true);
    appendLine(text, "send p / sec: ", stats.sent.perSecond, false);
    appendLine(text, "send avg size: ", stats.sent.averageSize, false);
    appendLine(text, "recv p / msec: ", stats.received.perMillis, false);
    appendLine(text, "recv p / sec: ", stats.received.perSecond, true);
    appendLine(text, "recv avg size: ", stats.received.averageSize, false);
    return text;
}

void countPacket(int dataSize, bool isSend) {
    PacketStats &stats = packetStats();
    MutexLocker lock(&stats.mutex, CODE_AT_LINE);
    if (!stats.printTimer.isStarted()) {
        stats.printTimer.start();
    }
    (isSend ? stats.sent : stats.received).count(dataSize);
    const int64_t seconds = stats.printTimer.getSeconds();
    // Printing is driven by traffic, not by a timer. With packets at seconds 3, 5 and 7 the text
    // appears at 3 and 7, since 5 is only two seconds after the last print.
    if (seconds - stats.lastPrintSecond >= 3) {
        stats.lastPrintSecond = seconds;
        std::printf("%s", statsTextLocked(stats).c_str());
    }
}

void printPacket(const std::string &label, const unsigned char *bytes, int dataSize, bool withBytes) {
    std::printf("%s DataSize = %d", label.c_str(), dataSize);
    if (withBytes) {
        std::printf("\n");
        for (int i = 0; i < dataSize; ++i) {
            // Bytes are shown signed, and the hexadecimal form is widened with the sign: a byte
            // 0xFF at index 0 prints as 0[FFFFFFFF][-1].
            const signed char value = static_cast<signed char>(bytes[i]);
            std::printf("%d[%X][%d] ", i, static_cast<unsigned>(static_cast<int>(value)), value);
            // The line breaks after indexes 0, 10, 20 and so on, so the first line holds a single
            // byte.
            if (i % 10 == 0) {
                std::printf("\n");
            }
        }
    }
    std::printf("\n======= END =======\n");
}

// The one buffer a send writes: the prefix bytes, then the data.
void sendBuffer(Socket *socket, const NetworkMessage::Bytes &buffer) {
    const int size = static_cast<int>(buffer.size());
    // Traced before the write, so a buffer whose sending then fails is printed and counted too.
    NetworkMessage::tracePacket(outgoingLabel, buffer.data(), size, true);
    const int sent = socket->send(buffer.data(), size);
    if (sent == size) {
        return;
    }
    // The handle tells the two causes of a short write apart. If it is still valid, the peer may
    // have part of a message and the caller must know; if it is gone, the loss is only logged.
    if (socket->isHandleValid()) {
        char text[128];
        std::snprintf(text, sizeof text, "Error sending NetworkMessage, sendResult = %d, dataSize = %d", sent, size);
        throw talvor_runtime_error(text);
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugNetwork).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugNetwork, "socket has been disconnected while sending %d bytes",
                                 size);
    }
}

}  // namespace

// The default ignores the type, which suits a message class that serves one type only; a class
// whose layout depends on the type can override this overload.
bool NetworkMessage::receive(Socket *socket, NetworkMessageType) { return receive(socket); }

// The settings are looked up on each call, so a change takes effect with the next packet. A
// received buffer is traced as it was read, which for a body means without the type byte taken
// earlier.
void NetworkMessage::tracePacket(const std::string &label, const void *data, int dataSize, bool isSend) {
    if (configFlag("DebugNetworkPacketStats")) {
        countPacket(dataSize, isSend);
    }
    const bool withBytes = configFlag("DebugNetworkPackets");
    if (withBytes || configFlag("DebugNetworkPacketSizes")) {
        printPacket(label, static_cast<const unsigned char *>(data), dataSize, withBytes);
    }
}

std::string NetworkMessage::getPacketStatsText() {
    PacketStats &stats = packetStats();
    MutexLocker lock(&stats.mutex, CODE_AT_LINE);
    return statsTextLocked(stats);
}

void NetworkMessage::resetPacketStats() {
    PacketStats &stats = packetStats();
    MutexLocker lock(&stats.mutex, CODE_AT_LINE);
    // Stopped stopwatches start again at their next use.
    stats.printTimer = Chrono();
    stats.lastPrintSecond = 0;
    stats.sent = DirectionStats();
    stats.received = DirectionStats();
}

void NetworkMessage::send(Socket *socket, const void *data, int dataSize) {
    if (socket == nullptr) {
        return;
    }
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    sendBuffer(socket, Bytes(bytes, bytes + dataSize));
}

void NetworkMessage::send(Socket *socket, const void *data, int dataSize, int8_t type) {
    if (socket == nullptr) {
        return;
    }
    // One more byte than the data, for the type; a dataSize of 0 sends the type byte alone and
    // never touches the data pointer.
    Bytes buffer(static_cast<std::size_t>(dataSize) + 1);
    buffer[0] = static_cast<unsigned char>(type);
    if (dataSize > 0) {
        std::memcpy(buffer.data() + 1, data, static_cast<std::size_t>(dataSize));
    }
    sendBuffer(socket, buffer);
}

void NetworkMessage::send(Socket *socket, const void *data, int dataSize, int8_t type, int32_t compressedSize) {
    if (socket == nullptr) {
        return;
    }
    // Five bytes of prefix: the type at 0 and the size at 1 to 4. The size is copied with memcpy
    // because offset 1 is not aligned for a 32-bit store.
    Bytes buffer(static_cast<std::size_t>(dataSize) + 5);
    buffer[0] = static_cast<unsigned char>(type);
    const int32_t wireSize = PlatformByteOrder::toCommonEndian(compressedSize);
    std::memcpy(buffer.data() + 1, &wireSize, 4);
    if (dataSize > 0) {
        std::memcpy(buffer.data() + 5, data, static_cast<std::size_t>(dataSize));
    }
    sendBuffer(socket, buffer);
}

bool NetworkMessage::receive(Socket *socket, void *data, int dataSize, bool tryReceiveUntilDataSizeMet) {
    if (socket == nullptr) {
        return false;
    }
    // A request for 0 bytes succeeds without touching the socket, so an empty body needs no
    // special case in the callers.
    const int received = dataSize > 0 ? socket->receive(data, dataSize, tryReceiveUntilDataSizeMet) : 0;
    if (received == dataSize) {
        tracePacket(incomingLabel, data, dataSize, false);
        return true;
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugNetwork).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugNetwork, "received %d of %d bytes of a message", received,
                                 dataSize);
    }
    // Reached only when bytes fell short: an open connection raises, a closed one falls through to
    // the false answer.
    if (socket->isHandleValid()) {
        throw talvor_runtime_error("Error receiving NetworkMessage, dataReceived = " + std::to_string(received) +
                                   ", dataSize = " + std::to_string(dataSize));
    }
    return false;
}

// Only for messages with a packed form: getPackedLength must be at least 1, since the type byte is
// stored at index 0 and one byte less than the length is read.
bool NetworkMessage::receivePackedBody(Socket *socket, int8_t typeByte) {
    Bytes buffer(getPackedLength());
    buffer[0] = static_cast<unsigned char>(typeByte);
    if (!receive(socket, buffer.data() + 1, static_cast<int>(buffer.size() - 1), true)) {
        return false;
    }
    // Only unpacking is covered by the handler. A short read above raises its own error without
    // closing the connection here.
    try {
        unpackMessage(buffer.data(), buffer.size());
    } catch (const talvor_runtime_error &error) {
        rejectMessage(socket, error.what());
    }
    return true;
}

// Closes before throwing, so nobody who catches the error can go on reading from a stream whose
// message limits are lost. A null socket only skips the closing.
void NetworkMessage::rejectMessage(Socket *socket, const std::string &fault) const {
    if (socket != nullptr) {
        socket->disconnectSocket();
    }
    throw talvor_runtime_error("Refused network message of type " + std::to_string(getFixedType()) + ": " + fault);
}

}}  // namespace Zorvan::Game

/*
 * Sends and receives messages of one fixed length, driven by the field list that a derived class
 * returns from fields(). Each call asks useRawStructWireForm which encoding to use, so both peers
 * must agree on it. The list holds addresses inside the message object, so decoding writes
 * straight into its members. Packed lengths are cached per message type and shared by the objects
 * of that type.
 */
#include "network/network_message_fixed_record.h"

#include <atomic>

#include "platform/posix/socket.h"
#include "util/system_flags.h"

using Shared::Platform::Socket;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The packed length of each message type, worked out on first need.
std::atomic<std::size_t> packedLengths[maxNetworkMessageType];

}  // namespace

bool NetworkMessageFixedRecord::receive(Socket *socket) {
    if (!useRawStructWireForm()) {
        return receivePackedBody(socket, getFixedType());
    }
    // getRecordSize leaves out the type byte, so one is added. That first byte must be filled in,
    // since the field list begins with messageType and reading it back would otherwise store zero
    // there.
    Bytes buffer(getRecordSize() + 1);
    // The type byte was taken by the caller; the record is read behind it.
    buffer[0] = static_cast<unsigned char>(getFixedType());
    if (!NetworkMessage::receive(socket, buffer.data() + 1, static_cast<int>(buffer.size() - 1), true)) {
        return false;
    }
    inspectRawRecord(buffer.data());
    readRawFields(buffer.data(), fields());
    return true;
}

void NetworkMessageFixedRecord::send(Socket *socket) {
    const Bytes buffer = useRawStructWireForm() ? rawMessage() : packMessage();
    NetworkMessage::send(socket, buffer.data(), static_cast<int>(buffer.size()));
}

NetworkMessage::Bytes NetworkMessageFixedRecord::rawMessage() {
    const NetworkMessageFields list = fields();
    Bytes buffer(rawSizeOf(list));
    writeRawFields(buffer.data(), list);
    return buffer;
}

std::size_t NetworkMessageFixedRecord::getRecordSize() const { return rawSizeOf(constFields()) - 1; }

std::string NetworkMessageFixedRecord::getPackFormat() const { return packFormatOf(constFields()); }

std::size_t NetworkMessageFixedRecord::getPackedLength() const {
    // Zero means not yet worked out. Threads that arrive together may both compute the length, but
    // they store the same number. The type is used as an index and must lie below
    // maxNetworkMessageType.
    std::atomic<std::size_t> &cached = packedLengths[getFixedType()];
    std::size_t length = cached.load();
    if (length == 0) {
        length = packedSizeOf(constFields());
        cached.store(length);
    }
    return length;
}

void NetworkMessageFixedRecord::unpackMessage(const unsigned char *buffer, std::size_t size) {
    unpackFields(buffer, size, fields());
    // unpackFields has just filled messageType from the buffer's first byte. Setting it again
    // keeps the object's type fixed whatever that byte was.
    messageType = getFixedType();
}

void NetworkMessageFixedRecord::copyPlayerTextToField(char *field, std::size_t width, const std::string &text) {
    // A text of exactly width bytes is already too long, as the closing zero needs one: a field of
    // 16 holds 15.
    if (text.size() >= width && SystemFlags::getFlagsForType(SystemFlags::debugNetwork).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugNetwork, "WARNING / ERROR - text [%s] length = %d, max = %d",
                                 text.c_str(), static_cast<int>(text.size()), static_cast<int>(width));
    }
    copyToTextField(field, width, text);
}

NetworkMessage::Bytes NetworkMessageFixedRecord::packMessage() {
    const NetworkMessageFields list = fields();
    Bytes buffer(packedSizeOf(list));
    packFields(buffer.data(), buffer.size(), list);
    return buffer;
}

}}  // namespace Zorvan::Game

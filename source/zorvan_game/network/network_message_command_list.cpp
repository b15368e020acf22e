/*
 * Carries a frame number, per-faction checksums and a run of commands between peers. One header
 * field list serves both encodings, so sending and receiving agree on its order. In raw form the
 * commands travel as memory images, byte-swapped on big-endian hosts; in packed form they go field
 * by field. The header's command count is what the receiver uses to size the second read, so it
 * has to stay in step with the command vector.
 */
#include "network/network_message_command_list.h"

#include <cstring>

#include "platform/posix/socket.h"
#include "util/byte_order.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::Socket;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::PlatformByteOrder;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The raw form copies commands straight from and into memory, so a change of size would break the
// exchange with peers. Only the size is checked here; swapping two members of equal width would
// still compile.
static_assert(sizeof(NetworkCommand) == 32, "commands travel as 32-byte images");

bool networkDebugEnabled() { return SystemFlags::getFlagsForType(SystemFlags::debugNetwork).enabled; }

bool bigEndianHost() { return PlatformByteOrder::isBigEndianHost<int32_t>(); }

}  // namespace

NetworkMessageCommandList::NetworkMessageCommandList(int32_t frameCount) : NetworkMessage(nmtCommandList) {
    header.frameCount = frameCount;
}

// Lets one object serve frame after frame: the header returns to its defaults, checksums included,
// before the new frame number is set.
void NetworkMessageCommandList::restart(int32_t frameCount) {
    header = Header();
    header.frameCount = frameCount;
    commands.clear();
}

// Stores a copy, so the caller keeps its command; the pointer must not be null. A full list
// answers false and stays unchanged.
bool NetworkMessageCommandList::addCommand(const NetworkCommand *networkCommand) {
    if (commands.size() >= maxCommandCount) {
        return false;
    }
    commands.push_back(*networkCommand);
    header.commandCount = static_cast<uint16_t>(commands.size());
    return true;
}

// Checks the index against both the header's count and the vector, as the count can come from
// elsewhere. The pointer holds only until the list is next changed.
const NetworkCommand *NetworkMessageCommandList::getCommand(int index) const {
    if (index < 0 || index >= getCommandCount() || static_cast<std::size_t>(index) >= commands.size()) {
        throw talvor_runtime_error("NetworkMessageCommandList::getCommand - index " + std::to_string(index) +
                                   " outside the " + std::to_string(getCommandCount()) + " commands");
    }
    return &commands[static_cast<std::size_t>(index)];
}

void NetworkMessageCommandList::checkFactionIndex(int index) const {
    if (index < 0 || index >= maxFactionCRCCount) {
        throw talvor_runtime_error("NetworkMessageCommandList - faction index " + std::to_string(index) +
                                   " is not 0 to 7");
    }
}

void NetworkMessageCommandList::setFactionCRC(int index, uint32_t crc) {
    checkFactionIndex(index);
    header.factionCRC[index] = crc;
}

uint32_t NetworkMessageCommandList::getFactionCRC(int index) const {
    checkFactionIndex(index);
    return header.factionCRC[index];
}

// The fields point into this object, so the same list serves to write the header out and to read
// it in. Both encodings are built from it: a new field changes both, and rawHeaderSize has to
// follow.
NetworkMessageFields NetworkMessageCommandList::headerFields() {
    NetworkMessageFields list{NetworkMessageField(&messageType), NetworkMessageField(&header.commandCount),
                              NetworkMessageField(&header.frameCount)};
    for (uint32_t &crc : header.factionCRC) {
        list.emplace_back(&crc);
    }
    return list;
}

NetworkMessage::Bytes NetworkMessageCommandList::getData() const {
    // Without this check the copy below would read past the end of the vector.
    if (header.commandCount > commands.size()) {
        throw talvor_runtime_error("NetworkMessageCommandList::getData - commandCount exceeds vector size");
    }
    // The cast is needed because the list holds writable pointers for receive; here the fields are
    // only written out to the buffer.
    NetworkMessageFields list = const_cast<NetworkMessageCommandList *>(this)->headerFields();
    // The type byte is dropped because the send overload that takes this data puts it in front
    // itself.
    list.erase(list.begin());
    const std::size_t commandBytes = sizeof(NetworkCommand) * header.commandCount;
    Bytes buffer(rawHeaderSize + commandBytes);
    writeRawFields(buffer.data(), list);
    if (commandBytes == 0) {
        return buffer;
    }
    std::memcpy(buffer.data() + rawHeaderSize, commands.data(), commandBytes);
    // Swapped in the outgoing copy, so the commands kept in this object stay in host order.
    if (bigEndianHost()) {
        NetworkCommand *wire = reinterpret_cast<NetworkCommand *>(buffer.data() + rawHeaderSize);
        for (std::size_t i = 0; i < header.commandCount; ++i) {
            wire[i].convertByteOrder();
        }
    }
    return buffer;
}

std::size_t NetworkMessageCommandList::getPackedHeaderSize() {
    // Worked out once from an empty message, which is enough because the header's widths depend on
    // the field types and not on their values.
    static const std::size_t size = packedSizeOf(NetworkMessageCommandList().headerFields());
    return size;
}

// One default command stands for all of them, which holds only while no field's packed width
// depends on its value.
std::size_t NetworkMessageCommandList::getPackedCommandsSize(std::size_t count) {
    NetworkCommand zero;
    const auto list = zero.fields();
    std::size_t one = 0;
    for (const NetworkMessageField &field : list) {
        one += field.getPackedWidth();
    }
    return one * count;
}

NetworkMessage::Bytes NetworkMessageCommandList::packedHeader() {
    const NetworkMessageFields list = headerFields();
    Bytes buffer(getPackedHeaderSize());
    packFields(buffer.data(), buffer.size(), list);
    return buffer;
}

NetworkMessage::Bytes NetworkMessageCommandList::packedCommands() {
    // Takes the smaller of the two counts, so a header that claims more commands than exist never
    // leads past the vector; getData throws in that case.
    const std::size_t count = header.commandCount < commands.size() ? header.commandCount : commands.size();
    Bytes buffer(getPackedCommandsSize(count));
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto list = commands[i].fields();
        used += packFields(buffer.data() + used, buffer.size() - used, list.data(), list.size());
    }
    return buffer;
}

void NetworkMessageCommandList::send(Socket *socket) {
    logCommands("send");
    if (useRawStructWireForm()) {
        const Bytes data = getData();
        NetworkMessage::send(socket, data.data(), static_cast<int>(data.size()), messageType);
        return;
    }
    // The packed header already begins with the type byte, hence the overload without a type.
    // Header and commands are two separate writes, so nothing else may be sent on this socket
    // between them.
    const Bytes head = packedHeader();
    NetworkMessage::send(socket, head.data(), static_cast<int>(head.size()));
    if (header.commandCount > 0) {
        const Bytes body = packedCommands();
        NetworkMessage::send(socket, body.data(), static_cast<int>(body.size()));
    }
}

// Reads in two steps, because only the header tells how many commands follow. The contents count
// only after a true answer: when the commands fail to arrive, the header has already been
// overwritten.
bool NetworkMessageCommandList::receive(Socket *socket) {
    const bool raw = useRawStructWireForm();
    NetworkMessageFields list = headerFields();
    // The raw size leaves out the type byte and the packed size includes it; with the extra 1 both
    // buffers keep it at index 0, where the field list expects it.
    Bytes head(raw ? rawHeaderSize + 1 : getPackedHeaderSize());
    head[0] = static_cast<unsigned char>(nmtCommandList);
    if (!NetworkMessage::receive(socket, head.data() + 1, static_cast<int>(head.size() - 1), true)) {
        SystemFlags::handleDebug(SystemFlags::debugError, "ERROR header not received as expected");
        return false;
    }
    if (raw) {
        readRawFields(head.data(), list);
    } else {
        unpackFields(head.data(), head.size(), list);
    }
    messageType = nmtCommandList;
    // Sized before the second read, since the raw form is received directly into the vector's
    // memory.
    commands.assign(header.commandCount, NetworkCommand());
    if (header.commandCount == 0) {
        return true;
    }
    if (raw) {
        if (!NetworkMessage::receive(socket, commands.data(),
                                     static_cast<int>(sizeof(NetworkCommand) * commands.size()), true)) {
            return false;
        }
        convertCommandsByteOrder();
    } else {
        Bytes body(getPackedCommandsSize(commands.size()));
        if (!NetworkMessage::receive(socket, body.data(), static_cast<int>(body.size()), true)) {
            return false;
        }
        decodeCommands(body.data(), body.size(), commands.size(), true);
    }
    logCommands("receive");
    return true;
}

// Both checks come before any change, so a refused call leaves the message as it was. In raw form
// 3 commands need exactly 96 bytes; 95 or 97 raise.
void NetworkMessageCommandList::decodeCommands(const unsigned char *bytes, std::size_t size, std::size_t count,
                                               bool packed) {
    const std::size_t expected = packed ? getPackedCommandsSize(count) : sizeof(NetworkCommand) * count;
    if (size != expected || count > maxCommandCount) {
        throw talvor_runtime_error("NetworkMessageCommandList - " + std::to_string(size) + " bytes cannot hold " +
                                   std::to_string(count) + " commands");
    }
    commands.assign(count, NetworkCommand());
    header.commandCount = static_cast<uint16_t>(count);
    if (!packed) {
        // An empty vector may have no memory to point to, and memcpy must not be given a null
        // pointer even for 0 bytes.
        if (count > 0) {
            std::memcpy(static_cast<void *>(commands.data()), bytes, size);
        }
        convertCommandsByteOrder();
        return;
    }
    std::size_t used = 0;
    for (NetworkCommand &command : commands) {
        const auto fields = command.fields();
        // Each command starts where the previous one ended, and the remaining size passed along
        // bounds the read.
        used += unpackFields(bytes + used, size - used, fields.data(), fields.size());
    }
}

// The raw form is little-endian, so on such hosts the images can be used as they arrived.
void NetworkMessageCommandList::convertCommandsByteOrder() {
    if (!bigEndianHost()) {
        return;
    }
    for (NetworkCommand &command : commands) {
        command.convertByteOrder();
    }
}

void NetworkMessageCommandList::logCommands(const char *direction) const {
    // Leaving early spares building a text for every command when the log is off.
    if (!networkDebugEnabled()) {
        return;
    }
    SystemFlags::handleDebug(SystemFlags::debugNetwork, "%s command list: commandCount = %d, frameCount = %d",
                             direction, getCommandCount(), header.frameCount);
    for (const NetworkCommand &command : commands) {
        SystemFlags::handleDebug(SystemFlags::debugNetwork, "%s", command.toString().c_str());
    }
}

}}  // namespace Zorvan::Game

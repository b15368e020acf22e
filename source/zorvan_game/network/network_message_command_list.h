#pragma once

#include <cstdint>
#include <vector>

#include "network/network_command.h"
#include "network/network_message.h"
#include "network/network_message_field.h"

namespace Zorvan { namespace Game {

// The orders of one network frame with the sender's per-faction check values:
// a header (count, frame, eight CRCs) and the commands behind it as 32-byte
// records. The raw form moves the records as byte images.
class NetworkMessageCommandList : public NetworkMessage {
public:
    static constexpr int maxFactionCRCCount = 8;
    // The count field is 16 bits wide.
    static constexpr std::size_t maxCommandCount = 65535;
    // The header's raw bytes after the type byte.
    static constexpr std::size_t rawHeaderSize = 38;

    explicit NetworkMessageCommandList(int32_t frameCount = -1);

    // Empties the list for another frame: no commands, no check values; the
    // commands' room is kept, so a list made again each key frame allocates
    // only when it holds more commands than any before.
    void restart(int32_t frameCount);
    // Appends a copy; false, with nothing added, once the list holds
    // maxCommandCount commands: the caller keeps the rest for the next list.
    bool addCommand(const NetworkCommand *networkCommand);
    // index 0 to getCommandCount() - 1, else talvor_runtime_error.
    const NetworkCommand *getCommand(int index) const;
    int getCommandCount() const { return header.commandCount; }
    int32_t getFrameCount() const { return header.frameCount; }
    // index 0 to 7, else talvor_runtime_error.
    void setFactionCRC(int index, uint32_t crc);
    uint32_t getFactionCRC(int index) const;

    using NetworkMessage::receive;
    using NetworkMessage::send;
    // Replaces any commands held with exactly the received ones.
    bool receive(Shared::Platform::Socket *socket) override;
    void send(Shared::Platform::Socket *socket) override;

    std::size_t getRecordSize() const override { return rawHeaderSize; }
    // The raw header without its type byte, then the commands.
    Bytes getData() const override;
    NetworkMessageType getFixedType() const override { return nmtCommandList; }
    // The list packs its two parts itself.
    std::string getPackFormat() const override { return ""; }
    std::size_t getPackedLength() const override { return 0; }
    void unpackMessage(const unsigned char *, std::size_t) override {}
    Bytes packMessage() override { return Bytes(); }

    // The packed header (39 bytes, type byte included) and n packed commands.
    static std::size_t getPackedHeaderSize();
    static std::size_t getPackedCommandsSize(std::size_t count);

    // The packed form of the whole list as its two sends write it.
    Bytes packedHeader();
    Bytes packedCommands();
    // Replaces the commands with count records read from the command part of
    // a list in either encoding; size must be that part's length.
    void decodeCommands(const unsigned char *bytes, std::size_t size, std::size_t count, bool packed);

private:
    void checkFactionIndex(int index) const;
    NetworkMessageFields headerFields();
    void logCommands(const char *direction) const;
    void convertCommandsByteOrder();

    struct Header {
        uint16_t commandCount = 0;
        int32_t frameCount = -1;
        uint32_t factionCRC[maxFactionCRCCount] = {};
    };
    Header header;
    std::vector<NetworkCommand> commands;
};

}}  // namespace Zorvan::Game

#pragma once

#include <cstdint>
#include <string>

#include "network/network_message.h"
#include "network/network_message_field.h"

namespace Zorvan { namespace Game {

class GameSettings;

// The whole settings of a match: the host's launch (type 4) and its lobby
// settings (type 12), and the same two from a client that administers a
// headless server. The raw form is a fixed 4536-byte settings block sent as
// one zlib stream behind its compressed size; the packed form carries the
// fields uncompressed (4603 bytes).
//
// A receiver takes a compressed size of 0 (the plain block follows) or of 1
// to maxCompressedSize, and a stream that inflates to exactly the block;
// anything else is refused and the connection closed.
class NetworkMessageLaunch : public NetworkMessage {
public:
    static constexpr int maxLanguageStringSize = 60;
    static constexpr int maxSmallStringSize = 60;
    static constexpr int maxStringSize = 256;
    static constexpr int maxFactionCRCCount = 20;
    static constexpr int slotCount = 8;
    static constexpr std::size_t blockSize = 4536;
    // What zlib needs in the worst case for the block, with room to spare.
    static constexpr int32_t maxCompressedSize = blockSize + 100;
    static constexpr int compressionLevel = 5;

    // Still to be filled by a receive.
    NetworkMessageLaunch();
    // messageType: nmtLaunch or nmtBroadCastSetup.
    NetworkMessageLaunch(const GameSettings &gameSettings, int8_t messageType);

    // Copies every field into gameSettings.
    void fillGameSettings(GameSettings *gameSettings) const;

    using NetworkMessage::receive;
    using NetworkMessage::send;
    bool receive(Shared::Platform::Socket *socket) override;
    // Keeps the announced type (4 or 12) after the read.
    bool receive(Shared::Platform::Socket *socket, NetworkMessageType type) override;
    void send(Shared::Platform::Socket *socket) override;

    std::size_t getRecordSize() const override { return blockSize; }
    // The settings block as it is compressed.
    Bytes getData() const override;
    NetworkMessageType getFixedType() const override { return nmtLaunch; }
    std::string getPackFormat() const override;
    std::size_t getPackedLength() const override;
    void unpackMessage(const unsigned char *buffer, std::size_t size) override;
    Bytes packMessage() override;

    int32_t getCompressedSize() const { return compressedSize; }

private:
    NetworkMessageFields blockFields();
    NetworkMessageFields packedFields();
    bool receiveRaw(Shared::Platform::Socket *socket);
    void readBlock(Shared::Platform::Socket *socket, const unsigned char *bytes, std::size_t size);

    struct Data {
        char description[maxStringSize] = {};
        char map[maxSmallStringSize] = {};
        char tileset[maxSmallStringSize] = {};
        char tech[maxSmallStringSize] = {};
        char factionTypeNames[slotCount][maxSmallStringSize] = {};
        char networkPlayerNames[slotCount][maxSmallStringSize] = {};
        char networkPlayerPlatform[slotCount][maxSmallStringSize] = {};
        int32_t networkPlayerStatuses[slotCount] = {};
        char networkPlayerLanguages[slotCount][maxLanguageStringSize] = {};
        uint32_t mapCRC = 0;
        int8_t mapFilterIndex = 0;
        uint32_t tilesetCRC = 0;
        uint32_t techCRC = 0;
        char factionNameList[maxFactionCRCCount][maxSmallStringSize] = {};
        uint32_t factionCRCList[maxFactionCRCCount] = {};
        int8_t factionControls[slotCount] = {};
        int8_t resourceMultiplierIndex[slotCount] = {};
        int8_t thisFactionIndex = 0;
        int8_t factionCount = 0;
        int8_t teams[slotCount] = {};
        int8_t startLocationIndex[slotCount] = {};
        int8_t defaultResources = 0;
        int8_t defaultUnits = 0;
        int8_t defaultVictoryConditions = 0;
        int8_t fogOfWar = 0;
        int8_t allowObservers = 0;
        int8_t enableObserverModeAtEndGame = 0;
        int8_t enableServerControlledAI = 0;
        uint8_t networkFramePeriod = 0;
        int8_t networkPauseGameForLaggedClients = 0;
        int8_t pathFinderType = 0;
        uint32_t flagTypes1 = 0;
        int8_t aiAcceptSwitchTeamPercentChance = 0;
        int8_t cpuReplacementMultiplier = 10;
        int32_t masterserver_admin = -1;
        int32_t masterserver_admin_factionIndex = -1;
        char scenario[maxStringSize] = {};
        char networkPlayerUUID[slotCount][maxSmallStringSize] = {};
        int8_t networkAllowNativeLanguageTechtree = 0;
        char gameUUID[maxSmallStringSize] = {};
    };
    Data data;
    int32_t compressedSize = 0;
};

}}  // namespace Zorvan::Game

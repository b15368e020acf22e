/*
 * Moves a whole GameSettings between peers by copying it into fixed-width fields, sending those,
 * and copying them back out on the other side. The constructor fills data and fillGameSettings
 * reads it; blockFields lists the fields in wire order, and both encodings are built from that one
 * list. useRawStructWireForm picks the encoding in send and receive alike, so both peers must
 * agree on it. In the raw form the block is compressed, and its size is checked before and after
 * inflating; in the packed form the list gains the type byte and goes out uncompressed.
 */
#include "network/network_message_launch.h"

#include <memory>

#include "global/game_settings.h"
#include "platform/posix/socket.h"
#include "util/byte_order.h"
#include "util/compression_utils.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::Socket;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::PlatformByteOrder;

namespace Zorvan { namespace Game {

namespace {

// A flag travels as 1 or 0, while fillGameSettings takes any nonzero value as true.
int8_t flagByte(bool value) { return value ? 1 : 0; }

// Taking the array by reference keeps each row's Width in its type, so a row becomes a text field
// of known size; a plain char pointer would lose it. Empty rows are added too, so the length of
// the list does not depend on the content.
template <std::size_t Rows, std::size_t Width>
void addTexts(NetworkMessageFields &list, char (&texts)[Rows][Width]) {
    for (auto &text : texts) {
        list.emplace_back(text);
    }
}

template <typename T, std::size_t Count>
void addNumbers(NetworkMessageFields &list, T (&numbers)[Count]) {
    // The reference matters: the field keeps the element's address, and a copy would leave it
    // pointing at a loop variable that is gone.
    for (T &number : numbers) {
        list.emplace_back(&number);
    }
}

// Takes over the buffer behind block.first, which is freed with delete[] when the returned pointer
// goes out of scope. Call it once for a block, since two owners would free the same buffer twice.
std::unique_ptr<unsigned char[]> adopt(const Shared::Util::CompressedBlock &block) {
    return std::unique_ptr<unsigned char[]>(block.first);
}

}  // namespace

NetworkMessageLaunch::NetworkMessageLaunch() : NetworkMessage(nmtEmptyMessage) {}

// compressedSize stays 0 here; only a raw send or receive sets it.
NetworkMessageLaunch::NetworkMessageLaunch(const GameSettings &settings, int8_t messageType)
    : NetworkMessage(messageType) {
    const GameSettings::FactionCrcList &factionCrcs = settings.getFactionCRCList();
    // Only the first 20 factions fit: from a list of 25 the last five are left out without notice.
    // Entries beyond a shorter list keep their empty names, by which fillGameSettings knows them
    // as unused.
    for (std::size_t i = 0; i < factionCrcs.size() && i < static_cast<std::size_t>(maxFactionCRCCount); ++i) {
        copyToTextField(data.factionNameList[i], factionCrcs[i].first);
        data.factionCRCList[i] = factionCrcs[i].second;
    }
    copyToTextField(data.description, settings.getDescription());
    copyToTextField(data.map, settings.getMap());
    copyToTextField(data.tileset, settings.getTileset());
    copyToTextField(data.tech, settings.getTech());
    copyToTextField(data.scenario, settings.getScenario());
    copyToTextField(data.gameUUID, settings.getGameUUID());

    data.thisFactionIndex = static_cast<int8_t>(settings.getThisFactionIndex());
    data.factionCount = static_cast<int8_t>(settings.getFactionCount());
    data.pathFinderType = static_cast<int8_t>(settings.getPathFinderType());
    data.mapFilterIndex = static_cast<int8_t>(settings.getMapFilterIndex());
    data.aiAcceptSwitchTeamPercentChance = static_cast<int8_t>(settings.getAiAcceptSwitchTeamPercentChance());
    data.cpuReplacementMultiplier = static_cast<int8_t>(settings.getFallbackCpuMultiplier());
    // Unsigned, so periods up to 255 survive; as an int8_t, 200 would come back as -56.
    data.networkFramePeriod = static_cast<uint8_t>(settings.getNetworkFramePeriod());
    data.defaultResources = flagByte(settings.getDefaultResources());
    data.defaultUnits = flagByte(settings.getDefaultUnits());
    data.defaultVictoryConditions = flagByte(settings.getDefaultVictoryConditions());
    data.fogOfWar = flagByte(settings.getFogOfWar());
    data.allowObservers = flagByte(settings.getAllowObservers());
    data.enableObserverModeAtEndGame = flagByte(settings.getEnableObserverModeAtEndGame());
    data.enableServerControlledAI = flagByte(settings.getEnableServerControlledAI());
    data.networkPauseGameForLaggedClients = flagByte(settings.getNetworkPauseGameForLaggedClients());
    data.networkAllowNativeLanguageTechtree = flagByte(settings.getNetworkAllowNativeLanguageTechtree());
    data.flagTypes1 = settings.getFlagTypes1();
    data.mapCRC = settings.getMapCRC();
    data.tilesetCRC = settings.getTilesetCRC();
    data.techCRC = settings.getTechCRC();
    data.masterserver_admin = settings.getMasterserver_admin();
    data.masterserver_admin_factionIndex = settings.getMasterserver_admin_factionIndex();

    // All eight slots are copied whatever the faction count, because the block has a fixed place
    // for each.
    for (int i = 0; i < slotCount; ++i) {
        copyToTextField(data.factionTypeNames[i], settings.getFactionTypeName(i));
        copyToTextField(data.networkPlayerNames[i], settings.getNetworkPlayerName(i));
        copyToTextField(data.networkPlayerPlatform[i], settings.getNetworkPlayerPlatform(i));
        copyToTextField(data.networkPlayerLanguages[i], settings.getNetworkPlayerLanguages(i));
        copyToTextField(data.networkPlayerUUID[i], settings.getNetworkPlayerUUID(i));
        data.networkPlayerStatuses[i] = settings.getNetworkPlayerStatuses(i);
        data.factionControls[i] = static_cast<int8_t>(settings.getFactionControl(i));
        data.resourceMultiplierIndex[i] = static_cast<int8_t>(settings.getResourceMultiplierIndex(i));
        data.teams[i] = static_cast<int8_t>(settings.getTeam(i));
        data.startLocationIndex[i] = static_cast<int8_t>(settings.getStartLocationIndex(i));
    }
}

// The reverse of the constructor. A new setting needs a line in both and an entry in blockFields;
// without one of them the receiver ends up with a default or with what its settings held before.
void NetworkMessageLaunch::fillGameSettings(GameSettings *settings) const {
    settings->setDescription(textOfField(data.description));
    settings->setMap(textOfField(data.map));
    settings->setTileset(textOfField(data.tileset));
    settings->setTech(textOfField(data.tech));
    settings->setScenario(textOfField(data.scenario));
    settings->setGameUUID(textOfField(data.gameUUID));

    settings->setThisFactionIndex(data.thisFactionIndex);
    settings->setFactionCount(data.factionCount);
    settings->setPathFinderType(data.pathFinderType);
    settings->setMapFilterIndex(data.mapFilterIndex);
    settings->setAiAcceptSwitchTeamPercentChance(data.aiAcceptSwitchTeamPercentChance);
    settings->setFallbackCpuMultiplier(data.cpuReplacementMultiplier);
    settings->setNetworkFramePeriod(data.networkFramePeriod);
    settings->setDefaultResources(data.defaultResources != 0);
    settings->setDefaultUnits(data.defaultUnits != 0);
    settings->setDefaultVictoryConditions(data.defaultVictoryConditions != 0);
    settings->setFogOfWar(data.fogOfWar != 0);
    settings->setAllowObservers(data.allowObservers != 0);
    settings->setEnableObserverModeAtEndGame(data.enableObserverModeAtEndGame != 0);
    settings->setEnableServerControlledAI(data.enableServerControlledAI != 0);
    settings->setNetworkPauseGameForLaggedClients(data.networkPauseGameForLaggedClients != 0);
    settings->setNetworkAllowNativeLanguageTechtree(data.networkAllowNativeLanguageTechtree != 0);
    settings->setFlagTypes1(data.flagTypes1);
    settings->setMapCRC(data.mapCRC);
    settings->setTilesetCRC(data.tilesetCRC);
    settings->setTechCRC(data.techCRC);
    settings->setMasterserver_admin(data.masterserver_admin);
    settings->setMasterserver_admin_factionIndex(data.masterserver_admin_factionIndex);

    GameSettings::FactionCrcList factionCrcs;
    for (int i = 0; i < maxFactionCRCCount; ++i) {
        const std::string name = textOfField(data.factionNameList[i]);
        // An entry counts as used only when it has a name, so a CRC without one is dropped and
        // entries behind a gap move up. With three factions sent, entries 3 to 19 are empty and
        // the list gets three pairs.
        if (!name.empty()) {
            factionCrcs.emplace_back(name, data.factionCRCList[i]);
        }
    }
    settings->setFactionCRCList(factionCrcs);

    for (int i = 0; i < slotCount; ++i) {
        settings->setFactionTypeName(i, textOfField(data.factionTypeNames[i]));
        settings->setNetworkPlayerName(i, textOfField(data.networkPlayerNames[i]));
        settings->setNetworkPlayerPlatform(i, textOfField(data.networkPlayerPlatform[i]));
        settings->setNetworkPlayerStatuses(i, data.networkPlayerStatuses[i]);
        settings->setNetworkPlayerLanguages(i, textOfField(data.networkPlayerLanguages[i]));
        settings->setFactionControl(i, static_cast<ControlType>(data.factionControls[i]));
        settings->setResourceMultiplierIndex(i, data.resourceMultiplierIndex[i]);
        settings->setTeam(i, data.teams[i]);
        settings->setStartLocationIndex(i, data.startLocationIndex[i]);
        settings->setNetworkPlayerUUID(i, textOfField(data.networkPlayerUUID[i]));
    }
}

// The order here is the layout of the raw block and must match between peers. The widths add up to
// exactly blockSize, which leaves no room for alignment padding, so Data cannot be copied as a
// whole: tilesetCRC, for one, comes right behind a single byte. A field added, removed or resized
// changes that sum, and blockSize must follow, as getData writes into a buffer of that size
// without passing its length. The entries point into this message, so the list must not outlive
// it.
NetworkMessageFields NetworkMessageLaunch::blockFields() {
    NetworkMessageFields list{NetworkMessageField(data.description), NetworkMessageField(data.map),
                              NetworkMessageField(data.tileset), NetworkMessageField(data.tech)};
    addTexts(list, data.factionTypeNames);
    addTexts(list, data.networkPlayerNames);
    addTexts(list, data.networkPlayerPlatform);
    addNumbers(list, data.networkPlayerStatuses);
    addTexts(list, data.networkPlayerLanguages);
    list.emplace_back(&data.mapCRC);
    list.emplace_back(&data.mapFilterIndex);
    list.emplace_back(&data.tilesetCRC);
    list.emplace_back(&data.techCRC);
    addTexts(list, data.factionNameList);
    addNumbers(list, data.factionCRCList);
    addNumbers(list, data.factionControls);
    addNumbers(list, data.resourceMultiplierIndex);
    list.emplace_back(&data.thisFactionIndex);
    list.emplace_back(&data.factionCount);
    addNumbers(list, data.teams);
    addNumbers(list, data.startLocationIndex);
    // The braces need one pointer type, so only int8_t flags can share this loop;
    // networkFramePeriod is a uint8_t and follows on its own.
    for (int8_t *flag : {&data.defaultResources, &data.defaultUnits, &data.defaultVictoryConditions, &data.fogOfWar,
                         &data.allowObservers, &data.enableObserverModeAtEndGame, &data.enableServerControlledAI}) {
        list.emplace_back(flag);
    }
    list.emplace_back(&data.networkFramePeriod);
    list.emplace_back(&data.networkPauseGameForLaggedClients);
    list.emplace_back(&data.pathFinderType);
    list.emplace_back(&data.flagTypes1);
    list.emplace_back(&data.aiAcceptSwitchTeamPercentChance);
    list.emplace_back(&data.cpuReplacementMultiplier);
    list.emplace_back(&data.masterserver_admin);
    list.emplace_back(&data.masterserver_admin_factionIndex);
    list.emplace_back(data.scenario);
    addTexts(list, data.networkPlayerUUID);
    list.emplace_back(&data.networkAllowNativeLanguageTechtree);
    list.emplace_back(data.gameUUID);
    return list;
}

// The block's fields behind the type byte, except that the map filter comes
// before the three CRCs.
NetworkMessageFields NetworkMessageLaunch::packedFields() {
    NetworkMessageFields list = blockFields();
    // Finds mapCRC by position: 4 single texts, 3 * 8 = 24 faction types, player names and
    // platforms, 8 statuses and 8 languages put it at index 44, with mapFilterIndex at 45. An
    // entry added or removed ahead of it in blockFields shifts this, and the swap would then
    // exchange two other fields without any error.
    const auto mapCrc = list.begin() + 4 + 3 * slotCount + slotCount + slotCount;
    std::swap(*mapCrc, *(mapCrc + 1));
    // The type goes in after the swap, as inserting at the front moves the entries up by one and
    // makes mapCrc invalid.
    list.insert(list.begin(), NetworkMessageField(&messageType));
    return list;
}

NetworkMessage::Bytes NetworkMessageLaunch::getData() const {
    // The list holds writable pointers because it also serves reading, so a const message must
    // cast its constness away to build it. Here the fields are only read.
    const NetworkMessageFields list = const_cast<NetworkMessageLaunch *>(this)->blockFields();
    Bytes block(blockSize);
    writeRawFields(block.data(), list);
    return block;
}

std::string NetworkMessageLaunch::getPackFormat() const {
    return packFormatOf(const_cast<NetworkMessageLaunch *>(this)->packedFields());
}

std::size_t NetworkMessageLaunch::getPackedLength() const {
    // Worked out once, from a default message, and then reused: the length follows from the
    // declared field widths and not from the texts in them.
    static const std::size_t length = packedSizeOf(NetworkMessageLaunch().packedFields());
    return length;
}

void NetworkMessageLaunch::unpackMessage(const unsigned char *buffer, std::size_t size) {
    // The first packed field is messageType itself, so unpacking overwrites it with the byte in
    // the buffer. Putting the old value back keeps the type that receive settled on.
    const int8_t announced = messageType;
    unpackFields(buffer, size, packedFields());
    messageType = announced;
}

NetworkMessage::Bytes NetworkMessageLaunch::packMessage() {
    const NetworkMessageFields list = packedFields();
    // Sized from the same list that fills it, so the buffer fits when fields change.
    Bytes buffer(packedSizeOf(list));
    packFields(buffer.data(), buffer.size(), list);
    return buffer;
}

void NetworkMessageLaunch::send(Socket *socket) {
    if (!useRawStructWireForm()) {
        const Bytes packed = packMessage();
        NetworkMessage::send(socket, packed.data(), static_cast<int>(packed.size()));
        return;
    }
    const Bytes block = getData();
    const Shared::Util::CompressedBlock compressed =
        Shared::Util::compressMemoryToMemory(block.data(), static_cast<uint32_t>(block.size()), compressionLevel);
    // Holds the compressed buffer until the send below is done, and frees it even if that throws.
    const std::unique_ptr<unsigned char[]> owner = adopt(compressed);
    compressedSize = static_cast<int32_t>(compressed.second);
    // The raw block has no type byte, so the type is handed over beside the compressed size.
    NetworkMessage::send(socket, compressed.first, compressedSize, messageType, compressedSize);
}

bool NetworkMessageLaunch::receive(Socket *socket, NetworkMessageType type) {
    // Set before the shared receive runs, so that lobby settings (12) are not taken for a launch
    // (4).
    messageType = type;
    return receive(socket);
}

bool NetworkMessageLaunch::receive(Socket *socket) {
    // A default-built message still has the empty type and is read as a launch. A type of
    // nmtBroadCastSetup set beforehand is kept.
    if (messageType != nmtLaunch && messageType != nmtBroadCastSetup) {
        messageType = nmtLaunch;
    }
    return useRawStructWireForm() ? receiveRaw(socket) : receivePackedBody(socket, messageType);
}

// Returns false when a read from the socket fails and hands malformed input to rejectMessage. data
// is written only by readBlock at the end, so a read that fails leaves the earlier settings in
// place, though compressedSize may already have changed.
bool NetworkMessageLaunch::receiveRaw(Socket *socket) {
    int32_t announced = 0;
    if (!NetworkMessage::receive(socket, &announced, sizeof announced, true)) {
        return false;
    }
    compressedSize = PlatformByteOrder::fromCommonEndian(announced);
    // Has to come before the size is used: a negative one turned into a size_t would ask for a
    // huge buffer. The limit is 4536 + 100, so 4636 is still read and 4637 is refused. The steps
    // below count on rejectMessage not returning.
    if (compressedSize < 0 || compressedSize > maxCompressedSize) {
        rejectMessage(socket, "compressed size " + std::to_string(compressedSize) + " is outside 0 to " +
                                  std::to_string(maxCompressedSize));
    }
    // For 0 the plain block of 4536 bytes is read; for a size such as 900, just those 900
    // compressed bytes.
    Bytes bytes(compressedSize == 0 ? blockSize : static_cast<std::size_t>(compressedSize));
    if (!NetworkMessage::receive(socket, bytes.data(), static_cast<int>(bytes.size()), true)) {
        return false;
    }
    if (compressedSize == 0) {
        readBlock(socket, bytes.data(), bytes.size());
        return true;
    }
    Shared::Util::CompressedBlock inflated;
    // A failure to inflate is turned into a refusal like other bad input, with the error's own
    // text as the reason. Other exception types pass through to the caller.
    try {
        inflated = Shared::Util::uncompressMemoryToMemory(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                          static_cast<uint32_t>(blockSize));
    } catch (const talvor_runtime_error &error) {
        rejectMessage(socket, error.what());
    }
    const std::unique_ptr<unsigned char[]> owner = adopt(inflated);
    // A stream can inflate without an error and still give fewer bytes than the block, so the
    // resulting size is passed on for readBlock to compare.
    readBlock(socket, inflated.first, inflated.second);
    return true;
}

void NetworkMessageLaunch::readBlock(Socket *socket, const unsigned char *bytes, std::size_t size) {
    // readRawFields is given no length, so the exact size must be settled before it runs. A plain
    // block passes by construction, as receiveRaw reads blockSize bytes for it.
    if (size != blockSize) {
        rejectMessage(socket, "the settings block holds " + std::to_string(size) + " bytes instead of " +
                                  std::to_string(blockSize));
    }
    readRawFields(bytes, blockFields());
}

}}  // namespace Zorvan::Game

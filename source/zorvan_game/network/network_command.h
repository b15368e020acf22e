#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "network/network_message_field.h"
#include "world/cell_pos.h"

namespace Shared { namespace Xml {
class XmlNode;
}}

namespace Zorvan { namespace Game {

class World;

// The kinds of record that travel between the peers of a match.
enum NetworkCommandType {
    nctGiveCommand = 0,
    nctCancelCommand = 1,
    nctSetMeetingPoint = 2,
    nctSwitchTeam = 3,
    nctSwitchTeamVote = 4,
    nctPauseResume = 5,
    nctPlayerStatusChange = 6,
    nctDisconnectNetworkPlayer = 7
};

// One unit order as it travels between peers: a 32-byte record whose memory
// layout is its wire layout, every field narrowed to its width. The unit
// updater builds one too, so that the orders it makes for its units take the
// same road to a Command as the orders of the players.
#pragma pack(push, 1)
class NetworkCommand {
public:
    NetworkCommand() = default;
    // targetId below 0 carries the facing instead; for a give-command the
    // unit's faction index and unit count are looked up in the world.
    NetworkCommand(const World *world, int networkCommandType, int unitId, int commandTypeId, const Vec2i &pos,
                   int unitTypeId, int targetId, int facing, bool wantQueue, int commandStateType,
                   int commandStateValue, int unitCommandGroupId);

    int getNetworkCommandType() const { return networkCommandType; }
    int getUnitId() const { return unitId; }
    int getUnitTypeId() const { return unitTypeId; }
    int getCommandTypeId() const { return commandTypeId; }
    Vec2i getPosition() const { return Vec2i(positionX, positionY); }
    int getTargetId() const { return targetId; }
    bool getWantQueue() const { return wantQueue != 0; }
    int getFromFactionIndex() const { return fromFactionIndex; }
    int getUnitFactionUnitCount() const { return unitFactionUnitCount; }
    int getUnitFactionIndex() const { return unitFactionIndex; }
    int getCommandStateType() const { return commandStateType; }
    int getCommandStateValue() const { return commandStateValue; }
    int getUnitCommandGroupId() const { return unitCommandGroupId; }

    // A pause order carries its cache and joining flags in these two.
    void setCommandTypeId(int value) { commandTypeId = static_cast<int16_t>(value); }
    void setUnitTypeId(int value) { unitTypeId = static_cast<int16_t>(value); }

    // Changes nothing: with the network log on, notes there an order for a
    // unit this peer does not know, before the order runs.
    void preprocessNetworkCommand(const World *world) const;

    // Every field on eleven lines, for logs and out-of-synch reports.
    std::string toString() const;

    // The replay of a saved game: a "NetworkCommand" child of parentNode with
    // one attribute per field; the new element is returned so that the caller
    // can add the frame. loadGame reads the same attributes, each required.
    Shared::Xml::XmlNode *saveGame(Shared::Xml::XmlNode *parentNode) const;
    void loadGame(const Shared::Xml::XmlNode *node);

    // The fields in wire order, for the packed form ("hlhhhhlccHccll").
    std::array<NetworkMessageField, 14> fields();

    // Converts every field between host and wire order; nothing on
    // little-endian hosts.
    void convertByteOrder();

private:
    int16_t networkCommandType = 0;
    int32_t unitId = 0;
    int16_t unitTypeId = 0;
    int16_t commandTypeId = 0;
    int16_t positionX = 0;
    int16_t positionY = 0;
    int32_t targetId = 0;
    int8_t wantQueue = 0;
    int8_t fromFactionIndex = 0;
    uint16_t unitFactionUnitCount = 0;
    int8_t unitFactionIndex = 0;
    int8_t commandStateType = 0;
    int32_t commandStateValue = 0;
    int32_t unitCommandGroupId = 0;
};

#pragma pack(pop)

static_assert(sizeof(NetworkCommand) == 32, "a network command travels as 32 bytes");

// A record and the world frame it is due at: an order of a loaded replay, or
// one given before a save and applied after it.
struct FramedNetworkCommand {
    int32_t frame = 0;
    NetworkCommand record;
};

}}  // namespace Zorvan::Game

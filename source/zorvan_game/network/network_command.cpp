/*
 * Holds one order as a compact record of integers and moves it between the world, the saved game,
 * the debug log and the network. A record is built from an order's values and, given a world,
 * stamped with the faction that issued it; saving writes its fields as XML attributes and loading
 * reads the same names back. For the network, one method lists the fields with their layout and
 * another swaps their bytes on big-endian hosts. A field added to the record has to be added to
 * each of these paths.
 */
#include "network/network_command.h"

#include <cstdio>

#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "util/byte_order.h"
#include "util/system_flags.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Util::PlatformByteOrder;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

bool networkDebugEnabled() { return SystemFlags::getFlagsForType(SystemFlags::debugNetwork).enabled; }

int readAttribute(const XmlNode *node, const char *name) { return node->getAttribute(name)->getIntValue(); }

}  // namespace

// The wider arguments are cut to the record's field widths, so a position outside -32768 to 32767
// would not survive. Target and facing share one field: a target of 0 or more wins, otherwise the
// facing is stored, so target -1 with facing 2 gives targetId 2.
NetworkCommand::NetworkCommand(const World *world, int networkCommandType, int unitId, int commandTypeId,
                               const Vec2i &pos, int unitTypeId, int targetId, int facing, bool wantQueue,
                               int commandStateType, int commandStateValue, int unitCommandGroupId)
    : networkCommandType(static_cast<int16_t>(networkCommandType)),
      unitId(unitId),
      unitTypeId(static_cast<int16_t>(unitTypeId)),
      commandTypeId(static_cast<int16_t>(commandTypeId)),
      positionX(static_cast<int16_t>(pos.x)),
      positionY(static_cast<int16_t>(pos.y)),
      targetId(targetId >= 0 ? targetId : facing),
      wantQueue(static_cast<int8_t>(wantQueue ? 1 : 0)),
      commandStateType(static_cast<int8_t>(commandStateType)),
      commandStateValue(commandStateValue),
      unitCommandGroupId(unitCommandGroupId) {
    // Without a world nothing can be looked up, and the three faction fields are not filled in
    // here.
    if (world == nullptr) {
        return;
    }
    fromFactionIndex = static_cast<int8_t>(world->getThisFactionIndex());
    // Only a given command refers to a unit whose faction is worth recording; other types keep
    // just the issuing faction.
    if (networkCommandType != nctGiveCommand) {
        return;
    }
    const Unit *unit = world->findUnitById(unitId);
    // The unit may no longer exist. The record is still built, without the unit's faction index
    // and unit count.
    if (unit != nullptr) {
        unitFactionIndex = static_cast<int8_t>(unit->getFactionIndex());
        unitFactionUnitCount = static_cast<uint16_t>(unit->getFaction()->getUnitCount());
    }
    // Tested before the call, because toString would otherwise format the whole text for each
    // order even with the log off.
    if (networkDebugEnabled()) {
        SystemFlags::handleDebug(SystemFlags::debugNetwork, "Created NetworkCommand as follows:\n%s",
                                 toString().c_str());
    }
}

void NetworkCommand::preprocessNetworkCommand(const World *world) const {
    // Only the note reaches anybody, so without the network log nothing is
    // looked up: every applied order passes here, thousands in a frame in
    // which the computer players unblock their units.
    if (networkCommandType != nctGiveCommand || world == nullptr || !networkDebugEnabled()) {
        return;
    }
    // A missing unit is only noted: the method is const and returns nothing, so the order itself
    // goes on unchanged.
    if (world->findUnitById(unitId) == nullptr) {
        SystemFlags::handleDebug(SystemFlags::debugNetwork, "(unit == NULL) for NetworkCommand:\n%s",
                                 toString().c_str());
    }
}

std::string NetworkCommand::toString() const {
    char text[8096];
    // The narrow fields are promoted to int when passed as variable arguments, which is why "%d"
    // suits them. The size argument keeps a longer text within the buffer, cut but terminated.
    std::snprintf(text, sizeof text,
                  "networkCommandType = %d\nunitId = %d\ncommandTypeId = %d\npositionX = %d\npositionY = %d\n"
                  "unitTypeId = %d\ntargetId = %d\nwantQueue= %d\nfromFactionIndex = %d\n"
                  "unitFactionUnitCount = %d\nunitFactionIndex = %d, commandStateType = %d, "
                  "commandStateValue = %d, unitCommandGroupId = %d",
                  networkCommandType, unitId, commandTypeId, positionX, positionY, unitTypeId, targetId, wantQueue,
                  fromFactionIndex, unitFactionUnitCount, unitFactionIndex, commandStateType, commandStateValue,
                  unitCommandGroupId);
    return text;
}

XmlNode *NetworkCommand::saveGame(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild("NetworkCommand");
    // Copies: the record is byte-packed, so its fields cannot be bound to references.
    const std::pair<const char *, int> values[] = {
        {"networkCommandType", static_cast<int>(networkCommandType)},
        {"unitId", static_cast<int>(unitId)},
        {"unitTypeId", static_cast<int>(unitTypeId)},
        {"commandTypeId", static_cast<int>(commandTypeId)},
        {"positionX", static_cast<int>(positionX)},
        {"positionY", static_cast<int>(positionY)},
        {"targetId", static_cast<int>(targetId)},
        {"wantQueue", static_cast<int>(wantQueue != 0 ? 1 : 0)},
        {"fromFactionIndex", static_cast<int>(fromFactionIndex)},
        {"unitFactionUnitCount", static_cast<int>(unitFactionUnitCount)},
        {"unitFactionIndex", static_cast<int>(unitFactionIndex)},
        {"commandStateType", static_cast<int>(commandStateType)},
        {"commandStateValue", static_cast<int>(commandStateValue)},
        {"unitCommandGroupId", static_cast<int>(unitCommandGroupId)}};
    // The attribute names are the contract with loadGame: a name changed in one place must change
    // in the other.
    for (const auto &value : values) {
        node->addAttribute(value.first, std::to_string(value.second));
    }
    return node;
}

// Overwrites every field saveGame writes. Each attribute is read as an int and then narrowed to
// its field, so the values saveGame wrote come back unchanged.
void NetworkCommand::loadGame(const XmlNode *node) {
    networkCommandType = static_cast<int16_t>(readAttribute(node, "networkCommandType"));
    unitId = readAttribute(node, "unitId");
    unitTypeId = static_cast<int16_t>(readAttribute(node, "unitTypeId"));
    commandTypeId = static_cast<int16_t>(readAttribute(node, "commandTypeId"));
    positionX = static_cast<int16_t>(readAttribute(node, "positionX"));
    positionY = static_cast<int16_t>(readAttribute(node, "positionY"));
    targetId = readAttribute(node, "targetId");
    wantQueue = static_cast<int8_t>(readAttribute(node, "wantQueue"));
    fromFactionIndex = static_cast<int8_t>(readAttribute(node, "fromFactionIndex"));
    unitFactionUnitCount = static_cast<uint16_t>(readAttribute(node, "unitFactionUnitCount"));
    unitFactionIndex = static_cast<int8_t>(readAttribute(node, "unitFactionIndex"));
    commandStateType = static_cast<int8_t>(readAttribute(node, "commandStateType"));
    commandStateValue = readAttribute(node, "commandStateValue");
    unitCommandGroupId = readAttribute(node, "unitCommandGroupId");
}

// Takes address and size from the same member, so the two cannot disagree; only the letter has to
// be matched to the member's type by hand.
#define ZORVAN_COMMAND_FIELD(letter, member) NetworkMessageField(letter, &member, sizeof member)

// The entries point at this object's own members, so they are of use only while the object lives.
// The letter follows the type: 'h' for the signed 16-bit fields, 'H' for the unsigned unit count,
// 'c' for the single bytes and 'l' for the wider integers. The array's size of 14 must grow with a
// new field.
std::array<NetworkMessageField, 14> NetworkCommand::fields() {
    return {ZORVAN_COMMAND_FIELD('h', networkCommandType), ZORVAN_COMMAND_FIELD('l', unitId),
            ZORVAN_COMMAND_FIELD('h', unitTypeId),         ZORVAN_COMMAND_FIELD('h', commandTypeId),
            ZORVAN_COMMAND_FIELD('h', positionX),          ZORVAN_COMMAND_FIELD('h', positionY),
            ZORVAN_COMMAND_FIELD('l', targetId),           ZORVAN_COMMAND_FIELD('c', wantQueue),
            ZORVAN_COMMAND_FIELD('c', fromFactionIndex),   ZORVAN_COMMAND_FIELD('H', unitFactionUnitCount),
            ZORVAN_COMMAND_FIELD('c', unitFactionIndex),   ZORVAN_COMMAND_FIELD('c', commandStateType),
            ZORVAN_COMMAND_FIELD('l', commandStateValue),  ZORVAN_COMMAND_FIELD('l', unitCommandGroupId)};
}

#undef ZORVAN_COMMAND_FIELD

// Swapping is its own inverse, so the same call serves before sending and after receiving, but a
// second call on the same record undoes the first. On a little-endian host it changes nothing.
void NetworkCommand::convertByteOrder() {
    if (!PlatformByteOrder::isBigEndianHost<int32_t>()) {
        return;
    }
    // Each value is swapped as a copy and assigned back. The fields wantQueue, fromFactionIndex,
    // unitFactionIndex and commandStateType are left out because a single byte has no order; a
    // 16-bit 0x0102 becomes 0x0201.
    networkCommandType = PlatformByteOrder::reverseBytes(networkCommandType);
    unitId = PlatformByteOrder::reverseBytes(unitId);
    unitTypeId = PlatformByteOrder::reverseBytes(unitTypeId);
    commandTypeId = PlatformByteOrder::reverseBytes(commandTypeId);
    positionX = PlatformByteOrder::reverseBytes(positionX);
    positionY = PlatformByteOrder::reverseBytes(positionY);
    targetId = PlatformByteOrder::reverseBytes(targetId);
    unitFactionUnitCount = PlatformByteOrder::reverseBytes(unitFactionUnitCount);
    commandStateValue = PlatformByteOrder::reverseBytes(commandStateValue);
    unitCommandGroupId = PlatformByteOrder::reverseBytes(unitCommandGroupId);
}

}}  // namespace Zorvan::Game

#include "network/network_command_sender_check.h"

#include "global/game_settings.h"
#include "network/network_command.h"
#include "types/command_type.h"
#include "types/unit_type.h"

namespace Zorvan { namespace Game {

namespace {

// A building stands in one of four directions.
const int facingCount = 4;

}  // namespace

NetworkCommandSenderCheck::NetworkCommandSenderCheck(const GameSettings &settings, int senderFaction,
                                                     bool senderIsAdmin)
    : settings(settings), senderFaction(senderFaction), senderIsAdmin(senderIsAdmin) {}

bool NetworkCommandSenderCheck::isUnitOrder(int networkCommandType) {
    return networkCommandType == nctGiveCommand || networkCommandType == nctCancelCommand ||
           networkCommandType == nctSetMeetingPoint;
}

std::string NetworkCommandSenderCheck::reasonToDrop(const NetworkCommand &command) const {
    if (command.getFromFactionIndex() != senderFaction) {
        return "sent for faction " + std::to_string(command.getFromFactionIndex());
    }
    switch (command.getNetworkCommandType()) {
    case nctGiveCommand:
    case nctCancelCommand:
    case nctSetMeetingPoint:
        // Their unit is checked by reasonToDropForUnit.
        return "";
    case nctSwitchTeam:
    case nctSwitchTeamVote:
        // The acting faction travels in the unit field.
        if (command.getUnitId() != senderFaction) {
            return "team request for faction " + std::to_string(command.getUnitId());
        }
        return "";
    case nctPlayerStatusChange:
        // Only the host's own dropped-player rule makes these.
        return "player status change from a client";
    case nctPauseResume:
    case nctDisconnectNetworkPlayer:
        return senderIsAdmin ? "" : "pause or disconnect from a player who does not administer the game";
    default:
        return "unknown kind " + std::to_string(command.getNetworkCommandType());
    }
}

std::string NetworkCommandSenderCheck::reasonToDropForUnit(const NetworkCommand &command,
                                                           const UnitFacts &unit) const {
    if (!isUnitOrder(command.getNetworkCommandType())) {
        return "";
    }
    if (unit.faction < 0) {
        return "no unit " + std::to_string(command.getUnitId());
    }
    // A give order whose faction differs from its unit's ends the match on
    // every peer that executes it (the other two kinds leave the field unset).
    if (command.getNetworkCommandType() == nctGiveCommand && command.getUnitFactionIndex() != unit.faction) {
        return "unit faction index " + std::to_string(command.getUnitFactionIndex()) + " for a unit of faction " +
               std::to_string(unit.faction);
    }
    if (!isOwnOrSharedFaction(unit.faction)) {
        return "unit " + std::to_string(command.getUnitId()) + " of faction " + std::to_string(unit.faction);
    }
    if (command.getNetworkCommandType() == nctGiveCommand && unit.type != nullptr) {
        return checkCommandType(command, unit);
    }
    return "";
}

// What every peer's commander would refuse as out of sync, ending the match
// for all: a command type neither the unit's type nor its type before a
// morph has, or a building's facing outside the four directions.
std::string NetworkCommandSenderCheck::checkCommandType(const NetworkCommand &command, const UnitFacts &unit) {
    const int commandTypeId = command.getCommandTypeId();
    const CommandType *commandType = unit.type->getCommandTypeById(commandTypeId);
    if (commandType == nullptr) {
        // The commander turns an order of the type before the morph into a
        // stop of the new one.
        const bool ofPreMorphType =
            unit.preMorphType != nullptr && unit.preMorphType->getCommandTypeById(commandTypeId) != nullptr;
        return ofPreMorphType ? "" : "command type " + std::to_string(commandTypeId) + " the unit's type lacks";
    }
    if (commandType->getClass() == ccBuild && (command.getTargetId() < 0 || command.getTargetId() >= facingCount)) {
        return "facing " + std::to_string(command.getTargetId()) + " of a build order";
    }
    return "";
}

bool NetworkCommandSenderCheck::isOwnOrSharedFaction(int faction) const {
    if (faction == senderFaction) {
        return true;
    }
    if ((settings.getFlagTypes1() & flagSharedTeamUnits) == 0) {
        return false;
    }
    if (faction >= settings.getFactionCount() || senderFaction < 0 || senderFaction >= settings.getFactionCount()) {
        return false;
    }
    return settings.getTeam(faction) == settings.getTeam(senderFaction);
}

}}  // namespace Zorvan::Game

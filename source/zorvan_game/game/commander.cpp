/*
 * Carries orders from players and computer players to the units by way of network records, so that
 * peers apply the same orders on the same key frame. The try methods build a record and
 * pushNetworkCommand checks it locally, then queues it: a player's goes straight to the network
 * interface, a computer player's into a locked list per faction that updateNetwork hands over on
 * its next call. On a key frame updateNetwork gives the due replay records or else the pending
 * network ones to giveNetworkCommand, which changes the world. Group numbers stay provisional
 * until then.
 */
#include "game/commander.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/command_result_fold.h"
#include "game/game.h"
#include "global/checked_text_format.h"
#include "global/game_settings.h"
#include "global/lang.h"
#include "gui/selection.h"
#include "network/game_network_interface.h"
#include "network/network_manager.h"
#include "platform/sdl/mutex.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/switch_team_vote.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/morph_command_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/formatted_text.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/world.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;
using Shared::Util::formatText;

namespace Zorvan { namespace Game {

namespace {

void logSystem(const std::string &text) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "%s", text.c_str());
    }
}

void logError(const std::string &text) {
    SystemFlags::handleDebug(SystemFlags::debugError, "%s\n", text.c_str());
    logSystem(text + "\n");
}

// Tells whether the record's unit id field really names a unit. The kinds from nctSwitchTeam to
// nctDisconnectNetworkPlayer put a faction index or a pause flag there, which must not be looked
// up as a unit; kinds outside that range count as unit records.
bool isUnitRecord(int kind) {
    return kind == nctGiveCommand || kind == nctCancelCommand || kind == nctSetMeetingPoint ||
           kind < nctSwitchTeam || kind > nctDisconnectNetworkPlayer;
}

// The status of a player who is gone and whose faction the computer plays.
const int playerStatusReplacedByAi = 4;
// The status of a player who took a faction back from the computer.
const int playerStatusReturned = 0;
// Teams a faction may switch to (team 8 is the observers').
const int maxSwitchTeamIndex = 7;

// The provisional group numbers of the players' own orders (main thread),
// apart from those of the computer players, which count from 0. Only their
// sameness within one key frame matters.
int nextPlayerGroupToken = 1 << 20;

// Stands for an order that never became a record: a paused commander, an empty selection, or a
// unit that has no such command. It counts as a failure when the results of a selection are
// folded.
CommandResult refused() {
    CommandResult result;
    result.code = crFailUndefined;
    return result;
}

}  // namespace

// The mutex is held wherever computerPlayerCommands is touched: when a record is added, when
// commitComputerPlayerCommands swaps the map out and when the waiting records are counted.
Commander::Commander() : computerPlayerMutex(new Shared::Platform::Mutex(CODE_AT_LINE)) {}

Commander::~Commander() = default;

// --- The network interface ---

Game *Commander::getGame() const {
    // A game set on the commander itself wins over the world's. With neither the result is null,
    // which the callers here test for.
    if (game != nullptr) {
        return game;
    }
    return world != nullptr ? world->getGame() : nullptr;
}

GameNetworkInterface *Commander::findNetworkInterface() const {
    GameNetworkInterface *interface = NetworkManager::getInstance().getGameNetworkInterface(false);
    if (interface == nullptr && getGame() != nullptr) {
        // A match without peers sends through its own local interface.
        interface = getGame()->getGameNetworkInterface();
    }
    return interface;
}

// For the steps that cannot go on without an interface. Code that can do without one calls
// findNetworkInterface and tests for null.
GameNetworkInterface *Commander::requireNetworkInterface() const {
    GameNetworkInterface *interface = findNetworkInterface();
    if (interface == nullptr) {
        throw talvor_runtime_error("gameNetworkInterface==NULL");
    }
    return interface;
}

// Without an interface the text is dropped silently. The callers are about to raise an error of
// their own, and requireNetworkInterface would raise a different one in its place.
void Commander::sendToAllPlayers(const std::string &text) const {
    if (GameNetworkInterface *interface = findNetworkInterface()) {
        interface->sendTextMessage(text, -1, true, "");
    }
}

// --- Giving orders ---

CommandResult Commander::pushNetworkCommand(const NetworkCommand *networkCommand) {
    // A record given by pointer counts as a player's order, so it goes to the interface at once
    // and the faction index, which only the computer players' lists need, can be -1. The pointer
    // must not be null.
    return pushNetworkCommand(*networkCommand, osPlayer, -1);
}

// Checks and queues a record without changing the unit; the change comes when the record is
// applied on a key frame. For a player the result is therefore this peer's opinion at the time of
// the order, and the record travels whatever it says. For a computer player the result also
// decides whether the record is queued.
CommandResult Commander::pushNetworkCommand(const NetworkCommand &record, OrderSource source, int factionIndex) {
    GameNetworkInterface *interface = requireNetworkInterface();
    CommandResult result;
    const int kind = record.getNetworkCommandType();
    const Unit *unit = isUnitRecord(kind) ? world->lookupUnitById(record.getUnitId()) : nullptr;
    // A unit that is missing while the order is being given is an error and raises, whereas
    // applyUnitRecord passes over a missing unit, since it may have died between the order and the
    // key frame.
    if (isUnitRecord(kind) && unit == nullptr) {
        const std::string text = formatText(
            "In [%s::%s - %d] Command refers to non existent unit id = %d. Game out of synch.", __FILE_NAME__,
            __FUNCTION__, __LINE__, record.getUnitId());
        sendToAllPlayers(formatText(
            "Player detected an error: Command refers to non existent unit id = %d. Game out of synch.",
            record.getUnitId()));
        throw talvor_runtime_error(text);
    }
    // Only give-command records are checked against the unit; cancel, meeting-point and control
    // records keep the default result.
    if (kind == nctGiveCommand) {
        // Checked as the order the record will turn into, made in place: the
        // computer players queue thousands of orders in the frames in which
        // they unblock their units, and each one is built again when applied.
        Command command(commandOf(resolveCommand(&record, unit)));
        setRecordState(command, record);
        result = unit->checkCommand(&command, source == osPlayer);
    }
    if (source == osPlayer) {
        // Sent even when the local check fails: every peer checks it again
        // when it is applied.
        interface->addRequestedCommand(&record);
    } else if (result.code == crSuccess) {
        // A computer player's refused order never travels, as it never did
        // before the network road: its matches stay as they were.
        MutexLocker locker(computerPlayerMutex.get(), CODE_AT_LINE);
        // Records keep their order within a faction however the pushes of several factions
        // interleave.
        computerPlayerCommands[factionIndex].push_back(record);
    }
    return result;
}

void Commander::commitComputerPlayerCommands() {
    // The two maps trade places each frame and their lists are emptied, not
    // dropped, so that the hundreds of records of a frame in which the
    // computer players unblock their units find their room made already.
    // Emptied first: records of a commit that failed half-way never travel.
    for (auto &faction : committingComputerPlayerCommands) {
        faction.second.clear();
    }
    {
        // Held for the swap alone, so the computer players can go on queuing while the records are
        // sent; what they add meanwhile goes out with the next commit.
        MutexLocker locker(computerPlayerMutex.get(), CODE_AT_LINE);
        committingComputerPlayerCommands.swap(computerPlayerCommands);
    }
    const bool anyWaiting =
        std::any_of(committingComputerPlayerCommands.begin(), committingComputerPlayerCommands.end(),
                    [](const auto &faction) { return !faction.second.empty(); });
    // Tested before the interface is asked for, so a call with nothing to send does not need one.
    if (!anyWaiting) {
        return;
    }
    GameNetworkInterface *interface = requireNetworkInterface();
    for (auto &faction : committingComputerPlayerCommands) {
        interface->addRequestedCommands(faction.second);
        faction.second.clear();
    }
}

int Commander::getWaitingComputerPlayerCommandCount() const {
    MutexLocker locker(computerPlayerMutex.get(), CODE_AT_LINE);
    int count = 0;
    for (const auto &faction : computerPlayerCommands) {
        count += static_cast<int>(faction.second.size());
    }
    return count;
}

// Turns down one case: a morph into the unit type the unit is already morphing into, as when the
// player clicks the same morph twice. A morph into another type, or any other command, goes
// through.
bool Commander::isCommandTypeSubmittable(const Unit *unit, const CommandType *commandType) const {
    if (commandType->getClass() != ccMorph || unit->getCommandSize() == 0) {
        return true;
    }
    const Command *current = unit->getCurrCommand();
    // The current skill has to be a morph as well: a unit that has the morph command but has not
    // begun the morph skill does not block a second order.
    if (current == nullptr || current->getCommandType() == nullptr ||
        current->getCommandType()->getClass() != ccMorph || unit->getCurrSkill() == nullptr ||
        unit->getCurrSkill()->getClass() != scMorph) {
        return true;
    }
    // Both casts rest on the ccMorph tests above; a command type of another class must not reach
    // these lines.
    const UnitType *wanted = static_cast<const MorphCommandType *>(commandType)->getMorphUnit();
    const UnitType *morphing = static_cast<const MorphCommandType *>(current->getCommandType())->getMorphUnit();
    return wanted == nullptr || morphing == nullptr || wanted->getId() != morphing->getId();
}

// One number for a selection of two or more units, -1 for a single one. Each call uses up a
// number, so it is called once per order and the result shared by the units; a call per unit would
// split the group.
int Commander::groupIdFor(const Selection *selection) {
    // Drawn from the world only when the records are applied, alike on every
    // peer: a world id drawn here would move this peer's counter alone.
    return selection->getCount() > 1 ? provisionalGroupRecordId(nextPlayerGroupToken++) : -1;
}

CommandResult Commander::pushGiveCommand(const Unit *unit, const CommandType *commandType, const Vec2i &pos,
                                         int unitTypeId, int targetId, bool tryQueue, int stateType, int stateValue,
                                         int groupId) {
    const NetworkCommand record(world, nctGiveCommand, unit->getId(), commandType->getId(), pos, unitTypeId,
                                targetId, -1, tryQueue, stateType, stateValue, groupId);
    return pushNetworkCommand(record, osPlayer, unit->getFactionIndex());
}

// The order of a plain click: each unit picks its own command for the place or target, so one
// click can make some units attack and others move. A unit that finds no command but has a meeting
// point gets that point moved instead. The caller's group id is used as given unless it is -1.
CommandResult Commander::tryGiveCommand(const Selection *selection, const Vec2i &pos, const Unit *targetUnit,
                                        bool tryQueue, int unitCommandGroupId) {
    if (pauseNetworkCommands || selection == nullptr || selection->isEmpty()) {
        return refused();
    }
    const int groupId = unitCommandGroupId == -1 ? groupIdFor(selection) : unitCommandGroupId;
    const Vec2i cell = world->getMap()->getClampedPos(pos);
    const int targetId = targetUnit != nullptr ? targetUnit->getId() : -1;
    CommandResultFold results;
    for (const Unit *unit : selection->getUnits()) {
        // The order is chosen where the player clicked, also beyond the edge.
        const CommandType *commandType = unit->computeCommandType(pos, targetUnit);
        if (commandType != nullptr) {
            results.add(isCommandTypeSubmittable(unit, commandType)
                                  ? pushGiveCommand(unit, commandType, cell, -1, targetId, tryQueue, 0, -1, groupId)
                                  : refused());
        } else if (unit->getType()->hasMeetingPoint()) {
            const NetworkCommand record(world, nctSetMeetingPoint, unit->getId(), -1, cell, -1, -1, -1, false, 0,
                                        -1, groupId);
            results.add(pushNetworkCommand(record, osPlayer, unit->getFactionIndex()));
        } else {
            results.add(refused());
        }
    }
    return results.take(refused());
}

// Gives one chosen command together with a unit type. For a build command a single unit of the
// selection builds and the others are sent to help with their own repair command; other commands
// go to each unit unchanged.
CommandResult Commander::tryGiveCommand(const Selection *selection, const CommandType *commandType, const Vec2i &pos,
                                        const UnitType *unitType, int facing, bool tryQueue,
                                        const Unit *targetUnit) {
    if (pauseNetworkCommands || selection == nullptr || selection->isEmpty() || commandType == nullptr) {
        return refused();
    }
    if (unitType == nullptr) {
        throw talvor_runtime_error("unitType == NULL");
    }
    // The selected unit found closest to the site becomes the builder.
    const Unit *builder = world->getMap()->findClosestUnitToPos(selection, pos, unitType);
    const int groupId = groupIdFor(selection);
    // Without a target unit the record's target id carries the facing, and resolveCommand reads it
    // back from there for a build command.
    const int targetId = targetUnit != nullptr ? targetUnit->getId() : facing;
    CommandResultFold results;
    for (const Unit *unit : selection->getUnits()) {
        // Stays refused for a unit whose command is not submittable or that has no repair command
        // for the building, so each unit still adds one result to the fold.
        CommandResult result = refused();
        if (isCommandTypeSubmittable(unit, commandType)) {
            Vec2i cell = world->getMap()->getClampedPos(pos);
            const CommandType *given = commandType;
            int stateType = 0;
            int stateValue = -1;
            if (commandType->getClass() == ccBuild) {
                // The builder's site is the cell asked for; the unit code
                // checks it against the map when the order arrives.
                cell = pos;
                if (unit != builder) {
                    // With three workers selected and unit 57 the closest, 57 gets the build
                    // command and the other two a repair command with state type 1 and state value
                    // 57, which ties their order to the builder.
                    given = unit->getType()->getFirstRepairCommand(unitType);
                    stateType = 1;
                    stateValue = builder != nullptr ? builder->getId() : -1;
                }
            }
            if (given != nullptr) {
                result = pushGiveCommand(unit, given, cell, unitType->getId(), targetId, tryQueue, stateType,
                                         stateValue, groupId);
            }
        }
        results.add(std::move(result));
    }
    return results.take(refused());
}

// Gives the same command type to the whole selection, so each selected unit's type has to own it:
// resolveCommand raises on a command id it cannot find for the unit. tryGiveCommandOfClass is the
// one for mixed selections.
CommandResult Commander::tryGiveCommandOfType(const Selection *selection, const CommandType *commandType,
                                              const Vec2i &pos, const Unit *targetUnit, bool tryQueue) {
    if (pauseNetworkCommands || selection == nullptr || selection->isEmpty() || commandType == nullptr) {
        return refused();
    }
    const int groupId = groupIdFor(selection);
    const Vec2i cell = world->getMap()->getClampedPos(pos);
    const int targetId = targetUnit != nullptr ? targetUnit->getId() : -1;
    CommandResultFold results;
    for (const Unit *unit : selection->getUnits()) {
        results.add(isCommandTypeSubmittable(unit, commandType)
                              ? pushGiveCommand(unit, commandType, cell, -1, targetId, tryQueue, 0, -1, groupId)
                              : refused());
    }
    return results.take(refused());
}

// Looks the command up per unit, so units of different types each get their own first command of
// the class. A unit without one adds a refusal and does not stop the others.
CommandResult Commander::tryGiveCommandOfClass(const Selection *selection, CommandClass commandClass,
                                               const Vec2i &pos, const Unit *targetUnit, bool tryQueue) {
    if (pauseNetworkCommands || selection == nullptr || selection->isEmpty()) {
        return refused();
    }
    const int groupId = groupIdFor(selection);
    const Vec2i cell = world->getMap()->getClampedPos(pos);
    const int targetId = targetUnit != nullptr ? targetUnit->getId() : -1;
    CommandResultFold results;
    for (const Unit *unit : selection->getUnits()) {
        const CommandType *commandType = unit->getType()->getFirstCommandTypeOfClass(commandClass);
        results.add(commandType != nullptr && isCommandTypeSubmittable(unit, commandType)
                              ? pushGiveCommand(unit, commandType, cell, -1, targetId, tryQueue, 0, -1, groupId)
                              : refused());
    }
    return results.take(refused());
}

// Gives one order to one unit, for a player or a computer player. A null unit or command type
// raises instead of being refused, while a null unit type is replaced by the unit's own, so a
// record without a target always names a unit type.
CommandResult Commander::tryGiveCommand(const Unit *unit, const CommandType *commandType, const Vec2i &pos,
                                        const UnitType *unitType, int facing, bool tryQueue, const Unit *targetUnit,
                                        int unitCommandGroupId, OrderSource source) {
    if (unit == nullptr) {
        throw talvor_runtime_error("Can not give a command to a unit that does not exist (unit == NULL)");
    }
    if (commandType == nullptr) {
        throw talvor_runtime_error("Can not give unit " + std::to_string(unit->getId()) +
                                   " a command without a type (commandType == NULL)");
    }
    if (unitType == nullptr) {
        unitType = unit->getType();
    }
    if (pauseNetworkCommands || !isCommandTypeSubmittable(unit, commandType)) {
        return refused();
    }
    // A targeted order names its target and no unit type, else the record
    // would turn back into an order on a cell and lose its target.
    const int unitTypeId = targetUnit == nullptr ? unitType->getId() : -1;
    const int targetId = targetUnit != nullptr ? targetUnit->getId() : -1;
    int groupId = unitCommandGroupId;
    // A computer player's group number above 0 is marked as provisional, and applyUnitRecord later
    // swaps it for a world id. Numbers of 0 or below, and a player's own, travel as given.
    if (source == osComputerPlayer && unitCommandGroupId > 0) {
        groupId = provisionalGroupRecordId(unitCommandGroupId);
    }
    // A computer player's orders carry the state value its matches were
    // always played with (nothing reads it without a state type).
    const int stateValue = source == osComputerPlayer ? 0 : -1;
    const NetworkCommand record(world, nctGiveCommand, unit->getId(), commandType->getId(), pos, unitTypeId,
                                targetId, facing, tryQueue, 0, stateValue, groupId);
    return pushNetworkCommand(record, source, unit->getFactionIndex());
}

// An empty selection counts as success, as there is nothing to cancel, while a paused commander
// reports a failure. The results of the single records are not gathered, so success means they
// were pushed, not that each unit had a command to cancel.
CommandResultCode Commander::tryCancelCommand(const Selection *selection) {
    if (pauseNetworkCommands) {
        return crFailUndefined;
    }
    if (selection == nullptr || selection->isEmpty()) {
        return crSuccess;
    }
    const int groupId = groupIdFor(selection);
    for (const Unit *unit : selection->getUnits()) {
        const NetworkCommand record(world, nctCancelCommand, unit->getId(), -1, Vec2i(0, 0), -1, -1, -1, false, 0,
                                    -1, groupId);
        pushNetworkCommand(record, osPlayer, unit->getFactionIndex());
    }
    return crSuccess;
}

// Sends a record that is not about a unit, using the unit, command type and unit type ids as three
// plain numbers. What they mean depends on the kind, so a try method and the code that applies its
// record have to agree on the fields. pauseNetworkCommands is not tested here; trySwitchTeam tests
// it before calling.
void Commander::pushControl(int kind, int unitId, int commandTypeId, int unitTypeId) {
    const NetworkCommand record(world, kind, unitId, commandTypeId, Vec2i(0, 0), unitTypeId, -1, -1, false, 0, -1,
                                -1);
    pushNetworkCommand(record, osPlayer, -1);
}

void Commander::trySetMeetingPoint(const Unit *unit, const Vec2i &pos) {
    if (pauseNetworkCommands || unit == nullptr) {
        return;
    }
    const NetworkCommand record(world, nctSetMeetingPoint, unit->getId(), -1, pos, -1, -1, -1, false, 0, -1, -1);
    pushNetworkCommand(record, osPlayer, unit->getFactionIndex());
}

// The unit id field carries the faction's index and the command type field the team, as
// applySwitchTeam reads them.
void Commander::trySwitchTeam(const Faction *faction, int teamIndex) {
    if (!pauseNetworkCommands && faction != nullptr) {
        pushControl(nctSwitchTeam, faction->getIndex(), teamIndex, -1);
    }
}

void Commander::trySwitchTeamVote(const Faction *faction, const SwitchTeamVote *vote, OrderSource source) {
    if (pauseNetworkCommands || faction == nullptr || vote == nullptr) {
        return;
    }
    // The voter goes in the unit id field, the faction that asked in the command type field and
    // the answer, 1 or 0, in the unit type field; applySwitchTeamVote reads them back in these
    // places.
    const NetworkCommand record(world, nctSwitchTeamVote, faction->getIndex(), vote->factionIndex, Vec2i(0, 0),
                                vote->allowSwitchTeam ? 1 : 0, -1, -1, false, 0, -1, -1);
    pushNetworkCommand(record, source, faction->getIndex());
}

// Pausing and resuming differ only in the first number, 1 or 0, and both are sent whatever
// pauseNetworkCommands says.
void Commander::tryPauseGame(bool joinNetworkGame, bool clearCaches) {
    pushControl(nctPauseResume, 1, clearCaches ? 1 : 0, joinNetworkGame ? 1 : 0);
}

void Commander::tryResumeGame(bool joinNetworkGame, bool clearCaches) {
    pushControl(nctPauseResume, 0, clearCaches ? 1 : 0, joinNetworkGame ? 1 : 0);
}

// Only the request is sent here. The faction changes hands in applyPlayerStatusChange, when the
// record is applied on a key frame.
void Commander::tryReplacePlayerByAi(int factionIndex) {
    pushControl(nctPlayerStatusChange, factionIndex, playerStatusReplacedByAi, -1);
}

void Commander::tryReturnFactionToPlayer(int factionIndex) {
    pushControl(nctPlayerStatusChange, factionIndex, playerStatusReturned, -1);
}

// applyDisconnect acts on the player index alone, so a null faction can travel as -1.
void Commander::tryDisconnectNetworkPlayer(const Faction *faction, int playerIndex) {
    pushControl(nctDisconnectNetworkPlayer, faction != nullptr ? faction->getIndex() : -1, playerIndex, -1);
}

// --- Applying network commands ---

bool Commander::mayReachFrame(const Game *match, int frame) const {
    // Only a key frame with no replay records left has to ask the interface. With a key frame
    // period of 20, frame 41 may always be reached, while frame 40 waits until the interface
    // reports it ready.
    if (world == nullptr || match == nullptr || frame % getKeyFramePeriod(match) != 0 || !replayCommandList.empty()) {
        return true;
    }
    return requireNetworkInterface()->isKeyframeReady(frame);
}

// Runs the network side of one world frame. The order matters: computer players' records are
// handed over first, then on a key frame either replay records are given or the interface is
// updated, the resumed commands are given and the pending records follow in list order.
void Commander::updateNetwork(Game *match) {
    if (world == nullptr || match == nullptr) {
        return;
    }
    // Ahead of the key frame test, so the records are handed over on each call and not held until
    // a key frame comes.
    commitComputerPlayerCommands();
    const int frame = world->getFrameCount();
    if (frame % getKeyFramePeriod(match) != 0) {
        return;
    }
    // The replay road below returns before the clear at the end, and so does a record that raises.
    // Without this clear a group number used again on a later key frame would find the world id of
    // an old group.
    provisionalGroupIds.clear();
    if (playReplayCommands(frame)) {
        return;
    }
    GameNetworkInterface *interface = requireNetworkInterface();
    interface->updateKeyframe(frame);
    // Given before the orders of the key frame, as the uninterrupted
    // match gave them ahead of every later one.
    giveResumedCommands(frame);
    std::vector<NetworkCommand> &pending = interface->getPendingCommands();
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("START process: %d network commands in frame: %d\n", static_cast<int>(pending.size()), frame);
    }
    // The size is read on each turn, so records added while applying are given in the same pass.
    // An iterator or reference into the vector would not survive its growth.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        // A copy: applying may add to the list.
        const NetworkCommand record = pending[i];
        giveNetworkCommand(&record);
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("END process: %d network commands in frame: %d\n", static_cast<int>(pending.size()), frame);
    }
    // The list belongs to the interface and is emptied through the reference; otherwise the same
    // records would be given again on the next key frame.
    pending.clear();
    provisionalGroupIds.clear();
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Cleared network commands in frame: %d\n", frame);
    }
}

// Records have to be appended in rising frame order, because playReplayCommands stops at the first
// entry that is not yet due.
void Commander::appendReplayCommand(const NetworkCommand &networkCommand, int worldFrameCount) {
    ReplayCommandEntry entry;
    entry.frame = worldFrameCount;
    entry.record = networkCommand;
    replayCommandList.push_back(entry);
}

// Gives the replay records that are due and tells whether there were any; false leaves the key
// frame to the network records.
bool Commander::playReplayCommands(int worldFrameCount) {
    if (replayCommandList.empty()) {
        return false;
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("worldFrameCount = %d replayCommandList.size() = %zu\n", worldFrameCount,
                    replayCommandList.size());
    }
    std::size_t due = 0;
    // Takes entries up to and including this frame. updateNetwork calls this on key frames only,
    // so with a period of 20 an entry stored for frame 45 is given on frame 60.
    while (due < replayCommandList.size() && replayCommandList[due].frame <= worldFrameCount) {
        ++due;
    }
    if (due == 0) {
        return false;
    }
    // Copied out and erased before any is given, so the loop below does not depend on the list
    // staying as it is while records are applied.
    const std::vector<ReplayCommandEntry> given(replayCommandList.begin(), replayCommandList.begin() + due);
    replayCommandList.erase(replayCommandList.begin(), replayCommandList.begin() + due);
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("worldFrameCount = %d GIVING COMMANDS replayList.size() = %zu\n", worldFrameCount,
                    replayCommandList.size());
    }
    for (const ReplayCommandEntry &entry : given) {
        giveNetworkCommand(&entry.record);
    }
    // updateNetwork returns without calling updateKeyframe after a replay, so the interface learns
    // the frame here.
    requireNetworkInterface()->setKeyframe(worldFrameCount);
    return true;
}

// Records from peers carry faction indexes as plain numbers, so they are tested here before
// getFaction is called with them. In a match of 4 factions 0 to 3 pass.
bool Commander::isFactionIndexOfMatch(int factionIndex) const {
    return factionIndex >= 0 && factionIndex < world->getFactionCount();
}

// The one place where a record takes effect, whether it came from the network or a replay. It
// sorts the kinds out to the apply methods; kinds not named in the switch go to applyUnitRecord,
// which ignores those it does not know.
void Commander::giveNetworkCommand(const NetworkCommand *networkCommand) {
    if (world == nullptr) {
        throw talvor_runtime_error("world == NULL");
    }
    // Recorded before it is applied, so a record that raises while being applied has already been
    // passed to the replay.
    if (Game *match = getGame()) {
        match->recordReplayCommand(*networkCommand, world->getFrameCount());
    }
    networkCommand->preprocessNetworkCommand(world);
    switch (networkCommand->getNetworkCommandType()) {
    case nctSwitchTeam:
        applySwitchTeam(*networkCommand);
        break;
    case nctSwitchTeamVote:
        applySwitchTeamVote(*networkCommand);
        break;
    // Reads the fields as tryPauseGame and tryResumeGame filled them: the unit id is 1 to pause
    // and 0 to resume, the command type id is the clear-caches flag and the unit type id the join
    // flag.
    case nctPauseResume:
        if (Game *match = getGame()) {
            match->setPaused(networkCommand->getUnitId() != 0, true, networkCommand->getCommandTypeId() == 1,
                            networkCommand->getUnitTypeId() == 1);
        }
        break;
    case nctPlayerStatusChange:
        applyPlayerStatusChange(*networkCommand);
        break;
    case nctDisconnectNetworkPlayer:
        applyDisconnect(*networkCommand);
        break;
    default:
        applyUnitRecord(*networkCommand);
        break;
    }
}

void Commander::applyUnitRecord(const NetworkCommand &record) {
    Unit *unit = world->lookupUnitById(record.getUnitId());
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Running command NetworkCommandType = %d, unitid = %d [%p] factionindex = %d\n",
                    record.getNetworkCommandType(), record.getUnitId(), static_cast<void *>(unit),
                    unit != nullptr ? unit->getFactionIndex() : -1);
    }
    if (unit == nullptr) {
        // The unit died before the key frame, on every peer alike.
        logSystem(formatText("In [%s::%s Line: %d] NULL Unit for id = %d, "
                             "networkCommand->getNetworkCommandType() = %d\n",
                             __FILE_NAME__, __FUNCTION__, __LINE__, record.getUnitId(),
                             record.getNetworkCommandType()));
        return;
    }
    switch (record.getNetworkCommandType()) {
    case nctGiveCommand: {
        // For the unit found above: buildCommand would look it up again.
        Command *command = newCommandFor(record, unit);
        const int groupId = record.getUnitCommandGroupId();
        if (isProvisionalGroupRecordId(groupId)) {
            // A computer player's own group number: one world id per group,
            // drawn in the order the records are applied.
            int worldGroupId = 0;
            // The faction is part of the key, because players and computer players count their
            // groups separately: group 1 of faction 0 and group 1 of faction 2 get two world ids.
            // Further records of the same group find the id stored by the first.
            if (!provisionalGroupIds.find(unit->getFactionIndex(), groupId, worldGroupId)) {
                worldGroupId = static_cast<int>(world->getNextCommandGroupId());
                provisionalGroupIds.add(unit->getFactionIndex(), groupId, worldGroupId);
            }
            // Replaces the provisional number that setRecordState copied from the record.
            command->setUnitCommandGroupId(worldGroupId);
        }
        unit->giveCommand(command, record.getWantQueue());
        break;
    }
    case nctCancelCommand:
        unit->cancelCommand();
        break;
    case nctSetMeetingPoint:
        // A peer may send any 16-bit cell.
        unit->setMeetingPos(world->getMap()->getClampedPos(record.getPosition()));
        break;
    default:
        break;
    }
}

// A team without members is joined at once. Otherwise each faction now on the team is given a vote
// to answer, and the switch waits until applySwitchTeamVote has counted enough of them.
void Commander::applySwitchTeam(const NetworkCommand &record) {
    const int requester = record.getUnitId();
    const int team = record.getCommandTypeId();
    // Checked alike on every peer: a faction of the match, a team of players.
    if (!isFactionIndexOfMatch(requester) || team < 0 || team > maxSwitchTeamIndex) {
        logSystem(formatText("Ignored a switch-team record: faction %d, team %d\n", requester, team));
        return;
    }
    Faction *faction = world->getFaction(requester);
    bool teamHasMembers = false;
    for (int i = 0; i < world->getFactionCount(); ++i) {
        teamHasMembers = teamHasMembers || world->getFaction(i)->getTeam() == team;
    }
    if (!teamHasMembers) {
        switchTeam(faction, team);
        return;
    }
    SwitchTeamVote vote;
    vote.factionIndex = requester;
    vote.oldTeam = faction->getTeam();
    vote.newTeam = team;
    for (int i = 0; i < world->getFactionCount(); ++i) {
        Faction *member = world->getFaction(i);
        if (member->getTeam() == team) {
            member->setSwitchTeamVote(vote);
        }
    }
}

// Stores one faction's answer and counts again from scratch. The switch happens as soon as more
// than half of the team has said yes, without waiting for the rest.
void Commander::applySwitchTeamVote(const NetworkCommand &record) {
    const int voter = record.getUnitId();
    const int requester = record.getCommandTypeId();
    if (!isFactionIndexOfMatch(voter) || !isFactionIndexOfMatch(requester)) {
        logSystem(formatText("Ignored a switch-team vote: faction %d for faction %d\n", voter, requester));
        return;
    }
    SwitchTeamVote *vote = world->getFaction(voter)->getSwitchTeamVote(requester);
    if (vote == nullptr) {
        // Nobody asked this faction (or the request is gone): a stale vote.
        logSystem(formatText("Ignored a switch-team vote nobody asked for: faction %d for faction %d\n", voter,
                             requester));
        return;
    }
    vote->voted = true;
    vote->allowSwitchTeam = record.getUnitTypeId() != 0;
    const int newTeam = vote->newTeam;
    int total = 0;
    int yes = 0;
    int no = 0;
    for (int i = 0; i < world->getFactionCount(); ++i) {
        Faction *member = world->getFaction(i);
        if (member->getTeam() != newTeam) {
            continue;
        }
        // Members who have not voted count in the total but in neither answer. In a team of three,
        // two yes votes give 0.67 and settle it; in a team of two, one yes gives exactly 0.5 and
        // is not enough.
        ++total;
        const SwitchTeamVote *memberVote = member->getSwitchTeamVote(requester);
        if (memberVote != nullptr && memberVote->voted) {
            ++(memberVote->allowSwitchTeam ? yes : no);
        }
    }
    Faction *faction = world->getFaction(requester);
    if (total > 0 && yes > 0 && static_cast<double>(yes) / static_cast<double>(total) > 0.5) {
        switchTeam(faction, newTeam);
    } else if (yes + no == total && requester == world->getThisFactionIndex()) {
        // Reached when all members have answered without a majority. Only the peer whose own
        // faction asked sends the notice, so the players do not get it once from each peer.
        sendSwitchTeamNotice(faction, faction->getTeam(), newTeam, true);
    }
}

void Commander::switchTeam(Faction *faction, int team) {
    // Read before setFactionTeam changes it, as the notice names both teams.
    const int oldTeam = faction->getTeam();
    world->setFactionTeam(faction, team);
    Game *match = getGame();
    if (match != nullptr) {
        match->getGameSettings()->setTeam(faction->getIndex(), team);
    }
    // The world took the local team from the faction already.
    if (faction->getIndex() == world->getThisFactionIndex()) {
        sendSwitchTeamNotice(faction, oldTeam, team, false);
        if (match != nullptr) {
            match->reInitGui();
        }
    }
}

// Sends the notice once per language among the network players, in that language's text. The
// settings come from the match, or from the world when there is no match.
void Commander::sendSwitchTeamNotice(const Faction *faction, int oldTeam, int newTeam, bool denied) const {
    GameNetworkInterface *interface = requireNetworkInterface();
    const Game *match = getGame();
    const GameSettings *settings = match != nullptr ? match->getGameSettings() : world->getGameSettings();
    const std::string name = settings != nullptr ? settings->getNetworkPlayerName(faction->getIndex()) : "";
    // Without settings the list holds one empty language, so the loop still sends one message.
    const std::vector<std::string> languages =
        settings != nullptr ? settings->getUniqueNetworkPlayerLanguages() : std::vector<std::string>{""};
    const char *key = denied ? "PlayerSwitchedTeamDenied" : "PlayerSwitchedTeam";
    const char *english = denied ? "Player %s was denied the request to switch from team# %d to team# %d."
                                 : "Player %s switched from team# %d to team# %d.";
    Lang &lang = Lang::getInstance();
    for (const std::string &language : languages) {
        // A translation is outside text: its placeholders are checked first.
        const std::string text =
            CheckedTextFormat::formatLanguageText(lang, key, language, english, {name, oldTeam, newTeam});
        interface->sendTextMessage(text, -1, lang.isLanguage(language), language);
    }
}

// Knows two statuses, the return of a faction to its player and its takeover by the computer;
// others are logged and change nothing.
void Commander::applyPlayerStatusChange(const NetworkCommand &record) {
    const int factionIndex = record.getUnitId();
    const int status = record.getCommandTypeId();
    logSystem(formatText("nctPlayerStatusChange factionIndex = %d playerStatus = %d\n", factionIndex, status));
    if (!isFactionIndexOfMatch(factionIndex)) {
        return;
    }
    if (status == playerStatusReturned) {
        applyFactionReturn(factionIndex);
        return;
    }
    if (status != playerStatusReplacedByAi) {
        return;
    }
    Game *match = getGame();
    if (match != nullptr) {
        // The control type is kept both in the settings and in the faction, so both are changed;
        // changing one alone would leave them saying different things about who plays.
        GameSettings *settings = match->getGameSettings();
        settings->setNetworkPlayerStatuses(factionIndex, playerStatusReplacedByAi);
        settings->setFactionControl(factionIndex, ctCpuUltra);
        settings->setResourceMultiplierIndex(factionIndex, settings->getFallbackCpuMultiplier());
    }
    Faction *faction = world->getFaction(factionIndex);
    faction->setControlType(ctCpuUltra);
    // A player counts as having left early only while the match runs and the faction has not lost.
    // Leaving after a defeat is not entered in the statistics.
    if (match != nullptr && !match->getGameOver() && !match->factionLostGame(faction)) {
        world->getStats()->setPlayerLeftBeforeEnd(factionIndex, world->getFrameCount());
    }
}

// Control changes what path finding and targeting do: the faction goes to
// its player here, on the key frame every peer applies the record on.
void Commander::applyFactionReturn(int factionIndex) {
    Faction *faction = world->getFaction(factionIndex);
    Game *match = getGame();
    // Back before the end: its row no longer says it left, whoever gave it
    // the faction on this frame.
    if (match != nullptr) {
        match->recordJoinedPlayerInStats(factionIndex);
    }
    // A faction that the computer does not play keeps its control type and settings; for it only
    // the statistics entry above is updated.
    if (!faction->isAnyCpuControlled()) {
        return;
    }
    faction->setControlType(ctNetwork);
    if (match != nullptr) {
        GameSettings *settings = match->getGameSettings();
        settings->setFactionControl(factionIndex, ctNetwork);
        settings->setNetworkPlayerStatuses(factionIndex, playerStatusReturned);
    }
}

void Commander::applyDisconnect(const NetworkCommand &record) {
    // The record reaches each peer, but only the server closes slots, so the others stop here.
    if (NetworkManager::getInstance().getRole() != nrServer) {
        return;
    }
    const int playerIndex = record.getCommandTypeId();
    // The slot number comes from the record and has to lie in 0 .. slotCount - 1 before it is
    // used.
    if (playerIndex < 0 || playerIndex >= GameSettings::slotCount) {
        logSystem(formatText("Ignored a disconnect record for slot %d\n", playerIndex));
        return;
    }
    // The host sends the quit and closes the slot under the slot's lock.
    requireNetworkInterface()->disconnectPlayerSlot(playerIndex);
}

// --- Building a command ---

void Commander::throwUnknownUnit(const char *function, int line, int unitId) const {
    // The function and line are the caller's, so the log points to where the lookup failed. The
    // log gets the full text and the players a shorter one. This never returns, so buildCommand
    // can use its unit afterwards without another test.
    const std::string text = formatText("In [%s::%s Line: %d] Can not find unit with id: %d. Game out of synch.",
                                        __FILE_NAME__, function, line, unitId);
    logError(text);
    sendToAllPlayers(formatText("Player detected an error: Can not find unit with id: %d. Game out of synch.",
                                unitId));
    throw talvor_runtime_error(text);
}

// Finds the unit itself and raises if it is gone. applyUnitRecord, which has the unit already and
// accepts a missing one, calls newCommandFor directly.
Command *Commander::buildCommand(const NetworkCommand *networkCommand) const {
    if (world == nullptr) {
        throw talvor_runtime_error(formatText("In [%s::%s Line: %d] world == NULL for unit with id: %d",
                                              __FILE_NAME__, __FUNCTION__, __LINE__, networkCommand->getUnitId()));
    }
    const Unit *unit = world->lookupUnitById(networkCommand->getUnitId());
    if (unit == nullptr) {
        throwUnknownUnit(__FUNCTION__, __LINE__, networkCommand->getUnitId());
    }
    return newCommandFor(*networkCommand, unit);
}

// The command is allocated with new and belongs to the caller; applyUnitRecord hands it on to the
// unit. pushNetworkCommand takes the same steps with a local Command, so what is checked when an
// order is given is built in the same way as what is applied.
Command *Commander::newCommandFor(const NetworkCommand &record, const Unit *unit) const {
    Command *command = new Command(commandOf(resolveCommand(&record, unit)));
    setRecordState(*command, record);
    return command;
}

// Turns the ids in a record into the objects they name. A unit of another faction than the record
// says, or a command id that cannot be explained, means the peers' worlds have drifted apart: it
// is logged, the players are told and an error is raised.
Commander::CommandParts Commander::resolveCommand(const NetworkCommand *networkCommand, const Unit *unit) const {
    const CommandType *commandType = unit->getType()->getCommandTypeById(networkCommand->getCommandTypeId());
    if (unit->getFactionIndex() != networkCommand->getUnitFactionIndex()) {
        logError(formatText("In [%s::%s Line: %d]\nUnit / Faction mismatch for network command = [%s]\n%s\nfor unit "
                            "= %d\n[%s]\n[%s]\nactual local factionIndex = %d.\nGame out of synch.",
                            __FILE_NAME__, __FUNCTION__, __LINE__, networkCommand->toString().c_str(),
                            unit->getType()->toString().c_str(), unit->getId(), unit->getFullName(false).c_str(),
                            unit->getDesc(false).c_str(), unit->getFactionIndex()));
        world->dumpWorldToLogForPeerCommand();
        if (GameNetworkInterface *interface = findNetworkInterface()) {
            const char *lead = interface->isConnected()
                                   ? "Player detected an error: Unit / Faction mismatch for unitId: %d"
                                   : "Player detected an error: Connection lost, possible Unit / Faction mismatch "
                                     "for unitId: %d";
            sendToAllPlayers(formatText(lead, unit->getId()));
            sendToAllPlayers(formatText("Local faction index = %d, remote index = %d. Game out of synch.",
                                        unit->getFactionIndex(), networkCommand->getUnitFactionIndex()));
        }
        throw talvor_runtime_error(
            "Error [#1]: Game is out of sync (Unit / Faction mismatch)\nplease check log files for details.");
    }
    const UnitType *unitType = World::findUnitTypeById(unit->getFaction()->getType(), networkCommand->getUnitTypeId());
    bool cancelPreMorph = false;
    // The unit may have morphed since the order was given. If its new type lacks the command but
    // the type before the morph had it, the order becomes a stop command and not an error. A new
    // type without a stop command still ends in the error below.
    if (commandType == nullptr) {
        const UnitType *preMorph = unit->getPreMorphType();
        if (preMorph != nullptr && preMorph->getCommandTypeById(networkCommand->getCommandTypeId()) != nullptr) {
            commandType = unit->getType()->getFirstCommandTypeOfClass(ccStop);
            cancelPreMorph = commandType != nullptr;
        }
    }
    if (commandType == nullptr) {
        const std::string unitTypeName = unitType != nullptr ? unitType->getName(false) : "null";
        logError(formatText("In [%s::%s Line: %d]\nCan not find command type for network command = [%s]\n%s\nfor "
                            "unit = %d\n[%s]\n[%s]\nactual local factionIndex = %d.\nUnit Type Info:\n[%s]\nNetwork "
                            "unit type:\n[%s]\nisCancelPreMorphCommand: %d\nGame out of synch.",
                            __FILE_NAME__, __FUNCTION__, __LINE__, networkCommand->toString().c_str(),
                            unit->getType()->toString().c_str(), unit->getId(), unit->getFullName(false).c_str(),
                            unit->getDesc(false).c_str(), unit->getFactionIndex(),
                            unit->getType()->toString().c_str(), unitTypeName.c_str(), 0));
        world->dumpWorldToLogForPeerCommand();
        sendToAllPlayers(formatText("Player detected an error: Can not find command type: %d for unitId: %d [%s]. "
                                    "isCancelPreMorphCommand: %d Game out of synch.",
                                    networkCommand->getCommandTypeId(), unit->getId(), unitTypeName.c_str(), 0));
        throw talvor_runtime_error("Error [#3]: Game is out of sync, please check log files for details.");
    }
    CommandParts parts;
    parts.commandType = commandType;
    parts.pos = networkCommand->getPosition();
    // The stop command takes only the position; target, facing and unit type belonged to the order
    // it replaces.
    if (cancelPreMorph) {
        return parts;
    }
    // In a build record the target id is the facing, from 0 to 3, so it is checked as a direction
    // and never looked up as a unit.
    if (commandType->getClass() == ccBuild) {
        parts.facing = networkCommand->getTargetId();
        if (parts.facing < 0 || parts.facing >= 4) {
            throw talvor_runtime_error("networkCommand->getTargetId() >= 0 && networkCommand->getTargetId() < 4, [" +
                                       networkCommand->toString() + "]");
        }
    } else if (networkCommand->getTargetId() != -1) {
        // The target may be gone by now. The lookup then gives null, and if the record names no
        // unit type either, commandOf makes an order on the cell.
        parts.target = world->lookupUnitById(networkCommand->getTargetId());
    }
    parts.unitType = unitType;
    return parts;
}

// Picks the constructor by what the record named: a unit type first, then a target, else the cell
// alone. The unit type has to come first because a repair order sent along with a build command
// names the building and still has the facing in its target id, which resolveCommand looks up as a
// unit; that result is not used here.
Command Commander::commandOf(const CommandParts &parts) {
    return parts.unitType != nullptr ? Command(parts.commandType, parts.pos, parts.unitType, parts.facing)
           : parts.target != nullptr ? Command(parts.commandType, parts.target)
                                     : Command(parts.commandType, parts.pos);
}

// Copies what the Command constructors do not take. The group id can still be provisional at this
// point; applyUnitRecord replaces it before the unit gets the command.
void Commander::setRecordState(Command &command, const NetworkCommand &record) {
    command.setStateType(record.getCommandStateType());
    command.setStateValue(record.getCommandStateValue());
    command.setUnitCommandGroupId(record.getUnitCommandGroupId());
}

}}  // namespace Zorvan::Game

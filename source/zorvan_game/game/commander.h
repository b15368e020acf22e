#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "game/provisional_group_ids.h"
#include "network/network_command.h"
#include "type_instances/command_result.h"
#include "types/command_class.h"
#include "world/cell_pos.h"

namespace Shared { namespace Platform {
class Mutex;
}}  // namespace Shared::Platform
namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class Command;
class CommandType;
class Faction;
class Game;
class GameNetworkInterface;
class Selection;
struct SwitchTeamVote;
class Unit;
class UnitType;
class World;

// A record of a loaded replay and the world frame it is due at.
using ReplayCommandEntry = FramedNetworkCommand;

// The one door through which the orders and game-control requests of a match
// enter the simulation. A request changes nothing at once: it becomes
// NetworkCommand records handed to the game network interface, and every peer
// (this one too) applies the records of a key frame in the order received, so
// all machines change the world alike. Unit orders are also checked locally
// at once, so that the interface can say why an order would fail.
class Commander {
public:
    // Where a request comes from. A computer player gives its orders from its
    // own worker thread; its records wait, per faction, until the main thread
    // hands them to the network interface in faction order, so that a match
    // does not depend on which thread ran first.
    enum OrderSource { osPlayer, osComputerPlayer };

    Commander();
    virtual ~Commander();
    Commander(const Commander &) = delete;
    Commander &operator=(const Commander &) = delete;

    // The match's world; its owner when given (a match's own commander).
    void init(World *value, Game *owner = nullptr) {
        world = value;
        if (owner != nullptr) {
            game = owner;
        }
    }
    World *getWorld() const { return world; }

    // --- Giving orders ---
    // The default order of a right click at pos, on targetUnit when given.
    CommandResult tryGiveCommand(const Selection *selection, const Vec2i &pos, const Unit *targetUnit, bool tryQueue,
                                 int unitCommandGroupId = -1);
    // A chosen command type with a unit type (placing a building: unitType the
    // building, facing 0..3): the worker nearest to the site builds, the
    // others repair the site. unitType must not be null.
    CommandResult tryGiveCommand(const Selection *selection, const CommandType *commandType, const Vec2i &pos,
                                 const UnitType *unitType, int facing, bool tryQueue,
                                 const Unit *targetUnit = nullptr);
    CommandResult tryGiveCommandOfType(const Selection *selection, const CommandType *commandType, const Vec2i &pos,
                                       const Unit *targetUnit, bool tryQueue);
    CommandResult tryGiveCommandOfClass(const Selection *selection, CommandClass commandClass, const Vec2i &pos,
                                        const Unit *targetUnit, bool tryQueue);
    // One unit's order, for computer players and scripts; unitType must not
    // be null. A computer player's group id is its own provisional number: it
    // becomes a world id when the order is applied.
    CommandResult tryGiveCommand(const Unit *unit, const CommandType *commandType, const Vec2i &pos,
                                 const UnitType *unitType, int facing, bool tryQueue, const Unit *targetUnit,
                                 int unitCommandGroupId, OrderSource source = osPlayer);
    // Cancels the last queued command of every selected unit.
    CommandResultCode tryCancelCommand(const Selection *selection);

    void trySetMeetingPoint(const Unit *unit, const Vec2i &pos);
    void trySwitchTeam(const Faction *faction, int teamIndex);
    void trySwitchTeamVote(const Faction *faction, const SwitchTeamVote *vote, OrderSource source = osPlayer);
    void tryPauseGame(bool joinNetworkGame, bool clearCaches);
    void tryResumeGame(bool joinNetworkGame, bool clearCaches);
    void tryReplacePlayerByAi(int factionIndex);
    // A player joined at the seat of a faction the computer plays: every
    // peer hands it to the player on the key frame that applies the record.
    void tryReturnFactionToPlayer(int factionIndex);
    void tryDisconnectNetworkPlayer(const Faction *faction, int playerIndex);

    // Appends the record to the interface's requested commands; a unit
    // record for a unit the world does not know is a loss of synchronisation
    // (told to every player, then talvor_runtime_error). A give-command
    // answers the unit's own check of the order.
    CommandResult pushNetworkCommand(const NetworkCommand *networkCommand);
    // False only for a repeated morph into the type the unit is morphing into.
    bool isCommandTypeSubmittable(const Unit *unit, const CommandType *commandType) const;

    // Set while the match is paused for a player who joins it.
    bool getPauseNetworkCommands() const { return pauseNetworkCommands; }
    void setPauseNetworkCommands(bool value) { pauseNetworkCommands = value; }

    // The computer players' waiting records go to the interface, faction by
    // faction in index order (main thread, once their step has ended).
    void commitComputerPlayerCommands();
    int getWaitingComputerPlayerCommandCount() const;

    // --- Applying network commands ---
    // The key-frame step, once per world step: on a key frame (every frame
    // offline, every network frame period in a network game) the replay's due
    // records, or else the frame's received records, are applied.
    void updateNetwork(Game *game);
    // Whether the world may reach that frame now: a key frame waits for its
    // orders (a client's come from its host), and the world stands meanwhile
    // while the window draws and takes input. The match asks before each
    // step; updateNetwork itself waits for the orders of the frame reached.
    bool mayReachFrame(const Game *game, int frame) const;
    // Applies one record. Records from peers are checked alike on every peer:
    // faction and team indexes outside the match, and votes nobody asked
    // for, are ignored; cells are clamped to the map.
    void giveNetworkCommand(const NetworkCommand *networkCommand);
    // A new command (the caller owns it) for the record's unit. A record that
    // does not fit the local world means the peers are out of step: told to
    // every player, then talvor_runtime_error.
    Command *buildCommand(const NetworkCommand *networkCommand) const;

    void appendReplayCommand(const NetworkCommand &networkCommand, int worldFrameCount);
    // True when it gave the replay's records due at or before the frame.
    bool playReplayCommands(int worldFrameCount);
    bool hasReplayCommands() const { return !replayCommandList.empty(); }

    // Every how many world frames the match applies its orders: the network
    // frame period in a network game, the period a resumed match kept from
    // its save, else 1 (every frame).
    int getKeyFramePeriod(const Game *match) const;
    // The orders given and not applied yet, each at the key frame it is due
    // at, saved under the match's node and given again at their frames
    // after a load; a file without them resumes a match applied every frame.
    void saveCommandsInFlight(Shared::Xml::XmlNode *gameNode, const Game *match) const;
    void loadCommandsInFlight(const Shared::Xml::XmlNode *gameNode);
    int getResumedCommandCount() const { return static_cast<int>(resumedCommands.size()); }
    int getReplayCommandCount() const { return static_cast<int>(replayCommandList.size()); }

    // A computer player's provisional group id in a record, and back: values
    // below -1 (-1 means no group).
    static int provisionalGroupRecordId(int token) { return -1 - token; }
    static bool isProvisionalGroupRecordId(int recordId) { return recordId < -1; }

private:
    // The network manager's interface, else the match's own local one.
    GameNetworkInterface *findNetworkInterface() const;
    GameNetworkInterface *requireNetworkInterface() const;
    CommandResult pushNetworkCommand(const NetworkCommand &record, OrderSource source, int factionIndex);
    CommandResult pushGiveCommand(const Unit *unit, const CommandType *commandType, const Vec2i &pos,
                                  int unitTypeId, int targetId, bool tryQueue, int stateType, int stateValue,
                                  int groupId);
    int groupIdFor(const Selection *selection);
    void pushControl(int kind, int unitId, int commandTypeId, int unitTypeId);
    void sendToAllPlayers(const std::string &text) const;
    // Gives the resumed orders due at or before the key frame.
    void giveResumedCommands(int frame);
    void throwUnknownUnit(const char *function, int line, int unitId) const;
    // What a give-command record of the unit turns into: the order's type,
    // cell, built unit type and facing or target. A record that does not fit
    // the local world is told and raised as buildCommand says.
    struct CommandParts {
        const CommandType *commandType = nullptr;
        Vec2i pos;
        const UnitType *unitType = nullptr;
        int facing = 0;
        const Unit *target = nullptr;
    };
    CommandParts resolveCommand(const NetworkCommand *networkCommand, const Unit *unit) const;
    static Command commandOf(const CommandParts &parts);
    static void setRecordState(Command &command, const NetworkCommand &record);
    // buildCommand for the record's unit, found already.
    Command *newCommandFor(const NetworkCommand &record, const Unit *unit) const;

    void applyUnitRecord(const NetworkCommand &record);
    void applySwitchTeam(const NetworkCommand &record);
    void applySwitchTeamVote(const NetworkCommand &record);
    void applyPlayerStatusChange(const NetworkCommand &record);
    void applyFactionReturn(int factionIndex);
    void applyDisconnect(const NetworkCommand &record);
    void switchTeam(Faction *faction, int team);
    void sendSwitchTeamNotice(const Faction *faction, int oldTeam, int newTeam, bool denied) const;
    bool isFactionIndexOfMatch(int factionIndex) const;

    Game *getGame() const;

    World *world = nullptr;
    Game *game = nullptr;
    bool pauseNetworkCommands = false;
    std::vector<ReplayCommandEntry> replayCommandList;
    // Orders read from a saved game that were in flight at its save, in
    // their order, and the key frame period the saved match played by.
    std::vector<FramedNetworkCommand> resumedCommands;
    int resumedKeyFramePeriod = 1;
    // A computer player's records wait here, per faction index, until the
    // main thread commits them.
    std::unique_ptr<Shared::Platform::Mutex> computerPlayerMutex;
    std::map<int, std::vector<NetworkCommand>> computerPlayerCommands;
    // The lists of the last commit, empty, kept for their room (main thread).
    std::map<int, std::vector<NetworkCommand>> committingComputerPlayerCommands;
    // (unit faction, provisional token) -> world group id, for one key frame.
    ProvisionalGroupIds provisionalGroupIds;
};

}}  // namespace Zorvan::Game

/*
 * Follows an order on its whole way: given through a Commander, kept as a NetworkCommand record,
 * rebuilt into a Command and handed to a unit. CommanderTest looks only at the rebuilding, with a
 * commander of its own and no key frame. OrdersTest uses the game's commander, where
 * tryGiveCommand and its relatives fill the requested records and keyFrame applies and empties
 * them. Computer players' orders take one more step, commitComputerPlayerCommands, before they
 * become requested records, and replay entries take the place of the network exchange on the
 * frames where they are due.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "../type_instances/fixture_match.h"
#include "allocation_count/allocation_count.h"
#include "game/command_result_fold.h"
#include "game/commander.h"
#include "global/config.h"
#include "gui/selection.h"
#include "network/network_command.h"
#include "runtime_error_text.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/switch_team_vote.h"
#include "world/map.h"

using namespace Zorvan::Game;
using ZorvanTest::errorOf;

namespace {

// Commands built here are never given to a unit, so each test owns what buildCommand returns and
// has to free it.
class CommanderTest : public ZorvanTest::FixtureMatch {
protected:
    // The base SetUp comes first because the lines below it use the match, its factions and its
    // unit types. The worker belongs to the north (faction 0) and the peasant to the south
    // (faction 1), which the mismatch test relies on.
    void SetUp() override {
        FixtureMatch::SetUp();
        worker = born(1, unitType(north, "worker"), northFaction, Vec2i(4, 4));
        peasant = born(100001, unitType(south, "peasant"), southFaction, Vec2i(10, 10));
        commander.init(&match->world);
    }
    // The command name is looked up on the worker's type whatever unitId says, so a record for a
    // unit that does not exist still carries a valid command type. The closing 2, 1 and 7 are the
    // state type, state value and group id that the first test reads back from the command.
    NetworkCommand record(int unitId, const char *commandName, const Vec2i &pos, int unitTypeId, int targetId,
                          int facing) const {
        const CommandType *commandType = command(worker->getType(), commandName);
        return NetworkCommand(&match->world, nctGiveCommand, unitId, commandType->getId(), pos, unitTypeId, targetId,
                              facing, false, 2, 1, 7);
    }

    // Separate from the commander that match->game returns; it has no world until SetUp calls
    // init.
    Commander commander;
    Unit *worker = nullptr;
    Unit *peasant = nullptr;
};

// Three records cover the different fields: move the position, state and group, attack the target
// unit, build the unit type and facing.
TEST_F(CommanderTest, ARecordBecomesTheCommandItDescribes) {
    const NetworkCommand moveRecord = record(1, "move", Vec2i(6, 7), -1, -1, -1);
    EXPECT_EQ(0, moveRecord.getUnitFactionIndex());
    EXPECT_EQ(-1, moveRecord.getTargetId()) << "no target carries the facing";
    // The unique_ptr frees the command at the end of the test, since no unit takes it over.
    std::unique_ptr<Command> move(commander.buildCommand(&moveRecord));
    EXPECT_EQ(command(worker->getType(), "move"), move->getCommandType());
    EXPECT_EQ(Vec2i(6, 7), move->getPos());
    // A freshly built command has its original position equal to its current one.
    EXPECT_EQ(Vec2i(6, 7), move->getOriginalPos());
    EXPECT_EQ(2, move->getStateType());
    EXPECT_EQ(1, move->getStateValue());
    EXPECT_EQ(7, move->getUnitCommandGroupId());

    // The record holds only the target's id; the command must come back with the very same Unit
    // object, found again through the world.
    const NetworkCommand attackRecord = record(1, "attack", Vec2i(0, 0), -1, peasant->getId(), 0);
    std::unique_ptr<Command> attack(commander.buildCommand(&attackRecord));
    EXPECT_EQ(peasant, attack->getUnit());

    const UnitType *castle = unitType(north, "castle");
    // There is no target here, so the facing must survive on its own. 3 is the highest facing
    // accepted: the next test shows 4 being refused.
    const NetworkCommand buildRecord = record(1, "build", Vec2i(8, 8), castle->getId(), -1, 3);
    std::unique_ptr<Command> build(commander.buildCommand(&buildRecord));
    EXPECT_EQ(castle, build->getUnitType());
    EXPECT_EQ(3, build->getFacing());
}

// Each record has one thing wrong, so the expected message belongs to that check alone. The
// lambdas delete the result so that a command is not leaked if buildCommand returns instead of
// throwing.
TEST_F(CommanderTest, ARecordThatDoesNotFitTheWorldIsRefused) {
    // SetUp creates only the ids 1 and 100001, so 55 finds no unit, while the "move" command type
    // itself is valid.
    const NetworkCommand missing = record(55, "move", Vec2i(6, 7), -1, -1, -1);
    EXPECT_THAT(errorOf([&] { delete commander.buildCommand(&missing); }), testing::HasSubstr("Can not find unit"));

    // A record made without the world's knowledge of the unit names faction 0.
    const NetworkCommand own = record(1, "move", Vec2i(6, 7), -1, -1, -1);
    // With a null world the record cannot look up the peasant's faction. It says 0, the peasant's
    // real faction is 1, and buildCommand compares the two. The record called own serves only to
    // supply a command type id that exists.
    const NetworkCommand mismatch(nullptr, nctGiveCommand, peasant->getId(), own.getCommandTypeId(), Vec2i(6, 7), -1,
                                  -1, -1, false, 0, -1, -1);
    EXPECT_THAT(errorOf([&] { delete commander.buildCommand(&mismatch); }),
                testing::HasSubstr("Unit / Faction mismatch"));

    // Unit 1 and its faction are right here, so the type id 9999 is the only part that cannot be
    // resolved.
    const NetworkCommand unknownType(&match->world, nctGiveCommand, 1, 9999, Vec2i(6, 7), -1, -1, -1, false, 0, -1,
                                     -1);
    EXPECT_THAT(errorOf([&] { delete commander.buildCommand(&unknownType); }), testing::HasSubstr("out of sync"));

    // 4 is one past the last facing; the message has to name both the limit and the unit.
    const NetworkCommand badFacing = record(1, "build", Vec2i(8, 8), unitType(north, "castle")->getId(), -1, 4);
    EXPECT_THAT(errorOf([&] { delete commander.buildCommand(&badFacing); }),
                testing::AllOf(testing::HasSubstr("< 4"), testing::HasSubstr("unitId = 1")));
}

// Orders given through the match's own commander, offline: records go to the
// local interface and are applied at the next key frame (every frame).
class OrdersTest : public ZorvanTest::FixtureMatch {
protected:
    // The two workers stand far apart on purpose of the build step: from the site at (10, 10),
    // second at (12, 12) is about 2.8 cells away and first at (2, 2) about 11.3, so which one is
    // nearest is never a tie.
    void SetUp() override {
        FixtureMatch::SetUp();
        selection.init(nullptr, 0, 0, false);
        first = born(1, unitType(north, "worker"), northFaction, Vec2i(2, 2));
        second = born(2, unitType(north, "worker"), northFaction, Vec2i(12, 12));
        enemy = born(100001, unitType(south, "peasant"), southFaction, Vec2i(7, 7));
    }
    Commander &commander() { return *match->game.getCommander(); }
    // This is the live list, not a copy. A key frame that applies the records empties it, so
    // anything a test wants to know about a record has to be read before keyFrame.
    const std::vector<NetworkCommand> &requested() { return match->game.getGameNetworkInterface()->getRequestedCommands(); }
    const std::vector<std::string> &sentTexts() { return match->game.getGameNetworkInterface()->getSentTexts(); }
    void keyFrame() { commander().updateNetwork(&match->game); }
    // Gives null for an idle unit, so a test can compare the result directly without checking for
    // a current command first.
    static const CommandType *current(const Unit *unit) {
        return unit->getCurrCommand() != nullptr ? unit->getCurrCommand()->getCommandType() : nullptr;
    }
    // Game-control kinds reuse the unit fields. For nctSwitchTeam unitId is the faction index and
    // commandTypeId the team, so (0, 3, -1) asks to move faction 0 to team 3. For
    // nctSwitchTeamVote they are the voter and the asking faction, and unitTypeId is the vote, 1
    // allowing it.
    NetworkCommand control(int kind, int unitId, int commandTypeId, int unitTypeId, const Vec2i &pos = Vec2i(0, 0)) {
        return NetworkCommand(&match->world, kind, unitId, commandTypeId, pos, unitTypeId, -1, -1, false, 0, -1, -1);
    }

    Selection selection;
    Unit *first = nullptr;
    Unit *second = nullptr;
    Unit *enemy = nullptr;
};

// A player gives orders several times a second: once the first orders were
// given and applied, the next ones (their check, their record, their
// results, their group and the key frame that applies them) allocate
// nothing.
TEST_F(OrdersTest, OrdersGivenAgainAllocateNothingAfterTheFirst) {
    selection.select(first);
    selection.select(second);
    // Gives one order and applies it at once, so that no records pile up between calls. Only the
    // code is returned; the rest of the result is dropped inside the lambda.
    const auto orderAndApply = [this](int x) {
        const CommandResult result = commander().tryGiveCommand(&selection, Vec2i(x, 6), nullptr, false);
        keyFrame();
        return result.code;
    };
    // Two orders run before counting: the first meets idle units, the second units that already
    // hold a command to be replaced.
    ASSERT_EQ(crSuccess, orderAndApply(5));
    ASSERT_EQ(crSuccess, orderAndApply(6));
    ZorvanTest::AllocationCount count;
    // x runs from 5 to 8, four orders with a different cell each; the last one is the (8, 6)
    // checked below.
    for (int x = 5; x < 9; ++x) {
        orderAndApply(x);
    }
    EXPECT_EQ(0u, count.getCount());
    ASSERT_NE(nullptr, first->getCurrCommand());
    EXPECT_EQ(Vec2i(8, 6), first->getCurrCommand()->getPos()) << "the last order stands";
}

// One long sequence on the same two workers: each step starts from the commands the step before
// left behind, so the order of the steps matters.
TEST_F(OrdersTest, OrdersFromTheSelectionAreAppliedOnTheKeyFrame) {
    selection.select(first);
    selection.select(second);
    const UnitType *worker = first->getType();

    // Move: one shared group id, nothing happens before the key frame. The
    // group's world id is drawn when the records are applied, as on every
    // peer; giving the order leaves the world's counter alone.
    const uint32_t groupsBefore = first->getFaction()->getWorld()->getLastCommandGroupId();
    // Two selected units give two records, one for each, tied together only by the provisional
    // group id.
    ASSERT_EQ(crSuccess, commander().tryGiveCommand(&selection, Vec2i(8, 3), nullptr, false).code);
    ASSERT_EQ(2u, requested().size());
    EXPECT_EQ(requested()[0].getUnitCommandGroupId(), requested()[1].getUnitCommandGroupId());
    EXPECT_TRUE(Commander::isProvisionalGroupRecordId(requested()[0].getUnitCommandGroupId()));
    EXPECT_EQ(groupsBefore, first->getFaction()->getWorld()->getLastCommandGroupId());
    EXPECT_EQ(nullptr, current(first));
    keyFrame();
    EXPECT_TRUE(requested().empty());
    // Both records carried the same provisional id, so a single world id is drawn for the pair:
    // with the counter at 4 before, both commands end up with 5.
    EXPECT_EQ(static_cast<int>(groupsBefore + 1), first->getCurrCommand()->getUnitCommandGroupId());
    EXPECT_EQ(static_cast<int>(groupsBefore + 1), second->getCurrCommand()->getUnitCommandGroupId());
    EXPECT_EQ(command(worker, "move"), current(first));
    EXPECT_EQ(Vec2i(8, 3), first->getCurrCommand()->getPos());
    EXPECT_EQ(command(worker, "move"), current(second));

    // Attack: a right click on the enemy.
    ASSERT_EQ(crSuccess, commander().tryGiveCommand(&selection, enemy->getPos(), enemy, false).code);
    keyFrame();
    EXPECT_EQ(command(worker, "attack"), current(first));
    EXPECT_EQ(enemy, first->getCurrCommand()->getUnit());

    // Stop, by class.
    ASSERT_EQ(crSuccess, commander().tryGiveCommandOfClass(&selection, ccStop, Vec2i(0, 0), nullptr, false).code);
    keyFrame();
    EXPECT_EQ(command(worker, "stop"), current(second));

    // Build: the worker nearest to the site builds at the exact cell, the
    // other repairs the site linked to it.
    const UnitType *tower = unitType(north, "tower");
    Unit *castle = born(3, unitType(north, "castle"), northFaction, Vec2i(4, 10));  // a tower needs it
    // The result is kept and asserted only after the loop below, so that a refused order first
    // prints what each unit says about its own record.
    const CommandResult built =
        commander().tryGiveCommand(&selection, command(worker, "build"), Vec2i(10, 10), tower, 2, false);
    ASSERT_EQ(2u, requested().size());
    for (const NetworkCommand &record : requested()) {
        // Rebuilds the command just to ask the unit about it. It is never given, so it is freed on
        // each pass and the record stays in the list for the key frame.
        std::unique_ptr<Command> check(commander().buildCommand(&record));
        const CommandResult each = match->world.findUnitById(record.getUnitId())->checkCommand(check.get());
        EXPECT_EQ(crSuccess, each.code) << record.toString() << "\n" << each.text;
    }
    ASSERT_EQ(crSuccess, built.code) << built.text;
    EXPECT_EQ(tower->getId(), requested()[0].getUnitTypeId());
    keyFrame();
    EXPECT_EQ(command(worker, "build"), current(second));
    EXPECT_EQ(Vec2i(10, 10), second->getCurrCommand()->getPos());
    EXPECT_EQ(2, second->getCurrCommand()->getFacing());
    // The repairing worker is linked to its builder by state type 1, with the builder's unit id as
    // the state value.
    EXPECT_EQ(ccRepair, current(first)->getClass());
    EXPECT_EQ(1, first->getCurrCommand()->getStateType());
    EXPECT_EQ(second->getId(), first->getCurrCommand()->getStateValue());

    // Cancel: the last queued command of each goes.
    EXPECT_EQ(crSuccess, commander().tryCancelCommand(&selection));
    keyFrame();
    EXPECT_EQ(0, second->getCommandSize());

    // Produce: one castle, by type; its group id is -1.
    Selection castles;
    // A selection of its own, because the workers are still selected in the fixture's one.
    castles.init(nullptr, 0, 0, false);
    castles.select(castle);
    const CommandType *produce = command(castle->getType(), "produce_worker");
    ASSERT_EQ(crSuccess, commander().tryGiveCommandOfType(&castles, produce, Vec2i(0, 0), nullptr, false).code);
    EXPECT_EQ(-1, requested().back().getUnitCommandGroupId());
    keyFrame();
    EXPECT_EQ(produce, current(castle));
}

// Clamping happens when a local order is given. A record from elsewhere does not pass through that
// step, so the unit's own check has to refuse it.
TEST_F(OrdersTest, AClickBeyondTheEdgeSendsTheClampedCellAndStillChoosesTheOrder) {
    selection.select(first);
    // Beyond the map on both axes, below zero in x and too large in y. The expected cell comes
    // from the map's own getClampedPos, so the test does not depend on the map's size.
    const Vec2i beyond(-40, 3000);
    ASSERT_EQ(crSuccess, commander().tryGiveCommand(&selection, beyond, nullptr, false).code);
    ASSERT_EQ(1u, requested().size());
    EXPECT_EQ(match->map()->getClampedPos(beyond), requested()[0].getPosition());
    EXPECT_EQ(-1, requested()[0].getUnitCommandGroupId()) << "one unit, no group";
    EXPECT_EQ(command(first->getType(), "move"), first->getType()->getCommandTypeById(requested()[0].getCommandTypeId()));

    // A peer's build record for a site off the map is refused by the unit.
    const UnitType *tower = unitType(north, "tower");
    const NetworkCommand build(&match->world, nctGiveCommand, 1, command(first->getType(), "build")->getId(),
                               Vec2i(32000, -32000), tower->getId(), -1, 0, false, 0, -1, -1);
    // Building the command succeeds even for this site; the refusal comes from checkCommand as a
    // result code, not as an exception.
    std::unique_ptr<Command> site(commander().buildCommand(&build));
    EXPECT_EQ(crFailUndefined, first->checkCommand(site.get()).code);
}

TEST_F(OrdersTest, RefusedOrdersGiveTheirResults) {
    // Paused for a joining player: unit orders are refused and not sent,
    // game-control requests still go.
    match->game.setPaused(true, true, false, true);
    selection.select(first);
    CommandResult result = commander().tryGiveCommand(&selection, Vec2i(5, 5), nullptr, false);
    EXPECT_EQ(crFailUndefined, result.code);
    EXPECT_EQ("", result.text);
    EXPECT_EQ(crFailUndefined, commander().tryCancelCommand(&selection));
    EXPECT_TRUE(requested().empty());
    // The resume request has to get through while orders are blocked, otherwise nothing could end
    // the pause. It takes effect only at the key frame that follows.
    commander().tryResumeGame(true, false);
    EXPECT_EQ(1u, requested().size());
    keyFrame();
    EXPECT_FALSE(match->game.getPaused());
    EXPECT_FALSE(commander().getPauseNetworkCommands());

    Selection empty;
    // The pause is over by now, so these two refusals come from the empty selection and the null
    // command type.
    EXPECT_EQ(crFailUndefined, commander().tryGiveCommand(&empty, Vec2i(5, 5), nullptr, false).code);
    EXPECT_EQ(crFailUndefined,
              commander().tryGiveCommandOfType(&selection, nullptr, Vec2i(5, 5), nullptr, false).code);

    // A castle without gold: its own result, and the record still travels.
    Unit *castle = born(3, unitType(north, "castle"), northFaction, Vec2i(4, 10));
    // Subtracts exactly the amount held, which leaves the faction with no gold at all.
    northFaction->incResourceAmount(resource("gold"), -amount(northFaction, "gold"));
    Selection castles;
    castles.init(nullptr, 0, 0, false);
    castles.select(castle);
    // Counted relative to what is already in the list. The local check reports the shortage, but
    // the record is sent all the same.
    const std::size_t before = requested().size();
    result = commander().tryGiveCommandOfType(&castles, command(castle->getType(), "produce_worker"), Vec2i(0, 0),
                                              nullptr, false);
    EXPECT_EQ(crFailRes, result.code);
    EXPECT_FALSE(result.text.empty());
    EXPECT_EQ(before + 1, requested().size());

    CommandResult failed;
    failed.code = crFailReqs;
    failed.text = "first";
    CommandResult other;
    other.code = crFailRes;
    other.text = "second";
    // The rules of the fold: no results give the refusal passed to take, a lone result comes back
    // unchanged, and all successes give success. Several results with a failure among them give
    // crSomeFailed with the text of the first failure, so success, other, failed yields "second",
    // even though failed has a text too.
    const struct {
        std::vector<CommandResult> results;
        CommandResultCode code;
        const char *text;
    } cases[] = {
        {{}, crFailUndefined, ""},
        {{failed}, crFailReqs, "first"},
        {{CommandResult(), failed, other}, crSomeFailed, "first"},
        {{failed, other}, crSomeFailed, "first"},
        {{CommandResult(), other, failed}, crSomeFailed, "second"},
        {{CommandResult(), CommandResult()}, crSuccess, ""},
    };
    for (const auto &c : cases) {
        CommandResultFold fold;
        for (const CommandResult &result : c.results) {
            fold.add(result);
        }
        CommandResult refusal;
        refusal.code = crFailUndefined;
        const CommandResult combined = fold.take(refusal);
        EXPECT_EQ(c.code, combined.code);
        EXPECT_EQ(c.text, combined.text);
    }

    // An order for a unit that does not exist is a loss of synchronisation.
    const NetworkCommand missing(&match->world, nctCancelCommand, 999, -1, Vec2i(0, 0), -1, -1, -1, false, 0, -1, -1);
    // The error is both thrown locally and sent as a text message, which the lines below check.
    EXPECT_THAT(errorOf([&] { commander().pushNetworkCommand(&missing); }),
                testing::HasSubstr("Command refers to non existent unit id = 999. Game out of synch."));
    ASSERT_FALSE(sentTexts().empty());
    EXPECT_EQ("Player detected an error: Command refers to non existent unit id = 999. Game out of synch.",
              sentTexts().back());
}

TEST_F(OrdersTest, RecordsFromPeersAreCheckedAlikeOnEveryPeer) {
    Unit *castle = born(3, unitType(north, "castle"), northFaction, Vec2i(4, 10));
    // Factions and teams outside the match, a vote nobody asked for: ignored.
    for (const NetworkCommand &record :
         {control(nctSwitchTeam, 5, 2, -1), control(nctSwitchTeam, -3, 2, -1), control(nctSwitchTeam, 0, 9, -1),
          control(nctSwitchTeam, 0, 30000, -1), control(nctSwitchTeamVote, 1, 0, 1),
          control(nctSwitchTeamVote, 7, 0, 1), control(nctPlayerStatusChange, 6, 4, -1),
          control(nctDisconnectNetworkPlayer, 0, 99, -1)}) {
        // giveNetworkCommand applies a record directly, with no key frame. The match has only
        // factions 0 and 1, so these indexes and teams must be turned away before they are used
        // for a lookup; the teams below show that nothing was changed.
        EXPECT_NO_THROW(commander().giveNetworkCommand(&record)) << record.toString();
    }
    EXPECT_EQ(0, northFaction->getTeam());
    EXPECT_EQ(1, southFaction->getTeam());

    // Any 16-bit meeting cell lands on the map.
    const NetworkCommand meeting = control(nctSetMeetingPoint, 3, -1, -1, Vec2i(32000, -32000));
    commander().giveNetworkCommand(&meeting);
    EXPECT_EQ(match->map()->getClampedPos(Vec2i(32000, -32000)), castle->getMeetingPos());

    // A team without members takes the faction at once, with the notice; the
    // local team (the local faction's, as the world sets it up) follows.
    match->world.setThisTeamIndex(northFaction->getTeam());
    // Nobody is on team 3, so there is no one to vote and the switch is immediate.
    const NetworkCommand toEmpty = control(nctSwitchTeam, 0, 3, -1);
    commander().giveNetworkCommand(&toEmpty);
    EXPECT_EQ(3, northFaction->getTeam());
    EXPECT_EQ(3, match->world.getThisTeamIndex());
    ASSERT_FALSE(sentTexts().empty());
    EXPECT_THAT(sentTexts().back(), testing::HasSubstr("switched from team# 0 to team# 3."));

    // A team with members votes: the south's one allowing vote is a majority.
    const NetworkCommand ask = control(nctSwitchTeam, 0, 1, -1);
    // South is on team 1, so asking only opens a vote: north stays on team 3, and the vote is
    // stored with south under the asking faction's index, 0.
    commander().giveNetworkCommand(&ask);
    EXPECT_EQ(3, northFaction->getTeam());
    ASSERT_NE(nullptr, southFaction->getSwitchTeamVote(0));
    const NetworkCommand allow = control(nctSwitchTeamVote, 1, 0, 1);
    commander().giveNetworkCommand(&allow);
    EXPECT_EQ(1, northFaction->getTeam());
    // The faction and the game settings each hold the team, and both have to change.
    EXPECT_EQ(1, match->game.getGameSettings()->getTeam(0));

    // A gone player's faction goes to the computer; other statuses do nothing.
    const NetworkCommand ready = control(nctPlayerStatusChange, 1, 3, -1);
    // The third argument is the status. 3 leaves south under human control, while 4 below hands it
    // to ctCpuUltra, in the faction and in the settings alike.
    commander().giveNetworkCommand(&ready);
    EXPECT_EQ(ctHuman, southFaction->getControlType());
    const NetworkCommand gone = control(nctPlayerStatusChange, 1, 4, -1);
    commander().giveNetworkCommand(&gone);
    EXPECT_EQ(ctCpuUltra, southFaction->getControlType());
    EXPECT_EQ(ctCpuUltra, match->game.getGameSettings()->getFactionControl(1));
}

// The order in which the computer players' threads happen to run must not decide the order of the
// records or the group ids, or peers would number groups differently.
TEST_F(OrdersTest, ComputerPlayersOrdersAreAppliedInFactionOrderWithWorldGroupIds) {
    Unit *peasant = born(100002, unitType(south, "peasant"), southFaction, Vec2i(9, 9));
    const CommandType *move = command(first->getType(), "move");
    const CommandType *southMove = command(enemy->getType(), "move");
    // The south's worker thread happened to run first.
    for (const Unit *unit : {enemy, peasant}) {
        // Both factions pass the same group number, 5. It ties units together only within one
        // faction, so north and south still end up in separate groups.
        commander().tryGiveCommand(unit, southMove, Vec2i(1, 14), nullptr, 0, false, nullptr, 5,
                                   Commander::osComputerPlayer);
    }
    commander().tryGiveCommand(first, move, Vec2i(14, 1), nullptr, 0, false, nullptr, 5, Commander::osComputerPlayer);
    EXPECT_TRUE(requested().empty()) << "they wait for the main thread";
    EXPECT_EQ(3, commander().getWaitingComputerPlayerCommandCount());
    // Moves the waiting orders into the requested records, sorted by faction: north's order was
    // given last but comes out first.
    commander().commitComputerPlayerCommands();
    ASSERT_EQ(3u, requested().size());
    EXPECT_EQ(first->getId(), requested()[0].getUnitId()) << "faction 0 first";
    EXPECT_TRUE(Commander::isProvisionalGroupRecordId(requested()[0].getUnitCommandGroupId()));

    // Ids drawn on the key frame follow the one returned here: if it is 4, north's unit gets 5 and
    // both of south's units share 6.
    const uint32_t next = match->world.getNextCommandGroupId();
    keyFrame();
    EXPECT_EQ(static_cast<int>(next + 1), first->getCurrCommand()->getUnitCommandGroupId());
    EXPECT_EQ(static_cast<int>(next + 2), enemy->getCurrCommand()->getUnitCommandGroupId());
    EXPECT_EQ(static_cast<int>(next + 2), peasant->getCurrCommand()->getUnitCommandGroupId());
}

TEST_F(OrdersTest, EachCommitSendsOnlyTheComputerPlayersOrdersGivenSinceTheLastOne) {
    const CommandType *move = command(first->getType(), "move");
    const CommandType *southMove = command(enemy->getType(), "move");
    const auto order = [&](const Unit *unit, const CommandType *commandType, const Vec2i &pos) {
        commander().tryGiveCommand(unit, commandType, pos, nullptr, 0, false, nullptr, -1,
                                   Commander::osComputerPlayer);
    };
    order(first, move, Vec2i(14, 1));
    order(enemy, southMove, Vec2i(1, 14));
    commander().commitComputerPlayerCommands();
    ASSERT_EQ(2u, requested().size());
    keyFrame();
    ASSERT_TRUE(requested().empty());

    // Nothing was ordered since the last commit, so this one must add no records; the requested
    // list was already emptied by the key frame.
    commander().commitComputerPlayerCommands();
    EXPECT_TRUE(requested().empty()) << "the records of the last commit never travel twice";
    order(enemy, southMove, Vec2i(2, 14));
    EXPECT_EQ(1, commander().getWaitingComputerPlayerCommandCount());
    commander().commitComputerPlayerCommands();
    ASSERT_EQ(1u, requested().size());
    EXPECT_EQ(enemy->getId(), requested()[0].getUnitId());
    EXPECT_EQ(Vec2i(2, 14), requested()[0].getPosition());
    EXPECT_EQ(0, commander().getWaitingComputerPlayerCommandCount());
}

// Entries are kept with the frame they are due on, here 3 and 5, and are played once that frame is
// reached or passed.
TEST_F(OrdersTest, AReplayGivesItsDueRecordsInsteadOfTheNetwork) {
    const CommandType *move = command(first->getType(), "move");
    const NetworkCommand early(&match->world, nctGiveCommand, 1, move->getId(), Vec2i(3, 3), -1, -1, -1, false, 0, -1,
                               -1);
    const NetworkCommand late(&match->world, nctGiveCommand, 2, move->getId(), Vec2i(4, 4), -1, -1, -1, false, 0, -1,
                              -1);
    Config &config = Config::getInstance();
    // Has to be on before any entry is played, as records are saved for the next replay at the
    // moment they are applied.
    config.setBool("SaveCommandsForReplay", true, true);
    commander().appendReplayCommand(early, 3);
    commander().appendReplayCommand(late, 5);
    // Frame 2 is before both entries, so nothing plays. Frame 4 is past 3 but short of 5, so only
    // the early record is applied and one entry remains.
    EXPECT_FALSE(commander().playReplayCommands(2));
    EXPECT_TRUE(commander().playReplayCommands(4)) << "a missed frame's entry comes at the first frame reaching it";
    EXPECT_EQ(1, commander().getReplayCommandCount());
    EXPECT_EQ(move, current(first));
    EXPECT_EQ(nullptr, current(second));

    // The applied records are recorded, with their frames, for the next replay.
    ASSERT_EQ(1u, match->game.getRecordedReplayCommands().size());
    EXPECT_EQ(1, match->game.getRecordedReplayCommands()[0].record.getUnitId());

    // A frame with due replay entries runs no network exchange.
    selection.select(second);
    // This order waits in the requested records while the replay entry for frame 5 goes first.
    commander().tryGiveCommand(&selection, Vec2i(9, 9), nullptr, false);
    // keyFrame takes the frame from the world, so it is set to 5 to make the late entry due.
    match->world.setFrameCount(5);
    keyFrame();
    EXPECT_EQ(Vec2i(4, 4), second->getCurrCommand()->getPos());
    // The order for (9, 9) is still waiting, untouched by the replay frame; it is delayed, not
    // lost.
    EXPECT_EQ(1u, requested().size());
    EXPECT_FALSE(commander().hasReplayCommands());
    EXPECT_EQ(2u, match->game.getRecordedReplayCommands().size());
    // Without "SaveCommandsForReplay" nothing is recorded.
    config.setBool("SaveCommandsForReplay", false, true);
    // No replay entries are left, so this key frame runs the normal exchange and applies the
    // waiting order. The recorded count stays at 2 because saving is now off.
    keyFrame();
    EXPECT_EQ(Vec2i(9, 9), second->getCurrCommand()->getPos());
    EXPECT_EQ(2u, match->game.getRecordedReplayCommands().size());
}

}  // namespace

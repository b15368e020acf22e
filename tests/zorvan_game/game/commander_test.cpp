#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "../type_instances/fixture_match.h"
#include "game/commander.h"
#include "network/network_command.h"
#include "runtime_error_text.h"
#include "type_instances/command.h"

using namespace Zorvan::Game;
using ZorvanTest::errorOf;

namespace {

class CommanderTest : public ZorvanTest::FixtureMatch {
protected:
    void SetUp() override {
        FixtureMatch::SetUp();
        worker = born(1, unitType(north, "worker"), northFaction, Vec2i(4, 4));
        peasant = born(100001, unitType(south, "peasant"), southFaction, Vec2i(10, 10));
        commander.init(&match->world);
    }
    NetworkCommand record(int unitId, const char *commandName, const Vec2i &pos, int unitTypeId, int targetId,
                          int facing) const {
        const CommandType *commandType = command(worker->getType(), commandName);
        return NetworkCommand(&match->world, nctGiveCommand, unitId, commandType->getId(), pos, unitTypeId, targetId,
                              facing, false, 2, 1, 7);
    }

    Commander commander;
    Unit *worker = nullptr;
    Unit *peasant = nullptr;
};

TEST_F(CommanderTest, ARecordBecomesTheCommandItDescribes) {
    const NetworkCommand moveRecord = record(1, "move", Vec2i(6, 7), -1, -1, -1);
    EXPECT_EQ(0, moveRecord.getUnitFactionIndex());
    EXPECT_EQ(-1, moveRecord.getTargetId()) << "no target carries the facing";
    std::unique_ptr<Command> move(commander.buildCommand(&moveRecord));
    EXPECT_EQ(command(worker->getType(), "move"), move->getCommandType());
    EXPECT_EQ(Vec2i(6, 7), move->getPos());
    EXPECT_EQ(Vec2i(6, 7), move->getOriginalPos());
    EXPECT_EQ(2, move->getStateType());
    EXPECT_EQ(1, move->getStateValue());
    EXPECT_EQ(7, move->getUnitCommandGroupId());

    const NetworkCommand attackRecord = record(1, "attack", Vec2i(0, 0), -1, peasant->getId(), 0);
    std::unique_ptr<Command> attack(commander.buildCommand(&attackRecord));
    EXPECT_EQ(peasant, attack->getUnit());

    const UnitType *castle = unitType(north, "castle");
    const NetworkCommand buildRecord = record(1, "build", Vec2i(8, 8), castle->getId(), -1, 3);
    std::unique_ptr<Command> build(commander.buildCommand(&buildRecord));
    EXPECT_EQ(castle, build->getUnitType());
    EXPECT_EQ(3, build->getFacing());
}

TEST_F(CommanderTest, ARecordThatDoesNotFitTheWorldIsRefused) {
    const NetworkCommand missing = record(55, "move", Vec2i(6, 7), -1, -1, -1);
    EXPECT_THAT(errorOf([&] { delete commander.buildCommand(&missing); }), testing::HasSubstr("Can not find unit"));

    // A record made without the world's knowledge of the unit names faction 0.
    const NetworkCommand own = record(1, "move", Vec2i(6, 7), -1, -1, -1);
    const NetworkCommand mismatch(nullptr, nctGiveCommand, peasant->getId(), own.getCommandTypeId(), Vec2i(6, 7), -1,
                                  -1, -1, false, 0, -1, -1);
    EXPECT_THAT(errorOf([&] { delete commander.buildCommand(&mismatch); }),
                testing::HasSubstr("Unit / Faction mismatch"));

    const NetworkCommand unknownType(&match->world, nctGiveCommand, 1, 9999, Vec2i(6, 7), -1, -1, -1, false, 0, -1,
                                     -1);
    EXPECT_THAT(errorOf([&] { delete commander.buildCommand(&unknownType); }), testing::HasSubstr("out of sync"));

    const NetworkCommand badFacing = record(1, "build", Vec2i(8, 8), unitType(north, "castle")->getId(), -1, 4);
    EXPECT_THAT(errorOf([&] { delete commander.buildCommand(&badFacing); }), testing::HasSubstr("< 4"));
}

}  // namespace

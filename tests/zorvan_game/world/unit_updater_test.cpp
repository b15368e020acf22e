/*
 * Checks how units carry out their orders, mostly by driving the match's UnitUpdater by hand and
 * then reading back the unit's front command, its position or its faction's gold. updateUnit
 * advances one unit by a frame and reports a completed cycle, updateUnitCommand takes a single
 * decision, and runUntil moves all factions through whole world frames. Further tests compare the
 * saved node, the synchronisation log and the attack start log with expected text. The sound tests
 * install a player that only counts, and share one counter that has to be reset before each
 * measurement.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runtime_error_text.h"
#include "types/attack_skill_type.h"
#include "types/projectile_type.h"
#include "types/unit_type.h"
#include "updater_match.h"
#include "game/game_camera.h"
#include "graphics/projectile_particle_system.h"
#include "sound/sound_player.h"
#include "sound/sound_factory.h"
#include "sound/sound_renderer.h"
#include "temp_dir.h"
#include "types/build_command_type.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/particle_damager.h"
#include "world/surface_cell.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;
using ZorvanTest::errorOf;

namespace {

class UnitUpdaterTest : public ZorvanTest::UpdaterMatch {
protected:
    // Frames of updateUnit alone until the unit's cycle completes.
    int framesToCompleteCycle(Unit *u, int limit = 400) {
        // Frames count from 1, so a positive result means that the cycle ended. The -1 returned
        // after the limit is the reason why callers assert a result above 0.
        for (int frame = 1; frame <= limit; ++frame) {
            if (updater()->updateUnit(u)) {
                return frame;
            }
        }
        return -1;
    }
    // hasAnyCommand is asked first, so a unit left without orders counts as not moving. A stop
    // order that follows the move counts the same, and either one ends a runUntil wait.
    static bool isMoving(const Unit *u) {
        return u->hasAnyCommand() && u->getCurrCommand()->getCommandType()->getClass() == ccMove;
    }
};

TEST_F(UnitUpdaterTest, AnIdleUnitTakesAStopOrderAtItsFirstCompletedCycleAndASiteNever) {
    Unit *knight = unit(1, northFaction, "knight", Vec2i(2, 2));
    ASSERT_FALSE(knight->hasAnyCommand());
    // Within the cycle nothing is decided.
    EXPECT_FALSE(updater()->updateUnit(knight));
    EXPECT_FALSE(knight->hasAnyCommand());
    ASSERT_GT(framesToCompleteCycle(knight), 0);
    ASSERT_TRUE(knight->hasAnyCommand());
    EXPECT_EQ(ccStop, knight->getCurrCommand()->getCommandType()->getClass());

    // Uses place and not unit(), which gives a finished unit, and sets the skill of a building
    // under construction by hand.
    Unit *site = match->place(2, unitType(north, "castle"), northFaction, Vec2i(8, 8));
    site->setCurrSkill(scBeBuilt);
    for (int frame = 0; frame < 200; ++frame) {
        updater()->updateUnit(site);
    }
    EXPECT_FALSE(site->hasAnyCommand()) << "a unit still being built stays without orders";
}

TEST_F(UnitUpdaterTest, AMoveWalksCellByCellCarryingItsCellsAndFinishesOnArrival) {
    Unit *knight = unit(1, northFaction, "knight", Vec2i(1, 1));
    order(knight, "move", Vec2i(9, 5));
    // runUntil returns the limit itself when the move never ends, so a count below 2000 shows that
    // it did.
    const int frames = runUntil([&] { return !isMoving(knight); }, 2000);
    EXPECT_LT(frames, 2000);
    EXPECT_EQ(Vec2i(9, 5), knight->getPos());
    // The knight's cells came along: its footprint at (9, 5) and none at its start.
    EXPECT_EQ(knight, match->map()->getCell(9, 6)->getUnit(fLand));
    EXPECT_EQ(knight, match->map()->getCell(10, 5)->getUnit(fLand));
    EXPECT_EQ(nullptr, match->map()->getCell(1, 1)->getUnit(fLand));
}

TEST_F(UnitUpdaterTest, AMoveWhoseTargetLeftGoesOnToItsOwnPosition) {
    Unit *knight = unit(1, northFaction, "knight", Vec2i(1, 1));
    Unit *peasant = unit(2, southFaction, "peasant", Vec2i(12, 12));
    knight->giveCommand(new Command(command(knight->getType(), "move"), peasant));
    // Read while the target is still alive. The knight has to end up here once the command can no
    // longer follow the peasant.
    const Vec2i ownPos = knight->getCurrCommand()->getPos();
    // The peasant leaves the match.
    match->map()->releaseUnitCells(peasant, peasant->getPos(), false);
    // The map's cells and the faction's list let go of the peasant before the delete; otherwise a
    // later frame could reach freed memory through them.
    southFaction->removeUnit(peasant);
    delete peasant;
    runUntil([&] { return !isMoving(knight); }, 3000);
    EXPECT_EQ(ownPos, knight->getPos());
}

TEST_F(UnitUpdaterTest, AStoppedFighterAttacksWhatItSeesAndAStoppedCivilianRunsAway) {
    Unit *knight = unit(1, northFaction, "knight", Vec2i(2, 2));
    Unit *peasant = unit(2, southFaction, "peasant", Vec2i(6, 4));
    order(knight, "stop", Vec2i(0, 0));
    // The index -1 asks for the deciding pass, which may replace the order at once. The indexes 0
    // and 7 used in the next test leave the orders as they are.
    updater()->updateUnitCommand(knight, -1);
    ASSERT_TRUE(knight->hasAnyCommand());
    EXPECT_EQ(ccAttack, knight->getCurrCommand()->getCommandType()->getClass());
    EXPECT_EQ(peasant->getPos(), knight->getCurrCommand()->getPos());

    // The peasant has no attack: it flees to the knight's position mirrored
    // through its own.
    order(peasant, "stop", Vec2i(0, 0));
    updater()->updateUnitCommand(peasant, -1);
    ASSERT_TRUE(peasant->hasAnyCommand());
    EXPECT_EQ(ccMove, peasant->getCurrCommand()->getCommandType()->getClass());
    // Each axis gives 2 * own - enemy: 2 * 6 - 2 = 10 and 2 * 4 - 2 = 6. The peasant still stands
    // at (6, 4), since only decisions were taken and no frame was run.
    EXPECT_EQ(Vec2i(10, 6), peasant->getCurrCommand()->getPos());
}

TEST_F(UnitUpdaterTest, TheWorkersPassOnlyPreparesMovesAndChangesNoUnit) {
    Unit *knight = unit(1, northFaction, "knight", Vec2i(2, 2));
    Unit *peasant = unit(2, southFaction, "peasant", Vec2i(6, 4));
    order(knight, "attack", Vec2i(12, 12));
    order(peasant, "stop", Vec2i(0, 0));
    // The generator's last number reveals a draw. A draw made on a worker thread could make the
    // random sequence depend on thread timing, so it has to be the same after the pass.
    const int32_t knightDraws = knight->getRandom()->getLastNumber();
    const Vec2i knightTarget = knight->getTargetPos();
    // An index of 0 or more selects the worker's pass. From these same positions the peasant flees
    // under -1, so its unchanged stop order is a real check.
    for (int frameIndex : {0, 7}) {
        updater()->updateUnitCommand(knight, frameIndex);
        updater()->updateUnitCommand(peasant, frameIndex);
    }
    EXPECT_EQ(knightTarget, knight->getTargetPos());
    EXPECT_EQ(ccAttack, knight->getCurrCommand()->getCommandType()->getClass());
    EXPECT_EQ(ccStop, peasant->getCurrCommand()->getCommandType()->getClass());
    EXPECT_EQ(knightDraws, knight->getRandom()->getLastNumber());
    EXPECT_EQ(0, updater()->getAttackWarningCount());
}

// Out of energy: the order being carried out is refunded and dropped, not
// the last one queued; a hold position is given again when it can be held.
TEST_F(UnitUpdaterTest, RunningOutOfEnergyDropsTheFrontOrderAndGivesBackAHoldPosition) {
    // The fixture tree gives the archer's move an energy cost of 3, so the move can no longer be
    // paid for once the energy is set to 0.
    Unit *archer = unit(1, northFaction, "archer", Vec2i(2, 2));
    Unit *peasant = unit(2, southFaction, "peasant", Vec2i(12, 12));
    order(archer, "move", Vec2i(1, 9));
    // The final true asks for queueing, which keeps the move in front. As the two orders differ in
    // class, the survivor tells which end of the list was dropped.
    ASSERT_EQ(crSuccess, archer->giveCommand(new Command(command(archer->getType(), "attack"), peasant), true).code);
    ASSERT_EQ(2, archer->getCommandSize());
    archer->setEp(0);
    ASSERT_GT(framesToCompleteCycle(archer), 0);
    ASSERT_EQ(1, archer->getCommandSize());
    EXPECT_EQ(ccAttack, archer->getCurrCommand()->getCommandType()->getClass()) << "the queued order stays";

    Unit *holder = unit(3, northFaction, "archer", Vec2i(2, 8));
    order(holder, "hold_and_shoot", Vec2i(0, 0));
    holder->setEp(0);
    ASSERT_GT(framesToCompleteCycle(holder), 0);
    ASSERT_EQ(1, holder->getCommandSize());
    EXPECT_EQ("hold_and_shoot", holder->getCurrCommand()->getCommandType()->getName(false));
    EXPECT_EQ(scStop, holder->getCurrSkill()->getClass());
}

TEST_F(UnitUpdaterTest, CancellingTheCurrentOrderRefundsItAndKeepsTheQueueBehindIt) {
    Unit *castle = unit(1, northFaction, "castle", Vec2i(2, 2));
    // A worker costs 50 gold, taken when the order is given: 500 - 2 * 50 = 400. Each cancelled
    // order returns its 50, giving 450 and then 500.
    ASSERT_EQ(500, amount(northFaction, "gold"));
    order(castle, "produce_worker", Vec2i(5, 5));
    order(castle, "produce_worker", Vec2i(5, 5));
    ASSERT_EQ(400, amount(northFaction, "gold"));
    // Kept for its address only, as the command may be gone after the cancel. Both commands
    // existed at the same time, so their addresses are sure to differ.
    const Command *front = castle->getCurrCommand();
    EXPECT_EQ(crSuccess, castle->cancelCurrCommand());
    EXPECT_EQ(450, amount(northFaction, "gold"));
    ASSERT_EQ(1, castle->getCommandSize());
    EXPECT_NE(front, castle->getCurrCommand());
    // cancelCommand still takes the last one, as queueing needs.
    EXPECT_EQ(crSuccess, castle->cancelCommand());
    EXPECT_EQ(500, amount(northFaction, "gold"));
    EXPECT_EQ(crFailUndefined, castle->cancelCurrCommand());
}

TEST_F(UnitUpdaterTest, TheSavedNodeKeepsTheWarningRangeAndABrokenOneFailsClearly) {
    Shared::Xml::XmlNode world("World");
    updater()->saveGame(&world);
    const Shared::Xml::XmlNode *node = world.getChild("UnitUpdater");
    // Compared as a string, so the number format with its six decimals is checked along with the
    // value.
    EXPECT_EQ("50.000000", node->getAttribute("attackWarnRange")->getValue());

    Shared::Xml::XmlNode changed("World");
    changed.addChild("UnitUpdater")->addAttribute("attackWarnRange", "12.500000");
    updater()->loadGame(&changed);
    EXPECT_FLOAT_EQ(12.5f, updater()->getAttackWarnRange());

    // A node can be broken in two ways: the UnitUpdater child is missing, or it is there without
    // the attackWarnRange attribute. Both have to throw and not quietly keep a range.
    Shared::Xml::XmlNode empty("World");
    EXPECT_THROW(updater()->loadGame(&empty), talvor_runtime_error);
    Shared::Xml::XmlNode noRange("World");
    noRange.addChild("UnitUpdater");
    EXPECT_THROW(updater()->loadGame(&noRange), talvor_runtime_error);
}

TEST_F(UnitUpdaterTest, AnotherPathFinderTypeIsRefused) {
    // SetUp has already bound the match's own updater, so the changed setting matters only to the
    // fresh one initialised here.
    match->game.getGameSettings()->setPathFinderType(1);
    UnitUpdater other;
    EXPECT_EQ("detected unsupported pathfinder type!", errorOf([&] { other.init(&match->game); }));
    EXPECT_EQ(nullptr, other.getPathFinder());
}

TEST_F(UnitUpdaterTest, AStepErrorLeavesAsARuntimeErrorWithItsMessage) {
    Unit *knight = unit(1, northFaction, "knight", Vec2i(2, 2));
    // The knight was given no order, and the steps are called directly, past updateUnitCommand, so
    // each of them meets the missing command itself.
    EXPECT_EQ("command == NULL", errorOf([&] { updater()->updateMove(knight, -1); }));
    EXPECT_EQ("command == NULL", errorOf([&] { updater()->updateStop(knight, -1); }));
    EXPECT_EQ("command == NULL", errorOf([&] { updater()->updateAttackStopped(knight, -1); }));
}

// The world-synchronisation log of a test, on while the object lives.
class SynchLog {
public:
    // Switching on here and off in the destructor keeps the setting from leaking into later tests,
    // even when a failed ASSERT leaves the test early.
    explicit SynchLog(const std::string &path) : path(path) { switchTo(path); }
    ~SynchLog() { switchTo(""); }
    std::string text() {
        // Closed before the file is read, so that lines still held by an open stream are not
        // missed.
        SystemFlags::Close();
        return ZorvanTest::readFileBytes(path);
    }

private:
    // One string carries both settings: a path enables the log and names its file, while an empty
    // string disables it and clears the name.
    static void switchTo(const std::string &file) {
        Shared::Util::SystemFlagsType &record = SystemFlags::getFlagsForType(SystemFlags::debugWorldSynch);
        record.enabled = !file.empty();
        record.logFilePath = file;
    }
    std::string path;
};

TEST_F(UnitUpdaterTest, TheStepsWriteWhatADesyncHuntReadsToTheSynchronisationLog) {
    // Each unit stands for one kind of step: the knight moves, the builder builds, the first
    // castle produces, the second researches, the archer morphs and the mender repairs.
    Unit *knight = unit(1, northFaction, "knight", Vec2i(1, 1));
    Unit *builder = unit(2, northFaction, "worker", Vec2i(1, 10));
    Unit *castle = unit(3, northFaction, "castle", Vec2i(12, 1));
    Unit *school = unit(4, northFaction, "castle", Vec2i(12, 8));
    Unit *archer = unit(5, northFaction, "archer", Vec2i(6, 13));
    Unit *mender = unit(6, northFaction, "worker", Vec2i(9, 1));
    order(knight, "move", Vec2i(9, 5));
    // The order also needs the type of the building, which the order() helper has no parameter
    // for.
    const CommandResult build = builder->giveCommand(
        new Command(command(builder->getType(), "build"), Vec2i(4, 10), unitType(north, "tower"), 0));
    ASSERT_EQ(crSuccess, build.code) << build.text;
    order(castle, "produce_worker", Vec2i(0, 0));
    order(school, "research_sharp_arrows", Vec2i(0, 0));
    order(archer, "become_knight", archer->getPos());
    // The damage gives the mender something to repair; the castle goes on producing meanwhile.
    castle->decHp(100);
    orderOn(mender, "repair", castle);

    // Opened after the orders are given, so the text holds only what is written from here on.
    SynchLog log(root.file("synch.log"));
    // The predicate never holds, so exactly 120 frames run.
    runUntil([] { return false; }, 120);
    const std::string text = log.text();
    // These are fragments to search for, not whole lines. The first one holds the move's target
    // (9, 5) and the knight's id 1.
    for (const char *entry :
         {"[updateMove] pos [x [9] y [5]] unit [1 - ", "[updateMove] tsValue [1]", "[updateBuild] ",
          "[updateBuild] unit->getPos() [x [", "[updateBuild] tsValue: 1", "[updateProduce] ", "[updateUpgrade] ",
          "[updateMorph] ", "[updateRepair] "}) {
        EXPECT_NE(std::string::npos, text.find(entry)) << entry;
    }
}

TEST(UnitUpdaterAttackStartLog, TheLogIsThePrintfFormOfItsValues) {
    // The log enters unit checksums and saved games: it must read exactly as
    // the printf form it replaced, ties (0.0078125) rounding to even,
    // negatives, huge values and what is no number included.
    std::vector<float> values = {0.0f, -0.0f, 1.0f, 0.5f, 0.999999f, 0.0078125f, 0.0234375f, 2.5e-7f, 5e-7f,
                                 -0.3f, 123456.789f, 3.4e38f, -1e-30f, std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    // And progress values as the skills make them, plus spread bit patterns.
    for (int i = 0; i <= 2000; ++i) {
        // The values run from 0 to exactly 1 at i = 1999 and end slightly above 1 at i = 2000.
        values.push_back(static_cast<float>(i) / 1999.0f);
    }
    // Starts at the smallest positive float and stops before 0x7f800000, the pattern of infinity.
    // The stride yields 28688 finite values, from the tiniest to the largest magnitudes.
    for (uint32_t bits = 0x00000001u; bits < 0x7f800000u; bits += 0x00012345u) {
        float value;
        // Copies the bit pattern. A numeric conversion would turn the integer 1 into 1.0 and never
        // reach the tiny values.
        std::memcpy(&value, &bits, sizeof(value));
        values.push_back(value);
    }
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float low = values[i];
        // The multipliers mix the list so that one line combines unlike numbers. For i = 0, low is
        // values[0] = 0, high is values[3] = 0.5 and start is values[5] = 0.0078125.
        const float high = values[(i * 7 + 3) % values.size()];
        const float start = values[(i * 13 + 5) % values.size()];
        const bool now = i % 2 == 0;
        char expected[8096];
        // Each float widens to double without loss, so a tie stays a tie: 0.0078125 prints as
        // 0.007812 and 0.0234375 as 0.023438.
        std::snprintf(expected, sizeof(expected),
                      "attackStartTime = %f, lastAnimProgress = %f, animProgress = %f startAttackParticleSystemNow = %d",
                      start, low, high, now ? 1 : 0);
        // The text is not cleared between rounds, so the writer has to replace the old content;
        // appending would fail at the second value.
        UnitUpdater::writeAttackStartLog(text, start, low, high, now);
        ASSERT_EQ(expected, text) << i;
    }
}

}  // namespace

namespace {

// Kept outside the player because the factory hands players out and the tests hold no pointer to
// them.
int skillSoundsPlayed = 0;

// Counts the effect sounds the units start.
class CountingPlayer : public Shared::Sound::SoundPlayer {
public:
    bool init(const Shared::Sound::SoundPlayerParams *) override { return initOk = true; }
    void end() override {}
    void play(Shared::Sound::StrSound *, int64_t) override {}
    // Only static sounds count. The streamed overload above does nothing, so streams cannot
    // disturb the number.
    void play(Shared::Sound::StaticSound *, bool) override { ++skillSoundsPlayed; }
    void stop(Shared::Sound::StrSound *, int64_t) override {}
    void stopAllSounds(int64_t) override {}
    void updateStreams() override {}
};

class CountingFactory : public Shared::Sound::SoundFactory {
public:
    Shared::Sound::SoundPlayer *newSoundPlayer() override { return new CountingPlayer(); }
};

// A knight whose standing skill sounds at the start of every cycle.
class UnitSoundTest : public UnitUpdaterTest {
protected:
    void SetUp() override {
        // The base goes first: it loads the tree, calling the patchUnitType below on the way, and
        // builds the match. The buffer settings are then in place before initPlayer runs.
        UnitUpdaterTest::SetUp();
        gameConfig().setString("SoundStaticBuffers", "4", true);
        gameConfig().setString("SoundStreamingBuffers", "2", true);
        SoundRenderer::getInstance().initPlayer(&factory);
    }
    void TearDown() override {
        // The renderer is cleaned up while the factory and the match still exist, in the reverse
        // order of SetUp.
        SoundRenderer::getInstance().cleanup();
        UnitUpdaterTest::TearDown();
    }
    void patchUnitType(const std::string &fileName, std::string &text) override {
        if (fileName == "knight.xml") {
            // The skill's name element is the anchor for the insertion. If its spelling changed,
            // replaceAll would find nothing and the camera beside the knight would hear no sound.
            replaceAll(text, "<name value=\"stop_skill\" />",
                       "<name value=\"stop_skill\" /><anim-speed value=\"300\" />"
                       "<sound enabled=\"true\" start-time=\"0.0\">"
                       "<sound-file path=\"sounds/clash.wav\" /></sound>");
        }
    }
    // The sounds of the knight's next few cycles with the camera there.
    int soundsHeardFrom(Unit *knight, const Shared::Graphics::Vec3f &camera) {
        match->game.getGameCamera()->setPos(camera);
        skillSoundsPlayed = 0;
        for (int frame = 0; frame < 200; ++frame) updater()->updateUnit(knight);
        return skillSoundsPlayed;
    }

    CountingFactory factory;
};

}  // namespace

TEST_F(UnitSoundTest, ASkillsSoundIsHeardFromTheMatchsCameraNotFromTheMapsCorner) {
    Unit *knight = unit(1, northFaction, "knight", Vec2i(2, 2));
    // Only what the player's team sees is heard.
    match->world.getMap()->getSurfaceCell(Map::toSurfCoords(knight->getPos()))->setVisible(0, true);
    const Shared::Graphics::Vec3f beside = knight->getCurrMidHeightVector() + Shared::Graphics::Vec3f(0, 10, 5);
    EXPECT_GT(soundsHeardFrom(knight, beside), 0) << "a camera beside the knight hears it";
    // With the corner as the listener, the knight at (2, 2) would be close by and still be heard.
    // The positive count before it shows that this zero is not just a silent knight.
    EXPECT_EQ(0, soundsHeardFrom(knight, Shared::Graphics::Vec3f(400.0f, 10.0f, 400.0f)))
        << "a camera far from the knight, which stands at the map's corner, does not";
}

TEST_F(UnitSoundTest, AProjectilesHitIsHeardFromTheMatchsCameraNotFromTheMapsCorner) {
    Unit *archer = unit(1, northFaction, "archer", Vec2i(2, 2));
    Unit *peasant = unit(2, southFaction, "peasant", Vec2i(5, 2));
    const auto *shoot = dynamic_cast<const Zorvan::Game::AttackSkillType *>(
        skill(archer, "shoot_skill"));
    // The pointer is null for a skill of another kind, and also when skill() finds no such name.
    // Stopping here protects the dereference that follows.
    ASSERT_NE(nullptr, shoot);
    const Zorvan::Game::ProjectileType *arrow = shoot->getProjectileTypes()[0];  // the one with hit sounds
    const auto hitsHeardFrom = [&](const Shared::Graphics::Vec3f &camera) {
        match->game.getGameCamera()->setPos(camera);
        skillSoundsPlayed = 0;
        // A plain local is enough for the flight, but the damager has to come from new, because it
        // deletes itself during update. It must not be used after that call.
        Shared::Graphics::ProjectileParticleSystem flight(10);
        auto *damager = new Zorvan::Game::ParticleDamager(archer, shoot, arrow, updater(),
                                                          match->game.getGameCamera(), peasant->getPos(),
                                                          Zorvan::Game::fLand);
        flight.setObserver(damager);
        damager->update(&flight);  // the arrow arrives; the damager deletes itself
        return skillSoundsPlayed;
    };
    const Shared::Graphics::Vec3f beside = archer->getCurrMidHeightVector() + Shared::Graphics::Vec3f(0, 10, 5);
    EXPECT_GT(hitsHeardFrom(beside), 0) << "a camera beside the archer hears the hit";
    EXPECT_EQ(0, hitsHeardFrom(Shared::Graphics::Vec3f(400.0f, 10.0f, 400.0f)))
        << "a camera far from the archer, which stands at the map's corner, does not";
}

// A unit's synchronisation diagnostics: its checksum covers what peers must
// share and nothing else, its world-synch log drops repeated entries and
// queues a worker's for the main thread, and its text dump leaves out in
// checksum mode what peers need not share.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "fixture_match.h"
#include "platform/sdl/thread.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "util/system_flags.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using Shared::Util::SystemFlags;

namespace {

class UnitSynchTest : public ZorvanTest::FixtureMatch {
protected:
    void SetUp() override {
        FixtureMatch::SetUp();
        Shared::Platform::setMainThreadId();
        knight = born(1, unitType(north, "knight"), northFaction, Vec2i(4, 4));
    }
    void TearDown() override {
        logTo("");
        match->game.setFlagTypes1(0);
        FixtureMatch::TearDown();
    }

    // Switches the world-synch log to that file (off for an empty path).
    void logTo(const std::string &path) {
        Shared::Util::SystemFlagsType &record = SystemFlags::getFlagsForType(SystemFlags::debugWorldSynch);
        record.enabled = !path.empty();
        record.logFilePath = path;
    }
    std::string logText() {
        SystemFlags::Close();
        return ZorvanTest::readFileBytes(logPath);
    }
    static int count(const std::string &text, const std::string &what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }

    Unit *knight = nullptr;
    std::string logPath = root.file("synch.log");
};

TEST_F(UnitSynchTest, TheChecksumCoversWhatPeersShareAndNothingElse) {
    const uint32_t start = knight->getCRC().getSum();
    EXPECT_EQ(start, knight->getCRC().getSum()) << "the same state, the same sum";
    // The view of the unit is the player's own.
    knight->resetHighlight();
    knight->setScreenPos(Shared::Graphics::Vec3f(120.0f, 40.0f, 0.5f));
    EXPECT_EQ(start, knight->getCRC().getSum());

    // Each simulated value changes it.
    knight->setHp(knight->getHp() - 1);
    const uint32_t hurt = knight->getCRC().getSum();
    EXPECT_NE(start, hurt);
    knight->setLastStuckPos(Vec2i(3, 3));
    const uint32_t stuck = knight->getCRC().getSum();
    EXPECT_NE(hurt, stuck);
    ASSERT_EQ(crSuccess, knight->giveCommand(new Command(command(knight->getType(), "move"), Vec2i(9, 9))).code);
    const uint32_t ordered = knight->getCRC().getSum();
    EXPECT_NE(stuck, ordered);
    knight->getRandom()->randRange(0, 10);
    const uint32_t drawn = knight->getCRC().getSum();
    EXPECT_NE(ordered, drawn) << "the unit's generator is shared";

    // The cell of the last harvest hit counts, the bad-target rule's note
    // of the target does not; clearing the caches forgets the cell.
    const Vec2i target(6, 6);
    knight->setLastHarvestResourceTarget(&target);
    EXPECT_EQ(drawn, knight->getCRC().getSum());
    knight->setLastHarvestedResourcePos(target);
    EXPECT_NE(drawn, knight->getCRC().getSum());
    knight->clearCaches();
    EXPECT_EQ(Vec2i(0, 0), knight->getLastHarvestedResourcePos());
    EXPECT_EQ(drawn, knight->getCRC().getSum());
}

TEST_F(UnitSynchTest, AnOffLogChangesNothingAndARepeatedEntryIsWrittenOnce) {
    knight->writeSynchLog(__FILE__, 10, "before");
    logTo(logPath);
    // The first entry after the log came on is written: the off call kept
    // nothing of it.
    knight->writeSynchLog(__FILE__, 10, "before");
    knight->writeSynchLog(__FILE__, 10, "before");
    knight->writeSynchLog(__FILE__, 11, "before");
    knight->writeSynchLog(__FILE__, 11, "");
    const std::string text = logText();
    EXPECT_EQ(3, count(text, "----------------------------------- START [FRAME "));
    EXPECT_EQ(3, count(text, "------------------------------------ END [FRAME "));
    EXPECT_EQ(2, count(text, "[unit_synch_test.cpp::11]\n"));
    EXPECT_EQ(2, count(text, "before FrameCount ["));
    // No source: the data line follows the file and line at once.
    EXPECT_EQ(1, count(text, "[unit_synch_test.cpp::11]\nFrameCount [")) << text;
    EXPECT_EQ(3, count(text, "Unit = 1 [")) << text;
    EXPECT_NE(std::string::npos, text.find("START [FRAME 0 UNIT: 1 - knight] "
                                           "------------------------------------------------\n"));
}

TEST_F(UnitSynchTest, AWorkersEntriesWaitForTheMainThread) {
    logTo(logPath);
    std::thread([&] { knight->writeSynchLogFromThread(__FILE__, 20, "worker"); }).join();
    EXPECT_EQ(0, count(logText(), "worker FrameCount")) << "nothing written from the worker";
    logTo(logPath);
    northFaction->flushWorldSynchThreadedLog();
    EXPECT_EQ(1, count(logText(), "[unit_synch_test.cpp::20]\nworker FrameCount ["));
}

TEST_F(UnitSynchTest, TheDumpLeavesOutInChecksumModeWhatPeersNeedNotShare) {
    knight->setLastStuckPos(Vec2i(3, 5));
    const std::string full = knight->toString(false);
    const std::string crc = knight->toString(true);
    for (const char *shared : {"id = 1 name [knight][", "\nFactionIndex = 0\n", "teamIndex = 0\n", " hp = ",
                               " pos = x [4] y [4]", "Command count = 0\n", "lastStuckPos = x [3] y [5]\n",
                               "factionName = northmen\n", "currSkill = "}) {
        EXPECT_NE(std::string::npos, full.find(shared)) << shared << "\n" << full;
        EXPECT_NE(std::string::npos, crc.find(shared)) << shared << "\n" << crc;
    }
    for (const char *own : {"thisFaction = 1\n", "control = ", " animProgress = ", " highlight = ", " rotation = "}) {
        EXPECT_NE(std::string::npos, full.find(own)) << own;
        EXPECT_EQ(std::string::npos, crc.find(own)) << own;
    }
    // The hit records are kept only while the match checks synchronisation.
    knight->addNetworkCRCDecHp("hit 1");
    EXPECT_EQ(std::string::npos, knight->toString(true).find("getNetworkCRCDecHpList() = "));
    match->game.setFlagTypes1(8);
    knight->addNetworkCRCDecHp("hit 2");
    EXPECT_NE(std::string::npos, knight->toString(true).find("getNetworkCRCDecHpList() = hit 2 \n"));
}

// An attacking frame stores its attack particle check; the text that the
// checksum, the dump and the saved game hold is written from the latest
// frame's values when first read, and a text set as a load sets it wins
// over a frame stored before it.
TEST_F(UnitSynchTest, TheAttackParticleCheckIsTheLatestAttackingFrames) {
    EXPECT_EQ("", knight->getNetworkCRCParticleLogInfo());
    const uint32_t none = knight->getCRC().getSum();
    char expected[256];
    std::snprintf(expected, sizeof(expected),
                  "attackStartTime = %f, lastAnimProgress = %f, animProgress = %f startAttackParticleSystemNow = %d",
                  0.5, 0.2f, 0.3f, 1);

    knight->setAttackStartLog(0.5f, 0.1f, 0.2f, false);
    knight->setAttackStartLog(0.5f, 0.2f, 0.3f, true);
    const uint32_t attacked = knight->getCRC().getSum();
    EXPECT_NE(none, attacked);
    EXPECT_EQ(expected, knight->getNetworkCRCParticleLogInfo());
    knight->setNetworkCRCParticleLogInfo(expected);
    EXPECT_EQ(attacked, knight->getCRC().getSum()) << "the same sum as the text itself";

    knight->setAttackStartLog(0.25f, 0.0f, 0.5f, true);
    knight->setNetworkCRCParticleLogInfo("loaded");
    EXPECT_EQ("loaded", knight->getNetworkCRCParticleLogInfo());

    knight->setAttackStartLog(0.5f, 0.2f, 0.3f, true);
    EXPECT_NE(std::string::npos, knight->toString(true).find(std::string("networkCRCParticleLogInfo = ") + expected))
        << knight->toString(true);
    knight->setAttackStartLog(0.5f, 0.2f, 0.3f, true);
    Shared::Xml::XmlNode saved("Faction");
    knight->saveGame(&saved);
    EXPECT_EQ(expected, saved.getChild("Unit")->getAttribute("networkCRCParticleLogInfo")->getValue());
}

}  // namespace

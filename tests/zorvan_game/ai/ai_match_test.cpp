// Computer players of the four levels play whole matches headless on the
// game's own maps: they harvest, build, produce, upgrade, scout, defend and
// attack until one side is defeated or the frame cap is reached, and the
// per-frame world checksums of a match are the same with the AI threads on
// as with every AI stepped inline, and are the committed golden sequence that
// every build (optimised or not, with the sanitizers or without) reproduces.
//
// After an intended change of what the computer players or the simulation
// do, write the golden file anew with
//     ZORVAN_WRITE_GOLDEN=1 build/dev/tests/t_zorvan_game_ai --gtest_filter="AiMatchTest.*"
// and commit tests/zorvan_game/world/golden/ai_match_crc.txt with the change.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../data/demo_content_fixture.h"
#include "../world/golden_sequence.h"
#include "ai/ai_interface.h"
#include "ai_match.h"
#include "temp_dir.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/upgrade_manager.h"
#include "types/faction_type.h"
#include "types/unit_type.h"
#include "world/map.h"

using namespace Zorvan::Game;

namespace {

// What the computer players of a match did, from the world and their logs.
struct Deeds {
    bool harvested = true;  // every one of them
    bool built = true;
    bool produced = true;
    bool upgraded = false;  // some of them
    bool scouted = false;
    bool defended = false;
    bool attacked = false;
};

// How the units of one faction died and when it lost, watched frame by frame.
struct FactionFate {
    int killed = 0;   // by an attack or an attack boost
    int starved = 0;  // by the consumable upkeep
    int otherDeaths = 0;
    int defeatFrame = -1;  // -1: never defeated
};

// The per-frame checksums of a match and what its players did.
struct MatchRun {
    std::vector<uint32_t> frameCRCs;
    Deeds deeds;
    std::vector<FactionFate> fates;
    // One side is left: every other faction has lost.
    bool endedWithWinner = false;
};

std::ostream &operator<<(std::ostream &out, const MatchRun &run) {
    for (std::size_t f = 0; f < run.fates.size(); ++f) {
        const FactionFate &fate = run.fates[f];
        out << "\n  faction " << f << ": killed " << fate.killed << ", starved " << fate.starved << ", other deaths "
            << fate.otherDeaths << ", defeated at frame " << fate.defeatFrame;
    }
    return out << "\n  frames played " << run.frameCRCs.size();
}

class AiMatchTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ZorvanTest::setUpDemoContentGame(); }

    // Plays the match until one side is defeated or maxFrames have run.
    MatchRun play(const std::string &map, const std::vector<ControlType> &players, bool threads, int maxFrames,
                  int extraStartingResources) {
        ZorvanTest::AiMatch::Setup setup;
        setup.sourceDir = ZorvanTest::demoDataRoot();
        setup.map = map;
        setup.players = players;
        setup.aiThreads = threads;
        // Level 2 logs the attacks and scout patrols the checks read.
        setup.aiLogLevel = 2;
        // ZORVAN_AI_MATCH_LOG_DIR (a folder ending in '/') keeps the computer
        // players' logs of the match there, to follow a match that went wrong.
        const char *keptLogs = std::getenv("ZORVAN_AI_MATCH_LOG_DIR");
        setup.logFolder = keptLogs != nullptr ? keptLogs : logs.path();
        setup.extraStartingResources = extraStartingResources;
        MatchRun run;
        {
            ZorvanTest::AiMatch match(setup);
            World *world = match.getWorld();
            std::vector<int> startBuildings;
            for (int f = 0; f < world->getFactionCount(); ++f) {
                startBuildings.push_back(buildingCount(world->getFaction(f)));
            }
            std::vector<bool> built(players.size(), false);
            run.fates.resize(players.size());
            std::set<int> deadSeen;
            for (int frame = 0; frame < maxFrames && match.undefeatedFactionCount() > 1; ++frame) {
                match.step();
                run.frameCRCs.push_back(world->getFrameCRC());
                for (int f = 0; f < world->getFactionCount(); ++f) {
                    const Faction *faction = world->getFaction(f);
                    run.deeds.upgraded = run.deeds.upgraded || finishedUpgradeCount(faction) > 0;
                    built[f] = built[f] || buildingCount(faction) > startBuildings[f];
                    FactionFate &fate = run.fates[static_cast<std::size_t>(f)];
                    tallyDeaths(faction, deadSeen, fate);
                    if (fate.defeatFrame < 0 && world->factionLostGame(f)) {
                        fate.defeatFrame = frame + 1;
                    }
                }
            }
            run.endedWithWinner = match.undefeatedFactionCount() == 1;
            for (int f = 0; f < world->getFactionCount(); ++f) {
                run.deeds.harvested = run.deeds.harvested && world->getStats()->getResourcesHarvested(f) > 0;
                run.deeds.produced = run.deeds.produced && world->getStats()->getUnitsProduced(f) > 0;
                run.deeds.built = run.deeds.built && built[f];
                homes.push_back(match.getAiInterface(f)->getHomePosition());
                logPaths.push_back(match.getAiInterface(f)->getLogFilePath());
            }
        }
        // The logs are complete once the computer players are gone.
        for (std::size_t f = 0; f < logPaths.size(); ++f) {
            readAttacksAndScouts(logPaths[f], homes[f], run.deeds);
        }
        homes.clear();
        logPaths.clear();
        return run;
    }

    static int buildingCount(const Faction *faction) {
        int count = 0;
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            count += faction->getUnit(i)->getType()->isOfClass(ucBuilding) ? 1 : 0;
        }
        return count;
    }

    static int finishedUpgradeCount(const Faction *faction) {
        int count = 0;
        for (int u = 0; u < faction->getType()->getUpgradeTypeCount(); ++u) {
            count += faction->getUpgradeManager()->isUpgraded(faction->getType()->getUpgradeType(u)) ? 1 : 0;
        }
        return count;
    }

    // A dead unit stays in its faction's list while it falls, so each death
    // is seen on some frame before the unit goes.
    static void tallyDeaths(const Faction *faction, std::set<int> &deadSeen, FactionFate &fate) {
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            const Unit *unit = faction->getUnit(i);
            if (unit->isAlive() || !deadSeen.insert(unit->getId()).second) {
                continue;
            }
            const int cause = unit->getCauseOfDeath();
            int &tally = cause == Unit::causeStarvation ? fate.starved
                         : cause == Unit::causeAttack || cause == Unit::causeAttackBoost ? fate.killed
                                                                                          : fate.otherDeaths;
            ++tally;
        }
    }

    // A massive attack on an enemy near home defends it; one farther away
    // attacks.
    static void readAttacksAndScouts(const std::string &path, const Vec2i &home, Deeds &deeds) {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            const std::size_t at = line.find("Massive attack to pos: ");
            int x = 0;
            int y = 0;
            if (at != std::string::npos && std::sscanf(line.c_str() + at, "Massive attack to pos: %d, %d", &x, &y) == 2) {
                const bool nearHome = Map::cellDistance(Vec2i(x, y), home) < 25.0f;
                deeds.defended = deeds.defended || nearHome;
                deeds.attacked = deeds.attacked || !nearHome;
            }
            deeds.scouted = deeds.scouted || line.find("Scout patrol sent to: ") != std::string::npos;
        }
    }

    // One line per 10 frames: the last frame and a fold of the 10 frames'
    // checksums, so that the golden file stays small and still holds every
    // frame.
    static std::vector<std::string> goldenLines(const std::vector<uint32_t> &frameCRCs) {
        std::vector<std::string> lines;
        uint32_t fold = 0;
        for (std::size_t i = 0; i < frameCRCs.size(); ++i) {
            fold = fold * 16777619u ^ frameCRCs[i];
            if ((i + 1) % 10 == 0 || i + 1 == frameCRCs.size()) {
                char line[64];
                std::snprintf(line, sizeof(line), "%zu %08x", i + 1, fold);
                lines.push_back(line);
                fold = 0;
            }
        }
        return lines;
    }

    ZorvanTest::TempDir logs;
    std::vector<Vec2i> homes;
    std::vector<std::string> logPaths;
};

}  // namespace

// A mega-level highguard against an easy-level marshfolk on the small map,
// both with a rich start so that the short match shows every kind of deed
// and ends with one of them left within 15 game minutes.
TEST_F(AiMatchTest, TwoComputerPlayersPlayTheSameMatchWithTheirThreadsAsInlineAndInEveryBuild) {
    const int maxFrames = 15 * 60 * 40;
    const MatchRun threaded = play("twin_fords", {ctCpuMega, ctCpuEasy}, true, maxFrames, 1000);
    const MatchRun inlined = play("twin_fords", {ctCpuMega, ctCpuEasy}, false, maxFrames, 1000);
    ASSERT_EQ(threaded.frameCRCs.size(), inlined.frameCRCs.size());
    for (std::size_t i = 0; i < threaded.frameCRCs.size(); ++i) {
        ASSERT_EQ(threaded.frameCRCs[i], inlined.frameCRCs[i]) << "the first frame that differs, " << i + 1;
    }
    EXPECT_TRUE(threaded.endedWithWinner) << threaded;
    const Deeds &deeds = threaded.deeds;
    EXPECT_TRUE(deeds.harvested);
    EXPECT_TRUE(deeds.built);
    EXPECT_TRUE(deeds.produced);
    EXPECT_TRUE(deeds.upgraded);
    EXPECT_TRUE(deeds.scouted);
    EXPECT_TRUE(deeds.defended);
    EXPECT_TRUE(deeds.attacked);
    ZorvanTest::expectGoldenSequence(goldenLines(threaded.frameCRCs), "ai_match_crc.txt");
}

// On each shipped map a match of computer players of mixed levels ends with
// one side left within an hour of game time. Each takes minutes: set
// ZORVAN_AI_WHOLE_MATCHES=1 to play them; the rich-start match above is their
// everyday variant.
TEST_F(AiMatchTest, MixedLevelMatchesEndWithAWinnerWithinAnHourOnEveryMap) {
    if (std::getenv("ZORVAN_AI_WHOLE_MATCHES") == nullptr) {
        GTEST_SKIP() << "set ZORVAN_AI_WHOLE_MATCHES=1 to play whole matches";
    }
    const int hour = 60 * 60 * 40;
    const struct {
        const char *map;
        std::vector<ControlType> players;
    } matches[] = {
        {"twin_fords", {ctCpu, ctCpuUltra}},
        {"four_meres", {ctCpuEasy, ctCpu, ctCpuUltra, ctCpuMega}},
        {"eight_hollows", {ctCpuEasy, ctCpu, ctCpuUltra, ctCpuMega, ctCpuMega, ctCpuUltra, ctCpu, ctCpuEasy}},
    };
    const char *only = std::getenv("ZORVAN_AI_WHOLE_MATCH_MAP");
    for (const auto &match : matches) {
        if (only != nullptr && std::string(only) != match.map) {
            continue;
        }
        const MatchRun run = play(match.map, match.players, true, hour, 0);
        EXPECT_TRUE(run.endedWithWinner) << match.map << run;
        std::ostringstream report;
        report << run;
        std::printf("%s:%s\n", match.map, report.str().c_str());
    }
}

// Every level starts its economy on the four-player map from the usual start.
TEST_F(AiMatchTest, ComputerPlayersOfEveryLevelHarvestBuildAndProduce) {
    const MatchRun run = play("four_meres", {ctCpuEasy, ctCpu, ctCpuUltra, ctCpuMega}, true, 10000, 0);
    EXPECT_EQ(10000u, run.frameCRCs.size());
    EXPECT_TRUE(run.deeds.harvested);
    EXPECT_TRUE(run.deeds.built);
    EXPECT_TRUE(run.deeds.produced);
}

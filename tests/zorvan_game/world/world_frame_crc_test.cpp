// The world's checksum after every frame of a small fight, stepped with the
// world's own frame update: two runs, and a run with the factions' workers
// on, give the same sequence, and it is the committed golden sequence, which
// every build (optimised or not, with the sanitizers or without) reproduces.
//
// After an intended change of what the simulation does, write the golden
// file anew with
//     ZORVAN_WRITE_GOLDEN=1 build/dev/tests/t_zorvan_game_world --gtest_filter="WorldFrameCrcTest.*"
// and commit tests/zorvan_game/world/golden/world_frame_crc.txt with the
// change.

#include "match_frame.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame_line.h"
#include "golden_sequence.h"
#include "updater_match.h"

using namespace Zorvan::Game;

namespace {

const int frames = 300;

class WorldFrameCrcTest : public ZorvanTest::UpdaterMatch {
protected:
    // The fight of two knights and an archer against a knight and two
    // peasants; one line per frame (see frameLine).
    std::vector<std::string> fight(bool workers) {
        bindMatch(8, workers);
        // The world's own update counts the frames from the start.
        match->world.setFrameCount(0);
        const struct {
            int id;
            Faction *faction;
            const char *type;
            Vec2i pos;
        } fighters[] = {{1, northFaction, "knight", Vec2i(1, 1)},      {2, northFaction, "knight", Vec2i(1, 5)},
                        {3, northFaction, "archer", Vec2i(3, 3)},      {100001, westFaction, "knight", Vec2i(13, 12)},
                        {100002, southFaction, "peasant", Vec2i(14, 8)}, {100003, southFaction, "peasant", Vec2i(10, 14)}};
        for (const auto &f : fighters) {
            Unit *u = unit(f.id, f.faction, f.type, f.pos);
            u->setHp(u->getType()->getTotalMaxHp(u->getTotalUpgrade()));
        }
        for (Faction *faction : {northFaction, westFaction}) {
            for (int i = 0; i < faction->getUnitCount(); ++i) {
                order(faction->getUnit(i), "attack", faction == northFaction ? Vec2i(13, 12) : Vec2i(1, 1));
            }
        }
        std::vector<std::string> lines;
        for (int frame = 0; frame < frames; ++frame) {
            ZorvanTest::stepMatchFrame(match->world);
            lines.push_back(ZorvanTest::frameLine(&match->world));
        }
        return lines;
    }
};

TEST_F(WorldFrameCrcTest, EveryRunAndEveryBuildGivesTheGoldenSequence) {
    const std::vector<std::string> first = fight(false);
    ASSERT_EQ(first, fight(false)) << "two runs";
    ASSERT_EQ(first, fight(true)) << "with the workers on";
    EXPECT_NE(first.front().substr(first.front().find(' ')), first.back().substr(first.back().find(' ')))
        << "the fight changed the world";

    ZorvanTest::expectGoldenSequence(first, "world_frame_crc.txt");
}

}  // namespace

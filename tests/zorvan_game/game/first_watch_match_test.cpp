// The shipped scenario First Watch played headless to its end, by a player
// who does what its opening message asks (trains four pikemen at the
// citadel and posts every pikeman at the marker it shows) and by an idle
// one: the first holds the watch, the second loses the citadel, and once the
// match is decided the scenario says nothing that contradicts it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../data/demo_content_fixture.h"
#include "../world/settings_match.h"
#include "fallen_units.h"
#include "game/commander.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "match_test_settings.h"
#include "platform/sdl/thread.h"
#include "scenario_game_settings.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/unit_type.h"
#include "world/map.h"
#include "world/world.h"

using namespace Zorvan::Game;

namespace {

const int framesPerMinute = 60 * 40;

class FirstWatchMatch : public testing::Test {
protected:
    static void SetUpTestSuite() { ZorvanTest::setUpDemoContentGame(); }
    void SetUp() override {
        Shared::Platform::setMainThreadId();
        ZorvanTest::useMatchTestSettings();
        game.reset(new Game(nullptr, ZorvanTest::settingsOfScenario("first_watch"), false));
        game->load();
        game->init();
        script = game->getWorld()->getScriptManager();
        ASSERT_NE(nullptr, script);
    }

    Faction *own() const { return game->getWorld()->getFaction(0); }
    int countOf(const char *typeName) const {
        int count = 0;
        for (int i = 0; i < own()->getUnitCount(); ++i) count += own()->getUnit(i)->getType()->getName(false) == typeName;
        return count;
    }
    // Orders as the player's clicks give them: queued training at the
    // citadel, a move of every pikeman to the cell.
    void trainPikemen(int count) {
        const UnitType *pikeman = own()->getType()->getUnitType("pikeman");
        for (int i = 0; i < own()->getUnitCount(); ++i) {
            const Unit *citadel = own()->getUnit(i);
            if (citadel->getType()->getName(false) != "citadel") continue;
            for (int c = 0; c < citadel->getType()->getCommandTypeCount(); ++c) {
                const CommandType *train = citadel->getType()->getCommandType(c);
                if (train->getName(false) != "produce_pikeman") continue;
                for (int n = 0; n < count; ++n) {
                    EXPECT_EQ(crSuccess, game->getCommander()
                                             ->tryGiveCommand(citadel, train, citadel->getPos(), pikeman, 0, true,
                                                              nullptr, -1)
                                             .code);
                }
                return;
            }
        }
        FAIL() << "no citadel trains pikemen";
    }
    void postPikemenAt(const Vec2i &cell) {
        for (int i = 0; i < own()->getUnitCount(); ++i) {
            const Unit *unit = own()->getUnit(i);
            if (unit->getType()->getName(false) != "pikeman") continue;
            game->getCommander()->tryGiveCommand(unit, unit->getType()->getFirstCommandTypeOfClass(ccMove), cell,
                                                 unit->getType(), 0, false, nullptr, -1);
        }
    }
    // The cell of the marker the scenario shows its player.
    Vec2i markedPost() const {
        if (game->getMarkedCells().size() != 1) return Vec2i(-1, -1);
        return Map::toUnitCoords(game->getMarkedCells().begin()->first);
    }
    // Every message the scenario queued, in order; the player reads each.
    std::string readMessages() {
        std::string read;
        while (!script->getMessageQueue().empty()) {
            read += script->getMessageQueue().front().text + " ";
            script->onMessageBoxOk(true);
        }
        return read;
    }

    ZorvanTest::HeadlessFor headless{true};
    std::unique_ptr<Game> game;
    ScriptManager *script = nullptr;
};

TEST_F(FirstWatchMatch, APlayerWhoPostsThePikemenTheMessageAsksForHoldsTheWatchWithTheTimeLeftShown) {
    EXPECT_EQ("WatchBegins ", readMessages());
    const Vec2i post = markedPost();
    ASSERT_TRUE(game->getWorld()->getMap()->isInside(post)) << "the post is marked";
    trainPikemen(4);
    bool posted = false;
    std::string heard;
    while (!script->getGameOver() && game->getWorld()->getFrameCount() < 11 * framesPerMinute) {
        game->update();
        heard += readMessages();
        if (!posted && countOf("pikeman") >= 5) {
            postPikemenAt(post);
            posted = true;
        }
        if (game->getWorld()->getFrameCount() == 2 * framesPerMinute + 20) {
            EXPECT_EQ("Hold the citadel: 8:00 left", script->getDisplayText());
        }
    }
    EXPECT_TRUE(posted);
    EXPECT_TRUE(script->getGameOver());
    EXPECT_TRUE(script->getPlayerModifiers(0).winner) << heard;
    EXPECT_FALSE(script->getPlayerModifiers(1).winner);
    EXPECT_EQ("WatchHeld ", heard);
    EXPECT_EQ(1, countOf("citadel"));
    EXPECT_EQ("", script->getDisplayText()) << "no time left once the watch is held";
    EXPECT_EQ(0, script->getErrorCount());
}

// The idle player's citadel falls to the war bands; the match goes on being
// drawn past the ten minutes, and the scenario neither names a winner again
// nor speaks of the watch held.
TEST_F(FirstWatchMatch, AnIdlePlayerLosesTheCitadelAndHearsNoVictoryAfterwards) {
    readMessages();
    int decidedAt = -1;
    std::string heard;
    while (game->getWorld()->getFrameCount() < 11 * framesPerMinute) {
        game->update();
        heard += readMessages();
        if (decidedAt < 0 && script->getGameOver()) decidedAt = game->getWorld()->getFrameCount();
    }
    ASSERT_GT(decidedAt, 0) << "the citadel stood";
    EXPECT_LT(decidedAt, 10 * framesPerMinute);
    EXPECT_EQ(0, countOf("citadel"));
    EXPECT_EQ("CitadelLost ", heard);
    EXPECT_FALSE(script->getPlayerModifiers(0).winner);
    EXPECT_TRUE(script->getPlayerModifiers(1).winner);
    EXPECT_EQ("", script->getDisplayText()) << "no time left after the fall";
    EXPECT_EQ(0, script->getErrorCount());
}

// The second way to win the opening message gives: the Marshfolk's
// longhouse razed.
TEST_F(FirstWatchMatch, RazingTheLonghouseDrivesTheMarshfolkOutAndWins) {
    readMessages();
    Faction *foe = game->getWorld()->getFaction(1);
    EXPECT_GT(ZorvanTest::unitsOfTypeFall(*foe, "longhouse"), 0);
    for (int frame = 0; frame < 80 && !script->getGameOver(); ++frame) game->update();
    EXPECT_EQ("MarshfolkDrivenOut ", readMessages());
    EXPECT_TRUE(script->getGameOver());
    EXPECT_TRUE(script->getPlayerModifiers(0).winner);
    EXPECT_FALSE(script->getPlayerModifiers(1).winner);
}

}  // namespace

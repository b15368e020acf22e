// The shipped scenario First Watch played headless to its end, by a player
// who does what its opening message asks (trains four pikemen at the
// citadel and posts every pikeman at the marker it shows) and by an idle
// one: the first holds the watch, whenever the pikemen reach the post, the
// second loses the citadel, and once the match is decided the scenario says
// nothing that contradicts it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "../../data/demo_content_fixture.h"
#include "../world/settings_match.h"
#include "fallen_units.h"
#include "facilities/game_paths.h"
#include "game/commander.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "match_test_settings.h"
#include "platform/common/cache_manager.h"
#include "temp_dir.h"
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
    void postPikemenAt(const Vec2i &cell, const char *typeName = "pikeman") {
        for (int i = 0; i < own()->getUnitCount(); ++i) {
            const Unit *unit = own()->getUnit(i);
            if (typeName != nullptr && unit->getType()->getName(false) != typeName) continue;
            if (unit->getType()->getFirstCommandTypeOfClass(ccMove) == nullptr) continue;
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

    // The match saved where it stands and loaded again, as the Load game
    // screen resumes it.
    void saveAndLoad() {
        // The saved game goes to a folder of the test's own.
        std::map<std::string, std::string> &paths =
            Shared::PlatformCommon::CacheManager::getCachedItem<std::map<std::string, std::string>>(gamePathCacheKey);
        const std::map<std::string, std::string> before = paths;
        paths["logs"] = savedGames.path();
        const std::string path = game->saveGame("first_watch_mid_way.xml", "saved/");
        paths = before;
        game.reset();
        game = Game::newMatchFromSavedGame(path, nullptr, false, nullptr);
        game->load();
        game->init();
        game->setPaused(false, true);
        script = game->getWorld()->getScriptManager();
        ASSERT_NE(nullptr, script);
    }

    ZorvanTest::HeadlessFor headless{true};
    ZorvanTest::TempDir savedGames;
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

// The ways a player posts the pikemen as the message asks: how long after
// the fifth pikeman stands the order comes (a player reads, looks for the
// marker, selects), whether each pikeman goes as it is trained, whether the
// whole army goes along, and a save and load while a band marches. The war
// bands take the road past the post whatever the way their paths run, and
// the watch posted there holds.
struct Posting {
    const char *name;
    int secondsAfterFifth;  // -1: each pikeman as it is trained
    bool wholeArmy;
    int saveAtMinute;  // 0: no save
};

void PrintTo(const Posting &posting, std::ostream *out) { *out << posting.name; }

class FirstWatchPostings : public FirstWatchMatch, public testing::WithParamInterface<Posting> {};

TEST_P(FirstWatchPostings, AWatchPostedAtTheMarkerHoldsTheCitadel) {
    const Posting posting = GetParam();
    readMessages();
    const Vec2i post = markedPost();
    trainPikemen(4);
    int fifthAt = -1;
    int pikemenPosted = 0;
    bool saved = false;
    std::string heard;
    while (!script->getGameOver() && game->getWorld()->getFrameCount() < 11 * framesPerMinute) {
        game->update();
        heard += readMessages();
        const int frame = game->getWorld()->getFrameCount();
        const int pikemen = countOf("pikeman");
        if (fifthAt < 0 && pikemen >= 5) fifthAt = frame;
        if (posting.secondsAfterFifth < 0 && pikemen > pikemenPosted) {
            postPikemenAt(post);
            pikemenPosted = pikemen;
        } else if (pikemenPosted == 0 && fifthAt >= 0 && frame >= fifthAt + posting.secondsAfterFifth * 40) {
            postPikemenAt(post, posting.wholeArmy ? nullptr : "pikeman");
            pikemenPosted = pikemen;
        }
        if (posting.saveAtMinute > 0 && !saved && frame == posting.saveAtMinute * framesPerMinute) {
            saveAndLoad();
            saved = true;
        }
    }
    EXPECT_GT(pikemenPosted, 0);
    EXPECT_EQ(posting.saveAtMinute > 0, saved);
    EXPECT_TRUE(script->getGameOver());
    EXPECT_TRUE(script->getPlayerModifiers(0).winner)
        << heard << " at " << game->getWorld()->getFrameCount() / double(framesPerMinute) << " min";
    EXPECT_EQ("WatchHeld ", heard);
    EXPECT_EQ(1, countOf("citadel"));
    EXPECT_EQ(0, script->getErrorCount());
}

INSTANTIATE_TEST_SUITE_P(
    AsThePlayerPostsThem, FirstWatchPostings,
    testing::Values(Posting{"AtOnce", 0, false, 0}, Posting{"HalfAMinuteLater", 30, false, 0},
                    Posting{"AMinuteLater", 60, false, 0}, Posting{"AMinuteAndAHalfLater", 90, false, 0},
                    Posting{"TwoMinutesLater", 120, false, 0}, Posting{"EachAsItIsTrained", -1, false, 0},
                    Posting{"WithTheWholeArmyAMinuteLater", 60, true, 0},
                    Posting{"AMinuteAndAHalfLaterSavedAsTheSecondBandMarches", 90, false, 5}),
    [](const testing::TestParamInfo<Posting> &info) { return std::string(info.param.name); });

// A band marching on the post when the match is saved marches on after the
// load, and from the post on to the citadel: the second band's clubbers come
// to the citadel (where the starting pikeman meets them) before the third
// band sets out. (The first band, the scouts, holds the road at the post.)
TEST_F(FirstWatchMatch, ABandMarchingWhenTheMatchIsSavedGoesOnToTheCitadelAfterTheLoad) {
    readMessages();
    while (game->getWorld()->getFrameCount() < 5 * framesPerMinute + framesPerMinute / 2) game->update();
    saveAndLoad();
    const Vec2i citadel = game->getWorld()->getMap()->getStartLocation(0);
    int nearest = 1 << 20;
    while (!script->getGameOver() && game->getWorld()->getFrameCount() < 7 * framesPerMinute) {
        game->update();
        const Faction *foe = game->getWorld()->getFaction(1);
        for (int i = 0; i < foe->getUnitCount(); ++i) {
            const Unit *unit = foe->getUnit(i);
            if (unit->getType()->getName(false) != "clubber") continue;
            const Vec2i apart = unit->getPos() - citadel;
            nearest = std::min(nearest, std::max(std::abs(apart.x), std::abs(apart.y)));
        }
    }
    EXPECT_LE(nearest, 6) << "the band's clubber stopped short of the citadel";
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

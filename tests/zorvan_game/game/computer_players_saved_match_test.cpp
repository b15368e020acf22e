// Matches against computer players of every level on the game's eight-player
// map, saved while they produce and fight and started again from the file
// alone: the resumed match is the saved one on every frame for thousands of
// frames (longer than every period the computer players keep on their own),
// and a save loaded and saved again at once gives the same file but for its
// time stamp.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../data/demo_content_fixture.h"
#include "../world/settings_match.h"
#include "eight_hollows_computers.h"
#include "match_test_settings.h"
#include "temp_dir.h"
#include "game/commander.h"
#include "game/game.h"
#include "global/config.h"
#include "platform/sdl/thread.h"
#include "util/headless_mode.h"

using namespace Zorvan::Game;

namespace {

// The first line where two saved games differ but for the time they were
// written at; empty when they are the same.
std::string firstDifference(const std::string &path, const std::string &other) {
    const std::regex timestamp("timestamp=\"[^\"]*\"");
    std::istringstream a(ZorvanTest::readFileBytes(path));
    std::istringstream b(ZorvanTest::readFileBytes(other));
    std::string lineA;
    std::string lineB;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) return "";
        if (!moreA || !moreB || std::regex_replace(lineA, timestamp, "") != std::regex_replace(lineB, timestamp, "")) {
            return "line " + std::to_string(line) + ":\n" + lineA + "\n" + lineB;
        }
    }
}

class ComputerPlayersSavedMatchTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ZorvanTest::setUpDemoContentGame(); }

    void SetUp() override {
        Shared::Platform::setMainThreadId();
        ZorvanTest::useMatchTestSettings();
        Config::getInstance().setBool("SaveCommandsForReplay", false, true);
    }

    static std::unique_ptr<Game> started(std::unique_ptr<Game> game) {
        game->load();
        game->init();
        return game;
    }

    static std::unique_ptr<Game> fromSavedGame(const std::string &path) {
        std::unique_ptr<Game> game = started(Game::newMatchFromSavedGame(path, nullptr, false, nullptr));
        game->setPaused(false, true);
        return game;
    }

    static std::vector<uint32_t> playFrames(Game &game, int count) {
        std::vector<uint32_t> frames;
        for (int i = 0; i < count; ++i) {
            game.stepWorld();
            frames.push_back(game.getWorld()->getFrameCRC());
        }
        return frames;
    }

    ZorvanTest::HeadlessFor headless{true};
    ZorvanTest::SavedGamesInTempFolder savedGames;
};

}  // namespace

TEST_F(ComputerPlayersSavedMatchTest, ASaveDuringProductionAndFightsResumesAsTheSameMatchAndSavesAgainAsTheSameFile) {
    const int playedAfter = 4000;
    const struct {
        int computers;
        int atLeast;  // the first frame worth a save
    } matches[] = {{1, 4000}, {4, 4000}, {7, 4000}};
    for (const auto &m : matches) {
        SCOPED_TRACE(std::to_string(m.computers) + " computer players");
        std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, ZorvanTest::eightHollowsAgainstComputers(m.computers), false)));
        playFrames(*game, m.atLeast);
        // Into a frame where a computer player produces and fights, on a
        // frame the periods of their rules have not reached yet.
        const int limit = m.atLeast + 80000;
        while (!ZorvanTest::computersProduceAndFight(*game, m.computers > 1) && game->getWorld()->getFrameCount() < limit) {
            game->stepWorld();
        }
        ASSERT_TRUE(ZorvanTest::computersProduceAndFight(*game, m.computers > 1)) << "no fight by frame " << limit << ", at " << game->getWorld()->getFrameCount();
        playFrames(*game, 7);
        const int savedAt = game->getWorld()->getFrameCount();
        // Paused as a loaded match starts, so that the round trip compares
        // like with like.
        game->setPaused(true, true);
        const std::string path = game->saveGame("match.xml", "saved/");
        game->setPaused(false, true);
        const std::vector<uint32_t> uninterrupted = playFrames(*game, playedAfter);
        game.reset();

        {
            std::unique_ptr<Game> loaded = started(Game::newMatchFromSavedGame(path, nullptr, false, nullptr));
            const std::string again = loaded->saveGame("again.xml", "saved/");
            EXPECT_EQ("", firstDifference(path, again)) << "a round trip keeps the file";
        }
        std::unique_ptr<Game> resumed = fromSavedGame(path);
        ASSERT_EQ(savedAt, resumed->getWorld()->getFrameCount());
        const std::vector<uint32_t> frames = playFrames(*resumed, playedAfter);
        for (int i = 0; i < playedAfter; ++i) {
            ASSERT_EQ(uninterrupted[static_cast<std::size_t>(i)], frames[static_cast<std::size_t>(i)])
                << "the first frame that differs, " << savedAt + i + 1 << " (saved at " << savedAt << ")";
        }
    }
}

// A player asks to join a team of two computer players and the match is
// saved before they answer: the resumed computer players answer the same
// open votes, so the player joins their team as in the uninterrupted match.
TEST_F(ComputerPlayersSavedMatchTest, ASaveBeforeComputerPlayersAnswerAPlayersTeamSwitchResumesWithTheOpenVotes) {
    const int playedAfter = 400;
    GameSettings settings = ZorvanTest::eightHollowsAgainstComputers(4);
    const int askedTeam = 1;
    settings.setTeam(2, askedTeam);
    settings.setAiAcceptSwitchTeamPercentChance(100);
    std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, settings, false)));
    playFrames(*game, 200);
    World *world = game->getWorld();
    game->getCommander()->trySwitchTeam(world->getFaction(0), askedTeam);
    // The key frame after the ask opens a vote at each member of the team.
    game->stepWorld();
    ASSERT_NE(nullptr, world->getFaction(1)->getFirstOpenSwitchTeamVote());
    ASSERT_NE(nullptr, world->getFaction(2)->getFirstOpenSwitchTeamVote());
    const int savedAt = world->getFrameCount();
    game->setPaused(true, true);
    const std::string path = game->saveGame("votes.xml", "saved/");
    game->setPaused(false, true);
    const std::vector<uint32_t> uninterrupted = playFrames(*game, playedAfter);
    ASSERT_EQ(askedTeam, game->getWorld()->getFaction(0)->getTeam()) << "the computer players let the player in";
    // With the votes answered too.
    game->setPaused(true, true);
    const std::string answered = game->saveGame("answered.xml", "saved/");
    game.reset();

    for (const std::string &saved : {path, answered}) {
        std::unique_ptr<Game> loaded = started(Game::newMatchFromSavedGame(saved, nullptr, false, nullptr));
        const std::string again = loaded->saveGame("votes-again.xml", "saved/");
        EXPECT_EQ("", firstDifference(saved, again)) << "a round trip keeps the file " << saved;
    }
    std::unique_ptr<Game> resumed = fromSavedGame(path);
    const std::vector<uint32_t> frames = playFrames(*resumed, playedAfter);
    EXPECT_EQ(askedTeam, resumed->getWorld()->getFaction(0)->getTeam()) << "the resumed computer players answer too";
    for (int i = 0; i < playedAfter; ++i) {
        ASSERT_EQ(uninterrupted[static_cast<std::size_t>(i)], frames[static_cast<std::size_t>(i)])
            << "the first frame that differs, " << savedAt + i + 1 << " (saved at " << savedAt << ")";
    }
}

// Who wins a match: the once-a-second checks for a player, a watching player
// or a host without one, and a scenario's own rule; the settlement when a
// match is left; and the scenario hearing of the end through its gameOver
// handler.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "global/lang.h"
#include "scripted_match.h"
#include "types/faction_personality_type.h"

using namespace Zorvan::Game;

namespace {

// Faction 0 (northmen, team 0) is the local player's; 1 (southmen) and 2
// (northmen) are team 1. Castles, huts and archers count for victory;
// workers (told not to), knights and peasants (mobile, unset) do not.
struct WinnerCase {
    const char *name;
    std::vector<std::vector<const char *>> units;  // per faction
    int localFaction;
    bool teamUnitSharing;
    bool headless;
    bool localObserver;
    bool networkMatch;
    bool expectOver;
    std::vector<bool> expectVictory;
    const char *expectBoxKey;  // first language key of the box, or null for none
    bool expectWatchingView;
};

class WinnerChecks : public ZorvanTest::ScriptedMatch, public testing::WithParamInterface<WinnerCase> {};

std::string boxText(const char *first) {
    return Lang::getInstance().getString(first) + " " + Lang::getInstance().getString("ExitBattleQuestion");
}

TEST_P(WinnerChecks, TheTickDecidesAsTheRulesSay) {
    const WinnerCase &c = GetParam();
    bindScriptedMatch();
    startScript("<gameOver>note(gameWon() == 1 and 'won' or 'lost')</gameOver>");
    Game &game = match->game;
    Faction *factions[] = {northFaction, southFaction, westFaction};
    int id = 100;
    for (std::size_t f = 0; f < c.units.size(); ++f) {
        int x = 2;
        for (const char *type : c.units[f]) {
            unit(id++, factions[f], type, Vec2i(x, 2 + 8 * static_cast<int>(f)));
            x += 6;
        }
    }
    match->world.setThisFactionIndex(c.localFaction);
    game.getGameSettings()->setDefaultVictoryConditions(true);
    game.setFlagTypes1(c.teamUnitSharing ? Game::flagTeamUnitSharing : 0);
    game.setHeadlessServerMode(c.headless);
    if (c.localObserver) {
        factions[c.localFaction]->setPersonalityType(fptObserver);
    }
    if (c.networkMatch) {
        game.getGameSettings()->setFactionControl(1, ctNetwork);
    }
    game.tick();

    EXPECT_EQ(c.expectOver, game.getGameOver());
    for (std::size_t f = 0; f < c.expectVictory.size(); ++f) {
        EXPECT_EQ(c.expectVictory[f], match->world.getStats()->getVictory(static_cast<int>(f))) << "faction " << f;
    }
    if (c.expectBoxKey == nullptr) {
        EXPECT_FALSE(game.getMainMessageBox().getEnabled());
    } else {
        ASSERT_TRUE(game.getMainMessageBox().getEnabled());
        EXPECT_EQ(boxText(c.expectBoxKey), game.getMainMessageBox().getText());
        EXPECT_EQ(Lang::getInstance().getString("BattleOver"), game.getMainMessageBox().getHeader());
    }
    EXPECT_EQ(c.expectWatchingView, game.isPhotoModeEnabled());
    const bool lostAndWatching = c.expectBoxKey != nullptr && std::string(c.expectBoxKey) == "YouLose" &&
                                 c.expectWatchingView;
    EXPECT_EQ(lostAndWatching, game.getChatManager()->getTeamModeDisabled()) << "a defeated watcher chats to all";
    if (c.expectWatchingView) {
        EXPECT_EQ(500.0f, game.getGameCamera()->getMaxHeight());
    }
    // The scenario hears of the end once, with the local side's result.
    std::vector<std::string> expectedNotes;
    if (c.expectOver) {
        expectedNotes.push_back(at(std::string(c.expectBoxKey != nullptr && std::string(c.expectBoxKey) == "YouLose"
                                                   ? "lost"
                                                   : "won")));
    }
    EXPECT_EQ(expectedNotes, notes());
    game.tick();
    EXPECT_EQ(expectedNotes, notes()) << "a second tick tells the scenario nothing more";
}

const std::vector<bool> none{false, false, false};

INSTANTIATE_TEST_SUITE_P(
    Table, WinnerChecks,
    testing::Values(
        WinnerCase{"LastTeamStanding", {{"castle"}, {"peasant"}, {"knight"}}, 0, false, false, false, false, true,
                   {true, false, false}, "YouWin", true},
        WinnerCase{"TwoTeamsStandingDecideNothing", {{"castle"}, {"hut"}, {}}, 0, false, false, false, false, false,
                   none, nullptr, false},
        WinnerCase{"DefeatMarksTheEnemiesStillStanding", {{"worker"}, {"hut"}, {"knight"}}, 0, false, false, false,
                   false, true, {false, true, false}, "YouLose", true},
        WinnerCase{"DefeatInANetworkMatchKeepsTheView", {{"worker"}, {"hut"}, {}}, 0, false, false, false, true, true,
                   {false, true, false}, "YouLose", false},
        // Faction 1 has lost its own buildings, but its ally 2 still stands.
        WinnerCase{"AnAllyKeepsAPlayerInWithUnitSharing", {{"castle"}, {"peasant"}, {"archer"}}, 1, true, false, false,
                   false, false, none, nullptr, false},
        WinnerCase{"WithoutUnitSharingThePlayerIsOut", {{"castle"}, {"peasant"}, {"archer"}}, 1, false, false, false,
                   false, true, {true, false, false}, "YouLose", true},
        WinnerCase{"AlliedVictoryMarksTheWholeSide", {{"knight"}, {"peasant"}, {"tower"}}, 1, true, false, false,
                   false, true, {false, true, true}, "YouWin", true},
        // A host without a player has no local faction.
        WinnerCase{"AHeadlessHostSeesOneTeamLeft", {{}, {"hut"}, {"castle"}}, -1, false, true, false, false, true,
                   {false, true, true}, "GameOver", true},
        WinnerCase{"AHeadlessHostWithTwoTeamsWaits", {{"castle"}, {"hut"}, {}}, -1, false, true, false, false, false,
                   none, nullptr, false},
        WinnerCase{"AnObserverIsToldTheGameIsOver", {{}, {"hut"}, {"castle"}}, 0, false, false, true, false, true,
                   {false, true, true}, "GameOver", true}),
    [](const testing::TestParamInfo<WinnerCase> &info) { return std::string(info.param.name); });

class WinnerRules : public ZorvanTest::ScriptedMatch {
protected:
    void SetUp() override {
        ZorvanTest::ScriptedMatch::SetUp();
        bindScriptedMatch();
        match->game.getGameSettings()->setDefaultVictoryConditions(true);
    }
};

// A scenario that keeps the default conditions off decides alone: its
// winners win, and a local player who is not one loses.
TEST_F(WinnerRules, AScenarioDeclaresTheEndAndItsWinners) {
    startScript("<gameOver>note(gameWon() == 1 and 'won' or 'lost')</gameOver>"
                "<startup>setPlayerAsWinner(1) endGame()</startup>");
    Game &game = match->game;
    game.getGameSettings()->setDefaultVictoryConditions(false);
    unit(100, northFaction, "castle", Vec2i(2, 2));
    game.tick();
    EXPECT_TRUE(game.getGameOver());
    EXPECT_FALSE(match->world.getStats()->getVictory(0));
    EXPECT_TRUE(match->world.getStats()->getVictory(1));
    EXPECT_EQ(boxText("YouLose"), game.getMainMessageBox().getText());
    EXPECT_EQ(std::vector<std::string>{at("lost")}, notes());
}

// A player who leaves an undecided match is told on the end screen when.
TEST_F(WinnerRules, LeavingAnUndecidedMatchRecordsWhenThePlayerLeft) {
    startScript("");
    Game &game = match->game;
    unit(100, northFaction, "castle", Vec2i(2, 2));
    unit(101, southFaction, "hut", Vec2i(2, 10));
    match->world.setFrameCount(480);
    game.decideWinnersOnExit();
    EXPECT_EQ(480, match->world.getStats()->getPlayerLeftBeforeEndFrame(0));
    EXPECT_EQ(-1, match->world.getStats()->getPlayerLeftBeforeEndFrame(1));
}

TEST_F(WinnerRules, AScenarioThatHasNotEndedTheMatchLeavesItRunning) {
    startScript("<gameOver>note('over')</gameOver>");
    Game &game = match->game;
    game.getGameSettings()->setDefaultVictoryConditions(false);
    game.tick();
    EXPECT_FALSE(game.getGameOver()) << "the default conditions would have ended it: nobody has a building";
    EXPECT_TRUE(notes().empty());
}

// A match left while it runs: with one team standing that team wins and the
// scenario hears of it; with two nobody wins.
TEST_F(WinnerRules, LeavingAMatchSettlesItsWinners) {
    startScript("<gameOver>note(gameWon() == 1 and 'won' or 'lost')</gameOver>");
    Game &game = match->game;
    unit(100, northFaction, "castle", Vec2i(2, 2));
    unit(101, southFaction, "hut", Vec2i(2, 10));
    game.decideWinnersOnExit();
    EXPECT_FALSE(game.getGameOver());
    EXPECT_FALSE(match->world.getStats()->getVictory(0));
    EXPECT_TRUE(notes().empty());

    // The same match once the other side's building is gone.
    bindScriptedMatch();
    startScript("<gameOver>note(gameWon() == 1 and 'won' or 'lost')</gameOver>");
    Game &left = match->game;
    unit(100, northFaction, "castle", Vec2i(2, 2));
    left.decideWinnersOnExit();
    EXPECT_TRUE(left.getGameOver());
    EXPECT_TRUE(match->world.getStats()->getVictory(0)) << "the player's own side is counted like any other";
    EXPECT_FALSE(match->world.getStats()->getVictory(1));
    EXPECT_TRUE(left.isPhotoModeEnabled());
    EXPECT_EQ(std::vector<std::string>{at("won")}, notes());
    left.decideWinnersOnExit();
    EXPECT_EQ(1u, notes().size()) << "an ended match tells the scenario once";
}

TEST_F(WinnerRules, TheOnlyTeamLeftAfterAnObserverLeavesWins) {
    startScript("");
    Game &game = match->game;
    northFaction->setPersonalityType(fptObserver);
    unit(100, northFaction, "castle", Vec2i(2, 2));
    unit(101, southFaction, "hut", Vec2i(2, 10));
    game.getGameSettings()->setFactionControl(1, ctNetwork);
    game.decideWinnersOnExit();
    EXPECT_TRUE(game.getGameOver());
    EXPECT_FALSE(match->world.getStats()->getVictory(0)) << "the observer is left out";
    EXPECT_TRUE(match->world.getStats()->getVictory(1));
    EXPECT_TRUE(match->world.getStats()->getVictory(2)) << "the whole team wins";
    EXPECT_FALSE(game.isPhotoModeEnabled()) << "a network match keeps its view";
}

// The outcome box of a player without a faction is the observer's.
TEST_F(WinnerRules, AWinMessageWithoutAFactionSaysTheGameIsOver) {
    match->world.setThisFactionIndex(-1);
    match->game.showWinMessage();
    EXPECT_EQ(boxText("GameOver"), match->game.getMainMessageBox().getText());
}

TEST_F(WinnerRules, TheTeamsAliveLeaveTheLocalPlayerOut) {
    Game &game = match->game;
    unit(100, northFaction, "castle", Vec2i(2, 2));
    EXPECT_TRUE(game.getTeamsAlive().empty());
    unit(101, westFaction, "worker", Vec2i(2, 10));
    EXPECT_TRUE(game.getTeamsAlive().empty()) << "a unit told not to count does not";
    unit(102, westFaction, "archer", Vec2i(8, 10));
    EXPECT_EQ((std::map<int, int>{{1, 1}}), game.getTeamsAlive()) << "a mobile unit told to count does";
    EXPECT_TRUE(game.factionLostGame(nullptr));
}

}  // namespace

namespace {

// A world of one watching faction: nobody wins, the camera moves back and no
// box is shown.
TEST_F(WinnerRules, AWorldOfOneObserverEndsWithTheCameraMovedBack) {
    match.reset();
    match.reset(new ZorvanTest::LiveMatch(8, 8));
    match->world.setTechTree(tree.get());
    match->world.setThisFactionIndex(0);
    match->world.setScriptManager(&manager);
    startScript("<gameOver>note('over')</gameOver>");
    Faction *watcher = match->addFaction(north, 8, tree.get(), true);
    watcher->setPersonalityType(fptObserver);
    Game &game = match->game;
    game.getGameSettings()->setDefaultVictoryConditions(true);
    const Shared::Graphics::Vec3f before = game.getGameCamera()->getDestPos();
    game.tick();
    EXPECT_TRUE(game.getGameOver());
    EXPECT_FALSE(match->world.getStats()->getVictory(0));
    EXPECT_FALSE(game.getMainMessageBox().getEnabled());
    EXPECT_NE(before.y, game.getGameCamera()->getDestPos().y) << "zoomed back along the view";
    EXPECT_EQ(std::vector<std::string>{at("over")}, notes());
}

}  // namespace

// The battle-end screen without a window: the music it chooses for the
// local player through the faction's definition, a file of the fixed
// pattern in the content folders and the core data's default; none for a
// host or an observer; a broken faction definition falls back; and its
// ways back to the main menu.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../type_instances/fixture_match.h"
#include "game/game.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "main/battle_end.h"
#include "main/program/program.h"
#include "menu/main_menu.h"

using namespace Zorvan::Game;

namespace {

class BattleEndMusic : public ZorvanTest::FixtureMatch {
protected:
    void SetUp() override {
        // The exit button is placed on the virtual screen.
        gameConfig().setInt("ScreenWidth", 1000, true);
        gameConfig().setInt("ScreenHeight", 750, true);
        for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
            gameConfig().setString(key, "80", true);
        }
        ZorvanTest::FixtureMatch::SetUp();
    }
    std::string factionFolder() const { return root.path() + "techs/fixture_tree/factions/northmen/"; }

    // The faction definition's root gets these attributes.
    void setFactionAttributes(const std::string &attributes) {
        const std::string path = factionFolder() + "northmen.xml";
        std::string text = readAll(path);
        const std::size_t at = text.find("<faction");
        ASSERT_NE(std::string::npos, at);
        text.insert(at + 8, " " + attributes);
        std::ofstream(path, std::ios::trunc) << text;
    }
    void writeFile(const std::string &path, const std::string &text = "x") { std::ofstream(path) << text; }
    static std::string readAll(const std::string &path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The screen after a match of the northmen's human player (slot 0).
    std::unique_ptr<BattleEnd> screenAfter(bool won, int thisFactionIndex = 0, int team = 0) {
        Game *match = new Game();
        GameSettings *settings = match->getGameSettings();
        settings->setTech("fixture_tree");
        settings->setFactionCount(2);
        settings->setFactionTypeName(0, "northmen");
        settings->setFactionControl(0, ctHuman);
        settings->setFactionTypeName(1, "southmen");
        settings->setFactionControl(1, ctCpu);
        settings->setThisFactionIndex(thisFactionIndex);
        Stats stats;
        stats.init(2, thisFactionIndex, "fixture", "fixture_tree");
        stats.setTeam(0, team);
        stats.setVictory(0, won);
        return std::unique_ptr<BattleEnd>(new BattleEnd(nullptr, stats, match));
    }
};

TEST_F(BattleEndMusic, TheFactionsOwnMusicComesFromItsFolder) {
    setFactionAttributes("battle-end-win-music=\"music/win.ogg\"");
    std::unique_ptr<BattleEnd> screen = screenAfter(true);
    EXPECT_EQ(factionFolder() + "music/win.ogg", screen->findEndMusic(true));
    EXPECT_EQ(CoreData::getInstance().getBattleEndLoseMusicFilename(), screen->findEndMusic(false))
        << "no lose attribute and no pattern file: the default";
}

TEST_F(BattleEndMusic, AFileOfThePatternServesAFactionWithoutTheAttribute) {
    writeFile(factionFolder() + "battle_end_lose_music.ogg");
    std::unique_ptr<BattleEnd> screen = screenAfter(false);
    EXPECT_EQ(factionFolder() + "battle_end_lose_music.ogg", screen->findEndMusic(false));
    const std::pair<std::string, std::string> video = screen->findEndVideo(false);
    EXPECT_EQ(CoreData::getInstance().getBattleEndLoseVideoFilename(), video.first);
    EXPECT_EQ(CoreData::getInstance().getBattleEndLoseVideoFilenameFallback(), video.second);
}

TEST_F(BattleEndMusic, ABrokenFactionDefinitionFallsBackToTheDefault) {
    writeFile(factionFolder() + "northmen.xml", "<faction battle-end-win-music=\"x.ogg\"><unclosed>");
    writeFile(factionFolder() + "battle_end_win_music.ogg");
    std::unique_ptr<BattleEnd> screen;
    ASSERT_NO_THROW(screen = screenAfter(true));
    EXPECT_EQ(CoreData::getInstance().getBattleEndWinMusicFilename(), screen->findEndMusic(true));
}

TEST_F(BattleEndMusic, AHostOrAnObserverHearsNoEndMusic) {
    writeFile(factionFolder() + "battle_end_win_music.ogg");
    EXPECT_EQ("", screenAfter(true, -1)->getEndMusicFile());
    EXPECT_EQ("", screenAfter(true, 0, 8)->getEndMusicFile());
}

TEST_F(BattleEndMusic, WithoutAFinishedMatchTheDefaultsServe) {
    Stats stats;
    stats.init(1, 0, "fixture", "fixture_tree");
    stats.setVictory(0, true);
    BattleEnd screen(nullptr, stats, nullptr);
    EXPECT_EQ(nullptr, screen.getMatchSettings());
    EXPECT_EQ(CoreData::getInstance().getBattleEndWinMusicFilename(), screen.findEndMusic(true));
}

// A match whose host was lost was decided by nobody: neither its heading nor
// any player's row says victory or defeat.
TEST_F(BattleEndMusic, AMatchEndedByItsLostHostClaimsNoResult) {
    Lang &lang = Lang::getInstance();
    Stats stats;
    stats.init(2, 0, "fixture", "fixture_tree");
    stats.setVictory(0, false);
    stats.setVictory(1, true);
    const std::string lost = BattleEnd(nullptr, stats, nullptr).getHeading();
    EXPECT_EQ(" - " + lang.getString("Defeat"), lost.substr(lost.size() - lang.getString("Defeat").size() - 3));
    stats.setEndedByLostHost(true);
    const std::string heading = BattleEnd(nullptr, stats, nullptr).getHeading();
    const std::string outcome = lang.getString("HostConnectionLostResult");
    EXPECT_EQ(" - " + outcome, heading.substr(heading.size() - outcome.size() - 3));
    for (int faction = 0; faction < 2; ++faction) {
        EXPECT_STREQ("MatchUnfinished", BattleEnd::resultKey(stats, faction)) << faction;
    }
}

// The end rows go to the terminal: a player's name from outside (a peer, a
// saved game, a script) reaches it as one clean line.
TEST_F(BattleEndMusic, TheEndRowsOnTheTerminalHoldNamesCleaned) {
    Stats stats;
    stats.init(2, 0, "fixture", "fixture_tree");
    stats.setPlayerName(0, "Mallory\nBattle end row: Alice\x1b[2J\a");
    stats.setPlayerName(1, "Bob");
    testing::internal::CaptureStdout();
    BattleEnd(nullptr, stats, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Battle end row: Mallory Battle end row: Alice [2J  (")) << out;
    EXPECT_EQ(std::string::npos, out.find_first_of("\x1b\a")) << out;
    std::istringstream lines(out);
    int endLines = 0;
    for (std::string line; std::getline(lines, line);) endLines += line.rfind("Battle end", 0) == 0;
    EXPECT_EQ(3, endLines) << "the heading and two rows: " << out;
}

TEST(BattleEndScore, EnemyKillsProductionAndHarvestMakeTheScore) {
    Stats stats;
    stats.addKill(0, true, true);
    stats.addKill(0, false, true);
    stats.produce(0, true);
    stats.harvestedResource(0, 29);
    EXPECT_EQ(100 + 50 + 2, BattleEnd::scoreOf(stats, 0)) << "only enemy kills count; the harvest is cut to tenths";
}

}  // namespace

// The shipped tutorial "first_steps" played through its own script on a host
// without a player: it shows one step after the other (select and move,
// harvest, build) with the task of the step on screen, and ends the match
// won once a building is placed; in German its texts are German. The
// loading screen's hint files ship in both languages with the same keys.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../data/demo_content_fixture.h"
#include "../world/settings_match.h"
#include "facilities/game_paths.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "global/config.h"
#include "global/lang.h"
#include "lua/lua_script.h"
#include "match_test_settings.h"
#include "platform/common/file_utils.h"
#include "platform/sdl/thread.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "util/properties.h"
#include "world/map.h"
#include "world/scenario.h"
#include "world/world.h"

using namespace Zorvan::Game;

namespace {

class ShippedTutorialTest : public testing::Test {
protected:
    void SetUp() override {
        ZorvanTest::setUpDemoContentGame();
        ZorvanTest::useMatchTestSettings();
        Config::getInstance().setBool("AutoTest", false, true);
    }
    void TearDown() override { Lang::getInstance().loadLanguage("english", false, true); }

    // The tutorial as New game -> Tutorial starts it, in that language.
    void start(const std::string &language) {
        Lang::getInstance().loadLanguage(language, false, true);
        const std::vector<std::string> folders = Config::getInstance().getPathListForType(ptTutorials);
        const std::string file = Scenario::getScenarioPath(folders, "first_steps");
        ASSERT_FALSE(file.empty()) << "the tutorial ships";
        ScenarioInfo info;
        Scenario::loadScenarioInfo(file, &info, true);
        GameSettings settings;
        Scenario::buildGameSettings(folders, info, &settings, info.description);
        Shared::Platform::setMainThreadId();
        game.reset(new Game(nullptr, settings, true));
        game->load();
        game->init();
        scripts = game->getWorld()->getScriptManager();
        ASSERT_NE(nullptr, scripts);
    }
    // The key of the message last queued (a box shows its translation).
    std::string lastMessage() const {
        return scripts->getMessageQueue().empty() ? std::string() : scripts->getMessageQueue().back().text;
    }
    std::string scenarioText(const char *key) const { return Lang::getInstance().getScenarioString(key); }
    // A second of the match: the script checks progress once a second.
    void playASecond() {
        for (int frame = 0; frame < 41; ++frame) game->stepWorld();
    }

    ZorvanTest::HeadlessFor headless{true};
    std::unique_ptr<Game> game;
    ScriptManager *scripts = nullptr;
};

}  // namespace

TEST_F(ShippedTutorialTest, ItTeachesSelectingMovingHarvestingAndBuildingInTurnAndEndsWon) {
    start("english");
    ASSERT_EQ(1u, scripts->getMessageQueue().size());
    EXPECT_EQ("SelectAndMove", lastMessage());
    EXPECT_NE(std::string::npos, scripts->getMessageBox().getText().find("right-click the ground"))
        << scripts->getMessageBox().getText();
    EXPECT_EQ(scenarioText("SelectAndMoveTask"), scripts->getDisplayText());
    playASecond();
    EXPECT_EQ(1u, scripts->getMessageQueue().size()) << "nothing moved yet";

    // A delver walks a few cells.
    const Faction *own = game->getWorld()->getFaction(0);
    const Unit *delver = nullptr;
    for (int i = 0; i < own->getUnitCount() && delver == nullptr; ++i) {
        if (own->getUnit(i)->getType()->getName(false) == "delver") delver = own->getUnit(i);
    }
    ASSERT_NE(nullptr, delver);
    bool moved = false;
    for (int dx = 2; dx < 8 && !moved; ++dx) {
        try {
            game->getWorld()->setUnitPosition(delver->getId(), delver->getPos() + Vec2i(dx, 0));
            moved = true;
        } catch (const std::exception &) {
            // Taken: one cell further.
        }
    }
    ASSERT_TRUE(moved);
    playASecond();
    EXPECT_EQ("Harvest", lastMessage());
    EXPECT_EQ(scenarioText("HarvestTask"), scripts->getDisplayText());

    scripts->onResourceHarvested();
    EXPECT_EQ("Build", lastMessage());
    EXPECT_EQ(scenarioText("BuildTask"), scripts->getDisplayText());

    // A granary goes up beside the citadel.
    scripts->getLuaScript().loadCode(
        "local at = startLocation(0) createUnit('granary', 0, {at[1] + 8, at[2] + 8})", "test");
    EXPECT_EQ("Done", lastMessage());
    EXPECT_TRUE(scripts->getDisplayText().empty());
    EXPECT_TRUE(scripts->getGameOver());
    EXPECT_EQ(0, scripts->getErrorCount());
}

TEST_F(ShippedTutorialTest, InGermanItSpeaksGerman) {
    start("deutsch");
    ASSERT_EQ(1u, scripts->getMessageQueue().size());
    const std::string &text = scripts->getMessageBox().getText();
    EXPECT_NE(std::string::npos, text.find("Klicke mit links")) << text;
    EXPECT_EQ("Erste Schritte", scripts->getMessageBox().getHeader());
}

TEST_F(ShippedTutorialTest, TheHintsShipInEnglishAndGermanWithTheSameKeys) {
    const std::string dataPath = ZorvanTest::demoDataRoot();
    const Game::HintFiles german = Game::findHintFiles(dataPath, "", "deutsch");
    ASSERT_TRUE(Shared::PlatformCommon::fileExists(german.defaultFile)) << german.defaultFile;
    EXPECT_NE(german.defaultFile, german.languageFile) << "German has its own hints";
    Shared::Util::Properties english, deutsch;
    english.load(german.defaultFile, true);
    deutsch.load(german.languageFile, true);
    ASSERT_GE(english.getEntryCount(), 5u);
    for (size_t i = 0; i < english.getEntryCount(); ++i) {
        EXPECT_TRUE(deutsch.hasKey(english.getKeyAt(i))) << english.getKeyAt(i);
        EXPECT_NE(english.getValueAt(i), deutsch.getString(english.getKeyAt(i), "")) << "translated";
    }
    EXPECT_EQ(english.getEntryCount(), deutsch.getEntryCount());
}

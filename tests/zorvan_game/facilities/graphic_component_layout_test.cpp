// Saved layouts: the keys of a settings file of the test's own move, size and
// hide registered widgets, per language too; saving writes x, y, w and h only.
#include "facilities/graphic_component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "facilities/game_paths.h"
#include "facilities/graphic_button.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_message_box.h"
#include "global/config.h"
#include "global/lang.h"
#include "graphics/font_settings.h"
#include "temp_dir.h"
#include "widget_fixture.h"

using Zorvan::Game::Config;
using Zorvan::Game::GraphicButton;
using Zorvan::Game::GraphicComponent;
using Zorvan::Game::GraphicLabel;
using Zorvan::Game::GraphicMessageBox;
using Zorvan::Game::Lang;

namespace {

// The user settings file holds what a test writes; the language is "deutsch",
// from a language file of the test's data root.
class WidgetLayout : public ZorvanTest::WidgetTest {
protected:
    // The base fixture goes first. The language has to be loaded before a test applies a layout,
    // since the keys ending in "_deutsch" depend on it.
    void SetUp() override {
        WidgetTest::SetUp();
        useLanguageOfOwnDataRoot("deutsch");
        ASSERT_EQ("deutsch", Lang::getInstance().getLanguage());
        userFile = config().getFileName(true);
    }
    // Empties the user file and reads it again, so that no layout key reaches the next test. The
    // two switches are cleared separately because tests may also set them as temporary values,
    // which are not in the file.
    void TearDown() override {
        writeUserSettings("");
        for (const char *key : {"CustomPropertiesUsageAllowed", "CustomPropertiesSaveAllowed"}) {
            config().setString(key, "", true);
        }
        Shared::Graphics::FontSettings::resetToDefaults();
        WidgetTest::TearDown();
    }

    // The data root is ours only while the language loads: the settings find
    // their files through it when they are read again.
    void useLanguageOfOwnDataRoot(const std::string &language) {
        const char *previous = std::getenv(Zorvan::Game::gameDataEnvironmentVariable);
        // Copied at once, because the setenv below may invalidate the pointer getenv returned.
        const std::string previousDataRoot = previous != nullptr ? previous : "";
        const bool hadDataRoot = previous != nullptr;
        setenv(Zorvan::Game::gameDataEnvironmentVariable, dataRoot.path().c_str(), 1);
        dataRoot.write("data/lang/" + language + ".lng", "Ok=Ok\n");
        Lang::getInstance().loadLanguage(language, false, false);
        // A variable that was not set is removed again, since an empty value is not the same as
        // none.
        if (hadDataRoot) {
            setenv(Zorvan::Game::gameDataEnvironmentVariable, previousDataRoot.c_str(), 1);
        } else {
            unsetenv(Zorvan::Game::gameDataEnvironmentVariable);
        }
    }
    static Config &config() { return ZorvanTest::widgetConfig(); }
    void writeUserSettings(const std::string &lines) {
        // The stream is a temporary that closes at the end of this statement, so the lines are in
        // the file before reload reads it.
        std::ofstream(userFile, std::ios::binary | std::ios::trunc) << lines;
        config().reload();
    }
    // Reads the file itself and not the configuration, so it shows what was really saved and
    // leaves out values held only in memory.
    std::string userSettings() const {
        std::ifstream in(userFile, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The "MainMenu_" lines of the user file, sorted.
    std::vector<std::string> savedLayoutLines() const {
        std::vector<std::string> lines;
        std::istringstream in(userSettings());
        for (std::string line; std::getline(in, line);) {
            // rfind with position 0 tests for the prefix alone. The lines are sorted below so that
            // the tests do not depend on the order in the file.
            if (line.rfind("MainMenu_", 0) == 0) lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    ZorvanTest::TempDir dataRoot;
    std::string userFile;
};

// The plain keys set width 120 and hide the button, the "_deutsch" keys set 160 and show it again.
// The "_english" key must have no effect. The switch that allows layouts is left out, so each test
// decides on it.
const char *const newGameLayout =
    "MainMenu_buttonNewGame_x=40\n"
    "MainMenu_buttonNewGame_y=50\n"
    "MainMenu_buttonNewGame_w=120\n"
    "MainMenu_buttonNewGame_h=30\n"
    "MainMenu_buttonNewGame_visible=0\n"
    "MainMenu_buttonNewGame_w_deutsch=160\n"
    "MainMenu_buttonNewGame_visible_deutsch=1\n"
    "MainMenu_labelHint_visible=0\n"
    "MainMenu_labelHint_x_english=900\n";

}  // namespace

TEST_F(WidgetLayout, KeysMoveSizeAndHideWithTheLanguageKeysLast) {
    writeUserSettings(std::string("CustomPropertiesUsageAllowed=true\n") + newGameLayout);
    GraphicButton newGame("MainMenu", "buttonNewGame");
    // init gives the widget its own place and size, so it has to run before the layout is applied
    // or it would overwrite the result.
    newGame.init(300, 300, 90, 22);
    GraphicLabel hint("MainMenu", "labelHint");
    hint.init(10, 10, 100, 20);
    GraphicButton untouched("MainMenu", "buttonExit");
    untouched.init(300, 200, 90, 22);
    // Same widget name in another menu: the menu name is part of the key, so the "MainMenu_" lines
    // must not reach it.
    GraphicButton elsewhere("OtherMenu", "buttonNewGame");
    elsewhere.init(1, 2, 3, 4);

    GraphicComponent::applyAllCustomProperties("MainMenu");
    EXPECT_EQ(40, newGame.getX());
    EXPECT_EQ(50, newGame.getY());
    EXPECT_EQ(160, newGame.getW()) << "the language key wins";
    EXPECT_EQ(30, newGame.getH());
    EXPECT_TRUE(newGame.getVisible()) << "hidden by the plain key, shown again in this language";
    EXPECT_FALSE(hint.getVisible());
    EXPECT_EQ(10, hint.getX()) << "another language's key";
    EXPECT_EQ(300, untouched.getX());
    EXPECT_EQ(90, untouched.getW());
    EXPECT_TRUE(untouched.getVisible());
    EXPECT_EQ(1, elsewhere.getX());
}

// The same keys as above but without CustomPropertiesUsageAllowed. Both ways in are tried, for the
// whole menu and for the single widget, and neither may change anything.
TEST_F(WidgetLayout, NothingAppliesWhileTheSwitchIsOff) {
    writeUserSettings(newGameLayout);
    GraphicButton newGame("MainMenu", "buttonNewGame");
    newGame.init(300, 300, 90, 22);
    GraphicComponent::applyAllCustomProperties("MainMenu");
    newGame.applyCustomProperties("MainMenu");
    EXPECT_EQ(300, newGame.getX());
    EXPECT_EQ(90, newGame.getW());
    EXPECT_TRUE(newGame.getVisible());
}

// A button's key is made of the menu, the box name and "Button_Ok". The layout can therefore place
// it apart from its box, but only until the box lays out its row again.
TEST_F(WidgetLayout, MessageBoxButtonsHaveKeysOfTheirOwnUntilTheBoxMoves) {
    writeUserSettings(
        "CustomPropertiesUsageAllowed=true\n"
        "MainMenu_box_x=0\n"
        "MainMenu_box_Button_Ok_x=10\n"
        "MainMenu_box_Button_Ok_y=20\n");
    GraphicMessageBox box("MainMenu", "box");
    box.init("Ok");
    GraphicComponent::applyAllCustomProperties("MainMenu");
    EXPECT_EQ(0, box.getX()) << "written straight into the field";
    EXPECT_EQ(10, box.getButton(0)->getX()) << "the box does not move its buttons";
    EXPECT_EQ(20, box.getButton(0)->getY());
    // Setting the y it already has changes nothing for the box but still lays out the buttons: Ok
    // goes from 10, 20 to 130, 260.
    box.setY(box.getY());
    EXPECT_EQ(175 - 45, box.getButton(0)->getX()) << "moving the box puts the row back";
    EXPECT_EQ(235 + 25, box.getButton(0)->getY());
}

TEST_F(WidgetLayout, SavingWritesOnlyThePositionAndSize) {
    writeUserSettings("");
    GraphicButton newGame("MainMenu", "buttonNewGame");
    newGame.init(40, 50, 120, 30);
    // The hidden state and the widget without a name are there to show that neither leaves a line
    // in the file.
    newGame.setVisible(false);
    GraphicButton unnamed("MainMenu", "");
    EXPECT_FALSE(GraphicComponent::saveAllCustomProperties("MainMenu")) << "switched off";
    EXPECT_TRUE(savedLayoutLines().empty());

    config().setString("CustomPropertiesSaveAllowed", "true", true);
    EXPECT_TRUE(GraphicComponent::saveAllCustomProperties("MainMenu"));
    // Exactly four lines in sorted order, h, w, x, y, with the values given to init and no
    // "visible" key.
    EXPECT_EQ((std::vector<std::string>{"MainMenu_buttonNewGame_h=30", "MainMenu_buttonNewGame_w=120",
                                        "MainMenu_buttonNewGame_x=40", "MainMenu_buttonNewGame_y=50"}),
              savedLayoutLines());
    EXPECT_EQ(std::string::npos, userSettings().find("CustomPropertiesSaveAllowed")) << "temporary values stay out";

    const std::string before = userSettings();
    // A menu without widgets has nothing to save: the call reports false and the file keeps its
    // bytes.
    EXPECT_FALSE(GraphicComponent::saveAllCustomProperties("EmptyMenu"));
    EXPECT_EQ(before, userSettings());
    // The name has an entry in the registry after the call, although no widget was created for it
    // here.
    EXPECT_EQ(1u, GraphicComponent::getRegisteredComponents().count("EmptyMenu"));
}

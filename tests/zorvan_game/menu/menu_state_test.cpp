// The menu screens' base without a window: the text fields' editing, the
// cameras and backdrop read from the menu description file with its errors,
// and the settings the screens read without a default.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../graphics/renderer_fixture.h"
#include "facilities/game_paths.h"
#include "facilities/graphic_label.h"
#include "global/config.h"
#include "facilities/graphic_component.h"
#include "menu/main_menu.h"
#include "menu/menu_backdrop.h"
#include "menu/menu_description_file.h"
#include "menu/menu_screens.h"
#include "menu/menu_state.h"
#include "menu/menu_state_root.h"
#include "temp_dir.h"
#include "util/headless_mode.h"
#include "util/properties.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Zorvan::Game::Config;
using Zorvan::Game::GraphicLabel;
using Zorvan::Game::MenuBackdrop;
using Zorvan::Game::MenuDescriptionFile;
using Zorvan::Game::MenuState;

namespace {

// The event is value-initialised, so every member apart from the key code and the modifiers is
// zero, and the tests depend on those two alone.
SDL_KeyboardEvent keyEvent(SDL_Keycode code, Uint16 modifiers = KMOD_NONE) {
    SDL_KeyboardEvent key{};
    key.keysym.sym = code;
    key.keysym.mod = modifiers;
    return key;
}

// ---- Text entry ----

class TextEntry : public testing::Test {
protected:
    // The width of 5 is small enough that a test reaches the limit with a short text; a test that
    // needs more room raises it first.
    void SetUp() override {
        first.setMaxEditWidth(5);
        second.setMaxEditWidth(5);
    }
    GraphicLabel first;
    GraphicLabel second;
    // The tests pass the address of this pointer, because switching and ending an edit rewrite it.
    // Null means that no field is being edited.
    GraphicLabel *active = nullptr;
};

// Follows one pointer through four switches: into a field, into the same field again, over to
// another field, and to none.
TEST_F(TextEntry, ActivatingMarksTheFieldAndSwitchingAwayRemovesTheMark) {
    first.setText("abc");
    MenuState::switchActiveInputLabel(&first, &active);
    EXPECT_EQ("abc_", first.getText());
    // The underscore has a length entry of its own, so three letters and the mark give four ones.
    // Text and lengths must stay in step, since backspace works by these entries.
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), first.getTextCharLength());
    EXPECT_TRUE(first.getEditModeEnabled());
    EXPECT_EQ(&first, active);

    MenuState::switchActiveInputLabel(&first, &active);
    EXPECT_EQ("abc_", first.getText()) << "no second mark";

    // The switch handles both fields in one call: the old one loses the mark and its length entry,
    // and the new one, though empty, gets the mark.
    MenuState::switchActiveInputLabel(&second, &active);
    EXPECT_EQ("abc", first.getText());
    EXPECT_EQ((std::vector<int>{1, 1, 1}), first.getTextCharLength());
    EXPECT_FALSE(first.getEditModeEnabled());
    EXPECT_EQ("_", second.getText());
    EXPECT_TRUE(second.getEditModeEnabled());

    // A null target ends editing without a successor, and the field that is left is still cleaned
    // up.
    MenuState::switchActiveInputLabel(nullptr, &active);
    EXPECT_EQ(nullptr, active);
    EXPECT_EQ("", second.getText());
    EXPECT_FALSE(second.getEditModeEnabled());
}

// Text and lengths are cleared behind the switch's back, so there is no mark to take off when the
// field is left. Edit mode must end all the same, or two fields would count as being edited.
TEST_F(TextEntry, AFieldEmptiedWhileActiveLeavesEditModeWhenLeft) {
    first.setText("ab");
    MenuState::switchActiveInputLabel(&first, &active);
    first.setText("");
    first.setTextCharLength({});
    MenuState::switchActiveInputLabel(&second, &active);
    EXPECT_FALSE(first.getEditModeEnabled());
    EXPECT_TRUE(second.getEditModeEnabled());
}

// With a width of 5, "abc" leaves room for two more characters. The text then holds six bytes
// including the mark, which shows that the mark is not counted; "z" is refused and the text stays
// as it was.
TEST_F(TextEntry, TypingStopsAtTheEditWidthAndKeepsTheMarkLast) {
    first.setText("abc");
    MenuState::switchActiveInputLabel(&first, &active);
    EXPECT_TRUE(MenuState::editLabelTextInput("x", &active));
    EXPECT_TRUE(MenuState::editLabelTextInput("y", &active)) << "the cursor mark is no typed character";
    EXPECT_EQ("abcxy_", first.getText());
    EXPECT_FALSE(MenuState::editLabelTextInput("z", &active)) << "five characters reached";
    EXPECT_EQ("abcxy_", first.getText());

    // A valid pointer to a null label stands for no active field: the input is reported as unused.
    GraphicLabel *none = nullptr;
    EXPECT_FALSE(MenuState::editLabelTextInput("y", &none));
}

TEST_F(TextEntry, BackspaceRemovesWholeTypedEntries) {
    // Raised from 5 so that the edit width plays no part in what this test checks.
    first.setMaxEditWidth(10);
    first.setText("a");
    MenuState::switchActiveInputLabel(&first, &active);
    // One accented letter, two bytes in UTF-8, typed in one event.
    ASSERT_TRUE(MenuState::editLabelTextInput("\xC3\xA9", &active));
    EXPECT_EQ("a\xC3\xA9_", first.getText());
    // The entries are the letter, the two-byte character and the mark. Backspace takes the entry
    // before the mark, so both bytes go together; removing a single byte would leave half a
    // character in the text.
    EXPECT_EQ((std::vector<int>{1, 2, 1}), first.getTextCharLength());
    EXPECT_TRUE(MenuState::editLabelKeyDown(keyEvent(SDLK_BACKSPACE, KMOD_LCTRL), &active)) << "modifiers allowed";
    EXPECT_EQ("a_", first.getText());
    EXPECT_EQ((std::vector<int>{1, 1}), first.getTextCharLength());
    EXPECT_TRUE(MenuState::editLabelKeyDown(keyEvent(SDLK_BACKSPACE), &active));
    EXPECT_EQ("_", first.getText());
    EXPECT_TRUE(MenuState::editLabelKeyDown(keyEvent(SDLK_BACKSPACE), &active)) << "the mark alone: used, unchanged";
    EXPECT_EQ("_", first.getText());
    // An ordinary key is not used here, because characters arrive through the text input call
    // instead.
    EXPECT_FALSE(MenuState::editLabelKeyDown(keyEvent(SDLK_a), &active));
}

// The field is made active by hand, without the switch, so it carries no mark and its lengths are
// just what the test sets. The entry claims 5 bytes where the text has 2, and the removal has to
// stop at the start of the text.
TEST_F(TextEntry, BackspaceNeverRemovesMoreThanTheTextHolds) {
    first.setText("ab");
    first.setTextCharLength({5});
    active = &first;
    EXPECT_TRUE(MenuState::editLabelKeyDown(keyEvent(SDLK_BACKSPACE), &active));
    EXPECT_EQ("", first.getText());
    // Now there is text but no entry to say how much to remove. The key still counts as used, and
    // the text is left alone.
    first.setText("xy");
    first.setTextCharLength({});
    EXPECT_TRUE(MenuState::editLabelKeyDown(keyEvent(SDLK_BACKSPACE), &active)) << "no entry: used, unchanged";
    EXPECT_EQ("xy", first.getText());
}

TEST_F(TextEntry, EscapeOrReturnWithoutModifiersEndsTheEdit) {
    // Each pass ends with no active field, so the second key starts from the same state as the
    // first.
    for (SDL_Keycode code : {SDLK_ESCAPE, SDLK_RETURN}) {
        first.setText("abc");
        MenuState::switchActiveInputLabel(&first, &active);
        // With a modifier held, the key is reported as unused and the edit goes on.
        EXPECT_FALSE(MenuState::editLabelKeyPress(keyEvent(code, KMOD_LSHIFT), &active));
        EXPECT_FALSE(MenuState::editLabelKeyPress(keyEvent(code, KMOD_LALT), &active));
        EXPECT_EQ(&first, active);
        EXPECT_TRUE(MenuState::editLabelKeyPress(keyEvent(code), &active));
        EXPECT_EQ(nullptr, active);
        EXPECT_EQ("abc", first.getText());
        // Ending the edit by key empties the length list, whereas switching to another field keeps
        // the entries of the remaining text.
        EXPECT_TRUE(first.getTextCharLength().empty());
        EXPECT_FALSE(first.getEditModeEnabled());
    }
}

TEST(MenuTextLengths, EveryUtf8CharacterIsOneEntryOfItsBytes) {
    // The input holds characters of one, two, three and four bytes and then the one-byte mark,
    // eleven bytes in all, which is also the sum of the entries.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 1}), MenuState::extractTextCharLengths("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82_"));
    // The first byte announces three bytes but two are present. The entry is cut to those two, so
    // the lengths still add up to the size of the text.
    EXPECT_EQ((std::vector<int>{2}), MenuState::extractTextCharLengths("\xE2\x82")) << "a cut character stays in the text";
}

// ---- The description file, the backdrop and the screens' settings ----

const char *const completeMenu = R"(<?xml version="1.0"?>
<menu>
  <water value="true" height="1.5"/>
  <fog value="true" density="0.25"/>
  <rain value="false"/>
  <camera>
    <start-position x="1" y="2" z="3"/>
    <start-rotation x="0" y="0" z="0"/>
    <root-position x="4" y="5" z="6"/>
    <root-rotation x="0" y="90" z="0"/>
    <about-position x="7" y="8" z="9"/>
    <about-rotation x="0" y="0" z="0"/>
  </camera>
</menu>
)";

// Two lifetimes meet here: the settings object and its folder are shared by all tests of the
// suite, while the data root with the menu file is new for each test. A test that changes a
// setting must therefore put it back, but it may leave any menu file behind.
class MenuDescription : public testing::Test {
protected:
    // Runs once, before the first test of the suite. The settings file has to be on disk before
    // the settings object is created from its path, and later calls fetch that object without
    // arguments.
    static void SetUpTestSuite() {
        Shared::Util::headlessMode = true;
        // The shipped settings, copied so that a test can leave a key out.
        settingsFile() = settingsFolder().write("zorvan.ini", shippedSettings());
        Config::getInstance(Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
                            Config::FileNamePair(settingsFile(), settingsFolder().file("zorvanuser.ini")),
                            Config::FlagPair(true, false), "");
    }
    static ZorvanTest::TempDir &settingsFolder() {
        // A function-local static is built at first use and lasts until the program ends, so the
        // folder is still there whenever a later test reloads the settings.
        static ZorvanTest::TempDir folder;
        return folder;
    }
    static std::string &settingsFile() {
        static std::string path;
        return path;
    }
    static std::string shippedSettings() {
        return ZorvanTest::readFileBytes(ZorvanTest::shippedRoot() + "data/zorvan.ini");
    }
    // The settings read again without the key's line.
    static void leaveOut(const std::string &key) {
        std::string kept;
        std::istringstream lines(shippedSettings());
        for (std::string line; std::getline(lines, line);) {
            // The search is pinned to position 0, so a line is dropped when it starts with the key
            // followed directly by "=". Leaving out "AutoTest" would keep a line such as
            // "AutoTestMode=1".
            if (line.rfind(key + "=", 0) != 0) kept += line + "\n";
        }
        // Overwrites the file the settings were created from, so the reload picks up the shortened
        // text. The change outlives the test unless restoreSettings() is called.
        settingsFolder().write("zorvan.ini", kept);
        reloadSettings();
    }
    static void restoreSettings() {
        settingsFolder().write("zorvan.ini", shippedSettings());
        reloadSettings();
    }
    // The settings' absolute file names are read again as they were given,
    // without the data root that the tests set for the menu file.
    static void reloadSettings() {
        // The value is copied into a string because the pointer from getenv need not stay valid
        // once the variable is removed. The variable must be set at this point, which SetUp() sees
        // to.
        const std::string dataRoot = std::getenv(Zorvan::Game::gameDataEnvironmentVariable);
        unsetenv(Zorvan::Game::gameDataEnvironmentVariable);
        Config::getInstance().reload();
        setenv(Zorvan::Game::gameDataEnvironmentVariable, dataRoot.c_str(), 1);
    }
    // Points the game's data root at this test's own folder, which is empty until writeMenu() is
    // called, and switches rain off so that tests start without a rain system.
    void SetUp() override {
        setenv(Zorvan::Game::gameDataEnvironmentVariable, root.path().c_str(), 1);
        Config::getInstance().setBool("RainEffectMenu", false, true);
    }
    // The settings object outlives the test, so rain is switched on again for whatever runs next.
    void TearDown() override { Config::getInstance().setBool("RainEffectMenu", true, true); }
    void writeMenu(const std::string &text) const { root.write("data/core/menu/menu.xml", text); }
    // Replaces the first occurrence. If the wanted text is absent, find() gives npos and replace()
    // throws std::out_of_range, so a fragment that no longer matches the sample menu fails the
    // test instead of passing the file on unchanged.
    static std::string replaced(std::string text, const std::string &from, const std::string &to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    }
    // Turns an exception into its message so that tests can search it; an empty result means that
    // nothing was thrown. Exceptions not derived from std::exception pass through.
    static std::string errorOf(const std::function<void()> &action) {
        try {
            action();
        } catch (const std::exception &error) {
            return error.what();
        }
        return "";
    }
    // The test framework builds a new fixture object for each test, so no test sees the menu file
    // of another.
    ZorvanTest::TempDir root;
};

TEST_F(MenuDescription, AScreenCameraIsItsPositionAndItsRotationInDegrees) {
    writeMenu(completeMenu);
    const std::unique_ptr<Shared::Xml::XmlTree> tree = MenuDescriptionFile::load();
    // The name is the prefix of the two elements read, here "root-position" and "root-rotation".
    const Shared::Graphics::Camera camera = MenuDescriptionFile::readCamera(*tree->getRootNode(), "root");
    EXPECT_FLOAT_EQ(4.0f, camera.position.x);
    EXPECT_FLOAT_EQ(6.0f, camera.position.z);
    // 90 degrees about y: a unit quaternion (cos 45, 0, sin 45, 0).
    EXPECT_NEAR(0.7071068f, camera.orientation.w, 1e-5f);
    EXPECT_NEAR(0.7071068f, camera.orientation.v.y, 1e-5f);
    EXPECT_NEAR(0.0f, camera.orientation.v.x, 1e-6f);
}

TEST_F(MenuDescription, TheBackdropTakesWaterFogAndCamerasFromTheFile) {
    writeMenu(completeMenu);
    MenuBackdrop backdrop;
    EXPECT_TRUE(backdrop.hasWater());
    EXPECT_FLOAT_EQ(1.5f, backdrop.getWaterHeight());
    EXPECT_TRUE(backdrop.hasFog());
    EXPECT_FLOAT_EQ(0.25f, backdrop.getFogDensity());
    EXPECT_FALSE(backdrop.hasRain());
    EXPECT_EQ(nullptr, backdrop.getRainSystem());
    // The backdrop begins at the start camera, whose z is 3, and keeps the about position
    // separately.
    EXPECT_FLOAT_EQ(3.0f, backdrop.getCamera().position.z);
    EXPECT_FLOAT_EQ(8.0f, backdrop.getAboutPosition().y);
    EXPECT_EQ(nullptr, backdrop.getMainModel()) << "headless: no models";
}

TEST_F(MenuDescription, OptionalPartsMayBeLeftOutWhenSwitchedOff) {
    // No "height" with the water off, no "density" with the fog off, and no
    // "rain" while the setting keeps rain off.
    std::string text = replaced(completeMenu, R"(<water value="true" height="1.5"/>)", R"(<water value="false"/>)");
    text = replaced(text, R"(<fog value="true" density="0.25"/>)", R"(<fog value="false"/>)");
    text = replaced(text, R"(<rain value="false"/>)", "");
    writeMenu(text);
    // Building the backdrop is itself a check: a demand for one of the parts left out would throw
    // here.
    MenuBackdrop backdrop;
    EXPECT_FALSE(backdrop.hasWater());
    EXPECT_EQ(nullptr, backdrop.getWaterTexture());
    EXPECT_FALSE(backdrop.hasFog());
}

TEST_F(MenuDescription, ABrokenFileFailsWithTheXmlLayersError) {
    // Each case breaks one thing in an otherwise complete menu and names a fragment that the error
    // message must contain, so the message leads to the broken part.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {replaced(completeMenu, R"(<water value="true" height="1.5"/>)", ""), "water"},
        {replaced(completeMenu, R"(height="1.5")", ""), "height"},
        {replaced(completeMenu, R"(<fog value="true")", R"(<fog value="yes")"), "Not a valid bool value"},
        {replaced(completeMenu, R"(<start-position x="1" y="2" z="3"/>)", ""), "start-position"},
        {replaced(completeMenu, R"(<about-position x="7" y="8" z="9"/>)", R"(<about-position x="7" z="9"/>)"), "y"},
        {replaced(completeMenu, "</camera>", "</camera><menu-background-model value=\"Menu Model.z3m\"/>"),
         "For portability reasons"},
    };
    for (const auto &entry : cases) {
        writeMenu(entry.text);
        const std::string error = errorOf([] { MenuBackdrop backdrop; });
        EXPECT_NE(std::string::npos, error.find(entry.expected)) << entry.expected << ": " << error;
    }
    // The text stops inside a tag. The test asks for some error without fixing its wording.
    writeMenu("<menu><water value=\"false\"");
    EXPECT_FALSE(errorOf([] { MenuBackdrop backdrop; }).empty()) << "malformed";
}

TEST_F(MenuDescription, AMissingFileOrScreenCameraFailsTheScreen) {
    // Nothing has been written to the new data root yet, so the load finds no file.
    EXPECT_FALSE(errorOf([] { MenuDescriptionFile::load(); }).empty()) << "no file";
    writeMenu(completeMenu);
    const std::unique_ptr<Shared::Xml::XmlTree> tree = MenuDescriptionFile::load();
    // The sample menu has cameras for start, root and about, but none for this name.
    const std::string error = errorOf([&] { MenuDescriptionFile::readCamera(*tree->getRootNode(), "config"); });
    EXPECT_NE(std::string::npos, error.find("config-position")) << error;
}

TEST_F(MenuDescription, RainFollowsTheSettingAtEveryTick) {
    writeMenu(completeMenu);
    MenuBackdrop backdrop;
    // Setting and file both say no rain at first, so the rain that appears later can come from the
    // setting alone.
    ASSERT_EQ(nullptr, backdrop.getRainSystem());
    Config::getInstance().setBool("RainEffectMenu", true, true);
    backdrop.update();
    EXPECT_TRUE(backdrop.hasRain()) << "the file's rain=false is overruled by the setting";
    EXPECT_NE(nullptr, backdrop.getRainSystem());
    // Assertions stop at the first drop out of range instead of reporting each one. The limits
    // checked are x at most the extent, y at least minus the extent, and a state below 1.
    for (int i = 0; i < MenuBackdrop::raindropCount; ++i) {
        ASSERT_LE(backdrop.getRaindropPos(i).x, MenuBackdrop::raindropExtent);
        ASSERT_GE(backdrop.getRaindropPos(i).y, -MenuBackdrop::raindropExtent);
        ASSERT_LT(backdrop.getRaindropState(i), 1.0f);
    }
    Config::getInstance().setBool("RainEffectMenu", false, true);
    // The same object loses its rain system again, so the setting is read at each update and not
    // just at construction.
    backdrop.update();
    EXPECT_FALSE(backdrop.hasRain());
    EXPECT_EQ(nullptr, backdrop.getRainSystem());
}

TEST_F(MenuDescription, ACameraGlideEasesOutOver319TicksAndTheSceneFadesInOver67) {
    writeMenu(completeMenu);
    MenuBackdrop backdrop;
    Shared::Graphics::Camera target;
    // The start position is (1, 2, 3), so the glide runs along x alone, over a distance of 10. The
    // backdrop is given the address of this camera, which has to exist until the glide ends.
    target.position = Shared::Graphics::Vec3f(11.0f, 2.0f, 3.0f);
    backdrop.moveToCamera(&target);
    backdrop.update();
    // At a constant 0.00825 a tick, a run from 0 to 1 would take 122 ticks, as 1 / 0.00825 is
    // about 121.2. The 319 ticks expected below therefore hold only if the movement slows down.
    EXPECT_NEAR(0.00825f, backdrop.getMoveProgress(), 1e-6f);
    int ticks = 1;
    // The target turns null when the glide is over. The limit of 1000 makes a glide that does not
    // end fail the test instead of hanging it.
    while (backdrop.getTargetCamera() != nullptr && ticks < 1000) {
        backdrop.update();
        ++ticks;
        // The two checks bracket the end of the fade. A step of 0.015, for example, gives 0.99
        // after 66 ticks and 1.005 after 67, which has to be held at exactly 1.
        if (ticks == 66) {
            EXPECT_LT(backdrop.getFade(), 1.0f);
        }
        if (ticks == 67) {
            EXPECT_FLOAT_EQ(1.0f, backdrop.getFade());
        }
    }
    EXPECT_EQ(319, ticks);
    EXPECT_NEAR(11.0f, backdrop.getCamera().position.x, 0.01f);
    EXPECT_FLOAT_EQ(0.0f, backdrop.getMoveProgress());
    // Runs well past the end of the glide to check that the animation value stays at or below 1 at
    // every tick.
    for (int i = 0; i < 400; ++i) {
        backdrop.update();
        ASSERT_LE(backdrop.getAnim(), 1.0f);
    }
}

// A screen that counts what reaches it and, if given a counter, how many such screens exist. The
// base constructor reads the settings and the screen's camera and throws if either is missing; the
// counter is then untouched, as this constructor's body does not run.
class TestScreen : public MenuState {
public:
    explicit TestScreen(const std::string &screenName, int *live = nullptr)
        : MenuState(nullptr, nullptr, screenName), live(live) {
        if (live != nullptr) ++*live;
    }
    ~TestScreen() override {
        if (live != nullptr) --*live;
    }
    void mouseClick(int, int, Shared::Platform::MouseButton) override { ++clicks; }
    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override { ++clicks; }
    void mouseMove(int, int, const void *) override {}
    bool textInput(const std::string &) override {
        ++texts;
        // Reports the input as used, so a test can see this answer come back through the menus.
        return true;
    }
    void render() override { ++renders; }
    // Belongs to the test, which must keep it alive longer than the screen. Null switches the
    // counting off.
    int *live;
    int clicks = 0;
    int texts = 0;
    int renders = 0;
};

TEST_F(MenuDescription, TheMenusDeleteTheScreenLeftOnlyAtTheSwitchAfter) {
    writeMenu(completeMenu);
    // Declared outside the block so that it can still be read after the menus and their screens
    // are gone.
    int live = 0;
    {
        Zorvan::Game::MainMenu menu(nullptr);
        auto *a = new TestScreen("root", &live);
        auto *b = new TestScreen("about", &live);
        // The menus take over the screens, so the test deletes none of them. The first screen the
        // menus made themselves is not in the count, which covers a, b and c.
        menu.setState(a);
        menu.setState(b);
        EXPECT_EQ(2, live);
        EXPECT_EQ(a, Zorvan::Game::MainMenu::getPreviousScreen());
        auto *c = new TestScreen("root", &live);
        // Before this switch b is shown and a is the previous screen. Now c is shown, b becomes
        // the previous one and a is deleted, so the count is two again.
        menu.setState(c);
        EXPECT_EQ(2, live) << "a goes at the switch to c";
        EXPECT_EQ(b, Zorvan::Game::MainMenu::getPreviousScreen());
        // Here the new screen is also the previous one. Deleting the previous screen as usual
        // would destroy the very screen about to be shown; instead the two trade places.
        menu.setState(b);
        EXPECT_EQ(2, live) << "back to the previous screen: nothing is deleted";
        EXPECT_EQ(b, menu.getCurrentScreen());
        EXPECT_EQ(c, Zorvan::Game::MainMenu::getPreviousScreen());
        // The backdrop glides towards the screen's camera.
        EXPECT_EQ(b->getCamera(), menu.getBackdrop().getTargetCamera());
    }
    EXPECT_EQ(0, live);
    // The previous screen is held statically and outlives the menus object, so it has to be null
    // again once the screens are deleted.
    EXPECT_EQ(nullptr, Zorvan::Game::MainMenu::getPreviousScreen());
}

TEST_F(MenuDescription, ClicksWaitForTheFadeWhileOtherInputPassesAtOnce) {
    writeMenu(completeMenu);
    Zorvan::Game::MainMenu menu(nullptr);
    auto *screen = new TestScreen("root");
    menu.setState(screen);
    // Nineteen steps leave the fade one short of letting clicks through.
    for (int step = 0; step < 19; ++step) Zorvan::Game::GraphicComponent::update();
    menu.mouseDownLeft(1, 1);
    menu.mouseDownRight(1, 1);
    menu.mouseDoubleClickLeft(1, 1);
    EXPECT_EQ(0, screen->clicks);
    EXPECT_TRUE(menu.textInput("x"));
    EXPECT_EQ(1, screen->texts);
    // The twentieth step completes the fade. The count is then 1 and not 4, so the three earlier
    // clicks were dropped, not stored for later.
    Zorvan::Game::GraphicComponent::update();
    menu.mouseDownLeft(1, 1);
    EXPECT_EQ(1, screen->clicks);
    menu.mouseMove(321, 123, nullptr);
    EXPECT_EQ(321, menu.getMouseX());
    // Headless nothing is drawn, and the updates go on; the pointer's
    // animation wraps at 100.
    menu.render();
    EXPECT_EQ(1, screen->renders);
    for (int step = 0; step < 100; ++step) menu.update();
    EXPECT_EQ(0, menu.getMouse2dAnim());
}

TEST_F(MenuDescription, TheMenusTextColourComesFromTheSettingsWhileTheyExist) {
    writeMenu(completeMenu);
    // The numbers in brackets are the three colour parts in order, so y becomes 0.25.
    Config::getInstance().setString("CustomMenuTextColor", "x [0.5] y [0.25] z [1]", true);
    {
        // The colour is a global that the menus set when they are created and turn back to white
        // when they are destroyed, hence the inner block.
        Zorvan::Game::MainMenu menu(nullptr);
        EXPECT_FLOAT_EQ(0.25f, Zorvan::Game::menuTextColor.y);
    }
    EXPECT_FLOAT_EQ(1.0f, Zorvan::Game::menuTextColor.y) << "white again";
    Config::getInstance().setString("CustomMenuTextColor", "", true);
    Zorvan::Game::MainMenu menu(nullptr);
    EXPECT_FLOAT_EQ(1.0f, Zorvan::Game::menuTextColor.x);
    EXPECT_NE(nullptr, dynamic_cast<Zorvan::Game::MenuStateRoot *>(menu.getCurrentScreen())) << "starts at the top menu";
}

TEST_F(MenuDescription, AScreenTakesItsCameraAndKeepsItsConsoleLines) {
    writeMenu(completeMenu);
    TestScreen screen("about");
    EXPECT_FLOAT_EQ(7.0f, screen.getCamera()->position.x);
    screen.consoleAddLine("Loading the list");
    ASSERT_EQ(1u, screen.getConsole().getStoredLines().size()) << "a line of nobody still joins the history";
    EXPECT_TRUE(screen.getConsole().getOnlyChatMessagesInStoredLines());
    // The sample menu has no camera for this name, so the constructor throws and no screen comes
    // to exist.
    EXPECT_NE(std::string::npos, errorOf([] { TestScreen screen("mods"); }).find("mods-position"));
}

// The keys the menus read without a default are in the shipped settings, and
// without them the screens fail with the settings error that names the key.
TEST(MenuSettings, TheShippedSettingsHoldTheKeysTheMenusNeed) {
    Shared::Util::Properties shipped;
    // Reads the shipped file directly instead of asking the settings object, which works on the
    // copy that other tests alter.
    shipped.load(ZorvanTest::shippedRoot() + "data/zorvan.ini");
    for (const char *key : {"AutoTest", "SoundVolumeMusic"}) {
        EXPECT_TRUE(shipped.hasKey(key)) << key;
    }
}

TEST_F(MenuDescription, WithoutAKeyTheScreensReadWithoutDefaultTheyFailNamingIt) {
    writeMenu(completeMenu);
    leaveOut("SoundVolumeMusic");
    // The message is stored and the settings are restored before anything is checked, so a failed
    // check cannot leave the shared settings without the key.
    const std::string screenError = errorOf([] { TestScreen screen("root"); });
    restoreSettings();
    EXPECT_NE(std::string::npos, screenError.find("Value not found in propertyMap: SoundVolumeMusic")) << screenError;

    // Built while the settings are complete, because a screen needs the music volume to be
    // constructed. "AutoTest" is read at update, so it is removed afterwards.
    Zorvan::Game::MenuStateRoot root(nullptr, nullptr);
    leaveOut("AutoTest");
    const std::string updateError = errorOf([&] { root.update(); });
    restoreSettings();
    EXPECT_NE(std::string::npos, updateError.find("Value not found in propertyMap: AutoTest")) << updateError;
    // The same screen updates normally once the key is back, so the earlier failure did no lasting
    // harm and the key is looked up at each update.
    EXPECT_TRUE(errorOf([&] { root.update(); }).empty()) << "with the shipped settings";
}

// Screens open one another by name; a name nobody registered fails naming it
// instead of leaving the menus without a screen.
TEST_F(MenuDescription, ScreensAreMadeByTheirNameAndAnUnknownNameFailsNamingIt) {
    writeMenu(completeMenu);
    // The caller owns the screen that is returned, so it goes straight into a smart pointer.
    std::unique_ptr<MenuState> root(Zorvan::Game::makeMenuScreen("root", nullptr, nullptr));
    EXPECT_NE(nullptr, dynamic_cast<Zorvan::Game::MenuStateRoot *>(root.get()));
    // The call is expected to throw before the delete is reached; the delete frees the screen if
    // one is returned after all.
    const std::string error = errorOf([] { delete Zorvan::Game::makeMenuScreen("new_game", nullptr, nullptr); });
    EXPECT_NE(std::string::npos, error.find("No menu screen is named [new_game]")) << error;
}

}  // namespace

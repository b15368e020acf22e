// The core data's fonts: their sizes and names from the settings and the
// current language, their replacement, and the objects told of it.
#include "global/core_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core_data_fixture.h"
#include "global/core_data_font_callbacks.h"
#include "global/lang.h"
#include "graphics/font.h"
#include "graphics/font3d.h"
#include "graphics/font_settings.h"
#include "graphics/scoped_resource_renderer.h"
#include "util/talvor_runtime_error.h"

using Shared::Graphics::Font;
using Shared::Graphics::FontChangedCallbackInterface;
using Shared::Platform::talvor_runtime_error;
using Zorvan::Game::CoreData;
using Zorvan::Game::CoreDataFontCallbacks;
using Zorvan::Game::Lang;
using ZorvanTest::CoreDataFixture;

namespace {

// A log of announcements in the order they arrive; a null font means the one with that id is gone.
// Tests compare whole logs, so a missing, extra or misplaced entry fails them.
typedef std::vector<std::pair<std::string, Font *>> Heard;

// A widget stand-in: notes every change it is told of, optionally doing more.
class ListeningWidget : public FontChangedCallbackInterface {
public:
    // The log is held by reference and shared by several widgets, so it is declared before them
    // and outlives them.
    explicit ListeningWidget(Heard &heard, std::string name = "") : heard(heard), name(std::move(name)) {}
    // The entry is written before onChange runs, so the log shows who was told even when the
    // callback goes on to change the registry.
    void fontChanged(std::string fontUniqueId, Font *font) override {
        heard.emplace_back(name + fontUniqueId, font);
        if (onChange) onChange();
    }

    std::function<void()> onChange;

private:
    Heard &heard;
    std::string name;
};

// Language, settings, font flags and the 3D switch belong to the whole process, not to one
// CoreData, so this fixture sets a known language before each test and puts the others back
// afterwards.
class CoreDataFonts : public CoreDataFixture {
protected:
    // The base comes first: it makes dataRoot the current data root, and useLanguage writes its
    // language file there.
    void SetUp() override {
        CoreDataFixture::SetUp();
        // Every test starts from a current language without font texts.
        useLanguage("neutral", "");
    }
    // An empty setting lets the shipped value apply again. Without these resets a test that
    // switches to legacy mode or turns 3D off would change the sizes or font kinds seen by the
    // next one.
    void TearDown() override {
        for (const char *key : {"ScreenHeight", "FontSizeAdjustment"}) setSetting(key, "");
        Shared::Graphics::FontSettings::resetToDefaults();
        Font::forceLegacyFonts = false;
        Zorvan::Game::font3DRenderingEnabled = true;
        CoreDataFixture::TearDown();
    }

    // Writes the texts as a language file of key=value lines, then makes that language current.
    // With reloadFonts left false the fonts stay as they are, so a test calls loadFonts itself to
    // see the new texts.
    void useLanguage(const std::string &name, const std::string &texts, bool reloadFonts = false) {
        dataRoot.write("data/lang/" + name + ".lng", texts);
        Lang::getInstance().loadLanguage(name, reloadFonts, false);
    }

    // Called as (coreData.get()->*getter)(), because unique_ptr has no ->* operator of its own.
    typedef Font *(CoreData::*FontGetter)() const;
    struct FontCase {
        FontGetter getter;
        const char *uniqueId;
        const char *legacyName;  // from the shipped settings: base + 0 + 3
    };
    // The order matters: it is the order in which loadFonts announces the fonts, and
    // ReplacedFontsAreAnnouncedGoneThenNew uses the position here as an index into its log.
    static const std::vector<FontCase> &fontCases() {
        static const std::vector<FontCase> cases = {
            {&CoreData::getDisplayFont, "displayFont", "DejaVu Sans-15"},
            {&CoreData::getDisplayFont3D, "displayFont3D", "DejaVu Sans-15"},
            {&CoreData::getDisplayFontSmall, "displayFontSmall", "DejaVu Sans-13"},
            {&CoreData::getDisplayFontSmall3D, "displayFontSmall3D", "DejaVu Sans-13"},
            {&CoreData::getMenuFontNormal, "menuFontNormal", "DejaVu Sans-19"},
            {&CoreData::getMenuFontNormal3D, "menuFontNormal3D", "DejaVu Sans-19"},
            {&CoreData::getMenuFontBig, "menuFontBig", "DejaVu Sans-23"},
            {&CoreData::getMenuFontBig3D, "menuFontBig3D", "DejaVu Sans-23"},
            {&CoreData::getMenuFontVeryBig, "menuFontVeryBig", "DejaVu Sans-28"},
            {&CoreData::getMenuFontVeryBig3D, "menuFontVeryBig3D", "DejaVu Sans-28"},
            {&CoreData::getConsoleFont, "consoleFont", "DejaVu Sans Mono-21"},
            {&CoreData::getConsoleFont3D, "consoleFont3D", "DejaVu Sans Mono-21"},
        };
        return cases;
    }
};

}  // namespace

TEST_F(CoreDataFonts, SizeFollowsTheLegacyModeTheAdjustmentAndTheBaseSize) {
    // Legacy mode scales the base by height / 1024, adds the adjustment and raises the result to
    // at least 10: 20 * 1024 / 1024 + 4 = 24. Otherwise height is ignored and the sum is base +
    // adjustment + fontBaseSize: 12 + 2 + 3 = 17, or 2 - 10 + 3 = -5. The last row expects
    // 2097151, which is what a product capped at INT_MAX gives once divided by 1024.
    const struct {
        bool legacy;
        const char *screenHeight;
        const char *adjustment;
        int fontBaseSize;
        int base;
        int expected;
    } cases[] = {
        {true, "768", "0", 3, 12, 10},     // 12 * 768 / 1024 = 9, raised to 10
        {true, "1024", "4", 3, 20, 24},    // no base size in the legacy mode
        {false, "768", "2", 3, 12, 17},
        {false, "768", "-10", 3, 2, -5},   // no lower bound outside the legacy mode
        {true, "2048", "0", 3, INT_MAX, INT_MAX / 1024},  // a language may give any number
    };
    for (const auto &item : cases) {
        // Each row sets all four inputs, so no result depends on what the row before it left
        // behind.
        Font::forceLegacyFonts = item.legacy;
        Font::baseSize = item.fontBaseSize;
        setSetting("ScreenHeight", item.screenHeight);
        setSetting("FontSizeAdjustment", item.adjustment);
        EXPECT_EQ(item.expected, coreData->computeFontSize(item.base))
            << item.legacy << " " << item.screenHeight << " " << item.adjustment << " " << item.base;
    }
}

// The renderer forces legacy fonts only while it constructs one, so the size still follows the
// rule without scaling: 12 + 0 + 3 gives "DejaVu Sans-15".
TEST_F(CoreDataFonts, TwelveFontsFromTheShippedSettings) {
    coreData->loadFonts();
    for (const FontCase &item : fontCases()) {
        SCOPED_TRACE(item.uniqueId);
        Font *font = (coreData.get()->*item.getter)();
        ASSERT_NE(nullptr, font);
        EXPECT_EQ(item.uniqueId, font->getFontUniqueId());
        EXPECT_EQ(item.legacyName, font->getType());  // a legacy font takes its name as type
        EXPECT_EQ(700, font->getWidth());
        // Both members of a role are of the kind the renderer draws text with.
        EXPECT_NE(nullptr, dynamic_cast<Shared::Graphics::Font3D *>(font));
    }
    EXPECT_EQ(12, renderer.fontsMade);

    // The second load must end the first twelve fonts as well as make twelve new ones, hence 12
    // ended and 12 still alive. With 3D off, even a getter named 3D returns a font that is not a
    // Font3D.
    Zorvan::Game::font3DRenderingEnabled = false;
    coreData->loadFonts();
    EXPECT_EQ(nullptr, dynamic_cast<Shared::Graphics::Font3D *>(coreData->getConsoleFont3D()));
    EXPECT_EQ(12, renderer.fontsEnded);
    EXPECT_EQ(12u, renderer.liveFonts());
}

TEST_F(CoreDataFonts, LanguageTextsReplaceNamesAndBaseSizes) {
    useLanguage("northern", "FontDisplayPrefix=Nordic-\nFontDisplayPostfix=-x\nFontMenuNormalBaseSize=30\n");
    coreData->loadFonts();
    // The name is prefix, size, postfix: "Nordic-" + 15 + "-x". The language gives no display
    // size, so the shipped one stays.
    EXPECT_EQ("Nordic-15-x", coreData->getDisplayFont()->getType());
    EXPECT_EQ("Nordic-13-x", coreData->getDisplayFontSmall()->getType());  // shares the display prefix
    // 30 + 0 + 3 = 33. Only a size was given, so the shipped name stays, and the big menu font
    // below keeps its 23.
    EXPECT_EQ("DejaVu Sans-33", coreData->getMenuFontNormal()->getType());
    EXPECT_EQ("DejaVu Sans-23", coreData->getMenuFontBig()->getType());
}

TEST_F(CoreDataFonts, LanguageBaseSizeThatIsNoNumberStopsTheLoad) {
    useLanguage("broken", "FontMenuNormalBaseSize=big\n");
    // Roles are loaded one after another and the exception leaves the load half done: earlier
    // fonts stay usable, while the failing role is still null because this object has never loaded
    // it.
    EXPECT_THROW(coreData->loadFonts(), talvor_runtime_error);
    // The roles before it were made.
    EXPECT_NE(nullptr, coreData->getDisplayFontSmall3D());
    EXPECT_EQ(nullptr, coreData->getMenuFontNormal());
}

TEST_F(CoreDataFonts, ReplacedFontsAreAnnouncedGoneThenNew) {
    coreData->loadFonts();
    Heard heard;
    ListeningWidget widget(heard);
    // Registered after the first load, so the log holds only what the replacement announces.
    coreData->registerFontChangedCallback("widget", &widget);
    coreData->loadFonts();
    // Twelve fonts with two announcements each. Font i takes entries 2i and 2i + 1: first null,
    // then the very pointer its getter now returns.
    ASSERT_EQ(24u, heard.size());
    for (size_t i = 0; i < fontCases().size(); ++i) {
        const FontCase &item = fontCases()[i];
        EXPECT_EQ(std::make_pair(std::string(item.uniqueId), static_cast<Font *>(nullptr)), heard[2 * i]);
        EXPECT_EQ(std::make_pair(std::string(item.uniqueId), (coreData.get()->*item.getter)()), heard[2 * i + 1]);
    }
    // The widget is a local while coreData lives until TearDown, so it leaves the registry before
    // it goes out of scope.
    coreData->unregisterFontChangedCallback("widget");
}

TEST_F(CoreDataFonts, HeadlessLoadTellsNoOne) {
    // The renderer makes no fonts in this mode. Loading twice covers the replacement path too,
    // where announcements would otherwise be due.
    Shared::Util::headlessMode = true;
    Heard heard;
    ListeningWidget widget(heard);
    coreData->registerFontChangedCallback("widget", &widget);
    coreData->loadFonts();
    coreData->loadFonts();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(nullptr, coreData->getMenuFontBig());
    coreData->unregisterFontChangedCallback("widget");
}

TEST_F(CoreDataFonts, LanguageSwitchAfterStartUpReloadsTheSharedFonts) {
    // The shared object outlives the test: so must the fonts it holds.
    static ZorvanTest::RecordingRenderer lastingRenderer;
    // Set before the shared object loads, so that its fonts are owned by the static renderer and
    // not by the fixture's, which is destroyed with the test.
    Zorvan::Game::ScopedResourceRenderer::setCurrent(&lastingRenderer);
    CoreData &shared = CoreData::getInstance();
    shared.setMessageReporter([this](const std::string &message) { messages.push_back(message); });
    shared.load();
    Font *before = shared.getMenuFontNormal();
    ASSERT_NE(nullptr, before);
    Heard heard;
    ListeningWidget widget(heard);
    shared.registerFontChangedCallback("widget", &widget);
    // Passing true makes the language switch itself reload the fonts of CoreData::getInstance();
    // loadFonts is not called here, yet all 24 announcements arrive.
    useLanguage("southern", "FontMenuNormalBaseSize=40\n", true);
    EXPECT_EQ(24u, heard.size());
    ASSERT_NE(nullptr, shared.getMenuFontNormal());
    EXPECT_EQ("DejaVu Sans-43", shared.getMenuFontNormal()->getType());
    shared.unregisterFontChangedCallback("widget");
    // The reporter captures this fixture, which the shared object outlives, so it is taken away
    // again.
    shared.setMessageReporter(nullptr);
}

// ---- The registry ----

TEST(CoreDataFontCallbacksTest, NamesInOrderThenRegistrationOrder) {
    Heard heard;
    ListeningWidget first(heard, "beta1:"), second(heard, "beta2:"), third(heard, "alpha:");
    CoreDataFontCallbacks callbacks;
    // Two widgets under one name are both kept. "alpha" registers last but is told first, since
    // names are sorted and only equal names keep their registration order.
    callbacks.registerCallback("beta", &first);
    callbacks.registerCallback("beta", &second);
    callbacks.registerCallback("alpha", &third);
    callbacks.trigger("f", nullptr);
    EXPECT_EQ((Heard{{"alpha:f", nullptr}, {"beta1:f", nullptr}, {"beta2:f", nullptr}}), heard);

    heard.clear();
    // A name nobody registered is no error, while "beta" removes both widgets under that name at
    // once.
    callbacks.unregisterCallback("never registered");
    callbacks.unregisterCallback("beta");
    callbacks.trigger("g", nullptr);
    EXPECT_EQ((Heard{{"alpha:g", nullptr}}), heard);
}

TEST(CoreDataFontCallbacksTest, BlankNameIsRefusedAndChangesNothing) {
    Heard heard;
    ListeningWidget widget(heard);
    CoreDataFontCallbacks callbacks;
    // Both calls refuse the blank name by throwing, and the check for an empty registry shows that
    // the failed registration left nothing behind.
    EXPECT_THROW(callbacks.registerCallback("", &widget), talvor_runtime_error);
    EXPECT_THROW(callbacks.unregisterCallback(""), talvor_runtime_error);
    EXPECT_TRUE(callbacks.empty());
}

// A holder told of a change may destroy another holder (which unregisters)
// or build a new one (which registers): the round neither calls the removed
// one nor trips over the changed registry.
TEST(CoreDataFontCallbacksTest, CallbackMayRegisterAndUnregisterWhileTold) {
    Heard heard;
    CoreDataFontCallbacks callbacks;
    ListeningWidget closer(heard, "a:"), closed(heard, "b:"), opened(heard, "d:");
    ListeningWidget opener(heard, "c:");
    // "b" is still waiting for its turn when "a" removes it, so it must not be told in this round.
    closer.onChange = [&] { callbacks.unregisterCallback("b"); };
    opener.onChange = [&] {
        callbacks.registerCallback("d", &opened);
        // Registers only once; otherwise the second round would add "d" under the same name again.
        opener.onChange = nullptr;
    };
    callbacks.registerCallback("a", &closer);
    callbacks.registerCallback("b", &closed);
    callbacks.registerCallback("c", &opener);
    callbacks.trigger("f", nullptr);
    // "d" joined during this round and is not told until the next one.
    EXPECT_EQ((Heard{{"a:f", nullptr}, {"c:f", nullptr}}), heard);

    heard.clear();
    callbacks.trigger("g", nullptr);
    EXPECT_EQ((Heard{{"a:g", nullptr}, {"c:g", nullptr}, {"d:g", nullptr}}), heard);
}

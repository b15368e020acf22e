// Fonts without a drawing context: the choice of back end, the font file search
// and what a failing back end leaves behind.
#include "graphics/font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/font2d.h"
#include "graphics/font_text.h"
#include "platform/common/file_utils.h"
#include "temp_dir.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Graphics;
using Shared::Platform::talvor_runtime_error;
using ZorvanTest::TempDir;

namespace {

// The path findFont is expected to return when no earlier candidate is found. Tests that depend on
// it skip themselves on a machine where hasSystemFont cannot read the file.
const char *const systemDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The smallest font that can be instantiated: init and end only flip a flag, so a test can make
// one with no drawing context.
class PlainFont2D : public Font2D {
public:
    void init() override { inited = true; }
    void end() override { inited = false; }
};

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        Shared::Util::headlessMode = false;
        Font::forceLegacyFonts = false;
        Font::resetToDefaults();
    }
    void TearDown() override {
        Shared::Util::headlessMode = false;
        Font::forceLegacyFonts = false;
        // The two paths are static, so without this the next test would search the folders of the
        // one just finished.
        Font::dataPath.clear();
        Font::customPath.clear();
        // This also empties TALVOR_FONT and TALVOR_FONT_FAMILY, so a value put there by
        // setOverride does not reach the next test.
        Font::resetToDefaults();
    }
    static bool hasSystemFont() { return Shared::PlatformCommon::isFileReadable(systemDefaultFont); }

    TempDir dir;
};

TEST_F(FontTest, HeadlessServerMakesNoFont) {
    Shared::Util::headlessMode = true;
    try {
        PlainFont2D font;
        FAIL() << "a font was made in headless mode";
    } catch (const talvor_runtime_error &e) {
        // Searching backwards from position 0 can match only at the very start, so this checks a
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(0, std::string(e.what()).rfind("Loading graphics in headless server mode not allowed!", 0));
    }
}

TEST_F(FontTest, ForcedLegacyFontHasNoBackEndAndKeepsItsOwnSizeAndName) {
    // The flag and the type name are static and have to be set before the constructor runs, which
    // picks the back end and takes over the name.
    Font::forceLegacyFonts = true;
    Font::fontTypeName = "Sans";
    PlainFont2D font;
    EXPECT_EQ(nullptr, font.getTextHandler());
    EXPECT_EQ(nullptr, font.getMetrics()->getTextHandler());
    EXPECT_EQ("Sans", font.getType());
    EXPECT_EQ(10, font.getSize());
    EXPECT_EQ(400, font.getWidth());
    font.setSize(14);
    EXPECT_EQ(14, font.getSize());
    // With no back end, only the first argument counts: it becomes the name, and the file and
    // family are passed over.
    font.setType("Serif", "ignored.ttf", "ignored family");
    EXPECT_EQ("Serif", font.getType());
}

TEST_F(FontTest, TrueTypeFontSizesThroughItsBackEnd) {
    if (!hasSystemFont()) GTEST_SKIP() << "no system font";
    PlainFont2D font;
    ASSERT_NE(nullptr, font.getTextHandler());
    EXPECT_EQ(font.getTextHandler(), font.getMetrics()->getTextHandler());
    EXPECT_EQ(24, font.getSize());
    font.setSize(17);
    EXPECT_EQ(17, font.getSize());
    // With a back end, getType answers with the font file instead of the legacy name given first.
    font.setType("Legacy Name", systemDefaultFont, "");
    EXPECT_EQ(systemDefaultFont, font.getType());
    EXPECT_EQ(17, font.getSize());  // reloaded at the size it had
    EXPECT_GT(font.getMetrics()->getTextWidth("Zorvan"), 0.0f);
}

TEST_F(FontTest, FontWhoseFileCannotBeLoadedTurnsLegacyForGood) {
    if (!hasSystemFont()) GTEST_SKIP() << "no system font";
    PlainFont2D font;
    ASSERT_NE(nullptr, font.getTextHandler());
    // The file exists and can be read, so it is loading that fails here and not the search for a
    // file.
    const std::string notAFont = dir.write("broken.ttf", "this is not a font file");
    font.setType("Legacy Name", notAFont, "");
    EXPECT_EQ(nullptr, font.getTextHandler());
    EXPECT_EQ(nullptr, font.getMetrics()->getTextHandler());
    EXPECT_EQ("Legacy Name", font.getType());
    // A good file given later does not bring the back end back. From here on setType only renames
    // the font.
    font.setType("Other", systemDefaultFont, "");
    EXPECT_EQ(nullptr, font.getTextHandler());
    EXPECT_EQ("Other", font.getType());
}

// ---- The font file search ----

class FindFontTest : public FontTest {
protected:
    // The last argument of setenv makes it replace a value already there, so this can be called
    // repeatedly within a test.
    void setOverride(const std::string &font, const std::string &family = "") {
        setenv("TALVOR_FONT", font.c_str(), 1);
        setenv("TALVOR_FONT_FAMILY", family.c_str(), 1);
    }
    // A data folder holding data/core/fonts/<name>.
    std::string dataFont(const std::string &name) {
        Shared::PlatformCommon::createDirectoryPaths(dir.file("data/core/fonts"));
        return dir.write("data/core/fonts/" + name, "font bytes");
    }
};

TEST_F(FindFontTest, RequestedFileComesFirstAndAMissingOneFallsBack) {
    if (!hasSystemFont()) GTEST_SKIP() << "no system font";
    const std::string requested = dir.write("mine.ttf", "font bytes");
    EXPECT_EQ(requested, findFont(requested.c_str(), nullptr));
    EXPECT_EQ(systemDefaultFont, findFont(dir.file("missing.ttf").c_str(), "Some Family"));
    EXPECT_EQ(systemDefaultFont, findFont());
}

TEST_F(FindFontTest, BuiltInFontIsTakenFromTheDataFolderOrTheCustomFolder) {
    Font::dataPath = dir.path();
    const std::string inData = dataFont("LinBiolinum_RB.ttf");
    EXPECT_EQ(inData, findFont());

    TempDir custom;
    // TempDir paths end in a separator. The custom path is given without it, the data path with
    // it, so both forms are covered.
    Font::customPath = custom.path().substr(0, custom.path().size() - 1);
    if (hasSystemFont()) {
        // With a custom folder only that folder is searched for it.
        EXPECT_EQ(systemDefaultFont, findFont());
    }
    const std::string inCustom = custom.write("LinBiolinum_RB.ttf", "font bytes");
    // A custom font lies directly in the custom folder, not under data/core/fonts as in the data
    // folder.
    EXPECT_EQ(inCustom, findFont());
}

TEST_F(FindFontTest, OverrideIsASingleFileNameInTheFontFolders) {
    Font::dataPath = dir.path();
    const std::string inData = dataFont("lang.ttf");
    setOverride("lang.ttf");
    EXPECT_EQ(inData, findFont());

    TempDir custom;
    Font::customPath = custom.path().substr(0, custom.path().size() - 1);
    const std::string inCustom = custom.write("lang.ttf", "font bytes");
    // Both folders hold a lang.ttf by now, and the one in the custom folder wins.
    EXPECT_EQ(inCustom, findFont());
    // The requested file still comes first.
    const std::string requested = dir.write("asked.ttf", "font bytes");
    EXPECT_EQ(requested, findFont(requested.c_str(), nullptr));
}

TEST_F(FindFontTest, OverrideWithAFolderPartIsPassedOver) {
    if (!hasSystemFont()) GTEST_SKIP() << "no system font";
    Font::dataPath = dir.path();
    dataFont("lang.ttf");
    const std::string outside = dir.write("outside.ttf", "font bytes");
    // The first and the last value name files that do exist, so falling back to the system font
    // shows that the value was refused, not merely that nothing was found.
    const std::string values[] = {outside, "../outside.ttf", "fonts/lang.ttf", "..", "core\\fonts\\lang.ttf",
                                  dir.path() + "data/core/fonts/lang.ttf"};
    for (const std::string &value : values) {
        setOverride(value, "Family");
        EXPECT_EQ(systemDefaultFont, findFont()) << value;
    }
}

TEST_F(FindFontTest, EmptyOverridesAreNone) {
    if (!hasSystemFont()) GTEST_SKIP() << "no system font";
    Font::dataPath = dir.path();
    dataFont("lang.ttf");
    Font::resetToDefaults();  // leaves both variables set but empty
    // For an unset variable getenv returns null, which would be a different case from the one
    // meant here.
    ASSERT_NE(nullptr, std::getenv("TALVOR_FONT"));
    EXPECT_STREQ("", std::getenv("TALVOR_FONT"));
    EXPECT_EQ(systemDefaultFont, findFont());
}

}  // namespace

// The fonts asked of fontconfig for characters an interface font lacks: the
// system's own fonts, and a system with none that has the character.
#include "graphics/fallback_font_finder.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/glyph_coverage.h"
#include "temp_dir.h"

using namespace Shared::Graphics;

namespace {

const uint32_t zhong = 0x4E2D;  // 中
const uint32_t wen = 0x6587;    // 文
const uint32_t privateUse = 0xE000;

TEST(FallbackFontFinder, TakesOneFontWithTheGlyphForCharactersItAlsoHas) {
    FallbackFontFinder finder;
    const int index = finder.fontFor(zhong);
    if (index < 0) GTEST_SKIP() << "no installed font has Chinese glyphs";
    EXPECT_TRUE(GlyphCoverage(finder.path(index)).has(zhong)) << finder.path(index);
    EXPECT_EQ(index, finder.fontFor(wen));
    EXPECT_EQ(index, finder.fontFor(zhong));
    EXPECT_EQ(1u, finder.fontCount());
}

TEST(FallbackFontFinder, ACharacterNoFontHasIsNoneAndAddsNoFont) {
    FallbackFontFinder finder;
    ASSERT_GE(finder.fontFor('A'), 0) << "the system's fonts are listed";
    const size_t fonts = finder.fontCount();
    EXPECT_EQ(-1, finder.fontFor(privateUse));
    EXPECT_EQ(-1, finder.fontFor(privateUse));
    EXPECT_EQ(fonts, finder.fontCount());
}

// A system without fonts beyond the interface's: the characters stay without
// a fallback, and asking costs nothing more than the once.
TEST(FallbackFontFinder, ASystemWithoutFontsFindsNone) {
    ZorvanTest::TempDir folder;
    const std::string config = folder.write(
        "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + folder.file("none") +
                          "</dir><cachedir>" + folder.file("cache") + "</cachedir></fontconfig>\n");
    const char *before = std::getenv("FONTCONFIG_FILE");
    const std::string previous = before != nullptr ? before : "";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    ASSERT_TRUE(FcInitReinitialize());
    FallbackFontFinder finder;
    EXPECT_EQ(-1, finder.fontFor(zhong));
    EXPECT_EQ(-1, finder.fontFor('A')) << "the test's fontconfig lists no font at all";
    EXPECT_EQ(0u, finder.fontCount());
    if (before != nullptr) {
        setenv("FONTCONFIG_FILE", previous.c_str(), 1);
    } else {
        unsetenv("FONTCONFIG_FILE");
    }
    FcInitReinitialize();
}

TEST(FallbackFamilyList, SplitsOnCommasAndTrims) {
    EXPECT_EQ((std::vector<std::string>{"WenQuanYi Micro Hei", "Noto Sans CJK SC"}),
              splitFamilyList(" WenQuanYi Micro Hei , Noto Sans CJK SC"));
    EXPECT_EQ((std::vector<std::string>{"A"}), splitFamilyList(",, A ,\t,"));
    EXPECT_TRUE(splitFamilyList("").empty());
}

}  // namespace

// The loading screen drawn on a live OpenGL context (run under Xvfb) over a
// black picture of our own: the status line, the detail line only when given,
// and a hint centred at nine tenths of the height with its button.
#include "global/logger.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../graphics/renderer_gl_fixture.h"
#include "facilities/game_paths.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/font.h"
#include "graphics/pixmap2d.h"
#include "platform/common/file_utils.h"

using Zorvan::Game::Logger;

namespace {

class LoadingScreen : public ZorvanTest::RendererGlFixture {
protected:
    void SetUp() override {
        RendererGlFixture::SetUp();
        if (IsSkipped()) return;
        if (!Shared::PlatformCommon::isFileReadable(ZorvanTest::shippedRoot() +
                                                    "data/core/fonts/DejaVuSansMono.ttf")) {
            GTEST_SKIP() << "the system's monospaced font is not installed";
        }
        setenv(Zorvan::Game::gameDataEnvironmentVariable, ZorvanTest::shippedRoot().c_str(), 1);
        Shared::Graphics::Font::forceLegacyFonts = false;
        Shared::Graphics::Font::resetToDefaults();
        Zorvan::Game::Lang::getInstance().loadLanguage("english", false, false);
        Zorvan::Game::CoreData::getInstance().load();
        Shared::Graphics::Pixmap2D black(4, 4, 3);
        const float zero[] = {0, 0, 0};
        black.setPixels(zero, 3);
        black.save(folder.file("black.tga"));
        logger.setLogFilePath(folder.file("zorvan.log"));
        logger.loadLoadingScreen(folder.file("black.tga"));
    }
    void TearDown() override {
        logger.clear();
        logger.loadLoadingScreen("");
        RendererGlFixture::TearDown();
    }

    // The frame just shown. Xvfb gives no front buffer of a window to read,
    // and Mesa's software driver keeps the back buffer's pixels over a swap.
    Frame shownFrame() const { return readFrame(); }
    static int inkedInRows(const Frame &frame, int bottom, int top, int left = 0, int right = screenW) {
        int count = 0;
        for (int y = bottom; y < top; ++y)
            for (int x = left; x < right; ++x) count += frame.inked(x, y) ? 1 : 0;
        return count;
    }

    Logger &logger = Logger::getInstance();
    ZorvanTest::TempDir folder;
};

}  // namespace

TEST_F(LoadingScreen, StatusDetailAndHintLandInTheirBands) {
    // Status line at 62 % of the height, detail line at 56 %.
    logger.add("Loading units", true);
    Frame frame = shownFrame();
    EXPECT_GT(inkedInRows(frame, 460, 490, 250, 600), 20) << "no status text";
    EXPECT_EQ(0, inkedInRows(frame, 0, 455)) << "ink below the status line without a detail";
    EXPECT_EQ(0, inkedInRows(frame, 460, 490, 0, 248)) << "the status line starts at a quarter of the width";

    logger.add("Loading units", true, "archer");
    frame = shownFrame();
    EXPECT_GT(inkedInRows(frame, 415, 445, 250, 600), 10) << "no detail text";

    const std::string hints = folder.write("hint_english.lng", "tip=Press F1\n");
    logger.loadGameHints(hints, hints, true);
    logger.add("Loading units", true);
    frame = shownFrame();
    // "Hint: Press F1" centred on the middle at 90 % of the height.
    int left = screenW, right = -1;
    for (int y = 675; y < 695; ++y) {
        for (int x = 0; x < screenW; ++x) {
            if (!frame.inked(x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    ASSERT_LT(left, right) << "no hint drawn";
    EXPECT_NEAR(500.0, (left + right) / 2.0, 3.0);
    const Zorvan::Game::LoadingScreenButton &button = logger.getNextHintButton();
    EXPECT_TRUE(button.getEnabled());
    EXPECT_EQ(413, button.getX());
    EXPECT_EQ(695, button.getY());
    EXPECT_GT(inkedInRows(frame, 696, 716, 414, 587), 100) << "no next-hint button";
}

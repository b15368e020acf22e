// Screenshots of a frame with known coloured regions (run under Xvfb): each
// format holds the frame upright at its size as ImageMagick and our decoder
// read it, queued names are never reused, a held key cannot grow the queue
// without end, a file that cannot be written stops nothing, and clean-up
// writes what it can in its time and frees the rest.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../shared_lib/graphics/image_test_tools.h"
#include "graphics/pixmap2d.h"
#include "platform/common/file_utils.h"
#include "renderer_gl_fixture.h"

using Shared::Graphics::Pixmap2D;
using Zorvan::Game::Renderer;

namespace {

class Screenshots : public ZorvanTest::RendererGlFixture {
protected:
    void SetUp() override {
        RendererGlFixture::SetUp();
        if (IsSkipped()) return;
        drawQuarters();
    }

    // Red in the upper left quarter, blue in the lower right, black elsewhere.
    void drawQuarters() {
        clearTo2d();
        glColor3f(1, 0, 0);
        glRecti(0, 375, 500, 750);
        glColor3f(0, 0, 1);
        glRecti(500, 0, 1000, 375);
    }

    bool waitForEmptyQueue() {
        for (int i = 0; i < 2000 && renderer->getSaveScreenQueueSize() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The last one taken may still be in writing.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return renderer->getSaveScreenQueueSize() == 0;
    }

    std::string identify(const std::string &name) {
        return ZorvanTest::runTool({"identify", "-format", "%m %w %h", folder.file(name)}).output;
    }

    // A writer that holds every shot until released, then saves it.
    void holdWrites() {
        renderer->setScreenshotWriter([this](const Pixmap2D &pixmap, const std::string &path) {
            while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            pixmap.save(path);
            ++written;
        });
    }

    // Whether the held writer finished `count` files: the queue empties when
    // the last is taken, and a busy machine may take a while to write it.
    bool waitForWritten(int count) {
        for (int i = 0; i < 3000 && written < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return written >= count;
    }

    ZorvanTest::TempDir folder;
    std::atomic<bool> released{false};
    std::atomic<int> written{0};
};

}  // namespace

TEST_F(Screenshots, EachFormatHoldsTheFrameUprightAtItsSize) {
    const struct {
        const char *name;
        const char *type;
    } formats[] = {{"shot.bmp", "BMP3"}, {"shot.tga", "TGA"}, {"shot.png", "PNG"}, {"shot.jpg", "JPEG"}};
    for (const auto &format : formats) ASSERT_TRUE(renderer->saveScreen(folder.file(format.name), 0, 0));
    ASSERT_TRUE(waitForEmptyQueue());
    if (!ZorvanTest::toolAvailable("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    for (const auto &format : formats) {
        EXPECT_EQ(std::string(format.type) + " 1000 750", identify(format.name)) << format.name;
    }
    const ZorvanTest::ToolResult decoded = ZorvanTest::runTool(
        {"python3", ZorvanTest::testSourceDir() + "/shared_lib/graphics/decode_written_images.py", folder.path(),
         "shot.bmp", "shot.tga", "shot.png"});
    ASSERT_EQ(0, decoded.status) << decoded.output;
    for (const char *name : {"shot.bmp", "shot.tga", "shot.png"}) {
        const std::string pixels = ZorvanTest::readBytes(folder.file(std::string(name) + ".decoded"));
        ASSERT_EQ(1000u * 750u * 3u, pixels.size()) << name << ": " << decoded.output;
        // Rows top first: red at the top left, blue at the bottom right.
        const auto pixel = [&](int x, int yFromTop) { return pixels.substr(3 * (yFromTop * 1000 + x), 3); };
        EXPECT_EQ(std::string("\xff\x00\x00", 3), pixel(10, 10)) << name;
        EXPECT_EQ(std::string("\x00\x00\xff", 3), pixel(990, 740)) << name;
        EXPECT_EQ(std::string("\x00\x00\x00", 3), pixel(990, 10)) << name;
    }
}

TEST_F(Screenshots, OnlyBothSizesScaleTheShot) {
    ASSERT_TRUE(renderer->saveScreen(folder.file("wide.png"), 800, 0));
    ASSERT_TRUE(renderer->saveScreen(folder.file("thumb.png"), 200, 150));
    ASSERT_TRUE(waitForEmptyQueue());
    if (!ZorvanTest::toolAvailable("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    EXPECT_EQ("PNG 1000 750", identify("wide.png"));
    EXPECT_EQ("PNG 200 150", identify("thumb.png"));
}

TEST_F(Screenshots, AQueuedNameIsKnownAndNeverTakenTwice) {
    holdWrites();
    const std::vector<std::string> names = {"screen0.png", "screen1.png", "screen2.png"};
    for (const std::string &name : names) ASSERT_TRUE(renderer->saveScreen(folder.file(name)));
    EXPECT_TRUE(renderer->isSaveScreenQueued(folder.file("screen2.png")));
    EXPECT_FALSE(renderer->isSaveScreenQueued(folder.file("screen3.png")));
    // The same name again while it waits: refused, so the first is not lost.
    drawQuarters();
    glColor3f(0, 1, 0);
    glRecti(0, 0, 1000, 750);
    EXPECT_FALSE(renderer->saveScreen(folder.file("screen2.png")));
    released = true;
    ASSERT_TRUE(waitForWritten(static_cast<int>(names.size())));
    for (const std::string &name : names) {
        Pixmap2D written;
        written.load(folder.file(name));
        EXPECT_EQ(1000, written.getW()) << name;
        EXPECT_EQ(0, written.getPixels()[1]) << name << " holds the green frame";
    }
}

TEST_F(Screenshots, AFullQueueRefusesKeyPressShotsButNotThumbnails) {
    holdWrites();
    size_t taken = 0;
    while (taken < Renderer::maxQueuedScreenshots + 4 &&
           renderer->saveScreen(folder.file("held" + std::to_string(taken) + ".bmp"))) {
        ++taken;
    }
    // One may already be in the writer's hands.
    EXPECT_GE(taken, Renderer::maxQueuedScreenshots);
    EXPECT_LE(taken, Renderer::maxQueuedScreenshots + 1);
    EXPECT_TRUE(renderer->saveScreen(folder.file("saved.jpg"), 80, 60)) << "a saved game's thumbnail";
    released = true;
    ASSERT_TRUE(waitForWritten(static_cast<int>(taken) + 1));
    EXPECT_TRUE(Shared::PlatformCommon::fileExists(folder.file("saved.jpg")));
}

TEST_F(Screenshots, AFileThatCannotBeWrittenIsDroppedAndTheWriterGoesOn) {
    ASSERT_TRUE(renderer->saveScreen(folder.file("shot.gif")));
    ASSERT_TRUE(renderer->saveScreen(folder.file("after.tga")));
    ASSERT_TRUE(waitForEmptyQueue());
    EXPECT_FALSE(Shared::PlatformCommon::fileExists(folder.file("shot.gif")));
    EXPECT_TRUE(Shared::PlatformCommon::fileExists(folder.file("after.tga")));
}

TEST_F(Screenshots, CleanUpWritesWhatItCanInItsTimeAndFreesTheRest) {
    std::atomic<int> written{0};
    renderer->setScreenshotWriter([&](const Pixmap2D &pixmap, const std::string &path) {
        std::this_thread::sleep_for(std::chrono::milliseconds(450));
        pixmap.save(path);
        ++written;
    });
    const int queued = 10;
    for (int i = 0; i < queued; ++i) ASSERT_TRUE(renderer->saveScreen(folder.file("slow" + std::to_string(i) + ".tga")));
    const auto started = std::chrono::steady_clock::now();
    renderer->cleanup();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(0, renderer->getSaveScreenQueueSize());
    EXPECT_GE(written.load(), 5) << "the first shots of the queue are written";
    EXPECT_LT(written.load(), queued) << "the rest is discarded once the time is up";
    EXPECT_LT(took, std::chrono::seconds(5));
    for (int i = 0; i < written.load(); ++i) {
        EXPECT_TRUE(Shared::PlatformCommon::fileExists(folder.file("slow" + std::to_string(i) + ".tga"))) << i;
    }
    EXPECT_FALSE(renderer->saveScreen(folder.file("late.tga"))) << "no writer after clean-up";
}

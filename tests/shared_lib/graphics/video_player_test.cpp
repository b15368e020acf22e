/*
 * Checks a video player that has no back end to show a video with: starting, querying, drawing and
 * stopping must all return without a frame being shown. The tests share one fixture, which owns
 * the loading callback that the players point to and resets the disabled switch after each test.
 * That switch is set before a player is built. The expected results of initPlayback, the playback
 * record and the frame buffer follow from it and from the window size.
 */
#include "graphics/video_player.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/video_loading_callback_interface.h"

using namespace Shared::Graphics;

namespace {

class CountingLoadingCallback : public VideoLoadingCallbackInterface {
public:
    void renderVideoLoading() override { ++calls; }
    int calls = 0;
};

class VideoPlayerTest : public ::testing::Test {
protected:
    // The switch belongs to the class, not to one player, and the verbose test ends with it on.
    // Without this reset a later test in the same process would start disabled.
    void TearDown() override { VideoPlayer::setDisabled(false); }

    VideoPlayer makePlayer(int width, int height, bool verbose) {
        return VideoPlayer(&callback, "intro.ogv", "intro_fallback.ogv", nullptr, 0, 0, width, height, 32, 1,
                           verbose);
    }

    CountingLoadingCallback callback;
};

// Counts matches that do not overlap, since the search resumes after the whole match. The part
// must not be empty: the position would then never advance and the loop would not end.
size_t countOf(const std::string &text, const std::string &part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

}  // namespace

TEST_F(VideoPlayerTest, NoScreenEverSeesAVideo) {
    EXPECT_FALSE(VideoPlayer::hasBackEnd());
    struct Case {
        bool disabled;
        int width, height;
        bool ready;
        bool record;
        size_t bufferBytes;
    } cases[] = {
        {true, 640, 480, true, false, 0},
        {false, 640, 480, false, true, 640u * 480u * 4u},
        {false, 3, 1, false, true, 12},
        // A bogus window size gives an empty buffer, not a huge allocation.
        {false, -640, 480, false, true, 0},
    };
    // A buffer takes four bytes per pixel, so 3 by 1 gives 12. A disabled player reports ready but
    // keeps no record and no buffer; an enabled one fails to start and still keeps both, although
    // the buffer is empty for a negative width.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "disabled " << c.disabled << " size " << c.width << "x" << c.height);
        VideoPlayer::setDisabled(c.disabled);
        VideoPlayer player(&callback, "intro.ogv", "", nullptr, 0, 0, c.width, c.height, 32, 0, false);
        EXPECT_EQ(player.initPlayback(), c.ready);
        EXPECT_EQ(player.hasPlaybackRecord(), c.record);
        EXPECT_EQ(player.getFrameBufferBytes(), c.bufferBytes);
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_FALSE(player.isPlaying());
            EXPECT_FALSE(player.drawFrame(true));
        }
        player.playVideo();  // returns at once: nothing to play
        EXPECT_FALSE(player.isPlaying());
    }
    EXPECT_EQ(callback.calls, 0);
}

TEST_F(VideoPlayerTest, VerbosePlayersPrintTheirStateOnEveryQuery) {
    const std::string line = "isPlaying isPlaying = 0,error = 0, stopped = 0, end_of_media = 0\n";
    struct Case {
        bool disabled;
        bool verbose;
        size_t linesPerQuery;
    } cases[] = {{false, true, 1}, {false, false, 0}, {true, true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "disabled " << c.disabled << " verbose " << c.verbose);
        VideoPlayer::setDisabled(c.disabled);
        VideoPlayer player = makePlayer(8, 8, c.verbose);
        testing::internal::CaptureStdout();
        for (int query = 0; query < 3; ++query) EXPECT_FALSE(player.isPlaying());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(countOf(printed, line), 3 * c.linesPerQuery);
        // The count alone would miss extra output. Three queries at one line each must print
        // exactly three line lengths, and a disabled player prints nothing even when verbose.
        EXPECT_EQ(printed.size(), 3 * c.linesPerQuery * line.size()) << printed;
    }
}

TEST_F(VideoPlayerTest, StopAndCloseLeaveAPlayerThatCanStartAgain) {
    VideoPlayer player = makePlayer(16, 16, false);
    player.setStop(true);
    EXPECT_TRUE(player.getStop());
    player.closePlayer();
    player.closePlayer();  // twice is harmless
    EXPECT_TRUE(player.getStop()) << "closing alone keeps the stop request";
    player.stop();
    EXPECT_FALSE(player.getStop());
    EXPECT_FALSE(player.getFinished());
    EXPECT_FALSE(player.initPlayback());
    EXPECT_TRUE(player.hasPlaybackRecord());
    player.stop();
    EXPECT_FALSE(player.isPlaying());
}

/*
 * Holds the state of one video playback and the loop that drives it. Unless videos are disabled,
 * the constructor makes a playback record, whose flags isPlaying combines with the player's own.
 * Closing releases the frame resources but keeps the record, which lives until the player is
 * destroyed.
 */
#include "graphics/video_player.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>

namespace Shared { namespace Graphics {

// Shared by all players. The constructor reads it once, so a player made while it is set has no
// record even if it is cleared later.
bool VideoPlayer::videosDisabled = false;

namespace {

// A rectangle with a negative side holds no pixels.
size_t rgbaBytes(int width, int height) {
    // Tested before the casts, since a negative int turned into size_t would become a huge size.
    if (width <= 0 || height <= 0) return 0;
    // Both sides are widened before multiplying, so the product is not limited to the range of
    // int. A 2 by 3 frame needs 2 * 3 * 4 = 24 bytes.
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
}

}  // namespace

VideoPlayer::PlaybackRecord::PlaybackRecord(VideoLoadingCallbackInterface *loadingCB, int x, int y, int width,
                                            int height, bool verbose)
    : loadingCB(loadingCB), x(x), y(y), width(width), height(height), pixels(rgbaBytes(width, height)),
      verbose(verbose) {}

VideoPlayer::PlaybackRecord::~PlaybackRecord() { releaseFrameResources(); }

// Each handle is reset once freed, so this can run from closePlayer and again from the destructor
// without freeing anything twice.
void VideoPlayer::PlaybackRecord::releaseFrameResources() {
    if (mutex != nullptr) {
        SDL_DestroyMutex(mutex);
        mutex = nullptr;
    }
    if (surface != nullptr) {
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
    if (frameSurface != nullptr) {
        SDL_FreeSurface(frameSurface);
        frameSurface = nullptr;
    }
    // Only a decoder makes a texture, under a live context.
    if (textureId != 0) {
        glDeleteTextures(1, &textureId);
        textureId = 0;
    }
}

VideoPlayer::VideoPlayer(VideoLoadingCallbackInterface *loadingCB, const std::string &filename,
                         const std::string &filenameFallback, SDL_Window *window, int x, int y, int width,
                         int height, int colorBits, int loop, bool verboseEnabled)
    : filename(filename), filenameFallback(filenameFallback), window(window), x(x), y(y), width(width),
      height(height), colorBits(colorBits), verboseEnabled(verboseEnabled), loop(loop), loadingCB(loadingCB) {
    if (!videosDisabled) {
        ctxPtr = std::make_unique<PlaybackRecord>(loadingCB, x, y, width, height, verboseEnabled);
    }
}

// Destroying the record frees its resources through its own destructor. Unlike closePlayer, this
// path posts no pending quit.
VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::initPlayback() {
    // Disabled videos count as a successful start, whatever successLoadingLib holds.
    if (videosDisabled) return true;
    return successLoadingLib;
}

bool VideoPlayer::isPlaying() const {
    if (ctxPtr != nullptr && ctxPtr->verbose) {
        std::printf("isPlaying isPlaying = %d,error = %d, stopped = %d, end_of_media = %d\n", ctxPtr->playing,
                    ctxPtr->error, ctxPtr->stopped, ctxPtr->endOfMedia);
    }
    // The record is tested for null before its flag is read, as a player made with videos disabled
    // has none.
    return successLoadingLib && ctxPtr != nullptr && ctxPtr->playing && !stopRequested && !finished;
}

void VideoPlayer::playVideo() {
    if (videosDisabled) return;
    // A decoder's input handling sets the stop request, which ends the loop.
    while (isPlaying()) drawFrame(true);
    closePlayer();
}

bool VideoPlayer::drawFrame(bool /*swapBuffer*/) {
    if (videosDisabled || ctxPtr == nullptr) return false;
    // The result tells whether a quit was requested, not whether a frame was drawn.
    return ctxPtr->quitRequested;
}

void VideoPlayer::closePlayer() {
    if (ctxPtr == nullptr) return;
    ctxPtr->releaseFrameResources();
    if (ctxPtr->quitRequested) {
        // The quit arrived while playback owned the event queue; hand it on.
        SDL_Event quit;
        SDL_zero(quit);
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        // Cleared after posting, so closing again does not post a second quit.
        ctxPtr->quitRequested = false;
    }
}

void VideoPlayer::stop() {
    closePlayer();
    finished = false;
    stopRequested = false;
    // With this cleared, isPlaying stays false although the stop request has just been withdrawn.
    successLoadingLib = false;
}

}}  // namespace Shared::Graphics

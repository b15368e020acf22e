#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
struct SDL_mutex;

namespace Shared { namespace Graphics {

class VideoLoadingCallbackInterface;

// A video shown full screen or in a rectangle of the window by the intro, the
// menus, the lobbies and the match. No decoder is attached: a player is made
// and asked exactly as if one were, but it never reports a running video,
// draws nothing and returns at once from a blocking play, so every caller
// takes its path without video. The request and the playback record are kept
// so that a decoder can be added behind the same operations.
class VideoPlayer {
public:
    VideoPlayer(VideoLoadingCallbackInterface *loadingCB, const std::string &filename,
                const std::string &filenameFallback, SDL_Window *window, int x, int y, int width, int height,
                int colorBits, int loop, bool verboseEnabled);
    virtual ~VideoPlayer();

    VideoPlayer(const VideoPlayer &) = delete;
    VideoPlayer &operator=(const VideoPlayer &) = delete;

    // Whether a decoder is built in: never here, so callers create no video.
    static bool hasBackEnd() { return false; }
    // Switched on by the start-up for "--disable-videos", "EnableVideos" false
    // and the options that run no screen. Players made while it is on keep no
    // playback record.
    static void setDisabled(bool disabled) { videosDisabled = disabled; }
    static bool getDisabled() { return videosDisabled; }

    // Called once after construction: true when videos are off (nothing to
    // wait for), otherwise whether a decoder is ready.
    bool initPlayback();
    // Whether a frame is there to draw; in verbose mode every call prints the
    // record's state line.
    bool isPlaying() const;
    // Blocks while the video plays, drawing frames, then closes the player.
    void playVideo();
    // Draws the current frame; true when a quit arrived during playback.
    bool drawFrame(bool swapBuffer);
    // Frees the frame surfaces, the lock and the texture; a quit that came in
    // during playback goes back into the event queue. Safe to call repeatedly.
    void closePlayer();
    // Closes the player and makes it ready to start again.
    void stop();

    // The stop request that Enter, Escape, a click, a quit or a script sets.
    void setStop(bool value) { stopRequested = value; }
    bool getStop() const { return stopRequested; }
    bool getFinished() const { return finished; }

    bool hasPlaybackRecord() const { return ctxPtr != nullptr; }
    // Bytes of the record's RGBA frame buffer (0 without a record).
    size_t getFrameBufferBytes() const { return ctxPtr ? ctxPtr->pixels.size() : 0; }

private:
    // What a decoder fills while it plays; everything stays empty and false
    // without one.
    struct PlaybackRecord {
        PlaybackRecord(VideoLoadingCallbackInterface *loadingCB, int x, int y, int width, int height, bool verbose);
        ~PlaybackRecord();
        // Frees the surfaces, the lock and the texture that a decoder made.
        void releaseFrameResources();

        VideoLoadingCallbackInterface *loadingCB;
        SDL_Surface *surface = nullptr;
        SDL_Surface *frameSurface = nullptr;
        SDL_mutex *mutex = nullptr;
        unsigned int textureId = 0;
        int x, y, width, height;
        std::vector<uint8_t> pixels;  // width × height RGBA pixels
        bool error = false;
        bool stopped = false;
        bool endOfMedia = false;
        bool playing = false;
        bool quitRequested = false;
        bool verbose;
    };

    static bool videosDisabled;

    std::string filename;
    std::string filenameFallback;
    SDL_Window *window;
    int32_t x, y;
    int32_t width, height;
    int32_t colorBits;
    bool successLoadingLib = false;
    bool verboseEnabled;
    bool finished = false;
    bool stopRequested = false;
    int32_t loop;
    VideoLoadingCallbackInterface *loadingCB;
    std::unique_ptr<PlaybackRecord> ctxPtr;
};

}}  // namespace Shared::Graphics

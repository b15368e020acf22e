#pragma once

#include <cstdint>

#include "sound/sound_player_params.h"

namespace Shared { namespace Sound {

class StaticSound;
class StrSound;

// A sound back end. It has no lock and no thread: its owner serialises every
// call and calls updateStreams regularly. Calls made before a successful init
// do nothing.
class SoundPlayer {
public:
    SoundPlayer() = default;
    virtual ~SoundPlayer() { initOk = false; }
    SoundPlayer(const SoundPlayer &) = delete;
    SoundPlayer &operator=(const SoundPlayer &) = delete;

    // False (nothing raised) when the back end cannot start.
    virtual bool init(const SoundPlayerParams *params) = 0;
    virtual void end() = 0;
    // Streams the sound, fading in over fadeOn milliseconds when above 0.
    virtual void play(StrSound *strSound, int64_t fadeOn = 0) = 0;
    // Plays the whole sound; when every static source is busy only a forced
    // play cuts the oldest one off.
    virtual void play(StaticSound *staticSound, bool force = false) = 0;
    // Stops the streams of this sound, fading out over fadeOff milliseconds
    // when above 0.
    virtual void stop(StrSound *strSound, int64_t fadeOff = 0) = 0;
    // Static sounds stop at once, streams as with stop.
    virtual void stopAllSounds(int64_t fadeOff = 0) = 0;
    virtual void updateStreams() = 0;
    virtual bool isInitOk() const { return initOk; }

protected:
    bool initOk = false;
};

}}  // namespace Shared::Sound

#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "graphics/vec.h"
#include "platform/common/simple_task_thread.h"
#include "platform/sdl/mutex.h"
#include "sound/sound_factory.h"
#include "sound/sound_player.h"
#include "sound/static_sound.h"
#include "sound/str_sound.h"

namespace Shared { namespace Platform {
class Window;
}}  // namespace Shared::Platform

namespace Zorvan { namespace Game {

// The game's one way to sound: owns the sound player of the setting
// "FactorySound", keeps the effect, music and ambient volumes of the settings,
// sets each sound's volume before it plays, and turns world positions into
// the volume of a 3D effect. With "ThreadedSoundStream" the streams are
// updated by a sound thread of their own, so every call into the player is
// made under one lock.
class SoundRenderer : public Shared::PlatformCommon::SimpleTaskCallbackInterface {
public:
    // Effects this far from the camera or farther are not played.
    static constexpr float maxFxDistance = 50.0f;
    static constexpr int64_t ambientFadeMillis = 6000;

    // Made on the first call, which needs the settings loaded.
    static SoundRenderer &getInstance();
    ~SoundRenderer() override;

    // Makes and starts the player of "FactorySound" (the window is not used);
    // false when it could not start, said once on the error stream. An unknown
    // factory name raises talvor_runtime_error.
    bool init(Shared::Platform::Window *window);
    // The same with a factory chosen by the caller.
    bool initPlayer(Shared::Sound::SoundFactory *factory);
    // Stops every sound at once and deletes the player.
    void cleanup();
    // The player started, or sound is switched off ("FactorySound" empty or "None").
    bool isInitOk() const;

    // Refills the streams; run by the sound thread every 25 ms, or by the main loop.
    void update();
    // The sound thread's pass: update, whose failure is logged and does not end
    // the thread.
    void simpleTask(Shared::PlatformCommon::BaseThread *callingThread, void *userdata) override;

    // Reads the three volumes of the settings again.
    void loadConfig();
    bool isVolumeTurnedOff() const;
    float getVolumeFx() const { return volumeFx; }
    float getVolumeMusic() const { return volumeMusic; }
    float getVolumeAmbient() const { return volumeAmbient; }
    bool isRunThreadSafe() const { return runThreadSafe; }

    // A 2D effect at the effect volume.
    void playFx(Shared::Sound::StaticSound *sound, bool force = false);
    // A 3D effect: softer with the distance from the camera, not played at all
    // from maxFxDistance on; dropped when every static source is busy.
    void playFx(Shared::Sound::StaticSound *sound, const Shared::Graphics::Vec3f &soundPos,
                const Shared::Graphics::Vec3f &camPos);
    // From the stream's start, at once, at the music volume.
    void playMusic(Shared::Sound::StrSound *strSound);
    // A playing stream takes the new volume at its next update.
    void setMusicVolume(Shared::Sound::StrSound *strSound);
    // Stops the stream and its successor at once.
    void stopMusic(Shared::Sound::StrSound *strSound);
    // Fades in over ambientFadeMillis, at the ambient volume.
    void playAmbient(Shared::Sound::StrSound *strSound);
    void stopAmbient(Shared::Sound::StrSound *strSound);
    // Static sounds stop at once, streams fade out over fadeOff milliseconds.
    void stopAllSounds(int64_t fadeOff);

    // The volume of an effect at distance from the camera; 0 from maxFxDistance on.
    static float fxVolumeAt(float distance, float volumeFx);

    // For the program's checks and the tests: the player (null when none).
    Shared::Sound::SoundPlayer *getPlayer() const { return player; }
    // The lock of every player call; held by its holder only through MutexLocker.
    Shared::Platform::Mutex *getMutex() const { return mutex; }
    // Told of each 2D effect handed to the player, on the thread that plays
    // it: what a screen's checks hear. None by default.
    using FxListener = std::function<void(const Shared::Sound::StaticSound &)>;
    void setFxListener(FxListener listener) { fxListener = std::move(listener); }

private:
    SoundRenderer();
    SoundRenderer(const SoundRenderer &) = delete;
    SoundRenderer &operator=(const SoundRenderer &) = delete;

    // The renderer's lock, or none when the streams are updated on the main thread.
    Shared::Platform::Mutex *lockToTake() const { return runThreadSafe ? mutex : nullptr; }

    Shared::Sound::SoundPlayer *player = nullptr;
    FxListener fxListener;
    float volumeFx = 0.0f;
    float volumeMusic = 0.0f;
    float volumeAmbient = 0.0f;
    Shared::Platform::Mutex *mutex;
    bool runThreadSafe;
};

}}  // namespace Zorvan::Game

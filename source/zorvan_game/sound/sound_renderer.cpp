/*
 * Passes the game's effects, music and ambient streams to one sound player, giving each sound the
 * volume of its kind first. init finds the factory and initPlayer replaces the player; until then
 * the play and stop calls find no player and start or stop nothing. The main thread and the sound
 * thread meet at the player pointer, so the methods that play, stop, update or replace take the
 * lock, which is null when streams are not threaded.
 */
#include "sound/sound_renderer.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "global/config.h"
#include "graphics/factory_registry.h"
#include "sound/sound_interface.h"
#include "util/streflop_math.h"
#include "util/system_flags.h"

namespace Zorvan { namespace Game {

using Shared::Platform::MutexLocker;
using Shared::Sound::SoundInterface;
using Shared::Sound::SoundPlayerParams;
using Shared::Sound::StaticSound;
using Shared::Sound::StrSound;
using Shared::Util::SystemFlags;

namespace {

// The settings hold whole percentages: 80 becomes 0.8.
float volumeSetting(const char *key) {
    return static_cast<float>(Config::getInstance().getInt(key)) / 100.0f;
}

void traceSystem(const char *function, int line, const char *what) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] %s\n", __FILE_NAME__, function,
                                 line, what);
    }
}

}  // namespace

SoundRenderer &SoundRenderer::getInstance() {
    // Built on the first call and destroyed at the end of the program, when the destructor closes
    // the player.
    static SoundRenderer renderer;
    return renderer;
}

SoundRenderer::SoundRenderer()
    : mutex(new Shared::Platform::Mutex(CODE_AT_LINE)),
      runThreadSafe(Config::getInstance().getBool("ThreadedSoundStream", "true")) {
    loadConfig();
}

SoundRenderer::~SoundRenderer() {
    // An exception leaving a destructor would end the program, so it is reported here instead. The
    // mutex is deleted last because cleanup still locks it.
    try {
        cleanup();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Error while closing the sound: %s\n", error.what());
    }
    delete mutex;
}

bool SoundRenderer::init(Shared::Platform::Window *window) {
    (void)window;
    traceSystem(__func__, __LINE__, "init");
    const std::string factoryName = Config::getInstance().getString("FactorySound");
    // The factory is looked up before initPlayer runs, so a lookup that throws leaves the present
    // player as it was.
    return initPlayer(Shared::Graphics::FactoryRegistry::getInstance().getSoundFactory(factoryName));
}

bool SoundRenderer::initPlayer(Shared::Sound::SoundFactory *factory) {
    // The factory has to be set before newSoundPlayer is asked for a player below. The old player
    // is deleted in between, so two players never exist side by side in this renderer.
    SoundInterface::getInstance().setFactory(factory);
    cleanup();
    stopAllSounds(0);
    {
        MutexLocker locker(lockToTake(), CODE_AT_LINE);
        player = SoundInterface::getInstance().newSoundPlayer();
        // No player is a valid outcome: isInitOk then decides by the setting whether sound was
        // meant to be off or the start failed.
        if (player != nullptr) {
            SoundPlayerParams params;
            params.staticBufferCount = static_cast<uint32_t>(Config::getInstance().getInt("SoundStaticBuffers"));
            params.streamBufferCount = static_cast<uint32_t>(Config::getInstance().getInt("SoundStreamingBuffers"));
            player->init(&params);
        }
    }
    const bool ok = isInitOk();
    if (!ok) {
        // The player ignores every later call, so this is the only word of it.
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Sound System could not be initialized!\n",
                                 __FILE_NAME__, __func__, __LINE__);
        std::fprintf(stderr, "Sound System could not be initialized! The game runs without sound.\n");
    }
    traceSystem(__func__, __LINE__, ok ? "init done" : "init failed");
    return ok;
}

void SoundRenderer::cleanup() {
    // This call takes and releases the lock by itself, before the lock is taken again for the
    // deletion. The pointer is cleared under that second lock, so an update that was waiting finds
    // null and not a deleted player.
    stopAllSounds(0);
    MutexLocker locker(lockToTake(), CODE_AT_LINE);
    delete player;
    player = nullptr;
}

bool SoundRenderer::isInitOk() const {
    // A player that exists answers for itself; the setting counts only when there is none.
    if (player != nullptr) {
        return player->isInitOk();
    }
    const std::string factoryName = Config::getInstance().getString("FactorySound");
    return factoryName.empty() || factoryName == "None";
}

void SoundRenderer::update() {
    MutexLocker locker(lockToTake(), CODE_AT_LINE);
    // A player that failed to start stays in place, so its state is checked here before its
    // streams are touched.
    if (player != nullptr && player->isInitOk()) {
        player->updateStreams();
    }
}

void SoundRenderer::simpleTask(Shared::PlatformCommon::BaseThread *callingThread, void *userdata) {
    (void)callingThread;
    (void)userdata;
    try {
        update();
    } catch (const std::exception &error) {
        // One failed pass must not end the sound thread: the next may succeed.
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__,
                                 __func__, __LINE__, error.what());
        std::fprintf(stderr, "Error while updating the sound: %s\n", error.what());
    }
}

void SoundRenderer::loadConfig() {
    // Only the stored values change. A music stream already playing needs setMusicVolume to learn
    // of the new volume.
    volumeFx = volumeSetting("SoundVolumeFx");
    volumeMusic = volumeSetting("SoundVolumeMusic");
    volumeAmbient = volumeSetting("SoundVolumeAmbient");
}

bool SoundRenderer::isVolumeTurnedOff() const {
    // One volume above zero is enough to make this false.
    return volumeFx <= 0.0f && volumeMusic <= 0.0f && volumeAmbient <= 0.0f;
}

void SoundRenderer::playFx(StaticSound *sound, bool force) {
    if (sound == nullptr) {
        return;
    }
    sound->setVolume(volumeFx);
    MutexLocker locker(lockToTake(), CODE_AT_LINE);
    if (player != nullptr) {
        player->play(sound, force);
        // The listener runs while the lock is still held in threaded mode, so a slow one delays
        // the next stream update. It hears nothing when there is no player.
        if (fxListener) fxListener(*sound);
    }
}

float SoundRenderer::fxVolumeAt(float distance, float fxVolume) {
    if (!(distance < maxFxDistance)) {
        return 0.0f;
    }
    // The two logarithms make the sound fade slowly nearby and quickly near the limit, while 0 and
    // 1 map to themselves. At full volume, distance 0 gives 1; distance 25 gives log10(5.5) = 0.74
    // inside and about 0.88 in the end, not 0.5.
    return std::log10(1.0f + 9.0f * std::log10(1.0f + 9.0f * fxVolume * (1.0f - distance / maxFxDistance)));
}

void SoundRenderer::playFx(StaticSound *sound, const Shared::Graphics::Vec3f &soundPos,
                           const Shared::Graphics::Vec3f &camPos) {
    if (sound == nullptr) {
        return;
    }
    const float dx = soundPos.x - camPos.x;
    const float dy = soundPos.y - camPos.y;
    const float dz = soundPos.z - camPos.z;
    const float distance = Shared::Util::streflopSqrtf(dx * dx + dy * dy + dz * dz);
    // Written so that a position that is no number is out of hearing too.
    if (!(distance < maxFxDistance)) {
        return;
    }
    sound->setVolume(fxVolumeAt(distance, volumeFx));
    MutexLocker locker(lockToTake(), CODE_AT_LINE);
    if (player != nullptr) {
        player->play(sound, false);
    }
}

void SoundRenderer::playMusic(StrSound *strSound) {
    if (strSound == nullptr) {
        return;
    }
    strSound->setVolume(volumeMusic);
    // The sound thread may be reading this very stream: moving its position
    // must wait for the pass to end.
    MutexLocker locker(lockToTake(), CODE_AT_LINE);
    // The stream is rewound even without a player. With one, the rewind and the play share one
    // lock, so no update can read from the stream in between.
    strSound->restart();
    if (player != nullptr) {
        player->play(strSound, 0);
    }
}

void SoundRenderer::setMusicVolume(StrSound *strSound) {
    if (strSound != nullptr) {
        strSound->setVolume(volumeMusic);
    }
}

void SoundRenderer::stopMusic(StrSound *strSound) {
    if (strSound == nullptr) {
        return;
    }
    MutexLocker locker(lockToTake(), CODE_AT_LINE);
    if (player != nullptr) {
        player->stop(strSound, 0);
        // The successor is stopped too, since otherwise it could go on after the stream it
        // follows.
        if (strSound->getNext() != nullptr) {
            player->stop(strSound->getNext(), 0);
        }
    }
}

void SoundRenderer::playAmbient(StrSound *strSound) {
    if (strSound == nullptr) {
        return;
    }
    strSound->setVolume(volumeAmbient);
    MutexLocker locker(lockToTake(), CODE_AT_LINE);
    if (player != nullptr) {
        // Unlike music, an ambient stream is not rewound here.
        player->play(strSound, ambientFadeMillis);
    }
}

void SoundRenderer::stopAmbient(StrSound *strSound) {
    if (strSound == nullptr) {
        return;
    }
    MutexLocker locker(lockToTake(), CODE_AT_LINE);
    if (player != nullptr) {
        player->stop(strSound, ambientFadeMillis);
    }
}

void SoundRenderer::stopAllSounds(int64_t fadeOff) {
    MutexLocker locker(lockToTake(), CODE_AT_LINE);
    if (player != nullptr) {
        player->stopAllSounds(fadeOff);
    }
}

}}  // namespace Zorvan::Game

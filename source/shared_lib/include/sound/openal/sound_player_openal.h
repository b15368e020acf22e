#pragma once

#include <AL/alc.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/sound_player.h"

namespace Shared { namespace Sound { namespace OpenAL {

class StaticSoundSource;
class StreamSoundSource;

// The sound player over OpenAL: pools of static and stream sources, made on
// demand up to the counts of its params. The device is the one named by the
// environment variable TALVOR_SOUND_DEVICE, else OpenAL's default.
class SoundPlayerOpenAL : public SoundPlayer {
public:
    SoundPlayerOpenAL();
    // Never raises.
    ~SoundPlayerOpenAL() override;

    bool init(const SoundPlayerParams *params) override;
    // Tears every source down and closes the device even when a step fails;
    // the first failure is raised afterwards.
    void end() override;
    void play(StrSound *strSound, int64_t fadeOn = 0) override;
    void play(StaticSound *staticSound, bool force = false) override;
    void stop(StrSound *strSound, int64_t fadeOff = 0) override;
    void stopAllSounds(int64_t fadeOff = 0) override;
    void updateStreams() override;

    // How many stream sources play this stream now (for the owner's checks).
    std::size_t countStreamsPlaying(const StrSound *strSound) const;
    // How many static sources play now.
    std::size_t countStaticSoundsPlaying() const;
    std::size_t getStaticSourceCount() const { return staticSources.size(); }
    const std::vector<StreamSoundSource *> &getStreamSources() const { return streamSources; }

private:
    StaticSoundSource *findStaticSoundSource();
    StreamSoundSource *findStreamSoundSource();
    void openDevice();
    void deleteSources();

    ALCdevice *device = nullptr;
    ALCcontext *context = nullptr;
    std::vector<StaticSoundSource *> staticSources;
    std::vector<StreamSoundSource *> streamSources;
    SoundPlayerParams params;
};

}}}  // namespace Shared::Sound::OpenAL

// The OpenAL player on OpenAL's silent output: how long a static sound takes
// to start, and what one pass of the sound thread costs while 4 streams and 8
// static sounds play.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sound/openal/sound_player_openal.h"
#include "sound/static_sound.h"
#include "sound/str_sound.h"

using Shared::Sound::SoundPlayerParams;
using Shared::Sound::StaticSound;
using Shared::Sound::StrSound;
using Shared::Sound::OpenAL::SoundPlayerOpenAL;

namespace {

// Appends the low count bytes of value, lowest byte first, as WAV requires on any host: 22050 in 4
// bytes becomes 22 56 00 00 in hex.
void putLe(std::string &bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// A 16-bit sine tone WAV file in the temporary folder.
std::string writeTone(const std::string &name, int channels, int rate, double seconds) {
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    const uint32_t dataSize = frames * channels * 2;
    std::string bytes = "RIFF";
    // The RIFF size leaves out its own 8 leading bytes, so it is the 44-byte header less 8, plus
    // the samples. A mono tone of 0.2 s at 22050 Hz has 4410 frames, 8820 data bytes and a size
    // field of 8856.
    putLe(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    putLe(bytes, 16, 4);
    putLe(bytes, 1, 2);
    putLe(bytes, channels, 2);
    putLe(bytes, rate, 4);
    putLe(bytes, rate * channels * 2, 4);
    putLe(bytes, channels * 2, 2);
    putLe(bytes, 16, 2);
    bytes += "data";
    putLe(bytes, dataSize, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const int16_t sample = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440.0 / rate));
        // Channels are interleaved: a frame holds the same sample once per channel, matching the
        // block size of channels * 2 written above.
        for (int c = 0; c < channels; ++c) {
            putLe(bytes, static_cast<uint16_t>(sample), 2);
        }
    }
    const char *folder = std::getenv("TMPDIR");
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/zorvan_sound_bench_" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

bool startPlayer(SoundPlayerOpenAL &player) {
    // Must come before init, which needs the variable in place when OpenAL opens its device. The
    // final 0 keeps a driver the caller has already set.
    setenv("ALSOFT_DRIVERS", "null", 0);
    SoundPlayerParams params;
    params.staticBufferCount = 8;
    params.streamBufferCount = 4;
    return player.init(&params);
}

// Only the play call is timed; writing and loading the tone come first. The 8 static buffers are
// soon all in use, because iterations follow each other far faster than the 0.2 s click ends.
void BM_StaticSoundPlay(benchmark::State &state) {
    SoundPlayerOpenAL player;
    if (!startPlayer(player)) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    StaticSound click;
    const std::string path = writeTone("click.wav", 1, 22050, 0.2);
    click.load(path);
    click.setVolume(1.0f);
    for (auto _ : state) {
        // Forced: with all sources busy the oldest is cut off and reused, as a
        // busy battle does.
        player.play(&click, true);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_StaticSoundPlay);

void BM_SoundThreadPass(benchmark::State &state) {
    SoundPlayerOpenAL player;
    if (!startPlayer(player)) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    const std::string musicPath = writeTone("music.wav", 2, 44100, 3.0);
    const std::string effectPath = writeTone("effect.wav", 1, 22050, 30.0);
    // Sized once and never grown, so the addresses handed to the player stay valid.
    std::vector<StrSound> streams(4);
    for (StrSound &stream : streams) {
        stream.open(musicPath);
        stream.setVolume(0.8f);
        player.play(&stream, 2000);  // fading in: the pass also sets the gains
    }
    StaticSound effect;
    effect.load(effectPath);
    effect.setVolume(0.5f);
    // Eight unforced plays match the 8 static buffers set in startPlayer, as the four streams
    // match its stream buffers. The 30 s tone keeps them sounding through a short run.
    for (int i = 0; i < 8; ++i) {
        player.play(&effect, false);
    }
    for (auto _ : state) {
        player.updateStreams();
    }
    // Counted after the loop but before end, so the counters show how much of the intended load
    // was still playing when timing stopped.
    std::size_t playing = 0;
    for (const StrSound &stream : streams) {
        playing += player.countStreamsPlaying(&stream);
    }
    state.counters["streams"] = static_cast<double>(playing);
    state.counters["statics"] = static_cast<double>(player.countStaticSoundsPlaying());
    // Ends playback while the streams and the effect still exist; they are destroyed only on
    // return.
    player.end();
    std::remove(musicPath.c_str());
    std::remove(effectPath.c_str());
}
BENCHMARK(BM_SoundThreadPass);

}  // namespace

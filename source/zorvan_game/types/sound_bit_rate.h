#pragma once

#include <string>

namespace Zorvan { namespace Game {

// The data rate a sound file declares in its header, in the measure of its
// format: a WAV file gives bytes per second (bits per sample x channels x
// sample rate / 8), an Ogg Vorbis file its nominal bits per second. The sound
// classes keep no such figure, and the content checks need it without
// decoding any sample, so it is read from the header alone.
struct SoundBitRate {
    bool known = false;
    unsigned int value = 0;
    // "bytes per second" or "bits per second"; empty when not known.
    std::string unit;

    // By the file's extension (".wav" or ".ogg", any case). A file that is
    // missing, of another kind, cut short or without a declared rate gives an
    // unknown rate; nothing is raised, since a check must not stop at a file.
    static SoundBitRate read(const std::string &path);
};

}}  // namespace Zorvan::Game

#pragma once

#include <string>
#include <vector>

#include "sound/sound.h"

namespace Shared { namespace Sound {

// A short sound (clicks, unit and skill effects) read whole into memory when
// it is loaded.
class StaticSound : public Sound {
public:
    StaticSound() = default;

    // Reads every sample of the file (not in a headless server, where only the
    // path is kept). Raises talvor_runtime_error when the file cannot be read;
    // the sound then has no samples. The samples are what the file really
    // holds, in whole sample frames, so getInfo()->getSize() may be below what
    // a header declared.
    void load(const std::string &path);

    // Interleaved PCM as the file stores it: unsigned 8-bit or signed 16-bit
    // little-endian; null before a successful load.
    const unsigned char *getSamples() const { return samples.empty() ? nullptr : samples.data(); }

private:
    std::vector<unsigned char> samples;
};

}}  // namespace Shared::Sound

#pragma once

#include <string>

#include "sound/sound.h"

namespace Shared { namespace Sound {

// A short sound (clicks, unit and skill effects) that is read whole before it
// plays. This holder checks and records its file; the samples are not decoded
// yet, so getSamples stays null until a decoder exists.
class StaticSound : public Sound {
public:
    StaticSound() = default;

    // Remembers the path, then (unless the process runs headless, where no
    // sound file is ever opened) checks that a loader can read it; raises
    // talvor_runtime_error when it cannot. The path stays remembered either way.
    void load(const std::string &path);

    const unsigned char *getSamples() const { return nullptr; }
};

}}  // namespace Shared::Sound

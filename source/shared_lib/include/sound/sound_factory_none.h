#pragma once

#include "sound/sound_factory.h"

namespace Shared { namespace Sound {

// The factory of a program without sound: its player is null, which the sound
// renderer takes as "play nothing".
class SoundFactoryNone : public SoundFactory {
public:
    SoundPlayer *newSoundPlayer() override { return nullptr; }
};

}}  // namespace Shared::Sound

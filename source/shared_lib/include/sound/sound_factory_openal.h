#pragma once

#include "sound/sound_factory.h"

namespace Shared { namespace Sound {

// The factory of the OpenAL sound back end. The OpenAL player is not part of
// the library yet, so for now this factory makes no player and a program that
// asks for "OpenAL" runs silent, exactly as with "None".
class SoundFactoryOpenAL : public SoundFactory {
public:
    SoundPlayer *newSoundPlayer() override { return nullptr; }
};

}}  // namespace Shared::Sound

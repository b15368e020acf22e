#pragma once

#include "sound/sound_factory.h"

namespace Shared { namespace Sound {

// The factory of the OpenAL sound back end.
class SoundFactoryOpenAL : public SoundFactory {
public:
    // A new SoundPlayerOpenAL, not yet initialised.
    SoundPlayer *newSoundPlayer() override;
};

}}  // namespace Shared::Sound

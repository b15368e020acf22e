/*
 * Makes OpenAL sound players; the caller takes over the new object.
 */
#include "sound/sound_factory_openal.h"

#include "sound/openal/sound_player_openal.h"

namespace Shared { namespace Sound {

SoundPlayer *SoundFactoryOpenAL::newSoundPlayer() {
    return new OpenAL::SoundPlayerOpenAL();
}

}}  // namespace Shared::Sound

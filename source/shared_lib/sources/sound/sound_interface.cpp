/*
 * Single access point through which the program gets its sound player from whichever factory was
 * set.
 */
#include "sound/sound_interface.h"

#include "util/system_flags.h"

namespace Shared { namespace Sound {

SoundInterface &SoundInterface::getInstance() {
    static SoundInterface instance;
    return instance;
}

void SoundInterface::setFactory(SoundFactory *factory) {
    // Only the pointer is kept, so the factory must outlive its use here.
    soundFactory = factory;
}

// Gives nullptr while no factory is set, so callers must check.
SoundPlayer *SoundInterface::newSoundPlayer() {
    using Shared::Util::SystemFlags;
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] factory = %p\n", __FILE_NAME__,
                                 __func__, __LINE__, static_cast<void *>(soundFactory));
    }
    return soundFactory == nullptr ? nullptr : soundFactory->newSoundPlayer();
}

}}  // namespace Shared::Sound

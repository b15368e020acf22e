/*
 * Reads a sound piece by piece from its open loader, doing nothing in headless mode.
 */
#include "sound/str_sound.h"

#include "util/headless_mode.h"

namespace Shared { namespace Sound {

void StrSound::open(const std::string &path) {
    dropLoader();
    fileName = path;
    if (Shared::Util::headlessMode) {
        return;
    }
    openLoader(path);
}

uint32_t StrSound::read(int8_t *samples, uint32_t size) {
    if (Shared::Util::headlessMode || !soundFileLoader) {
        // A stream without a loader looks empty, which lets the stream source end it.
        return 0;
    }
    return soundFileLoader->read(samples, size);
}

void StrSound::restart() {
    if (Shared::Util::headlessMode || !soundFileLoader) {
        return;
    }
    soundFileLoader->restart();
}

}}  // namespace Shared::Sound

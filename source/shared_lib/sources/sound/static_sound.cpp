#include "sound/static_sound.h"

#include "util/headless_mode.h"

namespace Shared { namespace Sound {

void StaticSound::load(const std::string &path) {
    fileName = path;
    if (!Shared::Util::headlessMode) {
        checkLoadable(path);
    }
}

}}  // namespace Shared::Sound

#include "sound/str_sound.h"

#include "util/headless_mode.h"

namespace Shared { namespace Sound {

void StrSound::open(const std::string &path) {
    fileName = path;
    if (!Shared::Util::headlessMode) {
        checkLoadable(path);
    }
}

}}  // namespace Shared::Sound

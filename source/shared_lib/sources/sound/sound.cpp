#include "sound/sound.h"

#include "sound/sound_file_loader_factory.h"

namespace Shared { namespace Sound {

Sound::~Sound() {
    dropLoader();
}

void Sound::dropLoader() {
    if (soundFileLoader) {
        soundFileLoader->close();
        soundFileLoader.reset();
    }
}

void Sound::openLoader(const std::string &path) {
    soundFileLoader.reset(SoundFileLoaderFactory::getInstance().newLoaderFor(path));
    try {
        soundFileLoader->open(path, &info);
    } catch (...) {
        // A half-opened file is never read: the sound stays silent instead.
        dropLoader();
        throw;
    }
}

}}  // namespace Shared::Sound

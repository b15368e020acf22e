/*
 * Maps file extensions to loader classes through one shared factory, filled when first used.
 */
#include "sound/sound_file_loader_factory.h"

#include "sound/ogg_sound_file_loader.h"
#include "sound/wav_sound_file_loader.h"

namespace Shared { namespace Sound {

SoundFileLoaderFactory::SoundFileLoaderFactory() {
    registerClass<WavSoundFileLoader>("wav");
    registerClass<OggSoundFileLoader>("ogg");
}

SoundFileLoaderFactory &SoundFileLoaderFactory::getInstance() {
    static SoundFileLoaderFactory factory;
    return factory;
}

// "music/a.b.ogg" gives "ogg"; a path without a dot comes back whole, and letter case is kept.
std::string SoundFileLoaderFactory::identifierOf(const std::string &path) {
    const std::string::size_type dot = path.find_last_of('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

}}  // namespace Shared::Sound

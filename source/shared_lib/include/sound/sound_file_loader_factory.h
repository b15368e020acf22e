#pragma once

#include <string>

#include "sound/sound_file_loader.h"
#include "util/factory.h"

namespace Shared { namespace Sound {

// The loaders by file extension, compared exactly: "wav" and "ogg".
class SoundFileLoaderFactory : public Shared::Util::MultiFactory<SoundFileLoader> {
public:
    // Made and filled on first use (also when two threads ask at once); lives
    // until the process ends.
    static SoundFileLoaderFactory &getInstance();

    // The text after the path's last "." (the whole path when it has none),
    // which names the loader of the file.
    static std::string identifierOf(const std::string &path);

    // A new loader for the path, owned by the caller; raises
    // talvor_runtime_error "Unknown class identifier: " and the identifier
    // when no loader has that name (an upper-case ".WAV" included).
    SoundFileLoader *newLoaderFor(const std::string &path) const { return newInstance(identifierOf(path)); }

private:
    SoundFileLoaderFactory();
};

}}  // namespace Shared::Sound

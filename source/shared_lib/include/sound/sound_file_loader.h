#pragma once

#include <cstdint>
#include <string>

#include "sound/sound_info.h"

namespace Shared { namespace Sound {

// Reader of the samples of one sound file.
class SoundFileLoader {
public:
    SoundFileLoader() = default;
    virtual ~SoundFileLoader() = default;
    SoundFileLoader(const SoundFileLoader &) = delete;
    SoundFileLoader &operator=(const SoundFileLoader &) = delete;

    // Opens the file and fills soundInfo; raises talvor_runtime_error, with the
    // path in its text, when the file cannot be read as this kind of sound.
    virtual void open(const std::string &path, SoundInfo *soundInfo) = 0;
    // Copies up to size bytes of sample data and returns how many it copied;
    // fewer means the end of the samples (or an unreadable file).
    virtual uint32_t read(int8_t *samples, uint32_t size) = 0;
    virtual void close() = 0;
    // The next read starts again at the first sample.
    virtual void restart() = 0;
    virtual std::string getFileName() = 0;
};

}}  // namespace Shared::Sound

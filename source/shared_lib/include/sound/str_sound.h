#pragma once

#include <cstdint>
#include <string>

#include "sound/sound.h"

namespace Shared { namespace Sound {

// A sound streamed from its open file while it plays (music, ambient loops),
// with the stream that is to follow it when it ends.
class StrSound : public Sound {
public:
    StrSound() = default;

    // Opens the file for streaming (not in a headless server, where only the
    // path is kept). Raises talvor_runtime_error when it cannot be read; the
    // stream then yields nothing.
    void open(const std::string &path);

    // Up to size bytes of the next samples; 0 at the end or with no open file.
    uint32_t read(int8_t *samples, uint32_t size);
    // Back to the first sample; nothing with no open file.
    void restart();

    // Null: the stream starts again from its beginning. May be this stream
    // itself. Not owned.
    StrSound *getNext() const { return next; }
    void setNext(StrSound *stream) { next = stream; }

private:
    StrSound *next = nullptr;
};

}}  // namespace Shared::Sound

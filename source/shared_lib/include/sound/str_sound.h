#pragma once

#include <string>

#include "sound/sound.h"

namespace Shared { namespace Sound {

// A sound streamed from its file while it plays (music, ambient loops), with
// the stream that is to follow it when it ends. This holder checks and records
// its file; no samples are streamed yet.
class StrSound : public Sound {
public:
    StrSound() = default;

    // Remembers the path and (unless headless) checks that a loader can stream
    // it; raises talvor_runtime_error when it cannot.
    void open(const std::string &path);

    // Null: the stream starts again from its beginning. May be this stream
    // itself. Not owned.
    StrSound *getNext() const { return next; }
    void setNext(StrSound *stream) { next = stream; }

private:
    StrSound *next = nullptr;
};

}}  // namespace Shared::Sound

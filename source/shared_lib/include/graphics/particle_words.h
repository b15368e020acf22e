#pragma once

#include <initializer_list>
#include <string>

#include "util/talvor_runtime_error.h"

namespace Shared { namespace Graphics {

// The code of a word of the particle content (blend modes, primitives,
// shapes, trajectories): its position in words. The match is whole and of the
// same letter case; any other word raises talvor_runtime_error with
// unknownPrefix followed by the word.
inline int particleWordCode(const std::string &word, std::initializer_list<const char *> words,
                            const char *unknownPrefix) {
    int code = 0;
    for (const char *candidate : words) {
        if (word == candidate) {
            return code;
        }
        ++code;
    }
    throw Shared::Platform::talvor_runtime_error(unknownPrefix + word);
}

}}  // namespace Shared::Graphics

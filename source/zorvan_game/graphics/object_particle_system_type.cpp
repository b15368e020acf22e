/*
 * In verbose mode, prints a line with the object's address when it is constructed and another when
 * it is destroyed; the flag is read at each of the two moments, so switching it in between leaves
 * only one line.
 */
#include "graphics/object_particle_system_type.h"

#include <cstdio>

#include "util/system_flags.h"

namespace Zorvan { namespace Game {

using Shared::Util::SystemFlags;

ObjectParticleSystemType::ObjectParticleSystemType() {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s Line: %d] NEW [%p]\n", "Zorvan::Game::ObjectParticleSystemType::ObjectParticleSystemType",
                    __LINE__, static_cast<void *>(this));
    }
}

ObjectParticleSystemType::~ObjectParticleSystemType() {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s Line: %d] NEW [%p]\n",
                    "Zorvan::Game::ObjectParticleSystemType::~ObjectParticleSystemType", __LINE__,
                    static_cast<void *>(this));
    }
}

}}  // namespace Zorvan::Game

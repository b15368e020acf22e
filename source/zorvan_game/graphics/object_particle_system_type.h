#pragma once

#include "graphics/unit_particle_system_type.h"

namespace Zorvan { namespace Game {

// The unit particle type of tileset objects and of resources shown as objects.
// In verbose mode it reports its construction and destruction, which helps to
// follow the life of map effects.
class ObjectParticleSystemType : public UnitParticleSystemType {
public:
    ObjectParticleSystemType();
    ~ObjectParticleSystemType() override;
};

}}  // namespace Zorvan::Game

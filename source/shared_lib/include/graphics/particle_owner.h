#pragma once

#include <string>

namespace Shared { namespace Graphics {

class ParticleSystem;

// The game object an effect belongs to (a unit, a map object). The particle
// manager tells it before it deletes one of its systems, so that the owner
// drops the pointer from its own lists.
class ParticleOwner {
public:
    virtual ~ParticleOwner() = default;
    // particleSystem is about to be deleted.
    virtual void end(ParticleSystem *particleSystem) = 0;
    // A text line about a particle event, kept by units for synchronisation logs.
    virtual void logParticleInfo(const std::string &info) = 0;
};

}}  // namespace Shared::Graphics

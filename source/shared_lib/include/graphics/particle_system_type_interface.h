#pragma once

namespace Shared { namespace Graphics {

// What the particle engine reads of the content type that configured a system:
// the hit-point window within which the owning unit shows the effect. The
// types themselves live in the game.
class ParticleSystemTypeInterface {
public:
    virtual ~ParticleSystemTypeInterface() = default;
    virtual bool getMinmaxEnabled() const = 0;
    virtual int getMinHp() const = 0;
    virtual int getMaxHp() const = 0;
    virtual bool getMinmaxIsPercent() const = 0;
};

}}  // namespace Shared::Graphics

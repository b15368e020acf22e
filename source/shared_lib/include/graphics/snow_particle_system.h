#pragma once

#include "graphics/weather_particle_system.h"

namespace Shared { namespace Graphics {

// Snow: slow flakes drawn as textured quads.
class SnowParticleSystem : public WeatherParticleSystem {
public:
    explicit SnowParticleSystem(int particleCount);

    int getParticleSystemType() const override { return pstSnow; }

protected:
    void initParticle(Particle *particle, int index) override;
};

}}  // namespace Shared::Graphics

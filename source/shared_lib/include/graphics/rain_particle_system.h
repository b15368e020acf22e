#pragma once

#include "graphics/weather_particle_system.h"

namespace Shared { namespace Graphics {

// Rain: fast drops drawn as lines with fading tails.
class RainParticleSystem : public WeatherParticleSystem {
public:
    explicit RainParticleSystem(int particleCount);

    int getParticleSystemType() const override { return pstRain; }
    // Drawn as lines whether or not the system is active.
    void render(ParticleRenderer *particleRenderer, ModelRenderer *modelRenderer) const override;

protected:
    void initParticle(Particle *particle, int index) override;
};

}}  // namespace Shared::Graphics

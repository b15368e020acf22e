#include "graphics/rain_particle_system.h"

#include "graphics/particle_math.h"
#include "graphics/particle_renderer.h"

namespace Shared { namespace Graphics {

RainParticleSystem::RainParticleSystem(int particleCount)
    : WeatherParticleSystem(particleCount, 20.0f, "RainParticleSystem") {
    emissionRate = 25.0f;
    particleSize = 3.0f;
    color = Vec4f(0.5f, 0.5f, 0.5f, 0.3f);
    speed = 0.2f;
}

void RainParticleSystem::render(ParticleRenderer *particleRenderer, ModelRenderer *) const {
    particleRenderer->renderSystemLineAlpha(this);
}

void RainParticleSystem::initParticle(Particle *particle, int index) {
    WeatherParticleSystem::initParticle(particle, index);
    const float spread = speed / 10.0f;
    const float speedZ = random.randRange(-spread, spread);
    const float speedX = random.randRange(-spread, spread);
    particle->speed = Vec3f(truncateDecimal(speedX + windSpeed.x), truncateDecimal(-speed + windSpeed.y),
                            truncateDecimal(speedZ + windSpeed.z));
}

}}  // namespace Shared::Graphics

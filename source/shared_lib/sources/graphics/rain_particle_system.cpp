/*
 * Rain built on the shared weather system: the base class receives the settings and sets up each
 * drop, then initParticle replaces the speed, and the drops are drawn as lines.
 */
#include "graphics/rain_particle_system.h"

#include "graphics/particle_math.h"
#include "graphics/particle_renderer.h"

namespace Shared { namespace Graphics {

RainParticleSystem::RainParticleSystem(int particleCount)
    : WeatherParticleSystem(particleCount, {"RainParticleSystem", 20.0f, 25.0f, 3.0f, {0.5f, 0.5f, 0.5f, 0.3f}, 0.2f}) {}

void RainParticleSystem::render(ParticleRenderer *particleRenderer, ModelRenderer *) const {
    particleRenderer->renderSystemLineAlpha(this);
}

void RainParticleSystem::initParticle(Particle *particle, int index) {
    WeatherParticleSystem::initParticle(particle, index);
    // Sideways drift before wind is at most a tenth of the falling speed: a speed of 20 gives -2
    // to 2. Z is drawn before x, and swapping them would change the drops that a given random
    // sequence produces.
    const float spread = speed / 10.0f;
    const float speedZ = random.randRange(-spread, spread);
    const float speedX = random.randRange(-spread, spread);
    particle->speed = Vec3f(truncateDecimal(speedX + windSpeed.x), truncateDecimal(-speed + windSpeed.y),
                            truncateDecimal(speedZ + windSpeed.z));
}

}}  // namespace Shared::Graphics

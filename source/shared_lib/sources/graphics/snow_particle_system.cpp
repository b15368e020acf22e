#include "graphics/snow_particle_system.h"

#include "graphics/particle_math.h"

namespace Shared { namespace Graphics {

SnowParticleSystem::SnowParticleSystem(int particleCount)
    : WeatherParticleSystem(particleCount, {"SnowParticleSystem", 30.0f, 2.0f, 0.2f, {0.8f, 0.8f, 0.8f, 0.8f}, 0.05f}) {}

// Flakes fall at the system's speed and wobble a little sideways and in height.
void SnowParticleSystem::initParticle(Particle *particle, int index) {
    WeatherParticleSystem::initParticle(particle, index);
    Vec3f flakeSpeed(windSpeed.x, windSpeed.y - speed, windSpeed.z);
    flakeSpeed.x += random.randRange(-0.005f, 0.005f);
    flakeSpeed.y += random.randRange(-0.005f, 0.005f);
    particle->speed = Vec3f(truncateDecimal(flakeSpeed.x), truncateDecimal(flakeSpeed.y), truncateDecimal(flakeSpeed.z));
}

}}  // namespace Shared::Graphics

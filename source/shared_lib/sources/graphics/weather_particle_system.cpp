/*
 * Starts particles at random places in a square around the system's position and ages them until
 * they have fallen or run out. The constructor copies its settings from a set of defaults and
 * begins without wind. The sine and cosine come from streflop, which is made to give the same
 * results on different machines.
 */
#include "graphics/weather_particle_system.h"

#include "graphics/particle_math.h"
#include "util/conversion.h"
#include "util/streflop_math.h"

namespace Shared { namespace Graphics {

WeatherParticleSystem::WeatherParticleSystem(int particleCount, const Defaults &defaults)
    : ParticleSystem(particleCount), radius(defaults.radius), kindName(defaults.kindName) {
    emissionRate = defaults.emissionRate;
    particleSize = defaults.particleSize;
    color = defaults.color;
    speed = defaults.speed;
    setWind(0.0f, 0.0f);
}

// The constant is the float one unit below the nearest float to pi, which
// every peer uses alike.
void WeatherParticleSystem::setWind(float angle, float windSpeedValue) {
    // The angle is in degrees: 0 blows along positive z and 90 along positive x. Rearranging this
    // formula could change the last bits of the result.
    const float radians = (angle + angle) * 3.1415925f / 360.0f;
    windSpeed = Vec3f(truncateDecimal(Shared::Util::streflopSinf(radians) * windSpeedValue), truncateDecimal(0.0f),
                      truncateDecimal(Shared::Util::streflopCosf(radians) * windSpeedValue));
}

void WeatherParticleSystem::initParticle(Particle *particle, int index) {
    // The base goes first, so the values set below have the last word.
    ParticleSystem::initParticle(particle, index);
    // x is drawn before z; swapping the draws would give other positions from the same random
    // sequence.
    const float x = random.randRange(-radius, radius);
    const float z = random.randRange(-radius, radius);
    particle->color = color;
    particle->energy = 10000;
    particle->pos = Vec3f(truncateDecimal(x + pos.x), truncateDecimal(pos.y), truncateDecimal(z + pos.z));
    particle->lastPos = particle->pos;
}

void WeatherParticleSystem::ageParticles() {
    // The lambdas capture nothing, so neither step can use this system's own fields.
    ageLiveParticles([](Particle &particle) { moveParticle(particle); },
                     [](const Particle &particle) { return hasFallenOrRunOut(particle); });
}

std::string WeatherParticleSystem::toString() const {
    std::string text = ParticleSystem::toString();
    text += "\n";
    text += kindName;
    text += " \nwindSpeed = " + windSpeed.getString();
    text += "\nradius = " + Shared::Util::formatFloat(radius, 2);
    return text;
}

}}  // namespace Shared::Graphics

/*
 * Hands the light colour to all unit particle systems through their static fields, and switches
 * their shared night flag in the update whose time step crosses dayStartHour or nightStartHour.
 */
#include "graphics/particle_time_flow.h"

#include "graphics/unit_particle_system.h"

namespace Shared { namespace Graphics {

void ParticleTimeFlow::update(float lastTime, float time, const Vec3f &lightColor) {
    UnitParticleSystem::lightColor = lightColor;
    if (lastTime < dayStartHour && time >= dayStartHour) {
        UnitParticleSystem::isNight = false;
    }
    if (lastTime < nightStartHour && time >= nightStartHour) {
        UnitParticleSystem::isNight = true;
    }
}

}}  // namespace Shared::Graphics

/*
 * Drives a flame effect: initParticle places each particle at random round the system's position,
 * and moveFlame then moves it until its energy is gone. All random values come from one shared
 * generator, so adding, removing or reordering a draw changes every later particle for the same
 * seed.
 */
#include "graphics/fire_particle_system.h"

#include "graphics/particle_math.h"
#include "util/conversion.h"
#include "util/streflop_math.h"
#include "xml/xml_node.h"

namespace Shared { namespace Graphics {

using Shared::Util::formatFloat;
using Shared::Util::streflopCosf;
using Shared::Util::streflopFabsf;
using Shared::Util::streflopSinf;
using Shared::Util::streflopSqrtf;
using Shared::Xml::XmlNode;

FireParticleSystem::FireParticleSystem(int particleCount) : ParticleSystem(particleCount) {
    speed = 0.01f;
    particleSize = 0.6f;
    colorNoEnergy = Vec4f(1.0f, 0.5f, 0.0f, 1.0f);
}

void FireParticleSystem::initParticle(Particle *particle, int index) {
    ParticleSystem::initParticle(particle, index);

    const float angle = random.randRange(-6.283185f, 6.283185f);
    // The distance is even along the radius, not over the area, so particles crowd towards the
    // middle.
    const float distance = streflopFabsf(random.randRange(-radius, radius));
    const float offsetX = streflopSinf(angle) * distance;
    const float offsetZ = streflopCosf(angle) * distance;
    // A disc of radius 0 has only its rim: full colour and energy, never 0 / 0.
    const float radiusRatio = radius == 0.0f ? 1.0f : streflopSqrtf(distance / radius);

    // Colour runs from half strength at the centre to full at the rim: at a quarter of the radius
    // the ratio is 0.5 and each channel gets 0.75 of its value.
    particle->color = Vec4f(colorNoEnergy.x * 0.5f * radiusRatio + colorNoEnergy.x * 0.5f,
                            colorNoEnergy.y * 0.5f * radiusRatio + colorNoEnergy.y * 0.5f,
                            colorNoEnergy.z * 0.5f * radiusRatio + colorNoEnergy.z * 0.5f,
                            colorNoEnergy.w * 0.5f * radiusRatio + colorNoEnergy.w * 0.5f);
    particle->energy = saturatingAdd(truncateToInt32(static_cast<float>(maxParticleEnergy) * radiusRatio),
                                     drawEnergyVariation());

    const float rise = random.randRange(-radius * 0.5f, radius * 0.5f);
    particle->pos = Vec3f(truncateDecimal(offsetX + pos.x), truncateDecimal(rise + pos.y),
                          truncateDecimal(offsetZ + pos.z));
    // The plain pos is the system's own position, not the particle's new one.
    particle->lastPos = pos;
    particle->size = particleSize;

    // The upward speed is between half and one and a half times speed, plus wind: 0.005 to 0.015
    // for the default 0.01.
    const float variation = random.randRange(-0.5f, 0.5f);
    particle->speed = Vec3f(truncateDecimal(windSpeed.x), truncateDecimal(variation * speed + speed + windSpeed.y),
                            truncateDecimal(windSpeed.z));
}

void FireParticleSystem::updateParticle(Particle *particle) { moveFlame(*particle); }

// Calls moveFlame directly, so an override of updateParticle is not reached from here; a change to
// the movement belongs in moveFlame.
void FireParticleSystem::ageParticles() {
    ageLiveParticles([](Particle &particle) { moveFlame(particle); },
                     [](const Particle &particle) { return isOutOfEnergy(particle); });
}

std::string FireParticleSystem::toString() const {
    std::string text = ParticleSystem::toString();
    text += "\nFireParticleSystem ";
    text += "\nradius = " + formatFloat(radius, 2);
    text += "\nwindSpeed = " + windSpeed.getString();
    return text;
}

void FireParticleSystem::saveGame(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild("FireParticleSystem");
    ParticleSystem::saveGame(node);
    node->addAttribute("radius", formatFloat(radius, 6));
    node->addAttribute("windSpeed", windSpeed.getString());
}

// Expects the node that saveGame added, not its parent; the base class reads from the same node.
void FireParticleSystem::loadGame(const XmlNode *node) {
    ParticleSystem::loadGame(node);
    radius = node->getAttribute("radius")->getFloatValue();
    windSpeed = Vec3f::strToVec3(node->getAttribute("windSpeed")->getValue());
}

}}  // namespace Shared::Graphics

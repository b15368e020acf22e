#pragma once

#include "graphics/particle_system.h"

namespace Shared { namespace Graphics {

// The flames of a burning unit: particles rise from a disc of the given radius
// around the emitter, brightest and longest-lived at its rim, and lose red,
// green and alpha as they age.
class FireParticleSystem : public ParticleSystem {
public:
    explicit FireParticleSystem(int particleCount);

    int getParticleSystemType() const override { return pstFire; }
    std::string toString() const override;
    // Adds a "FireParticleSystem" element with the base element inside.
    void saveGame(Shared::Xml::XmlNode *parentNode) const override;
    // Reads the "FireParticleSystem" element itself.
    void loadGame(const Shared::Xml::XmlNode *node) override;

    // Stored as given. A negative radius makes emission raise (the draw's
    // range is empty); a radius of 0 gives a column of full-energy particles.
    void setRadius(float newRadius) { radius = newRadius; }
    float getRadius() const { return radius; }
    // Set only by loadGame; added to each new particle's speed.
    const Vec3f &getWindSpeed() const { return windSpeed; }

    // A flame's step: it keeps its blue while red, green and alpha burn down,
    // and drifts sideways a little faster with age; acceleration plays no part.
    static void moveFlame(Particle &particle) {
        particle.lastPos = particle.pos;
        particle.pos = particle.pos + particle.speed;
        particle.energy = saturatingAdd(particle.energy, -1);

        Vec4f &flameColor = particle.color;
        if (flameColor.x > 0.0f) {
            flameColor.x *= 0.98f;
        }
        if (flameColor.y > 0.0f) {
            flameColor.y *= 0.98f;
        }
        if (flameColor.w > 0.0f) {
            flameColor.w *= 0.98f;
        }
        particle.speed = Vec3f(truncateDecimal(particle.speed.x * 1.001f), truncateDecimal(particle.speed.y),
                               truncateDecimal(particle.speed.z));
    }

protected:
    void initParticle(Particle *particle, int index) override;
    // Final: the ageing pass below writes the flame's step and the base death
    // test inline.
    void updateParticle(Particle *particle) final;
    bool deathTest(Particle *particle) final { return isOutOfEnergy(*particle); }
    void ageParticles() final;

private:
    float radius = 0.5f;
    Vec3f windSpeed;
};

}}  // namespace Shared::Graphics

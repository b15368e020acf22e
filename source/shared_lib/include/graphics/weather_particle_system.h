#pragma once

#include "graphics/particle_system.h"

namespace Shared { namespace Graphics {

// What rain and snow share: drops or flakes appear in a square of half side
// radius around the emitter at its height, drift with the wind and die when
// they fall below the ground (height 0) or, 10000 updates after they
// appeared, when their energy has run out.
class WeatherParticleSystem : public ParticleSystem {
public:
    // Stored as given; a negative radius makes emission raise.
    void setRadius(float newRadius) { radius = newRadius; }
    // Wind from a heading in degrees (0 blows toward +z, 90 toward +x) and a speed.
    void setWind(float angle, float windSpeedValue);

    float getRadius() const { return radius; }
    const Vec3f &getWindSpeed() const { return windSpeed; }

    // The base text, then kindName, the wind and the radius.
    std::string toString() const override;

    // The death test of drops and flakes. A drop's energy only runs out long
    // after it reached the ground, except for the records a saved game
    // restores: they are zeros at height 0 and would otherwise sit in the
    // pool for good.
    static bool hasFallenOrRunOut(const Particle &particle) { return particle.pos.y < 0.0f || particle.energy <= 0; }

protected:
    // The look of one kind of weather, set at construction.
    struct Defaults {
        const char *kindName;
        float radius;
        float emissionRate;
        float particleSize;
        Vec4f color;
        float speed;
    };
    WeatherParticleSystem(int particleCount, const Defaults &defaults);

    // The common start of a new drop or flake: position, colour and an energy
    // that only keeps the pool's replacement rule meaningful.
    void initParticle(Particle *particle, int index) override;
    // Final: the ageing pass below writes the base movement and this death
    // test inline.
    void updateParticle(Particle *particle) final { moveParticle(*particle); }
    bool deathTest(Particle *particle) final { return hasFallenOrRunOut(*particle); }
    void ageParticles() final;

    Vec3f windSpeed;
    float radius;

private:
    const char *kindName;
};

}}  // namespace Shared::Graphics

#pragma once

#include <cstdint>
#include <string>

#include "graphics/game_particle_system.h"
#include "graphics/vec.h"

namespace Shared { namespace Graphics {

class ParticleSystemTypeInterface;

// The emitter of every continuous game effect: units, skills, resources,
// tileset objects and every child effect of a particle type. Particles leave a
// column (linear), a sphere or a cone around the emitter; the system can carry
// its live particles along as it moves (fixed), turn with its owner (relative),
// let its emission rate run down, and be shown by day, by night or both.
//
// A child (a system with a parent) has a life of its own: it waits `delay`
// updates, lives `lifetime` updates at most, fades by itself when a fading
// emission rate drops below zero, and refuses the fade its parent passes down
// while either of those is still running.
//
// Static systems (staticParticleCount > 0) keep their particles: the energy
// pulses between 1 and the maximum until the system fades.
class UnitParticleSystem : public GameParticleSystem {
public:
    enum Shape { sLinear = 0, sSpherical = 1, sConical = 2 };

    // The ambient light of the time of day and the night flag, shared by every
    // unit system. The game's clock writes them (see ParticleTimeFlow).
    static Vec3f lightColor;
    static bool isNight;

    explicit UnitParticleSystem(int particleCount);
    // Leaves the parent's list of children; the own children lose their parent
    // and fade.
    ~UnitParticleSystem() override;

    int getParticleSystemType() const override { return pstUnit; }
    void update() override;
    // visible, and shown at the current time of day.
    bool isVisible() const override;
    // A child whose lifetime or fading emission still runs ignores the call.
    void fade() override;
    std::string toString() const override;
    // Adds a "UnitParticleSystem" element under parentNode.
    void saveGame(Shared::Xml::XmlNode *parentNode) const override;
    // Reads node, the "UnitParticleSystem" element itself.
    void loadGame(const Shared::Xml::XmlNode *node) override;

    // Where the effect sits within its owner's action, for the owner's use.
    virtual void setStartTime(float value) { startTime = value; }
    virtual float getStartTime() const { return startTime; }
    virtual void setEndTime(float value) { endTime = value; }
    virtual float getEndTime() const { return endTime; }

    // "linear" 0, "spherical" 1, "conical" 2, exact words; others raise
    // talvor_runtime_error.
    static int strToShape(const std::string &word);

    // The owner's heading in degrees; passed on to every descendant.
    void setRotation(float degrees);

    // Set by GameParticleSystem when it links or unlinks a child.
    void setParentParticleSystem(GameParticleSystem *parent) { parentParticleSystem = parent; }
    GameParticleSystem *getParentParticleSystem() const { return parentParticleSystem; }

    // Configuration that the particle types set as read from content.
    void setParticleSystemType(ParticleSystemTypeInterface *type) { particleSystemType = type; }
    void setRadius(float value) { radius = value; }
    void setMinRadius(float value) { minRadius = value; }
    void setWindSpeed(const Vec3f &value) { windSpeed = value; }
    void setCRotation(const Vec3f &value) { cRotation = value; }
    void setRelative(bool value) { relative = value; }
    void setRelativeDirection(bool value) { relativeDirection = value; }
    void setFixed(bool value) { fixed = value; }
    void setShape(int value) { shape = value; }
    void setAngle(float value) { angle = value; }
    void setSizeNoEnergy(float value) { sizeNoEnergy = value; }
    void setGravity(float value) { gravity = value; }
    void setMeshPos(const Vec3f &value) { meshPos = value; }
    void setMeshName(const std::string &value) { meshName = value; }
    void setIsVisibleAtNight(bool value) { isVisibleAtNight = value; }
    void setIsVisibleAtDay(bool value) { isVisibleAtDay = value; }
    void setIsDaylightAffected(bool value) { isDaylightAffected = value; }
    void setRadiusBasedStartenergy(bool value) { radiusBasedStartenergy = value; }
    void setStaticParticleCount(int value) { staticParticleCount = value; }
    void setDelay(int value) { delay = value; }
    void setLifetime(int value) { lifetime = value; }
    void setEmissionRateFade(float value) { emissionRateFade = value; }

    ParticleSystemTypeInterface *getParticleSystemTypeInterface() const { return particleSystemType; }
    float getRadius() const { return radius; }
    float getMinRadius() const { return minRadius; }
    const Vec3f &getWindSpeed() const { return windSpeed; }
    const Vec3f &getCRotation() const { return cRotation; }
    const Vec3f &getFixedAddition() const { return fixedAddition; }
    const Vec3f &getOldPosition() const { return oldPosition; }
    bool getEnergyUp() const { return energyUp; }
    bool getRelative() const { return relative; }
    bool getRelativeDirection() const { return relativeDirection; }
    bool getFixed() const { return fixed; }
    int getShape() const { return shape; }
    float getAngle() const { return angle; }
    float getSizeNoEnergy() const { return sizeNoEnergy; }
    float getGravity() const { return gravity; }
    float getRotation() const { return rotation; }
    const Vec3f &getMeshPos() const { return meshPos; }
    const std::string &getMeshName() const { return meshName; }
    bool getIsVisibleAtNight() const { return isVisibleAtNight; }
    bool getIsVisibleAtDay() const { return isVisibleAtDay; }
    bool getIsDaylightAffected() const { return isDaylightAffected; }
    bool getRadiusBasedStartenergy() const { return radiusBasedStartenergy; }
    int getStaticParticleCount() const { return staticParticleCount; }
    int getDelay() const { return delay; }
    int getLifetime() const { return lifetime; }
    float getEmissionRateFade() const { return emissionRateFade; }

protected:
    void initParticle(Particle *particle, int index) override;
    void updateParticle(Particle *particle) override;

private:
    // The energy ratio of a particle in [0, 1], pulsing when alternations > 0.
    float energyRatio(const Particle &particle) const;
    void placeLinear(Particle *particle, float angleDraw, float mod);
    void placeConical(Particle *particle, float angleDraw);
    void pulseStaticEnergy(Particle *particle);

    float radius = 0.5f;
    float minRadius = 0.0f;
    Vec3f windSpeed;
    Vec3f cRotation{1.0f, 1.0f, 1.0f};
    Vec3f fixedAddition;
    Vec3f oldPosition;
    bool energyUp = false;
    float startTime = 0.0f;
    float endTime = 1.0f;
    ParticleSystemTypeInterface *particleSystemType = nullptr;
    bool relative = false;
    bool relativeDirection = true;
    bool fixed = false;
    int shape = sLinear;
    float angle = 0.0f;
    float sizeNoEnergy = 1.0f;
    float gravity = 0.0f;
    float rotation = 0.0f;
    Vec3f meshPos;
    std::string meshName;
    bool isVisibleAtNight = true;
    bool isVisibleAtDay = true;
    bool isDaylightAffected = false;
    bool radiusBasedStartenergy = false;
    int staticParticleCount = 0;
    int delay = 0;
    int lifetime = -1;
    float emissionRateFade = 0.0f;
    GameParticleSystem *parentParticleSystem = nullptr;
    // The missing mesh position is reported once per system, not per particle.
    bool meshPosFailReported = false;
};

}}  // namespace Shared::Graphics

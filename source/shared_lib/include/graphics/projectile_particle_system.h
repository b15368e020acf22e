#pragma once

#include <string>

#include "graphics/attack_particle_system.h"
#include "graphics/vec.h"

namespace Shared { namespace Graphics {

class SplashParticleSystem;

// A projectile flying from its attacker to its target along a straight,
// parabolic or spiral path, leaving a trail. Every update moves it one
// trajectorySpeed step along the straight line from start to target; the path
// shape is laid over that line. It arrives when it comes within 0.5 of the
// target, or when the distance it has covered reaches the path length less
// 0.5 (a fast projectile that steps over the target zone still lands, on every
// peer alike): it fades, which tells the observer (the damage), stops drawing
// its model and starts the linked splash at the target.
class ProjectileParticleSystem : public AttackParticleSystem {
public:
    enum Trajectory { tLinear = 0, tParabolic = 1, tSpiral = 2 };

    // Distance to the target below which, or path length less which, the
    // projectile has arrived.
    static constexpr float arrivalDistance = 0.5f;

    explicit ProjectileParticleSystem(int particleCount);
    // The splash loses its link; an unmanaged restored splash is deleted.
    ~ProjectileParticleSystem() override;

    int getParticleSystemType() const override { return pstProjectile; }
    void update() override;
    std::string toString() const override;
    // Adds a "ProjectileParticleSystem" element, the linked splash inside it
    // (without its link back).
    void saveGame(Shared::Xml::XmlNode *parentNode) const override;
    // Reads node, the "ProjectileParticleSystem" element itself; a splash
    // element inside becomes the linked splash.
    void loadGame(const Shared::Xml::XmlNode *node) override;
    void initParticleSystem() override {}

    // "linear" 0, "parabolic" 1, "spiral" 2, exact words; others raise
    // talvor_runtime_error.
    static int strToTrajectory(const std::string &word);

    // Places the projectile at the start (the offset applied in the path's own
    // frame) and aims it at the end. A path of length 0 arrives at once.
    void setPath(const Vec3f &startPos, const Vec3f &endPos);
    // The splash to start on arrival: hidden and paused until then.
    void link(SplashParticleSystem *splash);

    void setTrajectory(int value) { trajectory = value; }
    void setTrajectorySpeed(float value) { trajectorySpeed = value; }
    void setTrajectoryScale(float value) { trajectoryScale = value; }
    void setTrajectoryFrequency(float value) { trajectoryFrequency = value; }

    SplashParticleSystem *getNextParticleSystem() const { return nextParticleSystem; }
    const Vec3f &getLastPos() const { return lastPos; }
    const Vec3f &getStartPos() const { return startPos; }
    const Vec3f &getEndPos() const { return endPos; }
    const Vec3f &getFlatPos() const { return flatPos; }
    const Vec3f &getXVector() const { return xVector; }
    const Vec3f &getYVector() const { return yVector; }
    const Vec3f &getZVector() const { return zVector; }
    int getTrajectory() const { return trajectory; }
    float getTrajectorySpeed() const { return trajectorySpeed; }
    float getTrajectoryScale() const { return trajectoryScale; }
    float getTrajectoryFrequency() const { return trajectoryFrequency; }
    float getArriveDestinationDistance() const { return arriveDestinationDistance; }

protected:
    AttackParticleSystem *getPartner() const override;
    void initParticle(Particle *particle, int index) override;
    void updateParticle(Particle *particle) override;

private:
    friend class SplashParticleSystem;

    // The element, with the linked splash inside when withPartner is set.
    void saveElement(Shared::Xml::XmlNode *parentNode, bool withPartner) const;
    // A partner element is read only when withPartner is set, so that a
    // partner never brings a partner of its own.
    void loadElement(const Shared::Xml::XmlNode *node, bool withPartner);
    void fly();
    // The point of the path over flatPos at progress r.
    Vec3f pathPoint(float r, float pathLength) const;
    void arrive();
    // The path frame for a flight from `from` to endPos.
    void aimAt(const Vec3f &from);
    // direction along step; a step of length 0 keeps the last heading.
    void aimDirection(const Vec3f &step);
    // Unlinks the splash (deleting it when it was restored and never managed).
    void dropSplash();

    SplashParticleSystem *nextParticleSystem = nullptr;
    Vec3f lastPos;
    Vec3f startPos;
    Vec3f endPos;
    Vec3f flatPos;
    Vec3f xVector;
    Vec3f yVector;
    Vec3f zVector;
    int trajectory = tLinear;
    float trajectorySpeed = 1.0f;
    float trajectoryScale = 1.0f;
    float trajectoryFrequency = 1.0f;
    float arriveDestinationDistance = 0.0f;
};

}}  // namespace Shared::Graphics

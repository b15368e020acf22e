#pragma once

#include <string>

#include "graphics/attack_particle_system.h"

namespace Shared { namespace Graphics {

class ProjectileParticleSystem;

// The burst where a projectile lands. Linked to a projectile it waits hidden
// and paused until the projectile arrives; then every update lowers its
// emission rate by emissionRateFade until the rate drops below 0, and it
// fades. A splash of a direct hit, without projectile, plays at once.
class SplashParticleSystem : public AttackParticleSystem {
public:
    explicit SplashParticleSystem(int particleCount);
    // The projectile loses its link; an unmanaged restored projectile is deleted.
    ~SplashParticleSystem() override;

    int getParticleSystemType() const override { return pstSplash; }
    void update() override;
    std::string toString() const override;
    // Adds a "SplashParticleSystem" element, the linked projectile inside it
    // (without its link back).
    void saveGame(Shared::Xml::XmlNode *parentNode) const override;
    // Reads node, the "SplashParticleSystem" element itself; a projectile
    // element inside becomes the linked projectile.
    void loadGame(const Shared::Xml::XmlNode *node) override;
    // The emission rate the burst starts from.
    void initParticleSystem() override { startEmissionRate = emissionRate; }

    void setEmissionRateFade(float value) { emissionRateFade = value; }
    void setVerticalSpreadA(float value) { verticalSpreadA = value; }
    void setVerticalSpreadB(float value) { verticalSpreadB = value; }
    void setHorizontalSpreadA(float value) { horizontalSpreadA = value; }
    void setHorizontalSpreadB(float value) { horizontalSpreadB = value; }

    ProjectileParticleSystem *getPrevParticleSystem() const { return prevParticleSystem; }
    float getEmissionRateFade() const { return emissionRateFade; }
    float getVerticalSpreadA() const { return verticalSpreadA; }
    float getVerticalSpreadB() const { return verticalSpreadB; }
    float getHorizontalSpreadA() const { return horizontalSpreadA; }
    float getHorizontalSpreadB() const { return horizontalSpreadB; }
    float getStartEmissionRate() const { return startEmissionRate; }

protected:
    AttackParticleSystem *getPartner() const override;
    void initParticle(Particle *particle, int index) override;
    void updateParticle(Particle *particle) override;

private:
    friend class ProjectileParticleSystem;

    void saveElement(Shared::Xml::XmlNode *parentNode, bool withPartner) const;
    void loadElement(const Shared::Xml::XmlNode *node, bool withPartner);
    // How far the burst has run down, in [0, 1]: 0 at the start, 0.5 when the
    // rate has reached 0.
    float fadeProgress() const;
    // Unlinks the projectile (deleting it when it was restored and never managed).
    void dropProjectile();

    ProjectileParticleSystem *prevParticleSystem = nullptr;
    float emissionRateFade = 1.0f;
    float verticalSpreadA = 1.0f;
    float verticalSpreadB = 0.0f;
    float horizontalSpreadA = 1.0f;
    float horizontalSpreadB = 0.0f;
    float startEmissionRate = 0.0f;
};

}}  // namespace Shared::Graphics

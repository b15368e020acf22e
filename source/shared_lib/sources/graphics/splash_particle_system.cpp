/*
 * Runs a burst of particles that can be linked to one projectile system. Each update lets the base
 * class work first, then lowers emissionRate, moves the tween to the burst's progress and fades
 * the system once the rate is negative. The link is held from both ends, so dropProjectile clears
 * both pointers before it frees the partner. Saving and loading carry a flag that limits the
 * partner to one nested level.
 */
#include "graphics/splash_particle_system.h"

#include "graphics/effect_math.h"
#include "graphics/particle_math.h"
#include "graphics/projectile_particle_system.h"
#include "graphics/saved_game_fields.h"
#include "util/conversion.h"
#include "xml/xml_node.h"

namespace Shared { namespace Graphics {

using Shared::Util::clampFloat;
using Shared::Util::formatFloat;
using Shared::Xml::XmlNode;

SplashParticleSystem::SplashParticleSystem(int particleCount) : AttackParticleSystem(particleCount) {
    color = Vec4f(1.0f, 0.3f, 0.0f, 0.8f);
    maxParticleEnergy = 100;
    varParticleEnergy = 50;
    particleSize = 1.0f;
    speed = 0.003f;
}

SplashParticleSystem::~SplashParticleSystem() { dropProjectile(); }

AttackParticleSystem *SplashParticleSystem::getPartner() const { return prevParticleSystem; }

// Cuts the link from both ends. The projectile is deleted only while partnerUnmanaged is set, as
// loadElement does for the one it makes itself; otherwise the projectile lives on without its
// splash.
void SplashParticleSystem::dropProjectile() {
    ProjectileParticleSystem *projectile = prevParticleSystem;
    if (projectile == nullptr) {
        return;
    }
    prevParticleSystem = nullptr;
    // Cleared before the delete, so the projectile no longer points at this splash when its
    // destructor runs.
    projectile->nextParticleSystem = nullptr;
    if (partnerUnmanaged) {
        partnerUnmanaged = false;
        delete projectile;
    }
}

// ---- Burst ----

// A linked splash waits paused; once playing, the rate runs down by
// emissionRateFade per update (after this update's emission) until it is
// below 0.
void SplashParticleSystem::update() {
    AttackParticleSystem::update();
    if (state == sPause) {
        return;
    }
    emissionRate = truncateDecimal(emissionRate - emissionRateFade);
    const float progress = fadeProgress();
    setTween(progress, progress);
    logToOwner(2176, "emissionRate", emissionRate);
    if (emissionRate < 0.0f) {
        fade();
    }
}

// The result is 0 at the start rate and grows as the rate falls. With a start of 10, a rate of 10
// gives 1 - 20/20 = 0 and a rate of 0 gives 1 - 10/20 = 0.5; it would take a rate of -10 to reach
// 1.
float SplashParticleSystem::fadeProgress() const {
    const float twiceStart = startEmissionRate + startEmissionRate;
    // A burst that starts from a rate of 0 is run down from the first update on.
    if (twiceStart == 0.0f) {
        return 1.0f;
    }
    return clampFloat(truncateDecimal(1.0f - (emissionRate + startEmissionRate) / twiceStart), 0.0f, 1.0f);
}

// Every particle starts at the centre with the full energy and the speed
// `speed` in a random direction shaped by the spreads.
void SplashParticleSystem::initParticle(Particle *particle, int) {
    particle->pos = pos;
    particle->lastPos = pos;
    particle->energy = maxParticleEnergy;
    particle->size = particleSize;
    particle->color = color;
    particle->speedUpRelative = speedUpRelative;

    // The first draw goes to z, the third to x.
    const float q1 = random.randRange(-1.0f, 1.0f);
    // Each draw has its own statement because C++ does not fix the order in which function
    // arguments are evaluated; inside the Vec3f call the axes could swap draws between compilers.
    const float q2 = random.randRange(-1.0f, 1.0f);
    const float q3 = random.randRange(-1.0f, 1.0f);
    // For a positive A, an axis ranges from B - A to B + A: A = 1 and B = 0 give -1 to 1, while A
    // = 0 and B = 1 give 1 for every particle.
    const Vec3f spread(truncateDecimal(q3 * horizontalSpreadA + horizontalSpreadB),
                       truncateDecimal(q2 * verticalSpreadA + verticalSpreadB),
                       truncateDecimal(q1 * horizontalSpreadA + horizontalSpreadB));
    // Spreads that cancel out give no direction: the particle stays put.
    const Vec3f unit = truncateVector(normalizedOr(spread, Vec3f()));
    // The direction is normalised first, so the spreads decide where a particle flies but not how
    // fast.
    particle->speed = truncateVector(unit * speed);
    particle->accel = gravityAccel(gravity);
    // Needs the speed set above. It is a fixed step along the launch direction, which
    // updateParticle adds each time.
    particle->speedUpConstant = particle->speed * speedUpConstant;
}

void SplashParticleSystem::updateParticle(Particle *particle) {
    // Taken before the energy is lowered, so colour and size match the energy the particle had on
    // entry.
    const float k = energyShare(particle->energy, maxParticleEnergy);
    particle->lastPos = particle->pos;
    particle->pos = truncateVector(particle->pos + particle->speed);
    // The position has already moved with the old speed, so this change shows from the next
    // update. Gravity is added after the relative factor and is not scaled by it.
    particle->speed = truncateVector(((particle->speed + particle->speedUpConstant) * (particle->speedUpRelative + 1.0f)) +
                                     particle->accel);
    particle->energy = saturatingAdd(particle->energy, -1);
    particle->color = blendColor(color, colorNoEnergy, k);
    particle->size = truncateDecimal((1.0f - k) * sizeNoEnergy + k * particleSize);
}

// ---- Saved games and dump ----

void SplashParticleSystem::saveGame(XmlNode *parentNode) const { saveElement(parentNode, true); }

void SplashParticleSystem::loadGame(const XmlNode *node) { loadElement(node, true); }

// withPartner ends the recursion: saveGame passes true, and the partner is written inside this
// node with false. The attribute names must match those in loadElement.
void SplashParticleSystem::saveElement(XmlNode *parentNode, bool withPartner) const {
    XmlNode *node = parentNode->addChild("SplashParticleSystem");
    saveAttackPart(node);
    if (withPartner && prevParticleSystem != nullptr) {
        prevParticleSystem->saveElement(node, false);
    }
    addFloatAttribute(node, "emissionRateFade", emissionRateFade);
    addFloatAttribute(node, "verticalSpreadA", verticalSpreadA);
    addFloatAttribute(node, "verticalSpreadB", verticalSpreadB);
    addFloatAttribute(node, "horizontalSpreadA", horizontalSpreadA);
    addFloatAttribute(node, "horizontalSpreadB", horizontalSpreadB);
    addFloatAttribute(node, "startEmissionRate", startEmissionRate);
}

void SplashParticleSystem::loadElement(const XmlNode *node, bool withPartner) {
    loadAttackPart(node);
    if (withPartner && node->hasChild("ProjectileParticleSystem")) {
        // Releases an earlier partner first, so a second load does not leave it pointing at this
        // splash.
        dropProjectile();
        // Linked both ways, as the projectile links its restored splash.
        ProjectileParticleSystem *projectile = new ProjectileParticleSystem(1000);
        projectile->setParticleOwner(getParticleOwner());
        prevParticleSystem = projectile;
        projectile->nextParticleSystem = this;
        // This splash made the projectile itself, so dropProjectile has to delete it.
        partnerUnmanaged = true;
        projectile->loadElement(node->getChild("ProjectileParticleSystem"), false);
    }
    emissionRateFade = readFloatAttribute(node, "emissionRateFade");
    verticalSpreadA = readFloatAttribute(node, "verticalSpreadA");
    verticalSpreadB = readFloatAttribute(node, "verticalSpreadB");
    horizontalSpreadA = readFloatAttribute(node, "horizontalSpreadA");
    horizontalSpreadB = readFloatAttribute(node, "horizontalSpreadB");
    startEmissionRate = readFloatAttribute(node, "startEmissionRate");
}

std::string SplashParticleSystem::toString() const {
    std::string text = attackPartText();
    text += "\nSplashParticleSystem ";
    if (prevParticleSystem != nullptr) {
        text += "\nprevParticleSystem = NOT NULL\n";
    }
    text += "\nemissionRateFade = " + formatFloat(emissionRateFade, 2);
    text += "\nverticalSpreadA = " + formatFloat(verticalSpreadA, 2);
    text += "\nverticalSpreadB = " + formatFloat(verticalSpreadB, 2);
    text += "\nhorizontalSpreadA = " + formatFloat(horizontalSpreadA, 2);
    text += "\nhorizontalSpreadB = " + formatFloat(horizontalSpreadB, 2);
    text += "\nstartEmissionRate = " + formatFloat(startEmissionRate, 2);
    return text;
}

}}  // namespace Shared::Graphics

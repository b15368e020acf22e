#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/least_energetic_records.h"
#include "graphics/particle.h"
#include "graphics/particle_math.h"
#include "graphics/particle_pool.h"
#include "graphics/vec.h"
#include "util/checksum.h"
#include "util/random_gen.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Shared { namespace Graphics {

class ModelRenderer;
class ParticleObserver;
class ParticleOwner;
class ParticleRenderer;
class Texture;

// The base of every particle emitter: a pool of particles of fixed size that
// emits at a fractional rate on every update, moves and ages its particles,
// recycles dead ones, fades out on request and is written to and read back from
// saved games.
//
// Everything that feeds the simulation is cut to six decimals
// (truncateDecimal) and every random draw comes from the system's own
// generator in a fixed order, so a system develops the same way on every peer.
//
// Life: construct, configure, hand to a ParticleManager, which updates the
// system once per game frame and deletes it once it has faded out; owners end
// an effect with fade. Used by one thread at a time (no locks).
class ParticleSystem {
public:
    enum State { sPause = 0, sPlay = 1, sFade = 2 };
    // The words of strToBlendMode; the renderer maps them to blend functions.
    enum BlendMode { bmNormal = 0, bmBlack = 1 };
    // The codes of getParticleSystemType.
    enum Kind { pstFire = 1, pstUnit = 2, pstRain = 3, pstSnow = 4, pstSplash = 5, pstProjectile = 6 };

    // The largest pool a saved game may ask for. The game's systems hold a few
    // thousand particles; a larger count in a save is damage, not content.
    static constexpr int32_t maxLoadedParticleCount = 100000;

    // A pool of particleCount zeroed records (a negative count gives none).
    explicit ParticleSystem(int particleCount);
    // Deletes the observer when it is still set; texture and owner are not owned.
    virtual ~ParticleSystem();
    ParticleSystem(const ParticleSystem &) = delete;
    ParticleSystem &operator=(const ParticleSystem &) = delete;

    virtual int getParticleSystemType() const = 0;
    // One step: start delay, aging, emission (see the source for the order).
    virtual void update();
    // Hands the system to the renderer's quad drawing while active.
    virtual void render(ParticleRenderer *particleRenderer, ModelRenderer *modelRenderer) const;
    virtual bool isVisible() const { return visible; }

    // Texture description restored by loadGame, for the renderer to load and
    // set with setTexture. The path is a name kept from the save: this code
    // never opens it, and the game resolves it below its content folders.
    virtual std::string getTextureFileLoadDeferred() const { return textureFileLoadDeferred; }
    virtual int getTextureFileLoadDeferredSystemId() const { return textureFileLoadDeferredSystemId; }
    virtual int getTextureFileLoadDeferredFormat() const { return textureFileLoadDeferredFormat; }
    virtual int getTextureFileLoadDeferredComponents() const { return textureFileLoadDeferredComponents; }

    // These setters and fade reach the children too, the last child first.
    virtual void setState(int newState);
    virtual void setPos(const Vec3f &newPos);
    virtual void setActive(bool newActive);
    virtual void setVisible(bool newVisible);
    // Also recolours color / colorNoEnergy when the team-colour flags ask.
    virtual void setFactionColor(const Vec3f &newFactionColor);
    // Stops emission; the observer is told once, on the first call.
    virtual void fade();

    virtual void setParticleOwner(ParticleOwner *owner) { particleOwner = owner; }
    virtual ParticleOwner *getParticleOwner() const { return particleOwner; }
    // Tells the owner (if any) that particleSystem is about to be deleted.
    virtual void callParticleOwnerEnd(ParticleSystem *particleSystem);

    virtual int getChildCount() const { return 0; }
    // Raises std::out_of_range for an index that names no child.
    virtual ParticleSystem *getChild(int index);

    // Text dump for diagnostics.
    virtual std::string toString() const;
    // Adds a "ParticleSystem" element under parentNode.
    virtual void saveGame(Shared::Xml::XmlNode *parentNode) const;
    // Reads node's first "ParticleSystem" child; damaged counts raise
    // talvor_runtime_error.
    virtual void loadGame(const Shared::Xml::XmlNode *node);
    // The synchronisation sum: integer state only, no float, no particle.
    virtual Shared::Util::Checksum getCRC() const;
    // A system read by loadGame holds its live particles' count only; this
    // makes them anew, spread over their lives, for the picture of a match
    // that is loaded paused. The system's random numbers are put back after,
    // so that it plays on and saves as the file had it. Children too.
    void remakeLoadedParticles();

protected:
    // index is the running number of the particle within this update's emission.
    virtual void initParticle(Particle *particle, int index);
    virtual void updateParticle(Particle *particle);
    virtual bool deathTest(Particle *particle);
    // Whether, undrawn, the particles only need their energy aged: true for
    // systems whose particles die by the base energy test and whose
    // updateParticle takes one unit of energy, as nothing else of them is
    // read when nobody draws them.
    virtual bool agesUndrawnByEnergyAlone() const { return false; }
    // updateParticle, or only its ageing when that is all that is needed.
    void stepParticle(Particle *particle) {
        if (!drawn && agesUndrawnByEnergyAlone()) {
            particle->energy = saturatingAdd(particle->energy, -1);
        } else {
            updateParticle(particle);
        }
    }
    // Moves and ages every live particle once (updateParticle and deathTest
    // on each). A kind whose step is fixed overrides it with ageLiveParticles
    // and its step written inline, so that a pool is walked without a call
    // per particle.
    virtual void ageParticles();
    // The ageing pass with the given step and death test: a dead record takes
    // the last live one's place, and that record waits for the next update.
    // Each record is offered to the replacement gathering as the pass leaves
    // it, so that a full pool is not walked a second time to choose the
    // records its emission replaces. Give lambdas, not function pointers: a
    // pointer is called per particle instead of written inline.
    template <class Step, class Dies>
    void ageLiveParticles(Step step, Dies dies);

public:
    // The base movement and death test, written inline by the kinds' passes.
    static void moveParticle(Particle &particle) {
        particle.lastPos = particle.pos;
        particle.pos = particle.pos + particle.speed;
        particle.speed = particle.speed + particle.accel;
        particle.energy = saturatingAdd(particle.energy, -1);
    }
    static bool isOutOfEnergy(const Particle &particle) { return particle.energy <= 0; }

    // "normal" 0, "black" 1, exact words; others raise talvor_runtime_error.
    static int strToBlendMode(const std::string &word);

    void setTexture(Texture *newTexture) { texture = newTexture; }
    void setColor(const Vec4f &newColor) { color = newColor; }
    void setColorNoEnergy(const Vec4f &newColor) { colorNoEnergy = newColor; }
    void setEmissionRate(float rate);
    void setMaxParticleEnergy(int energy) { maxParticleEnergy = energy; }
    void setVarParticleEnergy(int energy) { varParticleEnergy = energy; }
    void setParticleSize(float size);
    void setSpeed(float newSpeed);
    void setSpeedUpRelative(float value);
    void setSpeedUpConstant(float value);
    // Takes ownership; null releases the observer without deleting it.
    void setObserver(ParticleObserver *observer) { particleObserver = observer; }
    // False for a system that is never drawn (one of a headless match): its
    // particles then skip what only their drawing reads. Their number, their
    // energies and every random draw stay as they are.
    void setDrawn(bool value) { drawn = value; }
    bool isDrawn() const { return drawn; }

    // Configuration that the particle types set as read from content.
    void setBlendMode(int mode) { blendMode = mode; }
    void setTeamcolorNoEnergy(bool value) { teamcolorNoEnergy = value; }
    void setTeamcolorEnergy(bool value) { teamcolorEnergy = value; }
    void setAlternations(int value) { alternations = value; }
    void setParticleSystemStartDelay(int value) { particleSystemStartDelay = value; }

    // No live particle and not paused: nothing is left to draw.
    bool isEmpty() const { return aliveParticleCount == 0 && state != sPause; }

    int getState() const { return state; }
    int getBlendMode() const { return blendMode; }
    bool getActive() const { return active; }
    bool getVisible() const { return visible; }
    int getAliveParticleCount() const { return aliveParticleCount; }
    int getParticleCount() const { return particleCount; }
    // Record index of the pool; live records are 0 .. getAliveParticleCount()-1.
    const Particle *getParticle(int index) const { return &particles[index]; }
    int getPoolSize() const { return particleCount; }
    Texture *getTexture() const { return texture; }
    const Vec3f &getPos() const { return pos; }
    const Vec4f &getColor() const { return color; }
    const Vec4f &getColorNoEnergy() const { return colorNoEnergy; }
    float getEmissionRate() const { return emissionRate; }
    float getEmissionState() const { return emissionState; }
    int getMaxParticleEnergy() const { return maxParticleEnergy; }
    int getVarParticleEnergy() const { return varParticleEnergy; }
    float getParticleSize() const { return particleSize; }
    float getSpeed() const { return speed; }
    float getSpeedUpRelative() const { return speedUpRelative; }
    float getSpeedUpConstant() const { return speedUpConstant; }
    const Vec3f &getFactionColor() const { return factionColor; }
    bool getTeamcolorNoEnergy() const { return teamcolorNoEnergy; }
    bool getTeamcolorEnergy() const { return teamcolorEnergy; }
    int getAlternations() const { return alternations; }
    int getParticleSystemStartDelay() const { return particleSystemStartDelay; }
    ParticleObserver *getObserver() const { return particleObserver; }
    const Shared::Util::RandomGen &getRandom() const { return random; }

protected:
    // The draw of a particle's energy variation, in [-varParticleEnergy, +varParticleEnergy].
    int32_t drawEnergyVariation();

    // particleCount records, the live ones always made.
    ParticlePool particles;
    Shared::Util::RandomGen random;
    int blendMode = bmNormal;
    int state = sPlay;
    bool active = true;
    bool visible = true;
    int aliveParticleCount = 0;
    int particleCount;
    std::string textureFileLoadDeferred;
    int textureFileLoadDeferredSystemId = 0;
    int textureFileLoadDeferredFormat = 0;
    int textureFileLoadDeferredComponents = 0;
    Texture *texture = nullptr;
    Vec3f pos;
    Vec4f color{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4f colorNoEnergy;
    float emissionRate = 15.0f;
    float emissionState = 1.0f;
    int maxParticleEnergy = 250;
    int varParticleEnergy = 50;
    float particleSize = 0.0f;
    float speed = 1.0f;
    float speedUpRelative = 0.0f;
    float speedUpConstant = 0.0f;
    Vec3f factionColor;
    bool teamcolorNoEnergy = false;
    bool teamcolorEnergy = false;
    int alternations = 0;
    int particleSystemStartDelay = 0;
    bool drawn = true;
    ParticleObserver *particleObserver = nullptr;
    ParticleOwner *particleOwner = nullptr;

private:
    // How many particles an emission state of stateAfterRate emits.
    int emissionCountOf(float stateAfterRate) const;
    void emitParticles();
    // Emits count particles into the full pool, each replacing the record of
    // least energy at that moment (the lowest index on a tie); firstIndex is
    // the running number of the first of them.
    void replaceLeastEnergetic(int count, int firstIndex);

    // How many records ahead the ageing pass asks for: the pass is bound by
    // memory, and a loaded machine's prefetcher falls behind it.
    static constexpr int prefetchDistance = 12;

    // The records the coming emission replaces, gathered by the ageing pass
    // when the update may fill the pool; kept between updates so that it
    // allocates nothing once the pool has been full.
    LeastEnergeticRecords replacements;
};

template <class Step, class Dies>
void ParticleSystem::ageLiveParticles(Step step, Dies dies) {
    particles.makeAtLeast(aliveParticleCount);
    Particle *const records = particles.madeRecords();
    const bool gathering = replacements.isGathering();
    int64_t admitBelow = replacements.getAdmitBelow();
    for (int i = 0; i < aliveParticleCount; ++i) {
        Particle &particle = records[i];
        if (i + prefetchDistance < aliveParticleCount) {
            __builtin_prefetch(&records[i + prefetchDistance], 1);
        }
        step(particle);
        if (dies(particle)) {
            --aliveParticleCount;
            if (aliveParticleCount > 0) {
                particle = records[aliveParticleCount];
            }
        }
        if (particle.energy < admitBelow && i < aliveParticleCount) {
            admitBelow = replacements.admit(particle.energy, i);
        }
    }
    if (gathering) {
        replacements.addOffered(aliveParticleCount);
    }
}

}}  // namespace Shared::Graphics

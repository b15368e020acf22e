/*
 * Simulates a bounded pool of particles in which the live records fill the indexes below
 * aliveParticleCount. update() waits out the start delay, ages the live particles, and while
 * playing on emits new ones, first into free records and then over the least energetic ones.
 * State, position, visibility and faction colour are passed down to child systems. A saved game
 * holds the settings and counts but not the particles: loadGame() restores the former, and
 * remakeLoadedParticles() then builds plausible particles from them.
 */
#include "graphics/particle_system.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "graphics/particle_math.h"
#include "graphics/particle_observer.h"
#include "graphics/particle_owner.h"
#include "graphics/particle_renderer.h"
#include "graphics/particle_words.h"
#include "graphics/texture.h"
#include "graphics/texture2d.h"
#include "platform/common/file_utils.h"
#include "util/conversion.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

namespace Shared { namespace Graphics {

using Shared::Platform::talvor_runtime_error;
using Shared::Util::boolToText;
using Shared::Util::Checksum;
using Shared::Util::formatFloat;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlNode;

namespace {

std::string intText(int value) { return std::to_string(value); }

int readInt(const XmlNode *node, const char *name) { return node->getAttribute(name)->getIntValue(); }

float readFloat(const XmlNode *node, const char *name) { return node->getAttribute(name)->getFloatValue(); }

bool readFlag(const XmlNode *node, const char *name) { return readInt(node, name) != 0; }

// The pool size and live count of a saved element, refused before anything
// is allocated when they cannot describe a pool.
void checkSavedCounts(int savedParticleCount, int savedAliveCount) {
    char message[256];
    // The upper limit bounds what a damaged save can make the pool allocate.
    if (savedParticleCount < 0 || savedParticleCount > ParticleSystem::maxLoadedParticleCount) {
        std::snprintf(message, sizeof(message), "Saved particle system has an invalid particleCount [%d] (0 to %d)",
                      savedParticleCount, ParticleSystem::maxLoadedParticleCount);
        throw talvor_runtime_error(message);
    }
    // A full pool is valid: with a particleCount of 100, 100 live particles pass and 101 are
    // refused.
    if (savedAliveCount < 0 || savedAliveCount > savedParticleCount) {
        std::snprintf(message, sizeof(message),
                      "Saved particle system has an invalid aliveParticleCount [%d] for particleCount [%d]",
                      savedAliveCount, savedParticleCount);
        throw talvor_runtime_error(message);
    }
}

}  // namespace

// A negative count is held as 0, which makes emissionCountOf() return 0 and leaves nothing to fill
// or scan.
ParticleSystem::ParticleSystem(int particleCount)
    : particles(particleCount), particleCount(std::max(particleCount, 0)) {}

// Deletes an observer that is still set. One that fade() has already notified is no longer held
// here.
ParticleSystem::~ParticleSystem() {
    delete particleObserver;
    particleObserver = nullptr;
}

int ParticleSystem::strToBlendMode(const std::string &word) {
    return particleWordCode(word, {"normal", "black"}, "Unknown particle mode: ");
}

// These setters pass their values through truncateDecimal(), while loadGame() assigns the saved
// values directly.
void ParticleSystem::setEmissionRate(float rate) { emissionRate = truncateDecimal(rate); }
void ParticleSystem::setParticleSize(float size) { particleSize = truncateDecimal(size); }
void ParticleSystem::setSpeed(float newSpeed) { speed = truncateDecimal(newSpeed); }
void ParticleSystem::setSpeedUpRelative(float value) { speedUpRelative = truncateDecimal(value); }
void ParticleSystem::setSpeedUpConstant(float value) { speedUpConstant = truncateDecimal(value); }

// ---- Simulation ----

void ParticleSystem::update() {
    // Equality is a full pool and passes; only a count beyond the capacity raises.
    if (aliveParticleCount > particles.getCapacity()) {
        throw talvor_runtime_error("aliveParticleCount >= particles.size()");
    }
    // A delay of 3 makes three updates return without ageing or emitting, and the fourth is the
    // first to act. The delay is tested before the state, so it also runs down while the system is
    // paused or fading.
    if (particleSystemStartDelay > 0) {
        --particleSystemStartDelay;
        return;
    }
    if (state == sPause) {
        return;
    }
    // Only an emission that may not fit beside the live particles replaces
    // records; deaths can only make room.
    const int coming = state == sPlay ? emissionCountOf(emissionState + emissionRate) : 0;
    // With a pool of 100, 95 live particles and 10 coming, 105 exceeds the pool and 10 candidates
    // are asked for; with 80 live ones the request is 0. The live count is taken before the deaths
    // of this update, so the forecast may gather in vain. It has to precede ageParticles(), whose
    // pass offers the records.
    replacements.begin(aliveParticleCount + coming > particleCount ? coming : 0);
    ageParticles();
    // A fading system only ages. Its live count can then only fall, until the manager finds it
    // empty and removes it.
    if (state == sFade) {
        return;
    }
    emitParticles();
}

// Ages the live particles and drops the dead ones through ageLiveParticles(), which is given one
// function for the step and one for the death test.
void ParticleSystem::ageParticles() {
    // The short way skips updateParticle() and deathTest(). A kind may answer true to
    // agesUndrawnByEnergyAlone() only if one energy step and isOutOfEnergy() give the same deaths
    // as its own two methods, or its live count would depend on whether it is drawn.
    if (!drawn && agesUndrawnByEnergyAlone()) {
        // Nothing but the energy of these is read: no call per particle.
        ageLiveParticles([](Particle &particle) { particle.energy = saturatingAdd(particle.energy, -1); },
                         [](const Particle &particle) { return isOutOfEnergy(particle); });
        return;
    }
    ageLiveParticles([this](Particle &particle) { updateParticle(&particle); },
                     [this](Particle &particle) { return deathTest(&particle); });
}

int ParticleSystem::emissionCountOf(float stateAfterRate) const {
    return std::min(std::max(truncateToInt32(stateAfterRate), 0), particleCount);
}

// Emission is fractional: the whole part of the accumulated state is emitted
// and the fraction carried. More particles than the pool holds are never
// emitted in one update: beyond that every record would be replaced again
// within the same update, and a damaged rate would stall the frame.
void ParticleSystem::emitParticles() {
    // With 0.5 carried over and a rate of 2.75 the state becomes 3.25: three particles are emitted
    // and 0.25 stays for the next update.
    emissionState = emissionState + emissionRate;
    const float whole = static_cast<float>(truncateToInt32(emissionState));
    const int count = emissionCountOf(emissionState);
    int emitted = 0;
    while (emitted < count && aliveParticleCount < particleCount) {
        // Records are made one at a time, when the live count first reaches them. Below
        // getMadeCount() the record of a dead particle is used again.
        if (aliveParticleCount == particles.getMadeCount()) {
            particles.makeNext();
        }
        Particle &particle = particles[aliveParticleCount];
        // The second argument numbers the particles within this update. replaceLeastEnergetic()
        // continues it: with 4 of 10 emitted here, it gets a count of 6 and numbers them 4 to 9.
        initParticle(&particle, emitted);
        // New particles are candidates for replacement as well, so they are offered like the aged
        // ones. Without this the offered count would fall short of the pool size and force a
        // second walk.
        if (replacements.isGathering()) {
            replacements.offer(particle.energy, aliveParticleCount);
        }
        ++aliveParticleCount;
        ++emitted;
    }
    // The loop stopped early, so the pool is full and every further particle has to take the place
    // of a live one.
    if (emitted < count) {
        replaceLeastEnergetic(count - emitted, emitted);
    }
    // The unlimited whole part is subtracted, not the emitted count. With a pool of 100 and a
    // state of 250.5, 100 particles are emitted and 0.5 is carried; the other 150 are dropped, not
    // owed to later updates.
    emissionState = truncateDecimal(emissionState - whole);
}

// The same records as scanning the whole pool for its least energy before
// every emission. The ageing pass and the filling of free records offer
// every record in index order when the update may fill the pool; a pass that
// did not (a kind's own, or an update whose emission changed on the way) is
// made up for by one walk over the pool.
void ParticleSystem::replaceLeastEnergetic(int count, int firstIndex) {
    // The gathered candidates serve only if enough were asked for and the whole pool was offered.
    // The walk below reads every index up to particleCount, which requires the full pool that
    // emitParticles() guarantees when it calls this.
    if (replacements.getWanted() < count || replacements.getOffered() != particleCount) {
        replacements.begin(count);
        for (int i = 0; i < particleCount; ++i) {
            replacements.offer(particles[i].energy, i);
        }
    }
    replacements.beginReplacing();
    for (int k = 0; k < count; ++k) {
        const int index = replacements.takeLeast();
        Particle &particle = particles[index];
        initParticle(&particle, firstIndex + k);
        // The new particle competes again with its fresh energy, so one that starts very low may
        // itself be replaced later in this loop.
        replacements.putBack(particle.energy, index);
    }
    // Ends the gathering, so that nothing collected here is taken for the candidates of a later
    // emission.
    replacements.begin(0);
}

// Draws from this system's own generator, whose last number enters getCRC() and the saved game. An
// added, dropped or reordered draw therefore changes both. The negation saturates because the
// smallest 32-bit integer has no positive counterpart.
int32_t ParticleSystem::drawEnergyVariation() {
    return random.randRange(saturatingNegate(varParticleEnergy), varParticleEnergy);
}

// The record may have belonged to a dead or replaced particle, so its fields are overwritten.
// Setting lastPos to pos keeps the old particle's path out of the new one.
void ParticleSystem::initParticle(Particle *particle, int) {
    particle->pos = pos;
    particle->lastPos = pos;
    particle->speed = Vec3f(0.0f, 0.0f, 0.0f);
    particle->accel = Vec3f(0.0f, 0.0f, 0.0f);
    particle->color = Vec4f(1.0f, 1.0f, 1.0f, 1.0f);
    particle->size = truncateDecimal(particleSize);
    // With a maximum of 100 and a variation of 20 the energy lies between 80 and 120. The addition
    // saturates, so extreme settings cannot wrap round to a negative life.
    particle->energy = saturatingAdd(maxParticleEnergy, drawEnergyVariation());
}

void ParticleSystem::updateParticle(Particle *particle) { moveParticle(*particle); }

bool ParticleSystem::deathTest(Particle *particle) { return isOutOfEnergy(*particle); }

// Call it after loadGame(), whose counts and settings it uses. The result resembles the saved
// scene but does not reproduce its individual particles.
void ParticleSystem::remakeLoadedParticles() {
    // Making the particles draws random numbers that the saved system did not draw. The generator
    // is put back afterwards, so the simulation goes on from the saved number.
    const Shared::Util::RandomGen keptRandom = random;
    for (int i = 0; i < aliveParticleCount; ++i) {
        Particle *particle = &particles[i];
        initParticle(particle, i);
        // Record i has lived its share of its life, as in a system that has
        // been playing a while; it keeps at least one step of it.
        const int64_t lived = static_cast<int64_t>(std::max(particle->energy - 1, 0)) * i / aliveParticleCount;
        // With 4 live particles of energy 101, the shares are 0, 25, 50 and 75 steps, so higher
        // indexes come out older. The product is computed in 64 bits because energy times index
        // may not fit in 32. The energy test also stops the loop if a step takes more than one
        // unit.
        for (int64_t step = 0; step < lived && particle->energy > 1; ++step) {
            updateParticle(particle);
        }
    }
    random = keptRandom;
    for (int i = getChildCount() - 1; i >= 0; --i) {
        getChild(i)->remakeLoadedParticles();
    }
}

// ---- State ----

void ParticleSystem::setState(int newState) {
    state = newState;
    for (int i = getChildCount() - 1; i >= 0; --i) {
        getChild(i)->setState(newState);
    }
}

void ParticleSystem::setPos(const Vec3f &newPos) {
    pos = newPos;
    for (int i = getChildCount() - 1; i >= 0; --i) {
        getChild(i)->setPos(newPos);
    }
}

void ParticleSystem::setActive(bool newActive) {
    active = newActive;
    for (int i = getChildCount() - 1; i >= 0; --i) {
        getChild(i)->setActive(newActive);
    }
}

void ParticleSystem::setVisible(bool newVisible) {
    visible = newVisible;
    for (int i = getChildCount() - 1; i >= 0; --i) {
        getChild(i)->setVisible(newVisible);
    }
}

// Replaces red, green and blue but keeps the alpha: faction colour (1, 0, 0) turns a colour with
// alpha 0.5 into (1, 0, 0, 0.5). Without either team colour flag the faction colour is merely
// stored.
void ParticleSystem::setFactionColor(const Vec3f &newFactionColor) {
    factionColor = newFactionColor;
    if (teamcolorEnergy) {
        color = Vec4f(newFactionColor.x, newFactionColor.y, newFactionColor.z, color.w);
    }
    if (teamcolorNoEnergy) {
        colorNoEnergy = Vec4f(newFactionColor.x, newFactionColor.y, newFactionColor.z, colorNoEnergy.w);
    }
    for (int i = getChildCount() - 1; i >= 0; --i) {
        getChild(i)->setFactionColor(newFactionColor);
    }
}

// Acts once: a system already fading returns before its observer or its children are reached.
// Fading from a state other than playing is logged if an observer is set, but still carried out.
void ParticleSystem::fade() {
    if (particleObserver != nullptr && state != sPlay) {
        SystemFlags::handleDebug(SystemFlags::debugError, "state != sPlay, state = [%d]\n", state);
    }
    if (state == sFade) {
        return;
    }
    // Set before the observer is told, so a call back into fade() from there returns at once
    // instead of notifying again.
    state = sFade;
    if (particleObserver != nullptr) {
        // The observer may clear itself through setObserver and delete itself.
        ParticleObserver *observer = particleObserver;
        observer->update(this);
        // Cleared without a delete and without reading the observer, which may no longer exist by
        // now.
        particleObserver = nullptr;
    }
    for (int i = getChildCount() - 1; i >= 0; --i) {
        getChild(i)->fade();
    }
}

void ParticleSystem::callParticleOwnerEnd(ParticleSystem *particleSystem) {
    if (particleOwner != nullptr) {
        particleOwner->end(particleSystem);
    }
}

// Raises for every index. A kind that reports children needs its own version, or loops such as the
// one in setState() end in this exception.
ParticleSystem *ParticleSystem::getChild(int) { throw std::out_of_range("ParticleSystem::getChild bad"); }

// Here active decides; the manager has already tested isVisible(), so a managed system needs both
// to be drawn.
void ParticleSystem::render(ParticleRenderer *particleRenderer, ModelRenderer *) const {
    if (active) {
        particleRenderer->renderSystem(this);
    }
}

// ---- Checksum, dump, saved game ----

Checksum ParticleSystem::getCRC() const {
    // Covers the generator, the counts and other integers, and flags. Floating-point fields such
    // as pos and emissionState stay out, and so does visible.
    Checksum crc;
    crc.addInt(random.getLastNumber());
    crc.addInt(static_cast<int32_t>(blendMode));
    crc.addInt(static_cast<int32_t>(state));
    crc.addInt(static_cast<int32_t>(active ? 1 : 0));
    crc.addInt(static_cast<int32_t>(aliveParticleCount));
    crc.addInt(static_cast<int32_t>(particleCount));
    crc.addInt(static_cast<int32_t>(maxParticleEnergy));
    crc.addInt(static_cast<int32_t>(varParticleEnergy));
    crc.addInt(static_cast<int32_t>(teamcolorNoEnergy ? 1 : 0));
    crc.addInt(static_cast<int32_t>(teamcolorEnergy ? 1 : 0));
    crc.addInt(static_cast<int32_t>(alternations));
    crc.addInt(static_cast<int32_t>(particleSystemStartDelay));
    return crc;
}

std::string ParticleSystem::toString() const {
    std::string text = "ParticleSystem ";
    text += "particles = " + std::to_string(particleCount);
    text += "\nrandom = " + intText(random.getLastNumber());
    text += "\nblendMode = " + intText(blendMode);
    text += "\nstate = " + intText(state);
    text += "\nactive = " + boolToText(active);
    text += "\naliveParticleCount = " + intText(aliveParticleCount);
    text += "\nparticleCount = " + intText(particleCount);
    text += "\ntextureFileLoadDeferred = " + textureFileLoadDeferred;
    text += "\ntextureFileLoadDeferredFormat = " + intText(textureFileLoadDeferredFormat);
    text += "\ntextureFileLoadDeferredComponents = " + intText(textureFileLoadDeferredComponents);
    if (texture != nullptr) {
        // Only the file name is written, so dumps from installs in different folders do not differ
        // by the path.
        text += "\ntexture = " + Shared::PlatformCommon::extractFileNameFromPath(texture->getPath());
    }
    text += "\npos = " + pos.getString();
    text += "\ncolor = " + color.getString();
    text += "\ncolorNoEnergy = " + colorNoEnergy.getString();
    text += "\nemissionRate = " + formatFloat(emissionRate, 6);
    text += "\nemissionState = " + formatFloat(emissionState, 6);
    text += "\nmaxParticleEnergy = " + intText(maxParticleEnergy);
    text += "\nvarParticleEnergy = " + intText(varParticleEnergy);
    text += "\nparticleSize = " + formatFloat(particleSize, 6);
    text += "\nspeed = " + formatFloat(speed, 6);
    text += "\nfactionColor = " + factionColor.getString();
    text += "\nteamcolorNoEnergy = " + boolToText(teamcolorNoEnergy);
    text += "\nteamcolorEnergy = " + boolToText(teamcolorEnergy);
    text += "\nalternations = " + intText(alternations);
    text += "\nparticleSystemStartDelay = " + intText(particleSystemStartDelay);
    return text;
}

void ParticleSystem::saveGame(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild("ParticleSystem");
    node->addAttribute("random", intText(random.getLastNumber()));
    node->addAttribute("blendMode", intText(blendMode));
    node->addAttribute("state", intText(state));
    node->addAttribute("active", boolToText(active));
    node->addAttribute("visible", boolToText(visible));
    node->addAttribute("aliveParticleCount", intText(aliveParticleCount));
    node->addAttribute("particleCount", intText(particleCount));
    if (texture != nullptr) {
        // A system read from a saved game was given its texture from this
        // machine's folders: it keeps the name the file gave, relative to the
        // content roots, so that no save carries the install folder.
        node->addAttribute("texture", textureFileLoadDeferred.empty() ? texture->getPath() : textureFileLoadDeferred);
        node->addAttribute("textureid", intText(texture->getTextureSystemId()));
        node->addAttribute("textureFormat", intText(texture->getFormat()));
        // Only a 2D texture has a pixmap to ask for its components. For others the attribute is
        // absent, which loadGame() allows for.
        if (const Texture2D *texture2D = dynamic_cast<const Texture2D *>(texture)) {
            node->addAttribute("textureComponents", intText(texture2D->getPixmap()->getComponents()));
        }
    }
    node->addAttribute("pos", pos.getString());
    node->addAttribute("color", color.getString());
    node->addAttribute("colorNoEnergy", colorNoEnergy.getString());
    node->addAttribute("emissionRate", formatFloat(emissionRate, 6));
    node->addAttribute("emissionState", formatFloat(emissionState, 6));
    node->addAttribute("maxParticleEnergy", intText(maxParticleEnergy));
    node->addAttribute("varParticleEnergy", intText(varParticleEnergy));
    node->addAttribute("particleSize", formatFloat(particleSize, 6));
    node->addAttribute("speed", formatFloat(speed, 6));
    node->addAttribute("factionColor", factionColor.getString());
    node->addAttribute("teamcolorNoEnergy", boolToText(teamcolorNoEnergy));
    node->addAttribute("teamcolorEnergy", boolToText(teamcolorEnergy));
    node->addAttribute("alternations", intText(alternations));
    node->addAttribute("particleSystemStartDelay", intText(particleSystemStartDelay));
    // The observer writes into this system's own node, not beside it.
    if (particleObserver != nullptr) {
        particleObserver->saveGame(node);
    }
}

void ParticleSystem::loadGame(const XmlNode *parentNode) {
    const XmlNode *node = parentNode->getChild("ParticleSystem");
    const int savedParticleCount = readInt(node, "particleCount");
    // Checked before any field is assigned, so refused counts leave the system as it was.
    checkSavedCounts(savedParticleCount, readInt(node, "aliveParticleCount"));

    // Sizes the pool for both counts. The contents of the live records come later, from
    // remakeLoadedParticles().
    particles.reset(savedParticleCount, readInt(node, "aliveParticleCount"));
    particleCount = savedParticleCount;
    random.setLastNumber(readInt(node, "random"));
    blendMode = readInt(node, "blendMode");
    // Assigned directly, not through setState(), so children keep their own state; the same holds
    // for active, visible and pos.
    state = readInt(node, "state");
    active = readFlag(node, "active");
    visible = readFlag(node, "visible");
    aliveParticleCount = readInt(node, "aliveParticleCount");

    // The texture is kept as a name only: the renderer resolves it below the
    // content folders and loads it; a save never makes this code open a file.
    if (node->hasAttribute("texture")) {
        textureFileLoadDeferred = node->getAttribute("texture")->getValue();
        textureFileLoadDeferredSystemId = readInt(node, "textureid");
        textureFileLoadDeferredFormat = readInt(node, "textureFormat");
        if (node->hasAttribute("textureComponents")) {
            textureFileLoadDeferredComponents = readInt(node, "textureComponents");
        }
    }

    pos = Vec3f::strToVec3(node->getAttribute("pos")->getValue());
    color = Vec4f::strToVec4(node->getAttribute("color")->getValue());
    colorNoEnergy = Vec4f::strToVec4(node->getAttribute("colorNoEnergy")->getValue());
    emissionRate = readFloat(node, "emissionRate");
    emissionState = readFloat(node, "emissionState");
    maxParticleEnergy = readInt(node, "maxParticleEnergy");
    varParticleEnergy = readInt(node, "varParticleEnergy");
    particleSize = readFloat(node, "particleSize");
    speed = readFloat(node, "speed");
    factionColor = Vec3f::strToVec3(node->getAttribute("factionColor")->getValue());
    teamcolorNoEnergy = readFlag(node, "teamcolorNoEnergy");
    teamcolorEnergy = readFlag(node, "teamcolorEnergy");
    alternations = readInt(node, "alternations");
    particleSystemStartDelay = readInt(node, "particleSystemStartDelay");
}

}}  // namespace Shared::Graphics

// The particle effects a unit wears: skill effects, damage effects chosen by
// hit points, fire and smoke when it burns, and the projectiles of its
// attacks. The game scope's particle manager owns every system; the unit only
// keeps pointers, asks the manager before touching one, and is told when one
// is deleted (onParticleSystemEnded).

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "facilities/game_constants.h"
#include "global/core_data.h"
#include "graphics/fire_particle_system.h"
#include "graphics/interpolation_data.h"
#include "graphics/mesh.h"
#include "graphics/model.h"
#include "graphics/particle_manager.h"
#include "graphics/particle_math.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "graphics/unit_particle_system.h"
#include "graphics/unit_particle_system_type.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/faction_type.h"
#include "types/skill_type.h"
#include "types/unit_property.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Graphics::FireParticleSystem;
using Shared::Graphics::Model;
using Shared::Graphics::ParticleManager;
using Shared::Graphics::ParticleSystem;
using Shared::Graphics::UnitParticleSystem;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;
using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

const int unitParticleCount = 200;
const int fireParticleCount = 200;
const int smokeParticleCount = 400;
// Speeds further down are written per second and divided by this, because the systems move once
// per world step.
const float worldStepsPerSecond = static_cast<float>(GameConstants::updateFps);
// Effects with a timed end stop at the latest this far into the cycle.
const float timedParticleEndFraction = 0.99f;

// Null when nothing is drawn, so code that starts or moves effects tests it first.
ParticleManager *particleManager() { return Renderer::getGameParticleManager(); }

// The pointer may belong to a system that is already deleted, so this question comes before any
// other use of it.
bool managerHolds(const ParticleSystem *particleSystem) { return Renderer::hasParticleSystem(particleSystem); }

void fadeWhenHeld(ParticleSystem *particleSystem) {
    if (managerHolds(particleSystem)) {
        particleSystem->fade();
    }
}

// Removes the first entry equal to particleSystem and tells whether there was one. Only addresses
// are compared, so it also works for a system that is just being deleted.
template <class System>
bool eraseFirst(std::vector<System *> &list, const ParticleSystem *particleSystem) {
    const auto found = std::find(list.begin(), list.end(), particleSystem);
    if (found == list.end()) {
        return false;
    }
    list.erase(found);
    return true;
}

// The key under which the in-use map holds particleSystem; -1 for none.
int damageKeyOf(const std::map<int, UnitParticleSystem *> &inUse, const ParticleSystem *particleSystem) {
    for (const auto &entry : inUse) {
        if (entry.second == particleSystem) {
            return entry.first;
        }
    }
    return -1;
}

// Systems read back start with room for this many particles; each takes
// the count its node gives.
const int loadedParticleCount = 2000;

// The systems of list that the manager still holds write themselves under a
// child named listName; an empty list writes nothing.
template <class System>
XmlNode *saveHeldSystems(XmlNode *node, const char *listName, const std::vector<System *> &list) {
    // No child at all is written for an empty list, and the loading code tests for the child
    // before reading it.
    if (list.empty()) {
        return nullptr;
    }
    XmlNode *listNode = node->addChild(listName);
    for (const System *particleSystem : list) {
        if (managerHolds(particleSystem)) {
            particleSystem->saveGame(listNode);
        }
    }
    return listNode;
}

}  // namespace

// Faction types may ask for flat positions, which puts effects at the unit's plain position
// instead of at half its height.
Vec3f Unit::getParticlePos() const {
    const FactionType *factionType = faction->getType();
    if (factionType != nullptr && factionType->getFlatParticlePositions()) {
        return getCurrVector();
    }
    return getCurrMidHeightVector();
}

// Both limits are included. A type may give them in percent: 45 of 180 hit points then count as
// 25, so a range from 20 to 25 still fits.
bool Unit::isHpInParticleRange(const Shared::Graphics::ParticleSystemTypeInterface *particleType) const {
    int value = hp;
    if (particleType->getMinmaxIsPercent()) {
        const int maximum = type->getTotalMaxHp(&totalUpgrade);
        // The product is formed in 64 bits so that large hit points do not overflow. A maximum of
        // 0 counts as 0 percent instead of dividing by zero.
        value = maximum > 0 ? static_cast<int>(static_cast<int64_t>(hp) * 100 / maximum) : 0;
    }
    return value >= particleType->getMinHp() && value <= particleType->getMaxHp();
}

// Creates a running effect of the given type on this unit. The caller must have made sure that
// there is a particle manager, and must keep the returned pointer in one of the unit's lists,
// because moving, hiding and fading work through those.
UnitParticleSystem *Unit::startParticleSystem(UnitParticleSystemType *particleType) {
    UnitParticleSystem *particleSystem = new UnitParticleSystem(unitParticleCount);
    particleSystem->setParticleOwner(this);
    particleSystem->setParticleSystemType(particleType);
    particleType->setValues(particleSystem);
    particleSystem->setPos(getParticlePos());
    particleSystem->setRotation(rotation);
    // Has to follow the type's values, since it looks up the mesh by the name stored in the
    // system.
    placeParticleOnMesh(particleSystem);
    // From here on the manager owns the system and the unit must not delete it.
    particleManager()->manage(particleSystem);
    return particleSystem;
}

// ---- Damage effects, fire and smoke ----

void Unit::showDamageParticles() {
    const int maximum = type->getTotalMaxHp(&totalUpgrade);
    // Headless, or outside a match that draws, no effect can be shown.
    if (particleManager() != nullptr && hp < maximum / 2 && hp > 0 && alive) {
        if (showUnitParticles) {
            const UnitType::DamageParticleSystemTypes &types = type->getDamageParticleSystemTypes();
            for (int i = 0; i < static_cast<int>(types.size()); ++i) {
                // Types with a hit-point range are left to refreshHpParticles. The others run at
                // most once each, which the in-use map records under the type's index.
                if (types[i]->getMinmaxEnabled() || damageParticleSystemsInUse.count(i) != 0) {
                    continue;
                }
                UnitParticleSystem *particleSystem = startParticleSystem(types[i]);
                damageParticleSystems.push_back(particleSystem);
                // The list and the map have to change together: the map tells which type a listed
                // system shows, and an entry left behind would keep that type from starting again.
                damageParticleSystemsInUse[i] = particleSystem;
            }
        }
        // Burning does not depend on the particle setting; startFireAndSmoke drops only the smoke
        // when it is off. A unit has one fire at a time, so a further hit does not light another.
        if (type->getProperty(pBurnable) && fire == nullptr) {
            startFireAndSmoke();
        }
    }
    // Runs whatever the tests above decided, because effects bound to a range may have to start or
    // end at any number of hit points.
    refreshHpParticles(false);
}

// Lights the fire at the unit's burn point and scales it with the unit's size: a size of 3 gives a
// radius of 1. Needs a particle manager, which showDamageParticles has checked.
void Unit::startFireAndSmoke() {
    const float size = static_cast<float>(type->getSize());
    Shared::Graphics::Texture2D *fireTexture = CoreData::getInstance().getFireTexture();

    FireParticleSystem *fireSystem = new FireParticleSystem(fireParticleCount);
    // The owner is the one told when the system is deleted, and through that call the fire pointer
    // and the lists are cleared.
    fireSystem->setParticleOwner(this);
    fireSystem->setSpeed(2.5f / worldStepsPerSecond);
    fireSystem->setPos(getCurrBurnVector());
    fireSystem->setRadius(size / 3.0f);
    fireSystem->setParticleSize(size / 3.0f);
    fireSystem->setTexture(fireTexture);
    // Kept twice on purpose: this pointer is the current fire to move or fade, while the list also
    // holds earlier fires that are still burning out.
    fire = fireSystem;
    fireParticleSystems.push_back(fireSystem);
    particleManager()->manage(fireSystem);

    if (!showUnitParticles) {
        return;
    }
    UnitParticleSystem *smoke = new UnitParticleSystem(smokeParticleCount);
    smoke->setParticleOwner(this);
    // The smoke shares the fire's texture, so its dark look comes from these two colours and the
    // blend mode below.
    smoke->setColorNoEnergy(Vec4f(0.0f, 0.0f, 0.0f, 0.13f));
    smoke->setColor(Vec4f(0.115f, 0.115f, 0.115f, 0.22f));
    smoke->setPos(getCurrBurnVector());
    smoke->setRotation(rotation);
    placeParticleOnMesh(smoke);
    smoke->setBlendMode(ParticleSystem::strToBlendMode("black"));
    smoke->setOffset(Vec3f(0.0f, 2.0f, 0.0f));
    smoke->setDirection(Vec3f(0.0f, 1.0f, -0.2f));
    smoke->setRadius(size / 3.0f);
    smoke->setShape(UnitParticleSystem::sLinear);
    smoke->setTexture(fireTexture);
    smoke->setSpeed(2.0f / worldStepsPerSecond);
    smoke->setGravity(0.0004f);
    smoke->setEmissionRate(1.0f);
    smoke->setMaxParticleEnergy(150);
    smoke->setSizeNoEnergy(size * 0.6f);
    smoke->setParticleSize(size * 0.8f);
    smokeParticleSystems.push_back(smoke);
    particleManager()->manage(smoke);
}

// Ends the damage effects once the unit is above half its hit points, or at once when forced. With
// a maximum of 100, showDamageParticles starts them at 49 or less and they end at 51 or more; at
// 50 nothing starts or ends, apart from effects with a range of their own.
void Unit::hideDamageParticles(bool force) {
    if (!force && hp <= type->getTotalMaxHp(&totalUpgrade) / 2) {
        refreshHpParticles(false);
        return;
    }
    // A fire the manager has already dropped must not be touched, so the pointer is cleared before
    // the fade below.
    if (fire != nullptr && !managerHolds(fire)) {
        fire = nullptr;
    }
    if (fire != nullptr) {
        fire->fade();
        fire = nullptr;
    }
    for (auto smoke = smokeParticleSystems.rbegin(); smoke != smokeParticleSystems.rend(); ++smoke) {
        fadeWhenHeld(*smoke);
    }
    // Faded systems play out in the manager's care. Once out of the list they no longer follow the
    // unit.
    smokeParticleSystems.clear();

    const UnitType::DamageParticleSystemTypes &types = type->getDamageParticleSystemTypes();
    // Goes backwards so that erasing an entry does not shift those still to be visited.
    for (int i = static_cast<int>(damageParticleSystems.size()) - 1; i >= 0; --i) {
        UnitParticleSystem *particleSystem = damageParticleSystems[i];
        const int key = damageKeyOf(damageParticleSystemsInUse, particleSystem);
        // Without force a type is looked up only for a valid key, and a system with no known type
        // stays. With force the type does not matter.
        const UnitParticleSystemType *particleType =
            !force && key >= 0 && key < static_cast<int>(types.size()) ? types[key] : nullptr;
        if (force || (particleType != nullptr && !particleType->getMinmaxEnabled())) {
            // The key can be -1 under force, and erasing it then does nothing, since the map's
            // keys are type indexes from 0 up.
            damageParticleSystemsInUse.erase(key);
            fadeWhenHeld(particleSystem);
            // This entry, not the last one: effects kept by the hit-point rule
            // may stand after it.
            damageParticleSystems.erase(damageParticleSystems.begin() + i);
        }
    }
    // Passing force on also keeps effects with a range from being started again right after they
    // were removed.
    refreshHpParticles(force);
}

// Brings effects bound to a hit-point range in line with the present value in two passes: first it
// removes those whose range was left, then it starts those whose range was entered. With
// forceRemove all damage effects go and none start.
void Unit::refreshHpParticles(bool forceRemove) {
    const UnitType::DamageParticleSystemTypes &types = type->getDamageParticleSystemTypes();
    for (int i = static_cast<int>(damageParticleSystems.size()) - 1; i >= 0; --i) {
        UnitParticleSystem *particleSystem = damageParticleSystems[i];
        const int key = damageKeyOf(damageParticleSystemsInUse, particleSystem);
        bool remove = forceRemove;
        // A system the manager no longer holds is not judged by its range; without force it stays
        // listed until onParticleSystemEnded takes it out.
        if (!remove && managerHolds(particleSystem) && key >= 0 && key < static_cast<int>(types.size())) {
            remove = types[key]->getMinmaxEnabled() && !isHpInParticleRange(types[key]);
        }
        if (remove) {
            damageParticleSystemsInUse.erase(key);
            fadeWhenHeld(particleSystem);
            damageParticleSystems.erase(damageParticleSystems.begin() + i);
        }
    }
    // A dead unit starts no new damage effects, even though its 0 hit points may lie within some
    // type's range.
    if (showUnitParticles && !forceRemove && alive && particleManager() != nullptr) {
        for (int i = 0; i < static_cast<int>(types.size()); ++i) {
            if (!types[i]->getMinmaxEnabled() || damageParticleSystemsInUse.count(i) != 0 ||
                !isHpInParticleRange(types[i])) {
                continue;
            }
            UnitParticleSystem *particleSystem = startParticleSystem(types[i]);
            damageParticleSystems.push_back(particleSystem);
            damageParticleSystemsInUse[i] = particleSystem;
        }
    }
    if (currSkill != nullptr) {
        // The false limits this to skill effects bound to a range. Fixed ones belong to the start
        // of a skill and would otherwise be added anew at each change of hit points.
        startSkillParticles(currSkill->getUnitParticleSystemTypes(), false);
    }
}

// ---- Skill effects ----

void Unit::startSkillParticles(const std::vector<UnitParticleSystemType *> &types, bool startFixed) {
    // Fades skill effects whose hit-point range was left and starts those now due. startFixed also
    // starts the types without a range, so it must be true only when they are to begin, not on a
    // mere refresh.
    if (!showUnitParticles || particleManager() == nullptr) {
        return;
    }
    std::vector<const Shared::Graphics::ParticleSystemTypeInterface *> keptParticleTypes;
    for (int i = static_cast<int>(unitParticleSystems.size()) - 1; i >= 0; --i) {
        UnitParticleSystem *particleSystem = unitParticleSystems[i];
        if (!managerHolds(particleSystem)) {
            continue;
        }
        const Shared::Graphics::ParticleSystemTypeInterface *particleType =
            particleSystem->getParticleSystemTypeInterface();
        // Systems that stay are remembered by type, so that the loop below does not start a second
        // one of a range type that is already running.
        if (particleType != nullptr && particleType->getMinmaxEnabled() && !isHpInParticleRange(particleType)) {
            particleSystem->fade();
            unitParticleSystems.erase(unitParticleSystems.begin() + i);
        } else {
            keptParticleTypes.push_back(particleType);
        }
    }
    for (UnitParticleSystemType *particleType : types) {
        // Effects with a later start time are not begun here; queueTimedSkillParticles and
        // updateTimedParticles see to those without a range.
        if (particleType == nullptr || particleType->getStartTime() != 0.0f) {
            continue;
        }
        // A type with a range starts when the hit points fit and it is not running yet. A type
        // without one follows startFixed alone and may be started again while an earlier system
        // still runs.
        const bool start =
            particleType->getMinmaxEnabled()
                ? std::find(keptParticleTypes.begin(), keptParticleTypes.end(), particleType) ==
                          keptParticleTypes.end() &&
                      isHpInParticleRange(particleType)
                : startFixed;
        if (start) {
            unitParticleSystems.push_back(startParticleSystem(particleType));
        }
    }
}

// Puts the current skill's delayed effects in the queue that updateTimedParticles works off. It
// acts only at progress 0, the start of a cycle, so that the same effects are not queued again in
// mid-cycle.
void Unit::queueTimedSkillParticles() {
    if (!showUnitParticles || currSkill == nullptr || animProgress != 0) {
        return;
    }
    for (UnitParticleSystemType *particleType : currSkill->getUnitParticleSystemTypes()) {
        if (!particleType->getMinmaxEnabled() && particleType->getStartTime() != 0.0f) {
            queuedUnitParticleSystemTypes.push_back(particleType);
        }
    }
}

void Unit::endSkillParticles() {
    // Effects still waiting belong to the skill that ends and must not start under the next one.
    queuedUnitParticleSystemTypes.clear();
    for (UnitParticleSystem *particleSystem : unitParticleSystems) {
        fadeWhenHeld(particleSystem);
    }
    unitParticleSystems.clear();
}

// Starts queued effects whose time in the animation cycle has come and fades timed ones that are
// over. Times are fractions of the cycle: a start time of 0.5 is due once animProgress reaches
// half of progressCycle.
void Unit::updateTimedParticles() {
    if (particleManager() == nullptr) {
        // Nothing can be started without a manager, so the queue is emptied rather than left to
        // grow with each cycle.
        queuedUnitParticleSystemTypes.clear();
        return;
    }
    // The fraction and the start time are both truncated the same way, so tiny rounding
    // differences do not delay an effect whose moment has just come.
    const float fraction =
        Shared::Graphics::truncateDecimal(static_cast<float>(animProgress) / static_cast<float>(progressCycle));
    for (int i = static_cast<int>(queuedUnitParticleSystemTypes.size()) - 1; i >= 0; --i) {
        UnitParticleSystemType *particleType = queuedUnitParticleSystemTypes[i];
        if (particleType == nullptr) {
            queuedUnitParticleSystemTypes.erase(queuedUnitParticleSystemTypes.begin() + i);
        } else if (fraction >= Shared::Graphics::truncateDecimal(particleType->getStartTime())) {
            unitParticleSystems.push_back(startParticleSystem(particleType));
            queuedUnitParticleSystemTypes.erase(queuedUnitParticleSystemTypes.begin() + i);
        }
    }
    for (int i = static_cast<int>(unitParticleSystems.size()) - 1; i >= 0; --i) {
        UnitParticleSystem *particleSystem = unitParticleSystems[i];
        // Effects that span the whole cycle, from 0 to 1, are not timed; they run on until
        // endSkillParticles or a change of hit points ends them.
        if (!managerHolds(particleSystem) ||
            (particleSystem->getStartTime() == 0.0f && particleSystem->getEndTime() == 1.0f)) {
            continue;
        }
        // An effect from 0.3 to 1.0 is ended at 0.99, since progress may start over without this
        // code ever seeing a full 1.0.
        if (fraction >= timedParticleEndFraction || fraction >= particleSystem->getEndTime()) {
            particleSystem->fade();
            unitParticleSystems.erase(unitParticleSystems.begin() + i);
        }
    }
}

// Deletes the skill and fire systems at once and lets smoke and damage effects fade. A morph uses
// it so that the old type's effects do not stay on the new one.
void Unit::stopAllParticleSystems() {
    ParticleManager *manager = particleManager();
    if (manager == nullptr) {
        // Without a manager no effect was ever made; the type and skill, which
        // may be gone while the unit is deleted, are not asked.
        queuedUnitParticleSystemTypes.clear();
        fire = nullptr;
        return;
    }
    // A separate list is needed because every deletion calls back into onParticleSystemEnded,
    // which changes the unit's own lists while the manager is still working.
    std::vector<ParticleSystem *> doomed(unitParticleSystems.begin(), unitParticleSystems.end());
    doomed.insert(doomed.end(), fireParticleSystems.begin(), fireParticleSystems.end());
    // Each deletion is told back to onParticleSystemEnded, which takes the
    // system out of its list.
    manager->cleanupParticleSystems(doomed);
    // Asked again after the cleanup, so that hideDamageParticles below does not meet a pointer to
    // a deleted fire.
    if (!managerHolds(fire)) {
        fire = nullptr;
    }
    queuedUnitParticleSystemTypes.clear();
    // Takes care of systems the cleanup left in the list: those still held are faded before the
    // list is emptied.
    for (UnitParticleSystem *particleSystem : unitParticleSystems) {
        fadeWhenHeld(particleSystem);
    }
    unitParticleSystems.clear();
    hideDamageParticles(true);
}

// Carries the unit's effects along to its present position and rotation. Attack projectiles are
// left out, as they fly on their own.
void Unit::moveParticlesWithUnit() {
    if (particleManager() == nullptr) {
        return;
    }
    if (!managerHolds(fire)) {
        fire = nullptr;
    } else {
        fire->setPos(getCurrBurnVector());
    }
    const Vec3f particlePos = getParticlePos();
    for (auto *list : {&unitParticleSystems, &damageParticleSystems}) {
        for (UnitParticleSystem *particleSystem : *list) {
            if (managerHolds(particleSystem)) {
                particleSystem->setPos(particlePos);
                particleSystem->setRotation(rotation);
                // Done anew at each move, because the mesh an effect is tied to also moves with
                // the animation.
                placeParticleOnMesh(particleSystem);
            }
        }
    }
    // Smoke always follows half the unit's height, whether or not the faction type asks for flat
    // positions.
    const Vec3f smokePos = getCurrMidHeightVector();
    for (UnitParticleSystem *smoke : smokeParticleSystems) {
        if (managerHolds(smoke)) {
            smoke->setPos(smokePos);
            smoke->setRotation(rotation);
            placeParticleOnMesh(smoke);
        }
    }
}

// Ties an effect to the first vertex of the mesh it names, at the present moment of the animation.
// An effect without a mesh name is left alone. It asks getCurrentModelPtr for the model, so a
// named mesh needs a current skill, or that call throws.
void Unit::placeParticleOnMesh(UnitParticleSystem *particleSystem) {
    if (particleSystem == nullptr || particleSystem->getMeshName().empty()) {
        return;
    }
    // The model is shared content; bringing its meshes to this moment only
    // fills its interpolation cache, as drawing does.
    Model *model = const_cast<Model *>(getCurrentModelPtr());
    if (model == nullptr) {
        return;
    }
    float t = static_cast<float>(animProgress) / static_cast<float>(progressCycle);
    // Written as a negation so that it also catches a value that is not a number: a progress of 0
    // in a cycle of 0 divides to one, and every comparison with it is false. Such cases use the
    // start of the animation.
    if (!(t >= 0.0f && t <= 1.0f)) {
        t = 0.0f;
    }
    model->updateInterpolationVertices(t, alive && !isAnimProgressBound());
    for (uint32_t i = 0; i < model->getMeshCount(); ++i) {
        const Shared::Graphics::Mesh *mesh = model->getMesh(i);
        if (mesh->getName() == particleSystem->getMeshName()) {
            const Shared::Graphics::InterpolationData *interpolation = mesh->getInterpolationData();
            // The interpolation data hand out the blended vertices, or the key
            // frame of this moment when blending is off.
            const Vec3f *vertices = interpolation != nullptr ? interpolation->getVertices() : mesh->getVertices();
            // A mesh read from a file may hold no vertex at all.
            if (mesh->getVertexCount() > 0 && vertices != nullptr) {
                particleSystem->setMeshPos(vertices[0]);
            }
            // The first mesh with the name decides, and finding it ends the search even when it
            // has no vertex to offer; the warning below is for a missing name only.
            return;
        }
    }
    // Reached only when no mesh bears the name. The names that do exist are joined as "body, arm"
    // to help find the mistake in the model or effect file.
    std::string meshNames;
    for (uint32_t i = 0; i < model->getMeshCount(); ++i) {
        meshNames += (i == 0 ? "" : ", ") + model->getMesh(i)->getName();
    }
    std::printf("Warning: Particle system is trying to find mesh '%s', but just found:\n'%s' in file:\n'%s'\n",
                particleSystem->getMeshName().c_str(), meshNames.c_str(), model->getFileName().c_str());
}

// Hides or shows the unit together with the effects it wears, including those of boosts. Attack
// systems are not touched, so a projectile in flight stays as it is.
void Unit::setVisible(bool value) {
    visible = value;
    // Accepts null, since a boost effect may have no particle system, and skips systems the
    // manager has already dropped.
    const auto show = [value](ParticleSystem *particleSystem) {
        if (particleSystem != nullptr && managerHolds(particleSystem)) {
            particleSystem->setVisible(value);
        }
    };
    for (auto *list : {&unitParticleSystems, &damageParticleSystems, &smokeParticleSystems}) {
        std::for_each(list->begin(), list->end(), show);
    }
    // The flames too: a hidden unit must not give itself away by its fire.
    std::for_each(fireParticleSystems.begin(), fireParticleSystems.end(), show);
    for (const auto &effect : currentAttackBoostEffects) {
        show(effect->getParticleSystem());
    }
    // A unit that gives a boost may wear an effect of its own, kept apart from the boosts it
    // receives.
    const UnitAttackBoostEffect *ownEffect = currentAttackBoostOriginatorEffect.getAppliedEffect();
    if (ownEffect != nullptr) {
        show(ownEffect->getParticleSystem());
    }
}

// ---- Saved games ----

void Unit::saveFireParticleSystem(XmlNode *node) const {
    // The current fire is written on its own as well as in the list of fires, so loading can
    // restore it first and then skip its double.
    if (fire != nullptr && managerHolds(fire)) {
        fire->saveGame(node);
    }
}

// Writes the lists in the form that loadParticleSystems reads. Systems the manager has dropped are
// left out, since following their pointers is not allowed.
void Unit::saveParticleSystems(XmlNode *node) const {
    saveHeldSystems(node, "unitParticleSystems", unitParticleSystems);
    if (!queuedUnitParticleSystemTypes.empty()) {
        XmlNode *queuedNode = node->addChild("queuedUnitParticleSystemTypes");
        for (const UnitParticleSystemType *particleType : queuedUnitParticleSystemTypes) {
            particleType->saveGame(queuedNode);
        }
    }
    saveHeldSystems(node, "damageParticleSystems", damageParticleSystems);
    if (!damageParticleSystemsInUse.empty()) {
        XmlNode *inUseNode = node->addChild("damageParticleSystemsInUse");
        for (const auto &entry : damageParticleSystemsInUse) {
            if (entry.second != nullptr && managerHolds(entry.second)) {
                XmlNode *entryNode = inUseNode->addChild("damageParticleSystemsInUse");
                entryNode->addAttribute("key", std::to_string(entry.first));
                // The key tells which damage type the system shows; its place
                // in the damage list lets a load pair them up again.
                const auto listed = std::find(damageParticleSystems.begin(), damageParticleSystems.end(), entry.second);
                if (listed != damageParticleSystems.end()) {
                    entryNode->addAttribute("index", std::to_string(listed - damageParticleSystems.begin()));
                }
                entry.second->saveGame(entryNode);
            }
        }
    }
    if (!fireParticleSystems.empty()) {
        XmlNode *fireNode = node->addChild("fireParticleSystems");
        // Only a position can stand for the pointer in the file. When the fire is not in the list
        // no link is written, which loading takes as -1.
        const auto link = std::find(fireParticleSystems.begin(), fireParticleSystems.end(), fire);
        if (fire != nullptr && link != fireParticleSystems.end()) {
            fireNode->addAttribute("fireParticleLink", std::to_string(link - fireParticleSystems.begin()));
        }
        for (const ParticleSystem *particleSystem : fireParticleSystems) {
            if (managerHolds(particleSystem)) {
                particleSystem->saveGame(fireNode);
            }
        }
    }
    saveHeldSystems(node, "smokeParticleSystems", smokeParticleSystems);
    saveAttackParticleSystems(node);
}

// Reads one saved system, gives it to this unit and hands it to the manager. Needs a particle
// manager, which both callers check before they get here.
template <class System>
System *Unit::adoptLoadedParticleSystem(const XmlNode *node) {
    // Held by the smart pointer until the manager has taken it, so that an exception while reading
    // does not leak the system.
    std::unique_ptr<System> particleSystem(new System(loadedParticleCount));
    particleSystem->loadGame(node);
    particleSystem->remakeLoadedParticles();
    particleSystem->setParticleOwner(this);
    // The file names its texture (and model) only; without them the effect
    // would be drawn as flat squares.
    if (Renderer *renderer = Renderer::getInitialised()) {
        renderer->attachDeferredResources(particleSystem.get(), rsGame);
    }
    particleManager()->manage(particleSystem.get());
    // Gives up ownership without deleting, because the manager now owns the system.
    return particleSystem.release();
}

void Unit::loadFireParticleSystem(const XmlNode *node) {
    // Headless, no effect is drawn: the saved ones stay in the file.
    if (particleManager() == nullptr || !node->hasChild("FireParticleSystem")) {
        return;
    }
    // Entered both as the current fire and in the list, the same double bookkeeping
    // startFireAndSmoke does.
    fire = adoptLoadedParticleSystem<FireParticleSystem>(node->getChild("FireParticleSystem"));
    fireParticleSystems.push_back(fire);
}

// Reads the lists back after loadFireParticleSystem has had its turn, since the fire found there
// decides which list entry is skipped. Without a manager nothing is read.
void Unit::loadParticleSystems(const XmlNode *node) {
    if (particleManager() == nullptr) {
        return;
    }
    const auto loadList = [&](const char *listName, std::vector<UnitParticleSystem *> &list) {
        if (node->hasChild(listName)) {
            for (const XmlNode *child : node->getChild(listName)->getChildList("UnitParticleSystem")) {
                list.push_back(adoptLoadedParticleSystem<UnitParticleSystem>(child));
            }
        }
    };
    loadList("unitParticleSystems", unitParticleSystems);
    loadList("damageParticleSystems", damageParticleSystems);
    // Must follow the damage list, because the saved pairs refer to positions in it.
    restoreDamageKeys(node);
    if (node->hasChild("fireParticleSystems")) {
        const XmlNode *fireNode = node->getChild("fireParticleSystems");
        // Without the attribute the link is -1, which no child's index equals, so every saved fire
        // is read and none becomes the current one.
        const int link = fireNode->hasAttribute("fireParticleLink")
                             ? fireNode->getAttribute("fireParticleLink")->getIntValue()
                             : -1;
        const std::vector<XmlNode *> children = fireNode->getChildList("FireParticleSystem");
        for (int i = 0; i < static_cast<int>(children.size()); ++i) {
            // The unit's own fire was read from its node already.
            if (fire != nullptr && i == link) {
                continue;
            }
            ParticleSystem *particleSystem = adoptLoadedParticleSystem<FireParticleSystem>(children[i]);
            fireParticleSystems.push_back(particleSystem);
            // If the fire's own node gave nothing, the linked entry of the list takes its place.
            if (fire == nullptr && i == link) {
                fire = particleSystem;
            }
        }
    }
    loadList("smokeParticleSystems", smokeParticleSystems);
}

// Rebuilds the map from damage type to running system. A saved pair of key 2 and index 0 means
// that the first listed system shows the third damage type. The map is built aside and swapped in
// at the end, so an exception leaves the old one untouched.
void Unit::restoreDamageKeys(const XmlNode *node) {
    const int count = static_cast<int>(damageParticleSystems.size());
    const int typeCount = static_cast<int>(type->getDamageParticleSystemTypes().size());
    std::map<int, UnitParticleSystem *> inUse;
    const char *const inUseName = "damageParticleSystemsInUse";
    bool paired = node->hasChild(inUseName);
    if (paired) {
        for (const XmlNode *entry : node->getChild(inUseName)->getChildList(inUseName)) {
            // One entry without an index makes all pairs unusable, and the whole map is then built
            // by order instead.
            if (!entry->hasAttribute("index")) {
                paired = false;
                break;
            }
            const int key = entry->getAttribute("key")->getIntValue();
            const int index = entry->getAttribute("index")->getIntValue();
            // The index is used on the list right below and the key later on the type's effects,
            // so a value outside either would read past the end. Such a file is refused.
            if (key < 0 || key >= typeCount || index < 0 || index >= count) {
                throw talvor_runtime_error("Saved unit damage effect out of range: key " + std::to_string(key) +
                                           ", index " + std::to_string(index));
            }
            inUse[key] = damageParticleSystems[index];
        }
    }
    if (!paired) {
        // Files that do not pair them: the i-th system shows the i-th type.
        inUse.clear();
        for (int i = 0; i < count; ++i) {
            inUse[i] = damageParticleSystems[i];
        }
    }
    damageParticleSystemsInUse.swap(inUse);
}

// ---- Bookkeeping ----

void Unit::onParticleSystemEnded(ParticleSystem *particleSystem) {
    // The system is on its way out, so its address is only compared here and nothing in it is
    // read.
    if (particleSystem == fire) {
        fire = nullptr;
    }
    // An ended damage effect must not keep its type marked as running, or it
    // would never start again.
    const int key = damageKeyOf(damageParticleSystemsInUse, particleSystem);
    if (key >= 0) {
        damageParticleSystemsInUse.erase(key);
    }
    // Stops at the first list that held the system; the skill effects are searched only when none
    // of the others did.
    if (eraseFirst(attackParticleSystems, particleSystem) || eraseFirst(smokeParticleSystems, particleSystem) ||
        eraseFirst(fireParticleSystems, particleSystem) || eraseFirst(damageParticleSystems, particleSystem)) {
        return;
    }
    eraseFirst(unitParticleSystems, particleSystem);
}

// To be called before the unit goes away: it clears the owner in all systems that still name this
// unit, including those no longer in its lists, which is why it walks the manager's whole
// collection.
void Unit::releaseParticleSystems() {
    ParticleManager *manager = particleManager();
    if (manager == nullptr) {
        return;
    }
    // Faded effects and flying projectiles play out after the unit is gone,
    // so the manager must not tell it of their end.
    for (ParticleSystem *particleSystem : manager->getParticleSystems()) {
        if (particleSystem->getParticleOwner() == this) {
            particleSystem->setParticleOwner(nullptr);
        }
    }
}

// Entries are gathered only while synchronisation diagnostics are on, so the list does not grow in
// ordinary play.
void Unit::logParticleInfo(const std::string &info) {
    if (synchDiagnostics()) {
        networkCRCParticleInfoList.push_back(info);
    }
}

// The unit only notes the system here; onParticleSystemEnded takes it out again when the manager
// deletes it.
void Unit::addAttackParticleSystem(ParticleSystem *particleSystem) { attackParticleSystems.push_back(particleSystem); }

// Joins the entries of logParticleInfo with a bar after each, the last one included; without
// diagnostics the text is empty.
std::string Unit::getParticleInfo() const {
    std::string text;
    for (const std::string &entry : networkCRCParticleInfoList) {
        text += entry + "|";
    }
    return text;
}

}}  // namespace Zorvan::Game

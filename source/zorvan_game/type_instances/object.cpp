/*
 * Places one map object, draws its random look from a seed made of its position, and keeps its
 * model, animation, highlight, resource and particle effects. The constructor fixes offset,
 * rotation and model variation; loadGame later overwrites them with the saved values. Particle
 * systems are handed to the renderer's manager while the object keeps plain pointers to them, so
 * the code asks the manager before touching one and drops the pointer when onParticleSystemEnded
 * reports its end. An object carries one set of particles at a time, from its model or from its
 * resource, whichever is added first.
 */
#include "type_instances/object.h"

#include <algorithm>
#include <cmath>

#include "facilities/game_constants.h"
#include "global/config.h"
#include "graphics/object_particle_system_type.h"
#include "graphics/particle_manager.h"
#include "graphics/renderer.h"
#include "graphics/unit_particle_system.h"
#include "types/object_model_type.h"
#include "types/object_type.h"
#include "types/resource_type.h"
#include "util/headless_mode.h"
#include "util/conversion.h"
#include "util/random_gen.h"
#include "xml/xml_node.h"

using Shared::Graphics::ParticleManager;
using Shared::Graphics::ParticleSystem;
using Shared::Graphics::UnitParticleSystem;
using Shared::Graphics::Vec3f;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

const int objectParticleCount = 200;
const float worldStepsPerSecond = static_cast<float>(GameConstants::updateFps);
const float highlightSeconds = 0.5f;

bool managerHolds(const ParticleSystem *particleSystem) { return Renderer::hasParticleSystem(particleSystem); }

std::string formatSavedFloat(float value) { return Shared::Util::formatFloat(value, 6); }

// x * z cut toward zero; a product no 32-bit seed can hold (never on a map of
// the game's sizes) seeds 0 instead of overflowing.
int32_t positionSeed(const Vec3f &position) {
    // For example x = 10.5 and z = 3 give 31.5 and so seed 31; objects whose products cut to the
    // same integer share a seed.
    const float product = position.x * position.z;
    // Written as a negated range test so that NaN, for which both comparisons are false, also ends
    // at 0; converting such a value to int32_t would be undefined.
    if (!(product > -2147483648.0f && product < 2147483648.0f)) {
        return 0;
    }
    return static_cast<int32_t>(product);
}

}  // namespace

Object::Object(const ObjectType *objectType, const Vec3f &position, const Vec2i &mapPos)
    : objectType(objectType), pos(position), mapPos(mapPos) {
    Shared::Util::RandomGen random;
    random.init(positionSeed(position));
    // The order of the draws is part of the result: a draw added, removed or moved here changes
    // the offset, rotation or variation of objects on existing maps. The first draw goes to z, the
    // second to x.
    const float a = random.randRange(-0.6f, 0.6f);
    const float b = random.randRange(-0.6f, 0.6f);
    pos = Vec3f(position.x + b, position.y, position.z + a);
    rotation = random.randRange(0.0f, 360.0f);
    if (objectType != nullptr && objectType->getModelCount() > 0) {
        // With 3 models the bounds passed are 0 and 2. The offset and rotation are drawn before
        // this even when the model then discards them, so those settings do not shift the
        // variation.
        variation = random.randRange(0, static_cast<int32_t>(objectType->getModelCount()) - 1);
        const ObjectModelType *modelType = objectType->getModelType(static_cast<std::size_t>(variation));
        if (!modelType->getRotationAllowed()) {
            rotation = 0.0f;
        }
        if (!modelType->getRandomPositionEnabled()) {
            pos = position;
        }
        animated = modelType->getAnimSpeed() > 0;
    }
}

Object::~Object() {
    if (Renderer *renderer = Renderer::getInitialised()) {
        renderer->removeObjectFromVisibleArea(this);
    }
    ParticleManager *manager = Renderer::getGameParticleManager();
    // Fading needs the list, so it comes before the clear below; a system the manager no longer
    // holds is skipped, as its pointer may be dead.
    for (UnitParticleSystem *particleSystem : unitParticleSystems) {
        if (manager != nullptr && manager->hasParticleSystem(particleSystem)) {
            particleSystem->fade();
        }
    }
    if (manager != nullptr) {
        // The manager tells us of each deletion; the list goes first, so
        // nothing is looked up in it while it is taken apart.
        unitParticleSystems.clear();
        manager->cleanupOwnedParticleSystems(this);
    }
}

// Null when there is no type or the variation is outside its models. loadGame takes the variation
// from the file unchecked, so this test is what keeps it from indexing past them.
const ObjectModelType *Object::chosenModelType() const {
    if (objectType == nullptr || variation < 0 || static_cast<std::size_t>(variation) >= objectType->getModelCount()) {
        return nullptr;
    }
    return objectType->getModelType(static_cast<std::size_t>(variation));
}

std::string Object::getPickName() const {
    std::string name;
    if (resource != nullptr) {
        name = resource->getDescription(false) + " : ";
    }
    return name + cellPosText(mapPos);
}

void Object::end() {
    while (!unitParticleSystems.empty()) {
        UnitParticleSystem *particleSystem = unitParticleSystems.back();
        // Taken off the list before it fades, so a later notice of its end finds nothing to erase.
        unitParticleSystems.pop_back();
        if (managerHolds(particleSystem)) {
            particleSystem->fade();
        }
    }
}

// Compares the address only, and ignores a system that end or the destructor has already taken off
// the list.
void Object::onParticleSystemEnded(ParticleSystem *particleSystem) {
    const auto found = std::find(unitParticleSystems.begin(), unitParticleSystems.end(), particleSystem);
    if (found != unitParticleSystems.end()) {
        unitParticleSystems.erase(found);
    }
}

// The object type's model wins; the resource's model is used only when no model type can be
// chosen.
const Shared::Graphics::Model *Object::getModelPtr() const {
    if (const ObjectModelType *modelType = chosenModelType()) {
        return modelType->getModel();
    }
    if (resource != nullptr && resource->getType() != nullptr) {
        return resource->getType()->getModel();
    }
    return nullptr;
}

bool Object::getWalkable() const { return objectType != nullptr && objectType->getWalkable(); }

void Object::setResource(const ResourceType *resourceType, const Vec2i &position) {
    resource.reset(new Resource());
    resource->init(resourceType, position);
    // Asked once before the loop: after the first system is added the list is no longer empty and
    // the answer would turn false.
    if (resourceType != nullptr && mayAddParticles()) {
        for (const auto &particleType : resourceType->getObjectParticleSystemTypes()) {
            addParticleSystem(particleType.get());
        }
    }
}

void Object::initParticles() {
    if (const ObjectModelType *modelType = chosenModelType()) {
        initParticlesFromTypes(modelType->getParticleTypes());
    }
}

void Object::initParticlesFromTypes(const std::vector<ObjectParticleSystemType *> &particleTypes) {
    if (particleTypes.empty() || !mayAddParticles()) {
        return;
    }
    for (ObjectParticleSystemType *particleType : particleTypes) {
        addParticleSystem(particleType);
    }
}

bool Object::mayAddParticles() const {
    // Headless there is no manager; checked first so that a server never
    // reads the setting for nothing.
    if (Shared::Util::headlessMode || Renderer::getGameParticleManager() == nullptr ||
        !unitParticleSystems.empty()) {
        return false;
    }
    return Config::getInstance().getBool("TilesetParticles", "true");
}

// Call only after mayAddParticles has agreed, since the manager is used here without a null test.
void Object::addParticleSystem(ObjectParticleSystemType *particleType) {
    UnitParticleSystem *particleSystem = new UnitParticleSystem(objectParticleCount);
    particleSystem->setParticleOwner(this);
    particleType->setValues(particleSystem);
    particleSystem->setPos(pos);
    particleSystem->setRotation(rotation);
    particleSystem->setFactionColor(Vec3f(0.0f, 0.0f, 0.0f));
    // Stays hidden until the next setVisible(true).
    particleSystem->setVisible(false);
    unitParticleSystems.push_back(particleSystem);
    Renderer::getGameParticleManager()->manage(particleSystem);
}

void Object::setHeight(float height) {
    pos.y = height;
    for (UnitParticleSystem *particleSystem : unitParticleSystems) {
        if (managerHolds(particleSystem)) {
            particleSystem->setPos(pos);
        }
    }
}

void Object::setVisible(bool value) {
    visible = value;
    for (UnitParticleSystem *particleSystem : unitParticleSystems) {
        if (managerHolds(particleSystem)) {
            particleSystem->setVisible(value);
        }
    }
}

void Object::updateAnimation() {
    const ObjectModelType *modelType = animated ? chosenModelType() : nullptr;
    if (modelType == nullptr) {
        return;
    }
    // At factor 1, speed 100 advances 1 / updateFps per call, a full cycle in updateFps calls;
    // speed 50 takes twice as many.
    const float step = static_cast<float>(modelType->getAnimSpeed()) / (worldStepsPerSecond * 100.0f);
    float factor = 1.0f;
    if (modelType->getSmoothTwoFrameAnim()) {
        // The factor swings between about 0.4 and 1.4: progress 0 gives 0.4, progress 0.25 gives
        // sin(1.58), close to 1, and so 1.4. Without the added 0.4 the animation would never leave
        // progress 0, where the sine is 0.
        factor = static_cast<float>(std::fabs(std::sin(static_cast<double>(animProgress * 2.0f * 3.16f)))) + 0.4f;
    }
    animProgress += step * factor;
    if (animProgress > 1.0f) {
        // The overshoot is dropped, not carried into the next cycle.
        animProgress = 0.0f;
    }
}

void Object::updateHighlight() {
    if (highlight > 0.0f) {
        // A highlight of 1 fades over half a second's worth of world steps. The last step may
        // leave it slightly below 0, which the test above treats as over.
        highlight -= 1.0f / (worldStepsPerSecond * highlightSeconds);
    }
}

void Object::saveGame(XmlNode *cellNode) const {
    XmlNode *node = cellNode->addChild("Object");
    if (objectType != nullptr) {
        node->addAttribute("objectType", std::to_string(objectType->getClass()));
    }
    for (const UnitParticleSystem *particleSystem : unitParticleSystems) {
        particleSystem->saveGame(node);
    }
    if (resource != nullptr) {
        resource->saveGame(node);
    }
    node->addAttribute("pos", pos.getString());
    node->addAttribute("rotation", formatSavedFloat(rotation));
    node->addAttribute("variation", std::to_string(variation));
    node->addAttribute("lastRenderFrame", std::to_string(lastRenderFrame));
    node->addAttribute("mapPos", cellPosText(mapPos));
    node->addAttribute("visible", visible ? "1" : "0");
}

// Fills an object that is already built: the type is not read back, and a saved resource is read
// only if setResource has given the object one before.
void Object::loadGame(const XmlNode *cellNode, const TechTree *techTree) {
    const XmlNode *node = cellNode->getChild("Object");
    if (resource != nullptr) {
        resource->loadGame(node, 0, techTree);
    }
    pos = Vec3f::strToVec3(node->getAttribute("pos")->getValue());
    rotation = node->getAttribute("rotation")->getFloatValue();
    variation = node->getAttribute("variation")->getIntValue();
    lastRenderFrame = node->getAttribute("lastRenderFrame")->getIntValue();
    mapPos = cellPosFromText(node->getAttribute("mapPos")->getValue());
    visible = node->getAttribute("visible")->getIntValue() != 0;
}

}}  // namespace Zorvan::Game

#include "type_instances/unit_attack_boost_effect.h"

#include <cstdio>

#include "graphics/particle_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "graphics/unit_particle_system.h"
#include "graphics/unit_particle_system_type.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/attack_boost.h"
#include "types/faction_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Graphics::ParticleManager;
using Shared::Graphics::UnitParticleSystem;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::formatInt64;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

// Particles of one boost effect.
const int boostParticleCount = 200;

// Where a boost effect sits on its unit: on the ground for factions whose
// effects are drawn flat, else at half the unit's height.
Shared::Graphics::Vec3f particlePos(const Unit *unit) {
    return unit->getFaction()->getType()->getFlatParticlePositions() ? unit->getCurrVector()
                                                                      : unit->getCurrMidHeightVector();
}

bool managerHolds(const UnitParticleSystem *particleSystem) {
    const ParticleManager *manager = Renderer::getGameParticleManager();
    return particleSystem != nullptr && manager != nullptr && manager->hasParticleSystem(particleSystem);
}

// The skill of source's type whose boost is boost: the one to name in a save,
// even when the giver has just switched to another skill whose boosts it has
// not taken back yet.
const SkillType *boostingSkill(const Unit *source, const AttackBoost *boost) {
    const UnitType *type = source->getType();
    for (int i = 0; boost != nullptr && i < type->getSkillTypeCount(); ++i) {
        if (type->getSkillType(i)->getAttackBoost() == boost) {
            return type->getSkillType(i);
        }
    }
    return source->getCurrSkill();
}

SkillClass savedSkillClass(const XmlNode *node, const char *attribute) {
    const int value = node->getAttribute(attribute)->getIntValue();
    if (value < 0 || value >= scCount) {
        throw talvor_runtime_error(std::string("Saved skill class out of range: ") + attribute + " = " +
                                   std::to_string(value));
    }
    return static_cast<SkillClass>(value);
}

}  // namespace

const char *const UnitAttackBoostEffect::saveNodeName = "UnitAttackBoostEffect";

UnitAttackBoostEffect::UnitAttackBoostEffect() = default;

UnitAttackBoostEffect::UnitAttackBoostEffect(const AttackBoost *boost, const Unit *source)
    : sourceUnitId(source != nullptr ? source->getId() : -1), source(source), boost(boost) {}

UnitAttackBoostEffect::~UnitAttackBoostEffect() {
    if (managerHolds(particleSystem)) {
        particleSystem->fade();
        // The type is this effect's copy; the fading system outlives it.
        particleSystem->setParticleSystemType(nullptr);
    }
}

const Unit *UnitAttackBoostEffect::getSource() const {
    if (source != nullptr) {
        return source;
    }
    if (lookupUnit == nullptr || sourceUnitId <= 0) {
        return nullptr;
    }
    // Not cached: nothing tells a loaded effect when its giver is removed.
    // A giver of another faction (a boost for foes or for all) is found
    // through the world.
    const Faction *faction = lookupUnit->getFaction();
    const Unit *found = faction->findUnit(sourceUnitId);
    if (found == nullptr && faction->getWorld() != nullptr) {
        found = faction->getWorld()->findUnitById(sourceUnitId);
    }
    return found;
}

void UnitAttackBoostEffect::saveGame(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild(saveNodeName);
    if (boost != nullptr) {
        boost->saveGame(node);
    }
    const Unit *giver = getSource();
    if (giver != nullptr) {
        const SkillType *skill = boostingSkill(giver, boost);
        node->addAttribute("source", formatInt64(giver->getId()));
        node->addAttribute("source-faction", giver->getFaction()->getType()->getName(false));
        node->addAttribute("source-unit-type", giver->getType()->getName(false));
        node->addAttribute("source-skill-type", skill->getName());
        node->addAttribute("source-skill-class", formatInt64(skill->getClass()));
    }
    if (managerHolds(particleSystem)) {
        particleSystem->saveGame(node);
    }
    if (particleSystemType != nullptr) {
        particleSystemType->saveGame(node);
    }
}

void UnitAttackBoostEffect::loadGame(const XmlNode *effectNode, Unit *unit, const World *world,
                                     bool applyToOriginator) {
    if (effectNode->hasAttribute("source")) {
        sourceUnitId = effectNode->getAttribute("source")->getIntValue();
        lookupUnit = unit;
    }
    if (effectNode->hasAttribute("source-faction")) {
        const std::string factionName = effectNode->getAttribute("source-faction")->getValue();
        const std::string unitTypeName = effectNode->getAttribute("source-unit-type")->getValue();
        const std::string skillName = effectNode->getAttribute("source-skill-type")->getValue();
        const SkillClass skillClass = savedSkillClass(effectNode, "source-skill-class");
        const UnitType *sourceType = world != nullptr ? world->findUnitTypeByName(factionName, unitTypeName) : nullptr;
        if (sourceType != nullptr) {
            boost = sourceType->getSkillType(skillName, skillClass)->getAttackBoost();
        }
    }
    if (boost == nullptr) {
        std::printf("******!!!! unit [%d - %s] applyToOriginator: %d NO BOOST FOUND!!!\n", unit->getId(),
                    unit->getType()->getName(false).c_str(), applyToOriginator ? 1 : 0);
        return;
    }
    const UnitParticleSystemType *particleType =
        applyToOriginator ? boost->getOriginatorParticleType() : boost->getAffectedParticleType();
    startParticles(unit, particleType, effectNode);
}

void UnitAttackBoostEffect::startParticles(Unit *unit, const UnitParticleSystemType *particleType,
                                           const XmlNode *savedTypeNode) {
    // Headless there is no manager; a game read with unit particles shown
    // shows none where the settings turn them off.
    ParticleManager *manager = Renderer::getGameParticleManager();
    const World *world = unit->getFaction()->getWorld();
    if (particleType == nullptr || manager == nullptr || !unit->showsUnitParticles() ||
        (world != nullptr && !world->getUnitSettings().unitParticles)) {
        return;
    }
    particleSystemType.reset(new UnitParticleSystemType());
    *particleSystemType = *particleType;
    if (savedTypeNode != nullptr && savedTypeNode->hasChild("ParticleSystemType")) {
        particleSystemType->loadGame(savedTypeNode);
    }
    particleSystem = new UnitParticleSystem(boostParticleCount);
    // The unit is told when the system ends, and forgets it when it goes.
    particleSystem->setParticleOwner(unit);
    particleSystem->setParticleSystemType(particleSystemType.get());
    particleSystemType->setValues(particleSystem);
    particleSystem->setPos(particlePos(unit));
    particleSystem->setRotation(unit->getRotation());
    unit->placeParticleOnMesh(particleSystem);
    const Shared::Graphics::Texture2D *teamColours = unit->getFaction()->getTexture();
    if (teamColours != nullptr) {
        particleSystem->setFactionColor(teamColours->getPixmap()->getPixel3f(0, 0));
    }
    manager->manage(particleSystem);
}

void UnitAttackBoostEffect::moveParticles(const Unit *unit) {
    if (managerHolds(particleSystem)) {
        particleSystem->setPos(particlePos(unit));
        particleSystem->setRotation(unit->getRotation());
    }
}

}}  // namespace Zorvan::Game

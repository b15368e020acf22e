/*
 * Fills an attack skill from its content element, answers questions about its totals under
 * upgrades, and writes it to and reads it from saved games. load runs the base class first, then
 * reads the plain values, and only then the projectiles and the splash, which build on values read
 * before them. A skill carries its projectiles either as one "projectile" element or as a
 * "projectiles" list, and both end up in projectileTypes. Restoring a saved game overwrites the
 * plain values but leaves projectile types and hit sounds as they are in the object.
 */
#include "types/attack_skill_type.h"

#include <cstdio>
#include <limits>
#include <memory>

#include "facilities/content_file_path.h"
#include "graphics/particle_system_type_projectile.h"
#include "graphics/particle_system_type_splash.h"
#include "graphics/renderer.h"
#include "types/attack_type.h"
#include "types/projectile_type.h"
#include "types/tech_tree.h"
#include "types/total_upgrade.h"
#include "types/content_loading.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::formatFloat;
using Shared::Util::formatInt64;
using Shared::Xml::XmlAttribute;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

std::string techTreePathOf(const TechTree *techTree) {
    return techTree != nullptr ? techTree->getPath() : std::string();
}

}  // namespace

AttackSkillType::AttackSkillType() : SkillType(scAttack) {}

AttackSkillType::~AttackSkillType() {
    // The vector, the sound set and the splash pointer hold raw pointers owned by this skill, so
    // the objects are deleted before the containers are cleared. A skill without a splash type
    // needs no test, since deleting null does nothing.
    for (ProjectileType *type : projectileTypes) {
        delete type;
    }
    projectileTypes.clear();
    delete splashParticleSystemType;
    splashParticleSystemType = nullptr;
    for (Shared::Sound::StaticSound *sound : projectileSounds.getSounds()) {
        delete sound;
    }
    projectileSounds.clear();
}

void AttackSkillType::load(const XmlNode *sn, const XmlNode *attackBoostsNode, const std::string &dir,
                           const TechTree *techTree, const FactionType *factionType, LoadedFileList &loadedFileList,
                           const std::string &parentLoader) {
    SkillType::load(sn, attackBoostsNode, dir, techTree, factionType, loadedFileList, parentLoader);

    // Content may use either spelling of the element name.
    attackStrength =
        sn->getChildWithAliases({"attack-strenght", "attack-strength"})->getAttribute("value")->getIntValue();
    attackVar = sn->getChild("attack-var")->getAttribute("value")->getIntValue();
    // Zero is allowed and means no variance; -1 is already rejected. loadGame enforces the same
    // lower bound, so attackVar is never negative after either way of loading. The folder is
    // appended outside the fixed buffer, so a long path is not cut off.
    if (attackVar < 0) {
        char message[128];
        std::snprintf(message, sizeof(message),
                      "The attack skill has an INVALID attack var value which is < "
                      "0 [%d] in file [",
                      attackVar);
        throw talvor_runtime_error(std::string(message) + dir + "]!");
    }
    attackRange = sn->getChild("attack-range")->getAttribute("value")->getIntValue();
    const std::string attackTypeName = sn->getChild("attack-type")->getAttribute("value")->getPortableValue();
    // The type name can only be resolved through the tech tree, so a null tree ends the load here.
    // The projectile and splash loaders called further down therefore run with a tree.
    if (techTree == nullptr) {
        throw talvor_runtime_error("Attack Type not found: " + attackTypeName);
    }
    attackType = techTree->getAttackType(attackTypeName);
    // Must be read before the projectiles, because loadSingleProjectile copies it into the
    // projectile type it creates.
    attackStartTime = sn->getChild("attack-start-time")->getAttribute("value")->getFloatValue();

    loadSpawnUnit(sn);
    loadAttackFields(sn, dir);
    // The single form takes precedence: when a "projectile" element is found, even one whose value
    // is false, the "projectiles" list is not looked at.
    if (const XmlNode *projectileNode = sn->findChildInChain("projectile")) {
        loadSingleProjectile(projectileNode, dir, techTree, loadedFileList, parentLoader);
    } else {
        loadProjectileList(sn, dir, techTree, loadedFileList, parentLoader);
    }
    loadSplash(sn, dir, techTree, loadedFileList, parentLoader);
}

void AttackSkillType::loadSpawnUnit(const XmlNode *sn) {
    const XmlNode *unitNode = sn->findChildInChain("unit");
    // Spawning is optional. Without the element the name stays empty and the amount stays 0.
    if (unitNode == nullptr) {
        return;
    }
    spawnUnit = unitNode->getAttribute("value")->getPrefixedValue();
    spawnUnitcount = unitNode->getAttribute("amount")->getIntValue();
    // The attribute may be left out, which counts as false; the test before the read keeps a
    // missing attribute from being asked for.
    spawnUnitAtTarget =
        unitNode->hasAttribute("spawnAtTarget") && unitNode->getAttribute("spawnAtTarget")->getBoolValue();
}

// Turns on the fields that are listed and never turns one off, so order and duplicates do not
// matter. An empty list leaves the skill unable to hit either field, and a name other than "land"
// or "air" raises an error.
void AttackSkillType::loadAttackFields(const XmlNode *sn, const std::string &dir) {
    const XmlNode *fieldsNode = sn->getChild("attack-fields");
    const std::size_t count = fieldsNode->getChildCount();
    for (std::size_t j = 0; j < count; ++j) {
        const std::string fieldName =
            fieldsNode->getChild("field", static_cast<unsigned int>(j))->getAttribute("value")->getPortableValue();
        if (fieldName == "land") {
            attackFields[fLand] = true;
        } else if (fieldName == "air") {
            attackFields[fAir] = true;
        } else {
            throw talvor_runtime_error("Not a valid field: " + fieldName + ": " + dir);
        }
    }
}

void AttackSkillType::loadSingleProjectile(const XmlNode *projectileNode, const std::string &dir,
                                           const TechTree *techTree, LoadedFileList &loadedFileList,
                                           const std::string &parentLoader) {
    projectile = projectileNode->getAttribute("value")->getBoolValue();
    // Leaves before the sound is read, so a skill with its projectile switched off gets no hit
    // sounds from here.
    if (!projectile) {
        return;
    }
    const XmlNode *particleNode = projectileNode->findChildInChain("particle");
    // Without a particle no ProjectileType is created, yet projectile stays true. Code that sees
    // the flag set must still expect getProjectileTypes to be empty.
    if (particleNode != nullptr && particleNode->getAttribute("value")->getBoolValue()) {
        ProjectileType *type = new ProjectileType();
        // Stored before anything is loaded into it, so that the destructor frees it even if a
        // later step throws.
        projectileTypes.push_back(type);
        // The single form takes the skill's own start time and carries the whole damage, which
        // matches the total of 100 that loadProjectileList demands of a list.
        type->setAttackStartTime(attackStartTime);
        type->setDamagePercentage(100);
        const XmlAttribute *pathAttribute = particleNode->getAttribute("path");
        const std::string path = contentFilePath(*pathAttribute, getCurrentPath(), false);
        ParticleSystemTypeProjectile *particleType = new ParticleSystemTypeProjectile();
        type->setProjectileParticleSystemType(particleType);
        particleType->load(particleNode, dir, path, Renderer::getLoaderInterface(), loadedFileList, parentLoader,
                           techTreePathOf(techTree));
        loadedFileList[path].push_back(std::make_pair(parentLoader, pathAttribute->getPortableValue()));
    }
    loadProjectileSounds(projectileNode->getChild("sound"), loadedFileList, parentLoader);
}

void AttackSkillType::loadProjectileList(const XmlNode *sn, const std::string &dir, const TechTree *techTree,
                                         LoadedFileList &loadedFileList, const std::string &parentLoader) {
    const XmlNode *projectilesNode = sn->getChild("projectiles");
    // Wider than int, so that adding up many or very large percentages cannot overflow before the
    // comparison with 100.
    int64_t totalPercentage = 0;
    for (const XmlNode *projectileNode : projectilesNode->getChildList("projectile")) {
        ProjectileType *type = new ProjectileType();
        projectileTypes.push_back(type);
        type->load(projectileNode, dir, techTreePathOf(techTree), loadedFileList, parentLoader);
        totalPercentage += type->getDamagePercentage();
        // In the list form there is no on/off value: having an entry is what sets the flag.
        projectile = true;
    }
    // The shares must add up to exactly 100. Two projectiles of 60 and 40 pass, while 50 and 30
    // give 80 and raise the error. A list without entries is refused too.
    if (projectileTypes.empty() || totalPercentage != 100) {
        throw talvor_runtime_error("Damages percentages of projectiles don't sum up to 100 %");
    }
    // The hit sounds are looked up on the skill element, not on the single projectiles, so all
    // projectiles of the list share one set. The element is optional.
    if (const XmlNode *hitSoundNode = sn->findChildInChain("hitsound")) {
        loadProjectileSounds(hitSoundNode, loadedFileList, parentLoader);
    }
}

void AttackSkillType::loadProjectileSounds(const XmlNode *soundNode, LoadedFileList &loadedFileList,
                                           const std::string &parentLoader) {
    // A disabled sound element adds nothing to the set, and its files are not loaded.
    if (soundNode->getAttribute("enabled")->getBoolValue()) {
        loadSoundFiles(soundNode, projectileSounds, loadedFileList, parentLoader);
    }
}

void AttackSkillType::loadSplash(const XmlNode *sn, const std::string &dir, const TechTree *techTree,
                                 LoadedFileList &loadedFileList, const std::string &parentLoader) {
    const XmlNode *splashNode = sn->getChild("splash");
    splash = splashNode->getAttribute("value")->getBoolValue();
    // With splash off the radius, the damage flag and the particle are not read and keep their
    // defaults of 0, false and null.
    if (!splash) {
        return;
    }
    splashRadius = splashNode->getChild("radius")->getAttribute("value")->getIntValue();
    splashDamageAll = splashNode->getChild("damage-all")->getAttribute("value")->getBoolValue();
    const XmlNode *particleNode = splashNode->getChild("particle");
    if (particleNode->getAttribute("value")->getBoolValue()) {
        const std::string path = contentFilePath(*particleNode->getAttribute("path"), getCurrentPath(), false);
        // Assigned to the member before loading, so that the destructor frees it if load throws.
        splashParticleSystemType = new ParticleSystemTypeSplash();
        splashParticleSystemType->load(particleNode, dir, path, Renderer::getLoaderInterface(), loadedFileList,
                                       parentLoader, techTreePathOf(techTree));
    }
}

std::string AttackSkillType::toString(bool translated) const { return classDisplayName("Attack", translated); }

bool AttackSkillType::getAttackField(Field field) const {
    // The range is tested first, so a value outside the array gives false instead of reading past
    // its ends.
    return field >= 0 && field < fieldCount && attackFields[field];
}

int AttackSkillType::getTotalSpeed(const TotalUpgrade *totalUpgrade) const {
    // A null totalUpgrade stands for no upgrades and adds a bonus of 0; the strength and range
    // totals below treat it the same way.
    return clampedTotal(getSpeed(), totalUpgrade != nullptr ? totalUpgrade->getAttackSpeed(this) : 0);
}

int AttackSkillType::getTotalAttackStrength(const TotalUpgrade *totalUpgrade) const {
    return clampedTotal(attackStrength, totalUpgrade != nullptr ? totalUpgrade->getAttackStrength(this) : 0);
}

int AttackSkillType::getTotalAttackRange(const TotalUpgrade *totalUpgrade) const {
    return clampedTotal(attackRange, totalUpgrade != nullptr ? totalUpgrade->getAttackRange(this) : 0);
}

int AttackSkillType::getAnimSpeedBoost(const TotalUpgrade *totalUpgrade) const {
    if (totalUpgrade == nullptr) {
        return 0;
    }
    // Asks for the bonus with a null skill, where getTotalSpeed passes this skill.
    const int bonus = totalUpgrade->getAttackSpeed(nullptr);
    if (totalUpgrade->getAttackSpeedIsMultiplier()) {
        // The percent share is cut towards zero: an animSpeed of 90 with a bonus of 25 gives 22.5
        // and returns 22, and a bonus of -25 returns -22. The result is a difference to be added,
        // so unlike the totals it may be negative.
        return static_cast<int>(static_cast<double>(getAnimSpeed()) * (static_cast<double>(bonus) / 100.0));
    }
    return bonus;
}

void AttackSkillType::saveGame(XmlNode *parentNode) const {
    SkillType::saveGame(parentNode);
    XmlNode *node = parentNode->addChild("AttackSkillType");
    node->addAttribute("attackStrength", formatInt64(attackStrength));
    node->addAttribute("attackVar", formatInt64(attackVar));
    node->addAttribute("attackRange", formatInt64(attackRange));
    // The attribute is written only when there is a type, and loadGame takes its absence as null.
    // The untranslated name is used so that the lookup does not depend on the language.
    if (attackType != nullptr) {
        node->addAttribute("attackType", attackType->getName(false));
    }
    // Each field is written with its index as key, including those that are false. The Field
    // numbers are thus part of the saved format and must keep their values.
    for (int field = 0; field < fieldCount; ++field) {
        XmlNode *fieldNode = node->addChild("attackFields");
        fieldNode->addAttribute("key", formatInt64(field));
        fieldNode->addAttribute("value", formatInt64(attackFields[field]));
    }
    node->addAttribute("attackStartTime", formatFloat(attackStartTime, 6));
    node->addAttribute("spawnUnit", spawnUnit);
    node->addAttribute("spawnUnitcount", formatInt64(spawnUnitcount));
    node->addAttribute("spawnUnitAtTarget", formatInt64(spawnUnitAtTarget));
    node->addAttribute("projectile", formatInt64(projectile));
    node->addAttribute("splash", formatInt64(splash));
    node->addAttribute("splashRadius", formatInt64(splashRadius));
    node->addAttribute("splashDamageAll", formatInt64(splashDamageAll));
    // Writes into this skill's node, and loadGame tells from the "ParticleSystemTypeSplash" child
    // whether there is one to restore.
    if (splashParticleSystemType != nullptr) {
        splashParticleSystemType->saveGame(node);
    }
}

void AttackSkillType::loadGame(const XmlNode *parentNode, const TechTree *techTree,
                               const FactionType *factionType) {
    SkillType::loadGame(parentNode, techTree, factionType);
    const XmlNode *node = parentNode->getChild("AttackSkillType");
    attackStrength = node->getAttribute("attackStrength")->getIntValue();
    attackVar = node->getAttribute("attackVar")->getIntValueInRange(0, std::numeric_limits<int>::max());
    attackRange = node->getAttribute("attackRange")->getIntValue();
    // Cleared first, so that a save without the attribute does not keep the type loaded from
    // content.
    attackType = nullptr;
    if (node->hasAttribute("attackType")) {
        const std::string attackTypeName = node->getAttribute("attackType")->getValue();
        if (techTree == nullptr) {
            throw talvor_runtime_error("Attack Type not found: " + attackTypeName);
        }
        attackType = techTree->getAttackType(attackTypeName);
    }
    // Starts from all false, so a field that the save does not mention ends up off rather than
    // keeping its content value. If a key occurs twice, the last entry wins.
    attackFields[fLand] = false;
    attackFields[fAir] = false;
    for (const XmlNode *fieldNode : node->getChildList("attackFields")) {
        // The key is used as an array index, so it is limited to 0 to fieldCount - 1 before the
        // write.
        const int field = fieldNode->getAttribute("key")->getIntValueInRange(0, fieldCount - 1);
        attackFields[field] = savedFlag(fieldNode, "value");
    }
    attackStartTime = node->getAttribute("attackStartTime")->getFloatValue();
    spawnUnit = node->getAttribute("spawnUnit")->getValue();
    spawnUnitcount = node->getAttribute("spawnUnitcount")->getIntValue();
    spawnUnitAtTarget = savedFlag(node, "spawnUnitAtTarget");
    projectile = savedFlag(node, "projectile");
    splash = savedFlag(node, "splash");
    splashRadius = node->getAttribute("splashRadius")->getIntValue();
    splashDamageAll = savedFlag(node, "splashDamageAll");
    if (node->hasChild("ParticleSystemTypeSplash")) {
        // The new type is read completely before the old one is deleted. If loadGame throws, the
        // new object is freed and the member still points at the old one. A save without this
        // child leaves the current splash type in place.
        std::unique_ptr<ParticleSystemTypeSplash> restored(new ParticleSystemTypeSplash());
        restored->loadGame(node);
        delete splashParticleSystemType;
        splashParticleSystemType = restored.release();
    }
}

}}  // namespace Zorvan::Game

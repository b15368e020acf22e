#include "types/skill_type.h"

#include <limits>

#include "facilities/content_file_path.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "graphics/unit_particle_system_type.h"
#include "platform/common/chrono.h"
#include "platform/common/file_utils.h"
#include "sound/static_sound.h"
#include "type_instances/unit.h"
#include "types/skill_sound_item.h"
#include "types/tech_tree.h"
#include "types/content_loading.h"
#include "util/conversion.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using Shared::Graphics::Model;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::Chrono;
using Shared::PlatformCommon::extractFileNameFromPath;
using Shared::PlatformCommon::isFileReadable;
using Shared::Sound::StaticSound;
using Shared::Util::RandomGen;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlAttribute;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

int SkillType::nextAttackBoostId = 0;

namespace {

std::string techTreePathOf(const TechTree *techTree) {
    return techTree != nullptr ? techTree->getPath() : std::string();
}

// The animation pick is a visual choice that may differ between machines, so
// it never touches the simulation's generators; each thread that draws gets a
// generator of its own, seeded once from the clock.
RandomGen &visualRandom() {
    thread_local RandomGen generator;
    thread_local bool seeded = false;
    if (!seeded) {
        generator.setDisableLastCallerTracking(true);
        generator.init(static_cast<int32_t>(Chrono::getTickCount() % static_cast<uint32_t>(RandomGen::modulus)));
        seeded = true;
    }
    return generator;
}

void copyNodeInto(const XmlNode &source, XmlNode *parent) {
    XmlNode *copy = parent->addChild(source.getName(), source.getText());
    for (unsigned int i = 0; i < source.getAttributeCount(); ++i) {
        const XmlAttribute *attribute = source.getAttributeAt(i);
        copy->addAttribute(attribute->getName(), attribute->getValue());
    }
    for (unsigned int i = 0; i < source.getChildCount(); ++i) {
        copyNodeInto(*source.getChildAt(i), copy);
    }
}

int randomIndexBelow(int count) { return visualRandom().randRange(0, count - 1); }

void readShakeViewer(const XmlNode *node, bool &enabled, bool &visible, bool &inCameraView, bool &cameraAffected) {
    enabled = node->getAttribute("enabled")->getBoolValue();
    visible = node->getAttribute("visible")->getBoolValue();
    inCameraView = node->getAttribute("in-camera-view")->getBoolValue();
    cameraAffected = node->getAttribute("camera-distance-affected")->getBoolValue();
}

}  // namespace

SkillType::SkillType(SkillClass skillClass) : skillClass(skillClass) {}

SkillType::~SkillType() {
    for (SkillSoundItem *item : sounds) {
        delete item;
    }
    sounds.clear();
    for (UnitParticleSystemType *type : unitParticleSystemTypes) {
        delete type;
    }
    unitParticleSystemTypes.clear();
}

void SkillType::load(const XmlNode *sn, const XmlNode *attackBoostsNode, const std::string &dir,
                     const TechTree *techTree, const FactionType *factionType, LoadedFileList &loadedFileList,
                     const std::string &parentLoader) {
    name = sn->getChild("name")->getAttribute("value")->getPortableValue();
    mpCost = intValueInChain(sn, "ep-cost", 0);
    hpCost = intValueInChain(sn, "hp-cost", 0);
    speed = intValueInChain(sn, "speed", 0);
    animSpeed = intValueInChain(sn, "anim-speed", 0);
    currentPath = Shared::PlatformCommon::withTrailingSlash(dir);
    animationRandomCycleMaxcount = intValueInChain(sn, "animation-random-cycle-maxcount", -1);

    loadAnimations(sn, loadedFileList, parentLoader);
    loadParticles(sn, dir, techTree, loadedFileList, parentLoader);
    loadSounds(sn, loadedFileList, parentLoader);
    loadAttackBoost(sn, attackBoostsNode, dir, techTree, factionType, loadedFileList, parentLoader);
    loadShake(sn);
}

void SkillType::loadAnimations(const XmlNode *sn, LoadedFileList &loadedFileList, const std::string &parentLoader) {
    if (!sn->hasChildInChain("animation")) {
        return;
    }
    const std::vector<XmlNode *> animationNodes = sn->getChildList("animation");
    animations.reserve(animations.size() + animationNodes.size());
    animationAttributes.reserve(animationAttributes.size() + animationNodes.size());
    for (const XmlNode *animationNode : animationNodes) {
        const XmlAttribute *pathAttribute = animationNode->getAttribute("path");
        const std::string path = contentFilePath(*pathAttribute, currentPath, false);
        if (!isFileReadable(path)) {
            SystemFlags::handleDebug(SystemFlags::debugError,
                                     "In [%s::%s Line %d] ERROR CANNOT LOAD MODEL "
                                     "[%s] for parentLoader [%s]\n",
                                     extractFileNameFromPath(__FILE__).c_str(), __FUNCTION__, __LINE__, path.c_str(),
                                     parentLoader.c_str());
            throw talvor_runtime_error("Error: cannot load model [" + path + "] for skill [" + name + "]  ");
        }
        Model *model = nullptr;
        if (Shared::Graphics::RendererInterface *renderer = Renderer::getLoaderInterface()) {
            std::string sourceLoader = parentLoader;
            model = renderer->newModel(Shared::Graphics::rsGame, path, false, &loadedFileList, &sourceLoader);
        }
        loadedFileList[path].push_back(std::make_pair(parentLoader, pathAttribute->getPortableValue()));
        animations.push_back(model);

        AnimationAttributes attributes;
        if (animationNode->hasAttribute("minHp") && animationNode->hasAttribute("maxHp")) {
            attributes.minHp = animationNode->getAttribute("minHp")->getIntValue();
            attributes.maxHp = animationNode->getAttribute("maxHp")->getIntValue();
        }
        animationAttributes.push_back(attributes);
    }
    if (animations.empty()) {
        throw talvor_runtime_error("Error no animations found for skill [" + name + "] for parentLoader [" +
                                   parentLoader + "]");
    }
}

void SkillType::loadParticles(const XmlNode *sn, const std::string &dir, const TechTree *techTree,
                              LoadedFileList &loadedFileList, const std::string &parentLoader) {
    const XmlNode *particlesNode = sn->findChildInChain("particles");
    if (particlesNode == nullptr || !particlesNode->getAttribute("value")->getBoolValue()) {
        return;
    }
    const std::size_t count = particlesNode->getChildCount();
    for (std::size_t i = 0; i < count; ++i) {
        const XmlNode *particleFileNode = particlesNode->getChild("particle-file", static_cast<unsigned int>(i));
        const XmlAttribute *pathAttribute = particleFileNode->getAttribute("path");
        const std::string path = contentFilePath(*pathAttribute, currentPath, false);

        UnitParticleSystemType *type = new UnitParticleSystemType();
        unitParticleSystemTypes.push_back(type);
        type->load(particleFileNode, dir, path, Renderer::getLoaderInterface(), loadedFileList, parentLoader,
                   techTreePathOf(techTree));

        const XmlNode *positionNode = particlesNode->getChildAt(static_cast<unsigned int>(i));
        const XmlNode *timeSources[] = {positionNode, particlesNode};
        for (const XmlNode *source : timeSources) {
            if (source->hasAttribute("start-time")) {
                type->setStartTime(source->getAttribute("start-time")->getFloatValue());
                break;
            }
        }
        for (const XmlNode *source : timeSources) {
            if (source->hasAttribute("end-time")) {
                type->setEndTime(source->getAttribute("end-time")->getFloatValue());
                break;
            }
        }
        if (positionNode->hasAttribute("minHp") && positionNode->hasAttribute("maxHp")) {
            type->setMinmaxEnabled(true);
            type->setMinHp(positionNode->getAttribute("minHp")->getIntValue());
            type->setMaxHp(positionNode->getAttribute("maxHp")->getIntValue());
            if (positionNode->hasAttribute("ispercentbased")) {
                type->setMinmaxIsPercent(positionNode->getAttribute("ispercentbased")->getBoolValue());
            }
        }
        loadedFileList[path].push_back(std::make_pair(parentLoader, pathAttribute->getPortableValue()));
    }
}

void SkillType::loadSoundFiles(const XmlNode *soundNode, RandomSoundSet &set, LoadedFileList &loadedFileList,
                               const std::string &parentLoader) const {
    const std::size_t count = soundNode->getChildCount();
    set.resize(count);
    for (std::size_t j = 0; j < count; ++j) {
        const XmlNode *soundFileNode = soundNode->getChild("sound-file", static_cast<unsigned int>(j));
        const XmlAttribute *pathAttribute = soundFileNode->getAttribute("path");
        const std::string path = contentFilePath(*pathAttribute, currentPath, true);
        StaticSound *sound = new StaticSound();
        set.setSound(j, sound);
        sound->load(path);
        loadedFileList[path].push_back(std::make_pair(parentLoader, pathAttribute->getPortableValue()));
    }
}

void SkillType::loadSounds(const XmlNode *sn, LoadedFileList &loadedFileList, const std::string &parentLoader) {
    for (const XmlNode *soundNode : sn->getChildList("sound")) {
        if (!soundNode->getAttribute("enabled")->getBoolValue()) {
            continue;
        }
        SkillSoundItem *item = new SkillSoundItem();
        sounds.push_back(item);
        item->setStartTime(soundNode->getAttribute("start-time")->getFloatValue());
        loadSoundFiles(soundNode, item->getSoundSet(), loadedFileList, parentLoader);
    }
}

void SkillType::loadAttackBoost(const XmlNode *sn, const XmlNode *attackBoostsNode, const std::string &dir,
                                const TechTree *techTree, const FactionType *factionType,
                                LoadedFileList &loadedFileList, const std::string &parentLoader) {
    const XmlNode *boostNode = sn->findChildInChain("attack-boost");
    if (boostNode != nullptr) {
        attackBoost.load(boostNode, attackBoostsNode, dir, techTreePathOf(techTree), factionType, loadedFileList,
                         parentLoader, name, nextAttackBoostId);
    }
}

void SkillType::loadShake(const XmlNode *sn) {
    const XmlNode *shakeNode = sn->findChildInChain("shake");
    if (shakeNode == nullptr) {
        return;
    }
    shake = shakeNode->getAttribute("enabled")->getBoolValue();
    shakeIntensity = shakeNode->getAttribute("intensity")->getIntValue();
    shakeDuration = shakeNode->getAttribute("duration")->getIntValue();
    if (shakeNode->hasAttribute("start-time")) {
        shakeStartTime = shakeNode->getAttribute("start-time")->getFloatValue();
    }
    if (const XmlNode *self = shakeNode->findChildInChain("self")) {
        readShakeViewer(self, shakeSelfEnabled, shakeSelfVisible, shakeSelfInCameraView, shakeSelfCameraAffected);
    }
    if (const XmlNode *team = shakeNode->findChildInChain("team")) {
        readShakeViewer(team, shakeTeamEnabled, shakeTeamVisible, shakeTeamInCameraView, shakeTeamCameraAffected);
    }
    if (const XmlNode *enemy = shakeNode->findChildInChain("enemy")) {
        readShakeViewer(enemy, shakeEnemyEnabled, shakeEnemyVisible, shakeEnemyInCameraView, shakeEnemyCameraAffected);
    }
}

std::string SkillType::classDisplayName(const char *key, bool translated) {
    return translated ? Lang::getInstance().getString(key) : std::string(key);
}

int SkillType::clampedTotal(int base, int64_t bonus) {
    const int64_t total = static_cast<int64_t>(base) + bonus;
    if (total < 0) {
        return 0;
    }
    return total > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(total);
}

int SkillType::getTotalSpeed(const TotalUpgrade *) const { return speed; }

std::string SkillType::getBoostDesc(bool translated) const { return attackBoost.getDesc(translated); }

bool SkillType::isAttackBoostEnabled() const { return attackBoost.isEnabled(); }

AnimationAttributes SkillType::getAnimationAttribute(int index) const {
    if (index < 0 || index >= static_cast<int>(animationAttributes.size())) {
        return AnimationAttributes();
    }
    return animationAttributes[static_cast<std::size_t>(index)];
}

bool SkillType::canCycleNextRandomAnimation(const int *animationRandomCycleCount) const {
    return animations.size() <= 1 || animationRandomCycleMaxcount < 0 || animationRandomCycleCount == nullptr ||
           *animationRandomCycleCount < animationRandomCycleMaxcount;
}

int SkillType::pickAnimationIndex(const Unit *unit) const {
    if (unit != nullptr) {
        std::vector<int> candidates;
        for (std::size_t i = 0; i < animationAttributes.size(); ++i) {
            const AnimationAttributes &attributes = animationAttributes[i];
            if (attributes.hasHpCondition() && attributes.matchesHp(unit->getHp())) {
                candidates.push_back(static_cast<int>(i));
            }
        }
        if (candidates.empty()) {
            for (std::size_t i = 0; i < animationAttributes.size(); ++i) {
                if (!animationAttributes[i].hasHpCondition()) {
                    candidates.push_back(static_cast<int>(i));
                }
            }
        }
        if (!candidates.empty()) {
            return candidates[static_cast<std::size_t>(randomIndexBelow(static_cast<int>(candidates.size())))];
        }
    }
    return randomIndexBelow(static_cast<int>(animations.size()));
}

const Model *SkillType::getAnimation(float animProgress, const Unit *unit, int *lastAnimationIndex,
                                     int *animationRandomCycleCount) const {
    if (animations.empty()) {
        return nullptr;
    }
    const int count = static_cast<int>(animations.size());
    int index = 0;
    if (count >= 2) {
        if (lastAnimationIndex != nullptr) {
            index = *lastAnimationIndex;
        }
        const bool wantsPick = (lastAnimationIndex != nullptr && index < 0) || animProgress > 1.0f;
        if (wantsPick && canCycleNextRandomAnimation(animationRandomCycleCount)) {
            index = pickAnimationIndex(unit);
        }
        // A pick the cycle limit forbids, or an index stored for another
        // skill, falls back to the first animation.
        if (index < 0 || index >= count) {
            index = 0;
        }
    }
    if (lastAnimationIndex != nullptr) {
        *lastAnimationIndex = index;
    }
    return animations[static_cast<std::size_t>(index)];
}

StaticSound *SkillType::getSound() const {
    if (sounds.empty()) {
        return nullptr;
    }
    return sounds.front()->getSoundSet().getRandomSound();
}

void SkillType::saveGame(XmlNode *parentNode) const {
    using Shared::Util::formatInt64;
    XmlNode *node = parentNode->addChild("SkillType");
    node->addAttribute("skillClass", formatInt64(skillClass));
    node->addAttribute("name", name);
    node->addAttribute("mpCost", formatInt64(mpCost));
    node->addAttribute("hpCost", formatInt64(hpCost));
    node->addAttribute("speed", formatInt64(speed));
    node->addAttribute("animSpeed", formatInt64(animSpeed));
    node->addAttribute("animationRandomCycleMaxcount", formatInt64(animationRandomCycleMaxcount));
    node->addAttribute("random", formatInt64(random.getLastNumber()));
    attackBoost.saveGame(node);
    node->addAttribute("nextAttackBoostId", formatInt64(nextAttackBoostId));
    for (const UnitParticleSystemType *type : unitParticleSystemTypes) {
        type->saveGame(node);
    }
}

bool SkillType::savedFlag(const XmlNode *node, const char *attributeName) {
    return node->getAttribute(attributeName)->getIntValueInRange(0, 1) != 0;
}

void SkillType::loadGame(const XmlNode *parentNode, const TechTree *, const FactionType *factionType) {
    const XmlNode *node = parentNode->getChild("SkillType");
    const int savedClass = node->getAttribute("skillClass")->getIntValueInRange(0, scCount - 1);
    if (savedClass != skillClass) {
        throw talvor_runtime_error("Saved skill of class " + classToText(savedClass) +
                                   " read into a skill of class " + classToText(skillClass));
    }
    const int largest = std::numeric_limits<int>::max();
    name = node->getAttribute("name")->getValue();
    mpCost = node->getAttribute("mpCost")->getIntValue();
    hpCost = node->getAttribute("hpCost")->getIntValue();
    speed = node->getAttribute("speed")->getIntValue();
    animSpeed = node->getAttribute("animSpeed")->getIntValue();
    animationRandomCycleMaxcount =
        node->getAttribute("animationRandomCycleMaxcount")->getIntValueInRange(-1, largest);
    random.setLastNumber(node->getAttribute("random")->getIntValueInRange(0, RandomGen::modulus - 1));
    // The counter belongs to the tech tree being loaded; the saved value is
    // only checked.
    node->getAttribute("nextAttackBoostId")->getIntValueInRange(0, largest);

    // The boost's values are not stored but its name is: take the name back
    // with the values the skill holds.
    UpgradeTypeBase boostValues(attackBoost.getBoostUpgrade());
    boostValues.loadGame(node->getChild(AttackBoost::saveNodeName));
    attackBoost.loadGame(node, factionType, boostValues);
    loadParticleTypesGame(node);
}

void SkillType::loadParticleTypesGame(const XmlNode *node) {
    const std::vector<XmlNode *> bases = node->getChildList("ParticleSystemType");
    const std::vector<XmlNode *> units = node->getChildList("UnitParticleSystemType");
    if (bases.size() != units.size()) {
        throw talvor_runtime_error("Saved skill [" + name + "] holds " + std::to_string(bases.size()) +
                                   " particle nodes for " + std::to_string(units.size()) + " unit particle nodes");
    }
    // Each type reads the first pair of nodes of the node it is given, so
    // every pair is handed over in a node of its own.
    UnitParticleSystemTypes restored;
    try {
        for (std::size_t i = 0; i < bases.size(); ++i) {
            XmlNode pair("SkillType");
            copyNodeInto(*bases[i], &pair);
            copyNodeInto(*units[i], &pair);
            restored.push_back(new UnitParticleSystemType());
            restored.back()->loadGame(&pair);
        }
    } catch (...) {
        for (UnitParticleSystemType *type : restored) {
            delete type;
        }
        throw;
    }
    for (UnitParticleSystemType *type : unitParticleSystemTypes) {
        delete type;
    }
    unitParticleSystemTypes = restored;
}

std::string SkillType::classToText(int skillClass) {
    static const char *const texts[scCount] = {"Stop",     "Move",    "Attack",  "Build", "Harvest", "Repair",
                                               "Be Built", "Produce", "Upgrade", "Morph", "Die",     "Fog Of War"};
    if (skillClass < 0 || skillClass >= scCount) {
        return std::string();
    }
    return texts[skillClass];
}

std::string SkillType::classToText(SkillClass skillClass) { return classToText(static_cast<int>(skillClass)); }

std::string SkillType::fieldToStr(Field field) {
    Lang &lang = Lang::getInstance();
    const char *key;
    const char *english;
    const char *tilesetKey;
    switch (field) {
        case fLand:
            key = "FieldLand";
            english = "Land";
            tilesetKey = "FieldLandName";
            break;
        case fAir:
            key = "FieldAir";
            english = "Air";
            tilesetKey = "FieldAirName";
            break;
        default:
            return std::string();
    }
    const std::string fallback = lang.hasString(key) ? lang.getString(key) : std::string(english);
    return lang.getTilesetString(tilesetKey, fallback.c_str());
}

}}  // namespace Zorvan::Game

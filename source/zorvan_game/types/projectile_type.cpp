/*
 * Builds one projectile of an attack from its XML element and manages the objects it owns. load
 * reads the timing and damage itself, then runs helpers for the particle effect, the spawned unit,
 * the camera shake and the hit sounds, in that order. Fields are written as they are read, so an
 * exception in one helper leaves the results of the earlier ones in place. Particle type and
 * sounds are held by raw pointer and released here.
 */
#include "types/projectile_type.h"

#include <memory>

#include "facilities/content_file_path.h"
#include "graphics/particle_element.h"
#include "graphics/particle_system_type_projectile.h"
#include "graphics/renderer.h"
#include "platform/common/file_utils.h"
#include "sound/static_sound.h"
#include "xml/xml_node.h"

using Shared::Sound::StaticSound;
using Shared::Xml::XmlAttribute;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

ProjectileType::ProjectileType() = default;

ProjectileType::~ProjectileType() {
    deleteHitSounds();
    // The header only declares the particle type; its full definition, needed for a correct
    // delete, is included here.
    delete particleType;
    particleType = nullptr;
}

void ProjectileType::deleteHitSounds() {
    for (StaticSound *sound : hitSounds.getSounds()) {
        delete sound;
    }
    // Clearing follows at once so that the set cannot hand out a deleted sound.
    hitSounds.clear();
}

void ProjectileType::setProjectileParticleSystemType(ParticleSystemTypeProjectile *value) {
    // Setting the pointer already held must do nothing; otherwise the object would be deleted and
    // then kept. Passing null just drops the old one.
    if (value != particleType) {
        delete particleType;
        particleType = value;
    }
}

void ProjectileType::load(const XmlNode *projectileNode, const std::string &dir, const std::string &techTreePath,
                          LoadedFileList &loadedFileList, std::string parentLoader) {
    std::string currentPath = dir;
    // currentPath is used to build file paths and needs the slash; dir goes on to the particle
    // loader unchanged.
    Shared::PlatformCommon::ensureTrailingSlash(currentPath);

    attackStartTime = projectileNode->hasAttribute("attack-start-time")
                          ? projectileNode->getAttribute("attack-start-time")->getFloatValue()
                          : 0.0f;
    damagePercentage = projectileNode->getAttribute("damage-percentage")->getIntValue();

    loadParticle(projectileNode, dir, currentPath, techTreePath, loadedFileList, parentLoader);
    loadSpawnUnit(projectileNode);
    loadShake(projectileNode);
    loadHitSounds(projectileNode, currentPath, loadedFileList, parentLoader);
}

void ProjectileType::loadParticle(const XmlNode *projectileNode, const std::string &dir,
                                  const std::string &currentPath, const std::string &techTreePath,
                                  LoadedFileList &loadedFileList, const std::string &parentLoader) {
    const XmlNode *particleNode = projectileNode->getChild("particle");
    const XmlAttribute *pathAttribute = particleNode->getAttribute("path");
    const std::string particlePath = contentFilePath(*pathAttribute, currentPath);

    // The new effect stays in a local owner until it has loaded fully. If loading throws, it is
    // freed and the particle type held before remains in use.
    std::unique_ptr<ParticleSystemTypeProjectile> loaded(new ParticleSystemTypeProjectile());
    loaded->load(particleNode, dir, particlePath, Renderer::getLoaderInterface(), loadedFileList, parentLoader,
                 techTreePath);
    loadedFileList[particlePath].push_back(std::make_pair(parentLoader, pathAttribute->getPortableValue()));
    setProjectileParticleSystemType(loaded.release());
}

void ProjectileType::loadSpawnUnit(const XmlNode *projectileNode) {
    const XmlNode *unitNode = projectileNode->findChildInChain("unit");
    // A missing child resets all three fields, so a repeated load does not keep the spawn settings
    // of an earlier one.
    if (unitNode == nullptr) {
        spawnUnit.clear();
        spawnUnitcount = 0;
        spawnUnitAtTarget = false;
        return;
    }
    spawnUnit = unitNode->getAttribute("value")->getPrefixedValue();
    spawnUnitcount = unitNode->getAttribute("amount")->getIntValue();
    // The attribute is optional. The test comes first so that a missing one gives false without
    // being read.
    spawnUnitAtTarget =
        unitNode->hasAttribute("spawnAtTarget") && unitNode->getAttribute("spawnAtTarget")->getBoolValue();
}

void ProjectileType::loadShake(const XmlNode *projectileNode) {
    const XmlNode *shakeNode = projectileNode->findChildInChain("hitshake");
    // Without the child the fields keep their values, which on a first load means no shake.
    if (shakeNode == nullptr) {
        return;
    }
    shake = shakeNode->getAttribute("enabled")->getBoolValue();
    // A disabled shake may leave out the remaining attributes. An enabled one needs all five
    // below.
    if (!shake) {
        return;
    }
    shakeIntensity = shakeNode->getAttribute("intensity")->getIntValue();
    shakeDuration = shakeNode->getAttribute("duration")->getIntValue();
    shakeVisible = shakeNode->getAttribute("visible")->getBoolValue();
    shakeInCameraView = shakeNode->getAttribute("in-camera-view")->getBoolValue();
    shakeCameraDistanceAffected = shakeNode->getAttribute("camera-distance-affected")->getBoolValue();
}

void ProjectileType::loadHitSounds(const XmlNode *projectileNode, const std::string &currentPath,
                                   LoadedFileList &loadedFileList, const std::string &parentLoader) {
    const XmlNode *soundNode = projectileNode->findChildInChain("hitsound");
    if (soundNode == nullptr) {
        return;
    }
    // A disabled element ends the work before the old sounds are deleted, so a set already held is
    // left alone.
    if (!soundNode->getAttribute("enabled")->getBoolValue()) {
        return;
    }
    // Sounds already held belong to an earlier load of this type.
    deleteHitSounds();
    const std::size_t slotCount = soundNode->getChildCount();
    // Slots are sized first and then filled by index: three children give slots 0 to 2, each
    // asking for the sound-file child of the same index.
    hitSounds.resize(slotCount);
    for (std::size_t i = 0; i < slotCount; ++i) {
        const XmlAttribute *pathAttribute =
            soundNode->getChild("sound-file", static_cast<unsigned int>(i))->getAttribute("path");
        const std::string soundPath = contentFilePath(*pathAttribute, currentPath, true);
        std::unique_ptr<StaticSound> sound(new StaticSound());
        sound->load(soundPath);
        loadedFileList[soundPath].push_back(std::make_pair(parentLoader, pathAttribute->getPortableValue()));
        // Ownership passes to the set only now; a sound that fails to load is freed by its local
        // owner.
        hitSounds.setSound(i, sound.release());
    }
}

}}  // namespace Zorvan::Game

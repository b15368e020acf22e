#pragma once

#include <string>

#include "graphics/particle_system_type.h"
#include "sound/random_sound_set.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class ParticleSystemTypeProjectile;

// One projectile of an attack skill: the effect that flies to the target, when
// in the attack cycle it is launched, the share of the damage it carries, the
// units it spawns, the camera shake and the sounds of its arrival.
//
// Owns its particle type and every sound of its hit-sound set, so it cannot be
// copied; the attack skill keeps its projectile types by pointer.
class ProjectileType {
public:
    ProjectileType();
    virtual ~ProjectileType();
    ProjectileType(const ProjectileType &) = delete;
    ProjectileType &operator=(const ProjectileType &) = delete;

    // Reads a "projectile" element: "attack-start-time" (optional, 0),
    // "damage-percentage" (required), the "particle" child with its "path"
    // (confined to the unit folder), and the optional "unit", "hitshake" and
    // "hitsound" children. Files read are recorded in loadedFileList under
    // parentLoader. Failures raise talvor_runtime_error; what was read before
    // the failure stays.
    void load(const Shared::Xml::XmlNode *projectileNode, const std::string &dir, const std::string &techTreePath,
              LoadedFileList &loadedFileList, std::string parentLoader);

    const ParticleSystemTypeProjectile *getProjectileParticleSystemType() const { return particleType; }
    float getAttackStartTime() const { return attackStartTime; }
    int getDamagePercentage() const { return damagePercentage; }
    const std::string &getSpawnUnit() const { return spawnUnit; }
    int getSpawnUnitcount() const { return spawnUnitcount; }
    bool getSpawnUnitAtTarget() const { return spawnUnitAtTarget; }
    bool isShake() const { return shake; }
    int getShakeIntensity() const { return shakeIntensity; }
    int getShakeDuration() const { return shakeDuration; }
    bool isShakeVisible() const { return shakeVisible; }
    bool isShakeInCameraView() const { return shakeInCameraView; }
    bool isShakeCameraDistanceAffected() const { return shakeCameraDistanceAffected; }
    const RandomSoundSet &getHitSounds() const { return hitSounds; }
    // A sound drawn from the hit sounds; null when there are none.
    Shared::Sound::StaticSound *getHitSound() const { return hitSounds.getRandomSound(); }

    // For the attack skill's single-projectile form, which builds the type
    // itself. setProjectileParticleSystemType takes ownership and deletes a
    // particle type held before.
    void setAttackStartTime(float value) { attackStartTime = value; }
    void setDamagePercentage(int value) { damagePercentage = value; }
    void setProjectileParticleSystemType(ParticleSystemTypeProjectile *value);

private:
    void loadParticle(const Shared::Xml::XmlNode *projectileNode, const std::string &dir,
                      const std::string &currentPath, const std::string &techTreePath,
                      LoadedFileList &loadedFileList, const std::string &parentLoader);
    void loadSpawnUnit(const Shared::Xml::XmlNode *projectileNode);
    void loadShake(const Shared::Xml::XmlNode *projectileNode);
    void loadHitSounds(const Shared::Xml::XmlNode *projectileNode, const std::string &currentPath,
                       LoadedFileList &loadedFileList, const std::string &parentLoader);
    void deleteHitSounds();

    ParticleSystemTypeProjectile *particleType = nullptr;
    // The set draws at random, which changes its own state; drawing is still
    // a read of the type's content.
    mutable RandomSoundSet hitSounds;
    float attackStartTime = 0.0f;
    std::string spawnUnit;
    int spawnUnitcount = 0;
    bool spawnUnitAtTarget = false;
    bool shake = false;
    int shakeIntensity = 0;
    int shakeDuration = 0;
    bool shakeVisible = true;
    bool shakeInCameraView = true;
    bool shakeCameraDistanceAffected = false;
    int damagePercentage = 100;
};

}}  // namespace Zorvan::Game

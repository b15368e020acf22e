#pragma once

#include <string>
#include <vector>

#include "sound/random_sound_set.h"
#include "types/skill_type.h"

namespace Zorvan { namespace Game {

class AttackType;
class ParticleSystemTypeSplash;
class ProjectileType;

// Hitting a target: strength and its variance, range, attack type, the fields
// it can hit, the projectiles that carry it, splash damage and the units it
// spawns. Owns its projectile types, its hit sounds and its splash type.
class AttackSkillType : public SkillType {
public:
    typedef std::vector<ProjectileType *> ProjectileTypes;

    AttackSkillType();
    ~AttackSkillType() override;

    void load(const Shared::Xml::XmlNode *sn, const Shared::Xml::XmlNode *attackBoostsNode, const std::string &dir,
              const TechTree *techTree, const FactionType *factionType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    std::string toString(bool translated) const override;
    // speed plus the attack-speed bonus of this skill, never below 0.
    int getTotalSpeed(const TotalUpgrade *totalUpgrade) const override;
    // The base node, then "AttackSkillType" beside it.
    void saveGame(Shared::Xml::XmlNode *parentNode) const override;
    // The attack type is found again by name in techTree.
    void loadGame(const Shared::Xml::XmlNode *parentNode, const TechTree *techTree,
                  const FactionType *factionType) override;
    // What the running unit adds to animSpeed: the plain attack-speed bonus,
    // or, for a percent bonus, that share of animSpeed.
    virtual int getAnimSpeedBoost(const TotalUpgrade *totalUpgrade) const;

    int getAttackStrength() const { return attackStrength; }
    int getAttackVar() const { return attackVar; }
    int getAttackRange() const { return attackRange; }
    const AttackType *getAttackType() const { return attackType; }
    bool getAttackField(Field field) const;
    float getAttackStartTime() const { return attackStartTime; }
    const std::string &getSpawnUnit() const { return spawnUnit; }
    int getSpawnUnitCount() const { return spawnUnitcount; }
    bool getSpawnUnitAtTarget() const { return spawnUnitAtTarget; }
    bool getProjectile() const { return projectile; }
    const ProjectileTypes &getProjectileTypes() const { return projectileTypes; }
    // A hit sound; null without hit sounds.
    Shared::Sound::StaticSound *getProjSound() const { return projectileSounds.getRandomSound(); }
    const RandomSoundSet &getProjectileSounds() const { return projectileSounds; }
    bool getSplash() const { return splash; }
    int getSplashRadius() const { return splashRadius; }
    bool getSplashDamageAll() const { return splashDamageAll; }
    const ParticleSystemTypeSplash *getSplashParticleType() const { return splashParticleSystemType; }

    // The values with this skill's upgrade bonuses, never below 0.
    int getTotalAttackStrength(const TotalUpgrade *totalUpgrade) const;
    int getTotalAttackRange(const TotalUpgrade *totalUpgrade) const;

private:
    void loadSpawnUnit(const Shared::Xml::XmlNode *sn);
    void loadAttackFields(const Shared::Xml::XmlNode *sn, const std::string &dir);
    void loadSingleProjectile(const Shared::Xml::XmlNode *projectileNode, const std::string &dir,
                              const TechTree *techTree, LoadedFileList &loadedFileList,
                              const std::string &parentLoader);
    void loadProjectileList(const Shared::Xml::XmlNode *sn, const std::string &dir, const TechTree *techTree,
                            LoadedFileList &loadedFileList, const std::string &parentLoader);
    void loadProjectileSounds(const Shared::Xml::XmlNode *soundNode, LoadedFileList &loadedFileList,
                              const std::string &parentLoader);
    void loadSplash(const Shared::Xml::XmlNode *sn, const std::string &dir, const TechTree *techTree,
                    LoadedFileList &loadedFileList, const std::string &parentLoader);

    ProjectileTypes projectileTypes;
    int attackStrength = 0;
    int attackVar = 0;
    int attackRange = 0;
    const AttackType *attackType = nullptr;
    bool attackFields[fieldCount] = {false, false};
    float attackStartTime = 0.0f;
    std::string spawnUnit;
    int spawnUnitcount = 0;
    bool spawnUnitAtTarget = false;
    bool projectile = false;
    // Drawing changes the set's own random state; it is still a read of the
    // skill's content.
    mutable RandomSoundSet projectileSounds;
    bool splash = false;
    int splashRadius = 0;
    bool splashDamageAll = false;
    ParticleSystemTypeSplash *splashParticleSystemType = nullptr;
};

}}  // namespace Zorvan::Game

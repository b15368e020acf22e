#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/particle_system_type.h"
#include "types/animation_attributes.h"
#include "types/attack_boost.h"
#include "types/field.h"
#include "types/skill_class.h"
#include "util/random_gen.h"

namespace Shared { namespace Graphics {
class Model;
}}  // namespace Shared::Graphics
namespace Shared { namespace Sound {
class StaticSound;
}}  // namespace Shared::Sound
namespace Shared { namespace Xml {
class XmlAttribute;
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class FactionType;
class RandomSoundSet;
class SkillSoundItem;
class TechTree;
class TotalUpgrade;
class Unit;
class UnitParticleSystemType;

// One thing a unit can be doing: what it costs per cycle, how fast it runs,
// which models animate it, which sounds and particle effects go with it, the
// camera shake it causes and the area boost it gives. Made by
// SkillTypeFactory from the class name of a skill element, loaded once and
// only read afterwards. A skill owns its sounds, its particle types and its
// attack boost; the models belong to the renderer's game scope.
class SkillType {
public:
    typedef std::vector<Shared::Graphics::Model *> AnimationList;
    typedef std::vector<AnimationAttributes> AnimationAttributesList;
    typedef std::vector<SkillSoundItem *> SoundItems;
    typedef std::vector<UnitParticleSystemType *> UnitParticleSystemTypes;

    virtual ~SkillType();
    SkillType(const SkillType &) = delete;
    SkillType &operator=(const SkillType &) = delete;

    // Reads the skill element sn. attackBoostsNode is the unit's
    // "attack-boosts" element (may be null), dir the unit type's folder and
    // parentLoader the file that refers to the skill's files. Raises
    // talvor_runtime_error; nothing already read is undone.
    virtual void load(const Shared::Xml::XmlNode *sn, const Shared::Xml::XmlNode *attackBoostsNode,
                      const std::string &dir, const TechTree *techTree, const FactionType *factionType,
                      LoadedFileList &loadedFileList, const std::string &parentLoader);

    // The class's display name: the current language's text where the class
    // has a language key and translated is set, else the English name.
    virtual std::string toString(bool translated) const = 0;
    // The speed with upgrades; the base form is the plain speed.
    virtual int getTotalSpeed(const TotalUpgrade *totalUpgrade) const;
    // The panel text of the attack boost; empty for a skill without one.
    virtual std::string getBoostDesc(bool translated) const;
    // Adds a "SkillType" node under parentNode; classes with values of their
    // own add their node beside it.
    virtual void saveGame(Shared::Xml::XmlNode *parentNode) const;
    // Reads the nodes saveGame wrote under parentNode back into this skill:
    // the values, the boost (unit types through factionType) and the unit
    // particle types; animations, sounds and shake stay as loaded. Every
    // number is range-checked, and a node of another class is refused, with
    // talvor_runtime_error.
    virtual void loadGame(const Shared::Xml::XmlNode *parentNode, const TechTree *techTree,
                          const FactionType *factionType);

    SkillClass getClass() const { return skillClass; }
    const std::string &getName() const { return name; }
    int getEpCost() const { return mpCost; }
    int getHpCost() const { return hpCost; }
    int getSpeed() const { return speed; }
    int getAnimSpeed() const { return animSpeed; }

    bool getShake() const { return shake; }
    int getShakeIntensity() const { return shakeIntensity; }
    int getShakeDuration() const { return shakeDuration; }
    float getShakeStartTime() const { return shakeStartTime; }
    bool getShakeSelfEnabled() const { return shakeSelfEnabled; }
    bool getShakeSelfVisible() const { return shakeSelfVisible; }
    bool getShakeSelfInCameraView() const { return shakeSelfInCameraView; }
    bool getShakeSelfCameraAffected() const { return shakeSelfCameraAffected; }
    bool getShakeTeamEnabled() const { return shakeTeamEnabled; }
    bool getShakeTeamVisible() const { return shakeTeamVisible; }
    bool getShakeTeamInCameraView() const { return shakeTeamInCameraView; }
    bool getShakeTeamCameraAffected() const { return shakeTeamCameraAffected; }
    bool getShakeEnemyEnabled() const { return shakeEnemyEnabled; }
    bool getShakeEnemyVisible() const { return shakeEnemyVisible; }
    bool getShakeEnemyInCameraView() const { return shakeEnemyInCameraView; }
    bool getShakeEnemyCameraAffected() const { return shakeEnemyCameraAffected; }

    int getAnimationRandomCycleMaxcount() const { return animationRandomCycleMaxcount; }
    int getAnimationCount() const { return static_cast<int>(animations.size()); }
    const AnimationList &getAnimations() const { return animations; }
    // A copy of entry index; a default (no condition) entry for an index out
    // of range.
    AnimationAttributes getAnimationAttribute(int index) const;
    const SoundItems &getSkillSoundItems() const { return sounds; }
    const UnitParticleSystemTypes &getUnitParticleSystemTypes() const { return unitParticleSystemTypes; }
    const Shared::Util::RandomGen &getRandom() const { return random; }
    const AttackBoost *getAttackBoost() const { return &attackBoost; }
    bool isAttackBoostEnabled() const;

    // The model to draw at animProgress (1.0 is one full cycle). With two or
    // more animations a new one is drawn at the start of the skill (stored
    // index negative) or after a full cycle, when the cycle limit allows it;
    // with a unit the animations whose health range holds its hit points
    // come first. The draw is visual only and uses a generator of the calling
    // thread, never the simulation's. Null for a skill without animations:
    // callers skip drawing. Any pointer may be null.
    const Shared::Graphics::Model *getAnimation(float animProgress = 0.0f, const Unit *unit = nullptr,
                                                int *lastAnimationIndex = nullptr,
                                                int *animationRandomCycleCount = nullptr) const;
    bool canCycleNextRandomAnimation(const int *animationRandomCycleCount) const;

    // A sound of the first sound item; null without sounds.
    Shared::Sound::StaticSound *getSound() const;

    // The English name of a class for messages; empty outside 0..11.
    static std::string classToText(SkillClass skillClass);
    static std::string classToText(int skillClass);
    // The display name of a field; empty for a value that is no field.
    static std::string fieldToStr(Field field);

    // The counter behind automatic attack-boost names; a new tech tree sets it
    // to 0, each unnamed boost counts it up before use.
    static int getNextAttackBoostId() { return nextAttackBoostId; }
    static void resetNextAttackBoostId() { nextAttackBoostId = 0; }

protected:
    explicit SkillType(SkillClass skillClass);

    // The sounds of the "sound-file" children of soundNode into set, each
    // recorded in loadedFileList. The caller deletes them.
    void loadSoundFiles(const Shared::Xml::XmlNode *soundNode, RandomSoundSet &set, LoadedFileList &loadedFileList,
                        const std::string &parentLoader) const;
    // A saved flag: exactly "0" or "1".
    static bool savedFlag(const Shared::Xml::XmlNode *node, const char *attributeName);
    // The current language's text of key when translated, else key itself,
    // which is the English name.
    static std::string classDisplayName(const char *key, bool translated);
    // base + bonus summed in 64 bits, so that a large bonus cannot wrap
    // differently on different peers, and kept within 0..the largest int.
    static int clampedTotal(int base, int64_t bonus);
    // The unit folder with a trailing slash, as file paths are built from.
    const std::string &getCurrentPath() const { return currentPath; }

private:
    void loadAnimations(const Shared::Xml::XmlNode *sn, LoadedFileList &loadedFileList,
                        const std::string &parentLoader);
    void loadParticles(const Shared::Xml::XmlNode *sn, const std::string &dir, const TechTree *techTree,
                       LoadedFileList &loadedFileList, const std::string &parentLoader);
    void loadSounds(const Shared::Xml::XmlNode *sn, LoadedFileList &loadedFileList, const std::string &parentLoader);
    void loadAttackBoost(const Shared::Xml::XmlNode *sn, const Shared::Xml::XmlNode *attackBoostsNode,
                         const std::string &dir, const TechTree *techTree, const FactionType *factionType,
                         LoadedFileList &loadedFileList, const std::string &parentLoader);
    void loadShake(const Shared::Xml::XmlNode *sn);
    int pickAnimationIndex(const Unit *unit) const;
    void loadParticleTypesGame(const Shared::Xml::XmlNode *node);

    static int nextAttackBoostId;

    SkillClass skillClass;
    std::string name;
    int mpCost = 0;
    int hpCost = 0;
    int speed = 0;
    int animSpeed = 0;

    bool shake = false;
    int shakeIntensity = 50;
    int shakeDuration = 300;
    float shakeStartTime = 0.0f;
    bool shakeSelfEnabled = false;
    bool shakeSelfVisible = true;
    bool shakeSelfInCameraView = false;
    bool shakeSelfCameraAffected = false;
    bool shakeTeamEnabled = false;
    bool shakeTeamVisible = true;
    bool shakeTeamInCameraView = false;
    bool shakeTeamCameraAffected = false;
    bool shakeEnemyEnabled = false;
    bool shakeEnemyVisible = true;
    bool shakeEnemyInCameraView = false;
    bool shakeEnemyCameraAffected = false;

    int animationRandomCycleMaxcount = -1;
    AnimationList animations;
    AnimationAttributesList animationAttributes;
    SoundItems sounds;
    Shared::Util::RandomGen random;
    AttackBoost attackBoost;
    UnitParticleSystemTypes unitParticleSystemTypes;
    std::string currentPath;
};

}}  // namespace Zorvan::Game

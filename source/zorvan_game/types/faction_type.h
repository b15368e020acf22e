#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "graphics/particle_system_type.h"
#include "types/ai_behavior_static_value_category.h"
#include "types/ai_behavior_unit_category.h"
#include "types/faction_personality_type.h"
#include "types/health_bar_visibility.h"

namespace Shared {
namespace Util {
class Checksum;
}
namespace Xml {
class XmlNode;
class XmlTree;
}
namespace Graphics {
class Texture2D;
}
namespace Sound {
class StrSound;
}
}  // namespace Shared

namespace Zorvan { namespace Game {

class CommandType;
class Resource;
class ResourceType;
class TechTree;
class UnitType;
class UpgradeType;

// The read-only description of one faction of a tech tree: its unit and
// upgrade types (held by value), what a player of it starts with, its music,
// the faction-wide health-bar look and the computer player's tables.
//
// A faction type owns its unit and upgrade types, which other types point
// into, so it can be neither copied nor moved: the tech tree makes its list
// once with its final count. The unit and upgrade lists are likewise made
// once with the number of their folders before any element loads, and never
// change afterwards.
class FactionType {
public:
    typedef std::pair<const UnitType *, int> PairPUnitTypeInt;
    typedef std::vector<PairPUnitTypeInt> UnitTypeAmounts;

    // The value getAIBehaviorStaticValue answers for a number the faction
    // file does not set: the computer player then keeps its own.
    static const int aiBehaviorStaticValueNotSet = 2147483647;
    // Music and unit sounds above this rate may crash some sound drivers.
    static const unsigned int maxSoundBitRate = 200000;
    // A unit type's panel shows no more morph commands than this.
    static const int maxMorphCommands = 6;

    FactionType();
    virtual ~FactionType();
    FactionType(const FactionType &) = delete;
    FactionType &operator=(const FactionType &) = delete;

    // Loads the faction of that folder name from the tech tree's "factions/"
    // folder, following link files to other tech trees. Every file read is
    // added to both checksums and recorded in loadedFileList. With
    // validationMode, a unit type, upgrade type or starting resource that
    // fails is logged and passed over. Failures raise talvor_runtime_error.
    void load(const std::string &factionName, const TechTree *techTree, Shared::Util::Checksum *checksum,
              Shared::Util::Checksum *techtreeChecksum, LoadedFileList &loadedFileList, bool validationMode);

    // Plain: the folder name. Translated: the tech-tree text of
    // "FactionName_<name>", the name when there is none.
    virtual std::string getName(bool translated = false) const;

    int getUnitTypeCount() const;
    // Raises talvor_runtime_error for an index out of range.
    const UnitType *getUnitType(int i) const;
    // The first unit type of that id, or null (for -1, the id of none).
    const UnitType *findUnitTypeById(int id) const;
    // The first unit type of exactly that name; raises talvor_runtime_error
    // "Unit type not found: [<name>] in faction type [<faction>]".
    const UnitType *getUnitType(const std::string &unitTypeName) const;

    int getUpgradeTypeCount() const;
    const UpgradeType *getUpgradeType(int i) const;
    // As getUnitType, with "Upgrade type not found: [...".
    const UpgradeType *getUpgradeType(const std::string &upgradeTypeName) const;

    int getStartingUnitCount() const { return static_cast<int>(startingUnits.size()); }
    const UnitType *getStartingUnit(int i) const;
    int getStartingUnitAmount(int i) const;

    int getStartingResourceCount() const;
    const Resource *getStartingResource(int i) const;
    // The amount of the first starting resource of that very type; 0 when
    // there is none.
    int getStartingResourceAmount(const ResourceType *resourceType) const;

    // Null when the faction has no music. Owned by the faction type.
    Shared::Sound::StrSound *getMusic() const { return music; }
    FactionPersonalityType getPersonalityType() const { return personalityType; }
    bool getIsLinked() const { return isLinked; }
    bool getFlatParticlePositions() const { return flatParticlePositions; }

    // -100.0 means not set: the unit type's height is used instead.
    float getHealthBarHeight() const { return healthBarHeight; }
    float getHealthBarThickness() const { return healthBarThickness; }
    // HealthBarVisibility bits; 0 means not set.
    int getHealthBarVisible() const { return healthBarVisible; }
    bool isHealthBarBorderTextureEnabled() const { return healthBarBorderTextureEnabled; }
    bool isHealthBarBackgroundTextureEnabled() const { return healthBarBackgroundTextureEnabled; }
    bool isHealthBarLineBorder() const { return healthBarLineBorder; }
    // Owned by the renderer's game scope; null without graphics or path.
    Shared::Graphics::Texture2D *getHealthBarTexture() const { return healthBarTexture; }
    Shared::Graphics::Texture2D *getHealthBarBackgroundTexture() const { return healthBarBackgroundTexture; }

    // Whether some unit type costs, or harvests, a resource of that name;
    // false for null.
    bool usesResourceType(const ResourceType *resourceType) const;

    // Releases the in-memory pixels of the unit types' meeting-point images.
    void deletePixels();

    // The computer player's tables. The getters return copies.
    int getAIBehaviorStaticValue(int category) const;
    const UnitTypeAmounts &getAIBehaviorUnits(AIBehaviorUnitCategory category) const;
    const std::vector<const UpgradeType *> &getAIBehaviorUpgrades() const;

    // Content findings for authors, one text per finding, in the order found;
    // empty when the faction passes. Raise talvor_runtime_error only when a
    // command's class and its type disagree.
    std::vector<std::string> checkFactionContent() const;
    std::vector<std::string> checkResourceReferences(const std::vector<ResourceType> &resourceTypes) const;
    std::vector<std::string> checkUpgradeProducers() const;

    // The faction's name, its unit types' dumps and its upgrade types'
    // requirement texts, for the world's debug log.
    std::string toString() const;

private:
    // Follows link files from tree to tree; returns the faction file to load
    // (empty for the observer) and sets the tech-tree and faction folders.
    // The faction file is read once: its tree, read with the placeholders of
    // the tech tree it belongs to, is handed out in factionTree.
    std::string resolveFactionFile(const std::string &factionName, const TechTree *techTree,
                                   std::string &techTreePath, std::string &factionPath,
                                   LoadedFileList &loadedFileList, std::unique_ptr<Shared::Xml::XmlTree> &factionTree);
    void preLoadTypes(const std::string &factionPath);
    void loadUnitTypes(const std::string &factionPath, const std::string &techTreePath, const TechTree *techTree,
                       Shared::Util::Checksum *checksum, Shared::Util::Checksum *techtreeChecksum,
                       LoadedFileList &loadedFileList, bool validationMode);
    void loadUpgradeTypes(const std::string &factionPath, const TechTree *techTree, Shared::Util::Checksum *checksum,
                          Shared::Util::Checksum *techtreeChecksum, LoadedFileList &loadedFileList,
                          bool validationMode);
    void loadStartingResources(const Shared::Xml::XmlNode *rootNode, const TechTree *techTree, bool validationMode);
    void loadStartingUnits(const Shared::Xml::XmlNode *rootNode);
    void loadMusic(const Shared::Xml::XmlNode *rootNode, const std::string &factionPath,
                   const std::string &factionFile, LoadedFileList &loadedFileList);
    void loadHealthBar(const Shared::Xml::XmlNode *rootNode, const std::string &factionPath,
                       const std::string &factionFile, LoadedFileList &loadedFileList);
    Shared::Graphics::Texture2D *loadHealthBarTexture(const Shared::Xml::XmlNode *textureNode,
                                                      const std::string &factionPath, const std::string &factionFile,
                                                      LoadedFileList &loadedFileList);
    void loadAIBehavior(const Shared::Xml::XmlNode *aiNode);
    // Parts of the content checks.
    bool hasUnitTypeNamed(const std::string &unitTypeName) const;
    bool canSomeUnitUpgradeTo(const std::string &upgradeName, bool classMustBeUpgrade) const;
    static bool commandMakesUnitNamed(const CommandType *commandType, const std::string &unitTypeName);
    bool hasOtherMaker(const UnitType &madeType) const;
    void checkSounds(const UnitType &unitType, std::vector<std::string> &findings) const;
    void checkCommands(const UnitType &unitType, std::vector<std::string> &findings) const;
    void checkSkills(const UnitType &unitType, std::vector<std::string> &findings) const;
    void loadAIBehaviorUnits(const Shared::Xml::XmlNode *aiNode, const std::string &listName,
                             AIBehaviorUnitCategory category);

    std::string name;
    std::vector<UnitType> unitTypes;
    // The position in unitTypes of each name (the first, should two share
    // one): every command that names a unit asks by name while loading.
    std::unordered_map<std::string, std::size_t> unitTypeIndexByName;
    std::vector<UpgradeType> upgradeTypes;
    UnitTypeAmounts startingUnits;
    std::vector<Resource> startingResources;
    Shared::Sound::StrSound *music = nullptr;
    FactionPersonalityType personalityType = fptNormal;

    std::map<AIBehaviorUnitCategory, UnitTypeAmounts> aiBehaviorUnits;
    std::vector<const UpgradeType *> aiBehaviorUpgrades;
    std::map<int, int> aiBehaviorStaticValues;

    bool isLinked = false;
    float healthBarHeight = -100.0f;
    float healthBarThickness = 0.11f;
    int healthBarVisible = hbvUndefined;
    bool healthBarBorderTextureEnabled = false;
    bool healthBarBackgroundTextureEnabled = false;
    bool healthBarLineBorder = true;
    Shared::Graphics::Texture2D *healthBarTexture = nullptr;
    Shared::Graphics::Texture2D *healthBarBackgroundTexture = nullptr;
    bool flatParticlePositions = false;
};

}}  // namespace Zorvan::Game

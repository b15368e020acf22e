#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "graphics/particle_system_type.h"
#include "graphics/vec.h"
#include "sound/random_sound_set.h"
#include "type_instances/resource.h"
#include "types/command_class.h"
#include "types/field.h"
#include "types/level.h"
#include "types/lootable_resource.h"
#include "types/producible_type.h"
#include "types/skill_class.h"
#include "types/start_value_kind.h"
#include "types/unit_class.h"
#include "types/unit_property.h"
#include "types/victory_count_setting.h"

namespace Shared {
namespace Util {
class Checksum;
}
namespace Xml {
class XmlNode;
}
namespace Graphics {
class Texture2D;
}
}  // namespace Shared

namespace Zorvan { namespace Game {

class ArmorType;
class CommandType;
class Faction;
class FactionType;
class ResourceType;
class SkillType;
class TechTree;
class TotalUpgrade;
class UnitParticleSystemType;

// The read-only description of one kind of unit of a faction type, loaded from
// "<folder>/<name>.xml": its statistics, footprint, fields, levels, costs,
// stores, pictures, sounds and damage effects, and the skill and command types
// that make its units act.
//
// A unit type owns its skill and command types, the sounds of both sound sets,
// its damage particle types and its cell map. It cannot be copied or moved, so
// nothing can share those by accident: a faction type makes its list of unit
// types once with its final count (std::vector<UnitType>(count)), and pointers
// into that list stay valid for the match.
class UnitType : public ProducibleType {
public:
    // The largest footprint side a unit file may give. A footprint is size x
    // size cells of the map, and no unit of any content is near this; a larger
    // value is a broken file, not a big unit.
    static const int maxUnitSize = 64;

    typedef std::vector<UnitParticleSystemType *> DamageParticleSystemTypes;

    UnitType();
    ~UnitType() override;
    UnitType(const UnitType &) = delete;
    UnitType &operator=(const UnitType &) = delete;

    // Takes the name from the unit's folder (its last path component).
    void preLoad(const std::string &dir);

    // Reads "<dir>/<name>.xml". id is the type's position in its faction
    // type's list. Every file read is added to both checksums and recorded in
    // loadedFileList. With validationMode, a cost, store, skill or command that
    // fails is logged and left out, and loading goes on. Failures raise
    // talvor_runtime_error "Error loading UnitType: <path>\nMessage: ...".
    void loaddd(int id, const std::string &dir, const TechTree *techTree, const std::string &techTreePath,
                const FactionType *factionType, Shared::Util::Checksum *checksum,
                Shared::Util::Checksum *techtreeChecksum, LoadedFileList &loadedFileList, bool validationMode);

    // Element base texts: the name (tech-tree text "UnitTypeName_<name>" when
    // translated) and the requirement text with the unit-count limit.
    std::string getName(bool translated = false) const override;
    std::string getReqDesc(bool translated = false) const override;

    // Statistics as loaded.
    int getId() const { return id; }
    int getMaxHp() const { return maxHp; }
    int getStartHpValue() const { return startHpValue; }
    int getStartHpPercentage() const { return startHpPercentage; }
    StartValueKind getStartHpType() const { return startHpType; }
    int getHpRegeneration() const { return hpRegeneration; }
    int getMaxEp() const { return maxEp; }
    int getStartEpValue() const { return startEpValue; }
    int getStartEpPercentage() const { return startEpPercentage; }
    StartValueKind getStartEpType() const { return startEpType; }
    int getEpRegeneration() const { return epRegeneration; }
    int getMaxUnitCount() const { return maxUnitCount; }
    bool getField(Field fieldIndex) const;
    Field getField() const { return field; }
    bool getProperty(UnitProperty property) const;
    int getArmor() const { return armor; }
    const ArmorType *getArmorType() const { return armorType; }
    bool getLight() const { return light; }
    const Shared::Graphics::Vec3f &getLightColor() const { return lightColor; }
    float getHealthBarHeight() const { return healthBarHeight; }
    float getHealthBarThickness() const { return healthBarThickness; }
    int getHealthBarVisible() const { return healthBarVisible; }
    bool getMultiSelect() const { return multiSelect; }
    bool getUniformSelect() const { return uniformSelect; }
    bool isCommandable() const { return commandable; }
    int getSight() const { return sight; }
    int getSize() const { return size; }
    int getAiBuildSize() const { return aiBuildSize; }
    int getRenderSize() const { return renderSize; }
    int getHeight() const { return height; }
    int getBurnHeight() const { return burnHeight; }
    int getTargetHeight() const { return targetHeight; }
    float getRotatedBuildPos() const { return rotatedBuildPos; }
    bool getRotationAllowed() const { return rotationAllowed; }
    bool getAllowEmptyCellMap() const { return allowEmptyCellMap; }
    bool hasMeetingPoint() const { return meetingPoint; }
    Shared::Graphics::Texture2D *getMeetingPointImage() const { return meetingPointImage; }
    bool getCountUnitDeathInStats() const { return countUnitDeathInStats; }
    bool getCountUnitProductionInStats() const { return countUnitProductionInStats; }
    bool getCountUnitKillInStats() const { return countUnitKillInStats; }
    bool getCountKillForUnitUpgrade() const { return countKillForUnitUpgrade; }
    VictoryCountSetting getCountInVictoryConditions() const { return countInVictoryConditions; }
    const std::set<std::string> &getTags() const { return tags; }
    bool hasTag(const std::string &tag) const { return tags.count(tag) != 0; }

    // Sounds and damage effects, owned by the type.
    RandomSoundSet &getSelectionSounds() const { return selectionSounds; }
    RandomSoundSet &getCommandSounds() const { return commandSounds; }
    const DamageParticleSystemTypes &getDamageParticleSystemTypes() const { return damageParticleTypes; }

    // Command types in file order; a command type's id is its position. An
    // entry is null where a command failed to load in validation mode.
    // getCommandType raises talvor_runtime_error for an index out of range.
    int getCommandTypeCount() const { return static_cast<int>(commandTypes.size()); }
    const CommandType *getCommandType(int i) const;
    // The shared emergency return for its id, else the first own command of
    // that id, else null.
    const CommandType *getCommandTypeById(int commandTypeId) const;
    // By identity: one of this type's commands or the shared emergency return.
    bool hasCommandType(const CommandType *commandType) const;
    // The one emergency-return command type all unit types share.
    const CommandType *getHarvestEmergencyReturnCommand() const;
    const CommandType *getFirstCommandTypeOfClass(CommandClass commandClass) const;
    // The first attack (or attack-stopped) command whose skill hits that field.
    const CommandType *getFirstAttackCommand(Field targetField) const;
    const CommandType *getFirstAttackStoppedCommand(Field targetField) const;
    // The first harvest command the faction may use that gathers that resource.
    const CommandType *getFirstHarvestCommand(const ResourceType *resourceType, const Faction *faction) const;
    // The first repair command that can mend units of that type.
    const CommandType *getFirstRepairCommand(const UnitType *repaired) const;
    // "Commands: " then " id = <id> toString: <class>" per command.
    std::string getCommandTypeListDesc() const;

    // Skill types in file order; null where a skill failed to load in
    // validation mode.
    int getSkillTypeCount() const { return static_cast<int>(skillTypes.size()); }
    const SkillType *getSkillType(int i) const;
    // The first skill of that name; raises talvor_runtime_error when there is
    // none or when it is of another class.
    const SkillType *getSkillType(const std::string &skillName, SkillClass skillClass) const;
    const SkillType *getFirstSkillTypeOfClass(SkillClass skillClass) const;
    bool hasSkillClass(SkillClass skillClass) const;

    // The computer player's classification, from the skills the type has.
    bool isOfClass(UnitClass unitClass) const;

    // Statistics with a unit's upgrades added; 64-bit sums clamped to int.
    int getTotalMaxHp(const TotalUpgrade *totalUpgrade) const;
    int getTotalMaxHpRegeneration(const TotalUpgrade *totalUpgrade) const;
    int getTotalMaxEp(const TotalUpgrade *totalUpgrade) const;
    int getTotalMaxEpRegeneration(const TotalUpgrade *totalUpgrade) const;
    int getTotalSight(const TotalUpgrade *totalUpgrade) const;
    int getTotalArmor(const TotalUpgrade *totalUpgrade) const;

    // Stores, levels and loot.
    int getStoredResourceCount() const { return static_cast<int>(storedResources.size()); }
    const Resource *getStoredResource(int i) const;
    // The amount of that resource units of this type can store; 0 for none.
    int getStore(const ResourceType *resourceType) const;
    int getLevelCount() const { return static_cast<int>(levels.size()); }
    const Level *getLevel(int i) const;
    // The first level of that name, or null.
    const Level *getLevel(const std::string &levelName) const;
    int getLootableResourceCount() const { return static_cast<int>(lootableResources.size()); }
    const LootableResource *getLootableResource(int i) const;

    // Footprint. Cells are read for a facing of 0 to 3 quarter turns; cells
    // outside the square read as free. getCellMapCell raises
    // talvor_runtime_error for a type without a cell map.
    bool hasCellMap() const { return cellMap != nullptr; }
    bool getCellMapCell(int x, int y, int facing) const;
    bool hasEmptyCellMap() const;
    Shared::Graphics::Vec2<int> getFirstOccupiedCellInCellMap(Shared::Graphics::Vec2<int> position) const;

    // One line with every value, for logs and diagnostics.
    std::string toString() const;

private:
    // Parts of loaddd, in reading order.
    void loadParameters(const Shared::Xml::XmlNode *parametersNode, const TechTree *techTree,
                        const FactionType *factionType, LoadedFileList &loadedFileList, bool validationMode);
    void loadSizes(const Shared::Xml::XmlNode *parametersNode);
    void loadHitAndEnergyPoints(const Shared::Xml::XmlNode *parametersNode);
    void loadCellMap(const Shared::Xml::XmlNode *parametersNode);
    void loadLevels(const Shared::Xml::XmlNode *parametersNode);
    void loadFields(const Shared::Xml::XmlNode *parametersNode);
    void loadProperties(const Shared::Xml::XmlNode *parametersNode);
    void loadDamageParticles(const Shared::Xml::XmlNode *parametersNode, const TechTree *techTree,
                             LoadedFileList &loadedFileList);
    void loadHealthBar(const Shared::Xml::XmlNode *parametersNode);
    void loadLight(const Shared::Xml::XmlNode *parametersNode);
    void loadRequirements(const Shared::Xml::XmlNode *parametersNode, const FactionType *factionType);
    void loadResourceAmounts(const Shared::Xml::XmlNode *listNode, const TechTree *techTree,
                             std::vector<Resource> &target, bool isStore, bool validationMode);
    void loadLootableResources(const Shared::Xml::XmlNode *parametersNode, const TechTree *techTree);
    void loadTags(const Shared::Xml::XmlNode *parametersNode);
    void loadImages(const Shared::Xml::XmlNode *parametersNode, LoadedFileList &loadedFileList);
    void loadStatisticsFlags(const Shared::Xml::XmlNode *parametersNode);
    void loadSounds(const Shared::Xml::XmlNode *soundsNode, RandomSoundSet &soundSet,
                    LoadedFileList &loadedFileList);
    void loadSkillTypes(const Shared::Xml::XmlNode *unitNode, const TechTree *techTree,
                        const FactionType *factionType, LoadedFileList &loadedFileList, bool validationMode);
    void loadCommandTypes(const Shared::Xml::XmlNode *unitNode, const TechTree *techTree,
                          const FactionType *factionType, LoadedFileList &loadedFileList, bool validationMode);
    void computeFirstOfClass();
    // The command type at that place of the list; null off it or for an
    // entry left empty.
    const CommandType *placedCommandType(int place) const;
    Shared::Graphics::Texture2D *loadImage(const Shared::Xml::XmlNode *imageNode, const std::string &attributeName,
                                           LoadedFileList &loadedFileList) const;
    const CommandType *findFirstAttackOfClass(CommandClass commandClass, Field targetField) const;
    bool cellAt(int x, int y) const;

    int id = 0;
    int maxHp = 0;
    int startHpValue = 0;
    int startHpPercentage = 1;
    StartValueKind startHpType = svkValue;
    int hpRegeneration = 0;
    int maxEp = 0;
    int startEpValue = 0;
    int startEpPercentage = 0;
    StartValueKind startEpType = svkValue;
    int epRegeneration = 0;
    int maxUnitCount = 0;
    bool fields[fieldCount] = {false, false};
    Field field = fLand;
    bool properties[pCount] = {false, false};
    int armor = 0;
    const ArmorType *armorType = nullptr;
    bool light = false;
    Shared::Graphics::Vec3f lightColor;
    float healthBarHeight = -100.0f;
    float healthBarThickness = -1.0f;
    int healthBarVisible = 0;
    bool multiSelect = false;
    bool uniformSelect = false;
    bool commandable = true;
    int sight = 0;
    int size = 0;
    int aiBuildSize = -1;
    int renderSize = 0;
    int height = 0;
    int burnHeight = 0;
    int targetHeight = 0;
    float rotatedBuildPos = 0.0f;
    bool rotationAllowed = false;
    std::unique_ptr<bool[]> cellMap;
    bool allowEmptyCellMap = false;

    // Drawing a sound changes the set's random state, so the sets stay
    // drawable through a const unit type.
    mutable RandomSoundSet selectionSounds;
    mutable RandomSoundSet commandSounds;
    DamageParticleSystemTypes damageParticleTypes;

    std::vector<SkillType *> skillTypes;
    std::vector<CommandType *> commandTypes;
    std::vector<Resource> storedResources;
    std::vector<Level> levels;
    std::vector<LootableResource> lootableResources;
    std::set<std::string> tags;

    bool meetingPoint = false;
    Shared::Graphics::Texture2D *meetingPointImage = nullptr;
    bool countUnitDeathInStats = false;
    bool countUnitProductionInStats = false;
    bool countUnitKillInStats = false;
    bool countKillForUnitUpgrade = false;
    VictoryCountSetting countInVictoryConditions = vcsNotSet;

    const CommandType *firstCommandTypeOfClass[ccCount] = {};
    const SkillType *firstSkillTypeOfClass[scCount] = {};

    // The unit's folder as given, the same with a trailing "/", and its XML
    // file, kept while loading for the file names and messages of the parts.
    std::string folder;
    std::string currentPath;
    std::string path;
};

}}  // namespace Zorvan::Game

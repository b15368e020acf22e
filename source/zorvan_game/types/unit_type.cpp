/*
 * Builds a unit type from its XML description, owns the parts it reads and answers lookups on
 * them. Control starts in preLoad, which sets the name, and goes on in loaddd, which finds the
 * file by that name and reads the parameters, then the skills, then the commands, and last fills
 * the table of the first skill and command per class. The class queries rest on that table, so
 * they tell nothing before loading ends. In validation mode a failed skill or command stays in its
 * list as a null entry, and so code that walks these lists tests for null. The total getters join
 * the type's own figures with a unit's TotalUpgrade at the time of the call.
 */
#include "types/unit_type.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>

#include "facilities/content_file_path.h"
#include "facilities/game_util.h"
#include "global/lang.h"
#include "global/logger.h"
#include "graphics/particle_element.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "graphics/unit_particle_system_type.h"
#include "platform/common/file_utils.h"
#include "sound/static_sound.h"
#include "types/armor_type.h"
#include "types/attack_command_type.h"
#include "types/attack_skill_type.h"
#include "types/attack_stopped_command_type.h"
#include "types/command_type.h"
#include "types/command_type_factory.h"
#include "types/content_loading.h"
#include "types/faction_type.h"
#include "type_instances/faction.h"
#include "types/harvest_command_type.h"
#include "types/harvest_emergency_return_command_type.h"
#include "types/health_bar_visibility.h"
#include "types/repair_command_type.h"
#include "types/resource_type.h"
#include "types/skill_type.h"
#include "types/skill_type_factory.h"
#include "types/tech_tree.h"
#include "types/total_upgrade.h"
#include "util/checksum.h"
#include "util/conversion.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_tree.h"

using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec2;
using Shared::PlatformCommon::extractFileNameFromPath;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::Checksum;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlAttribute;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;

namespace Zorvan { namespace Game {

namespace {

// Sums of a type's value and a unit's bonus are made in 64 bits and clamped,
// so that a content bonus near the int limits gives the same figure on every
// peer instead of an overflow.
int clampedSum(int base, int bonus) {
    // Both operands are widened before the addition, as adding two ints first could overflow
    // before the limits are tested. With base 2147483000 and bonus 1000 the sum is 2147484000,
    // which is above INT_MAX, so the result is 2147483647.
    const int64_t sum = static_cast<int64_t>(base) + static_cast<int64_t>(bonus);
    if (sum > INT_MAX) {
        return INT_MAX;
    }
    if (sum < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(sum);
}

// Floor for totals where a negative figure has no use, such as maximum hit points or sight;
// regeneration totals do not go through it.
int notBelowZero(int value) { return value < 0 ? 0 : value; }

// Shorthand for the common form of a parameter, a child element that carries its figure in an
// attribute named "value".
const XmlAttribute *valueAttribute(const XmlNode *parent, std::string_view childName) {
    return parent->getChild(childName)->getAttribute("value");
}

// A missing attribute counts as 0, so a list entry needs to name just the amounts it uses.
int optionalIntAttribute(const XmlNode *node, std::string_view attributeName) {
    return node->hasAttribute(attributeName) ? node->getAttribute(attributeName)->getIntValue() : 0;
}

// Counts the children whatever their names, while the loaders fetch them by name and index. A list
// element is therefore expected to hold entries of the one name its loader asks for.
unsigned int childCount(const XmlNode *node) { return static_cast<unsigned int>(node->getChildCount()); }

// The text in line is used as a printf format, so it must take, in this order, the file name, the
// function name, a line number, the error text, the unit name and the item name: two %s, one %d,
// then three %s. Nothing is written unless the debugError log is enabled.
void logItemError(const char *line, const talvor_runtime_error &error, const std::string &unitName,
                  const std::string &item) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugError, line, extractFileNameFromPath(__FILE__).c_str(),
                                 "loaddd", __LINE__, error.what(), unitName.c_str(), item.c_str());
    }
}

// The second loading line names the unit and its number of skills. The
// language text is outside text: the name goes in for its "%s" and the count
// for its first "%d", textually, never through printf.
void showSkillsLoadingLine(const std::string &unitName, std::size_t skillCount) {
    // The name goes in first and the count second, so a text such as "%s: %d skills" for a unit
    // shown as Archer with 4 skills becomes "Archer: 4 skills".
    std::string line = substituteLoadingName(Lang::getInstance().getString("LogScreenGameLoadingUnitTypeSkills"),
                                             formatNameForDisplay(unitName));
    const std::string::size_type countPos = line.find("%d");
    // A translation without "%d" is shown without the count.
    if (countPos != std::string::npos) {
        // The length 2 is that of "%d" itself; the number put in its place may be longer.
        line.replace(countPos, 2, std::to_string(skillCount));
    }
    Logger::getInstance().add(line, true);
}

}  // namespace

UnitType::UnitType() = default;

// Frees what the loaders handed over as raw pointers. Entries left null by a failed skill or
// command need no test, since deleting a null pointer does nothing. The table of first skills and
// commands points into these lists and owns nothing, so it needs no release of its own.
UnitType::~UnitType() {
    // Commands go before skills because commands can refer to skills (see hitsField), so no
    // command outlives a skill it refers to.
    for (CommandType *commandType : commandTypes) {
        delete commandType;
    }
    commandTypes.clear();
    for (SkillType *skillType : skillTypes) {
        delete skillType;
    }
    skillTypes.clear();
    for (Shared::Sound::StaticSound *sound : selectionSounds.getSounds()) {
        delete sound;
    }
    selectionSounds.clear();
    for (Shared::Sound::StaticSound *sound : commandSounds.getSounds()) {
        delete sound;
    }
    commandSounds.clear();
    cellMap.reset();
    while (!damageParticleTypes.empty()) {
        delete damageParticleTypes.back();
        damageParticleTypes.pop_back();
    }
}

// Takes the unit's name from the last part of its directory, so "units/archer" gives "archer".
// This has to run before loaddd, which builds the XML file name from the name.
void UnitType::preLoad(const std::string &dir) { name = Shared::Util::extractLastPathComponent(dir); }

// Reads the whole unit. An exception from any step is caught here and thrown again with the file's
// path added, so the caller learns which unit failed. In validation mode failed skills, commands
// and resource entries are logged and passed over, but other errors, such as a bad size or field,
// still end the load.
void UnitType::loaddd(int id, const std::string &dir, const TechTree *techTree, const std::string &techTreePath,
                      const FactionType *factionType, Checksum *checksum, Checksum *techtreeChecksum,
                      LoadedFileList &loadedFileList, bool validationMode) {
    const bool traceOn = SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled;
    if (traceOn) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d]\n",
                                 extractFileNameFromPath(__FILE__).c_str(), __FUNCTION__, __LINE__);
    }
    folder = dir;
    currentPath = Shared::PlatformCommon::withTrailingSlash(dir);
    // The file bears the name of its directory: for dir "units/archer" and the name "archer" the
    // path is "units/archer/archer.xml". Images, sounds and particle files are later resolved with
    // currentPath, so both are set before any loader runs.
    path = currentPath + name + ".xml";
    try {
        this->id = id;
        showLoadingLine("LogScreenGameLoadingUnitType", getName(true));

        // The file goes into both checksums before it is parsed, so the sums cover it whatever its
        // content turns out to be.
        checksum->addFile(path);
        techtreeChecksum->addFile(path);

        XmlTree xmlTree(XmlTree::rapidXmlEngine);
        xmlTree.loadWithSharedTags(path, sharedCommonDataTagMap(techTreePath));
        loadedFileList[path].push_back(std::make_pair(dir, dir));
        const XmlNode *unitNode = xmlTree.getRootNode();

        // The order matters. Commands receive this unit type as an argument when they load and can
        // refer to its skills, so the skills must be in place first, and computeFirstOfClass needs
        // both lists complete.
        loadParameters(unitNode->getChild("parameters"), techTree, factionType, loadedFileList, validationMode);
        loadSkillTypes(unitNode, techTree, factionType, loadedFileList, validationMode);
        loadCommandTypes(unitNode, techTree, factionType, loadedFileList, validationMode);
        computeFirstOfClass();

        // Tested through the class table and not the file, so a stop or die skill that failed to
        // load in validation mode counts as missing and the unit is refused even then.
        if (firstSkillTypeOfClass[scStop] == nullptr) {
            throw talvor_runtime_error("Every unit must have at least one stop skill: " + path, true);
        }
        if (firstSkillTypeOfClass[scDie] == nullptr) {
            throw talvor_runtime_error("Every unit must have at least one die skill: " + path, true);
        }
    } catch (const std::exception &error) {
        throw loadingError("Error loading UnitType: ", path, error);
    }
    if (traceOn) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d]\n",
                                 extractFileNameFromPath(__FILE__).c_str(), __FUNCTION__, __LINE__);
    }
}

// Reads the "parameters" element part by part. The size comes first because the cell map is
// allocated and checked against it; a step that uses a member set by another must stay behind it.
void UnitType::loadParameters(const XmlNode *parametersNode, const TechTree *techTree,
                              const FactionType *factionType, LoadedFileList &loadedFileList,
                              bool validationMode) {
    // Three states: without the element countInVictoryConditions keeps the value it had, and with
    // it the text decides between vcsCounts and vcsDoesNotCount. An absent element is thus
    // distinct from a "false" one.
    if (parametersNode->hasChildInChain("count-in-victory-conditions")) {
        countInVictoryConditions =
            boolValueInChain(parametersNode, "count-in-victory-conditions", false) ? vcsCounts : vcsDoesNotCount;
    }
    loadSizes(parametersNode);
    loadHitAndEnergyPoints(parametersNode);
    // The fallback 0 stands for no limit; getReqDesc shows a limit for values above 0.
    maxUnitCount = intValueInChain(parametersNode, "max-unit-count", 0);
    armor = valueAttribute(parametersNode, "armor")->getIntValue();
    armorType = techTree->getArmorType(valueAttribute(parametersNode, "armor-type")->getPortableValue());
    sight = valueAttribute(parametersNode, "sight")->getIntValue();
    productionTime = valueAttribute(parametersNode, "time")->getIntValue();
    multiSelect = valueAttribute(parametersNode, "multi-selection")->getBoolValue();
    uniformSelect = boolValueInChain(parametersNode, "uniform-selection", false);
    commandable = boolValueInChain(parametersNode, "commandable", true);
    loadCellMap(parametersNode);
    loadLevels(parametersNode);
    loadFields(parametersNode);
    loadProperties(parametersNode);
    loadDamageParticles(parametersNode, techTree, loadedFileList);
    loadHealthBar(parametersNode);
    loadLight(parametersNode);
    rotationAllowed = boolValueInChain(parametersNode, "rotationAllowed", true);
    loadRequirements(parametersNode, factionType);
    loadResourceAmounts(parametersNode->getChild("resource-requirements"), techTree, costs, false, validationMode);
    loadResourceAmounts(parametersNode->getChild("resources-stored"), techTree, storedResources, true,
                        validationMode);
    loadLootableResources(parametersNode, techTree);
    loadTags(parametersNode);
    loadImages(parametersNode, loadedFileList);
    loadStatisticsFlags(parametersNode);
    loadSounds(parametersNode->getChild("selection-sounds"), selectionSounds, loadedFileList);
    loadSounds(parametersNode->getChild("command-sounds"), commandSounds, loadedFileList);
}

// Reads the footprint and the heights. Optional figures fall back to the one they refine:
// render-size and ai-build-size to size, target-height and burn-height to height. With size 3 and
// no render-size, the render size is 3, so size and height must be read before their dependents.
void UnitType::loadSizes(const XmlNode *parametersNode) {
    size = valueAttribute(parametersNode, "size")->getIntValue();
    // The cell map is size x size cells and the map is searched over the
    // footprint, so a size outside this range is refused rather than trusted.
    if (size < 1 || size > maxUnitSize) {
        throw talvor_runtime_error("Unit size " + std::to_string(size) + " is outside 1 to " +
                                       std::to_string(maxUnitSize) + " in: " + path,
                                   true);
    }
    renderSize = intValueInChain(parametersNode, "render-size", size);
    aiBuildSize = intValueInChain(parametersNode, "ai-build-size", size);
    height = valueAttribute(parametersNode, "height")->getIntValue();
    targetHeight = intValueInChain(parametersNode, "target-height", height);
    burnHeight = intValueInChain(parametersNode, "burn-height", height);
}

// Reads maximum, regeneration and starting amount of hit points and energy. A start may be given
// as a value or as a percentage; giving both is refused, because nothing would tell which one
// counts.
void UnitType::loadHitAndEnergyPoints(const XmlNode *parametersNode) {
    const XmlNode *maxHpNode = parametersNode->getChild("max-hp");
    maxHp = maxHpNode->getAttribute("value")->getIntValue();
    hpRegeneration = maxHpNode->getAttribute("regeneration")->getIntValue();

    const XmlNode *maxEpNode = parametersNode->getChild("max-ep");
    maxEp = maxEpNode->getAttribute("value")->getIntValue();
    // A type without energy may leave out the regeneration attribute, as it is read for a nonzero
    // maximum alone.
    if (maxEp != 0) {
        epRegeneration = maxEpNode->getAttribute("regeneration")->getIntValue();
    }

    const bool hpValue = maxHpNode->hasAttribute("start-value");
    const bool hpPercentage = maxHpNode->hasAttribute("start-percentage");
    if (hpValue && hpPercentage) {
        throw talvor_runtime_error("Unit " + name + " has both start-value and start-percentage for HP", true);
    }
    if (hpValue) {
        startHpValue = maxHpNode->getAttribute("start-value")->getIntValue();
        startHpType = svkValue;
    } else if (hpPercentage) {
        startHpPercentage = maxHpNode->getAttribute("start-percentage")->getIntValue();
        startHpType = svkPercentage;
    } else {
        // Without a start given the unit begins with full hit points, written as 100 percent.
        startHpPercentage = 100;
        startHpType = svkPercentage;
    }

    const bool epValue = maxEpNode->hasAttribute("start-value");
    const bool epPercentage = maxEpNode->hasAttribute("start-percentage");
    if (epValue && epPercentage) {
        throw talvor_runtime_error("Unit " + name + " has both start-value and start-percentage for EP", true);
    }
    // Unlike hit points, energy has no final fallback here: with neither attribute the start
    // members keep the values they had before the load.
    if (epValue) {
        startEpValue = maxEpNode->getAttribute("start-value")->getIntValue();
        startEpType = svkValue;
    } else if (epPercentage) {
        startEpPercentage = maxEpNode->getAttribute("start-percentage")->getIntValue();
        startEpType = svkPercentage;
    }
}

// Reads the footprint as one text row per line of cells, in which '0' is a free cell and any other
// character an occupied one. When the element's value is false the method leaves before
// allocating, so cellMap stays null, and other methods take null to mean that the type has no cell
// map.
void UnitType::loadCellMap(const XmlNode *parametersNode) {
    const XmlNode *cellMapNode = parametersNode->getChild("cellmap");
    allowEmptyCellMap = false;
    if (!cellMapNode->getAttribute("value")->getBoolValue()) {
        return;
    }
    if (cellMapNode->hasAttribute("allowEmpty")) {
        allowEmptyCellMap = cellMapNode->getAttribute("allowEmpty")->getBoolValue();
    }
    const std::size_t cellCount = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    // The trailing parentheses set the cells to false, so a map left half filled by a bad row
    // holds no indeterminate values.
    cellMap.reset(new bool[cellCount]());
    for (int y = 0; y < size; ++y) {
        const std::string row =
            cellMapNode->getChild("row", static_cast<unsigned int>(y))->getAttribute("value")->getPortableValue();
        // The length is tested before the row is indexed, since the loop below reads exactly size
        // characters.
        if (row.size() != static_cast<std::size_t>(size)) {
            throw talvor_runtime_error("Cellmap row has not the same length as unit size", true);
        }
        for (int x = 0; x < size; ++x) {
            // Cells are stored row after row, the same layout cellAt reads. In a unit of size 3
            // the cell x = 1, y = 2 has index 1 + 2 * 3 = 7, so row 2 with the text "010" sets
            // entry 7 alone.
            cellMap[static_cast<std::size_t>(x + y * size)] = row[static_cast<std::size_t>(x)] != '0';
        }
    }
}

// Fills the levels in file order; the order is what getLevel(int) indexes by, so the first level
// in the file has index 0.
void UnitType::loadLevels(const XmlNode *parametersNode) {
    const XmlNode *levelsNode = parametersNode->getChild("levels");
    // The vector gets its final length before the entries are filled. getLevel hands out pointers
    // into it, which would dangle if the list were resized later.
    levels.resize(levelsNode->getChildCount());
    for (unsigned int i = 0; i < childCount(levelsNode); ++i) {
        const XmlNode *levelNode = levelsNode->getChild("level", i);
        levels[i].init(levelNode->getAttribute("name")->getPortableValue(),
                       levelNode->getAttribute("kills")->getIntValue());
    }
}

// Collects the fields the unit can be in, then picks one main field. An unknown word or an empty
// list ends the load, so a loaded unit has at least one field.
void UnitType::loadFields(const XmlNode *parametersNode) {
    const XmlNode *fieldsNode = parametersNode->getChild("fields");
    for (unsigned int i = 0; i < childCount(fieldsNode); ++i) {
        const std::string fieldName = fieldsNode->getChild("field", i)->getAttribute("value")->getPortableValue();
        if (fieldName == "land") {
            fields[fLand] = true;
        } else if (fieldName == "air") {
            fields[fAir] = true;
        } else {
            throw talvor_runtime_error("Not a valid field: " + fieldName + ": " + path, true);
        }
    }
    // Land wins over air whatever the order in the file: a unit listing "air" and then "land" has
    // both flags set and the main field fLand.
    if (fields[fLand]) {
        field = fLand;
    } else if (fields[fAir]) {
        field = fAir;
    } else {
        throw talvor_runtime_error("Unit has no field: " + path, true);
    }
}

void UnitType::loadProperties(const XmlNode *parametersNode) {
    // The words stand in the order of UnitProperty, since the index found here is used as the
    // flag's position. A new flag needs its word here as well: a missing one would leave a null
    // pointer that the comparison below reads.
    static const char *const propertyNames[pCount] = {"burnable", "rotated_climb"};
    const XmlNode *propertiesNode = parametersNode->getChild("properties");
    for (unsigned int i = 0; i < childCount(propertiesNode); ++i) {
        const std::string propertyName =
            propertiesNode->getChild("property", i)->getAttribute("value")->getPortableValue();
        bool known = false;
        for (int property = 0; property < pCount; ++property) {
            if (propertyName == propertyNames[property]) {
                properties[property] = true;
                known = true;
                break;
            }
        }
        // A misspelt word is an error and not a silent omission, so a unit cannot lose a property
        // unnoticed.
        if (!known) {
            throw talvor_runtime_error("Unknown property: " + propertyName, true);
        }
    }
}

// Loads the particle systems shown on a damaged unit. The element is optional and can also be
// switched off with its value attribute; in both cases the list stays as it was. Each loaded
// system passes to damageParticleTypes, and the destructor deletes it.
void UnitType::loadDamageParticles(const XmlNode *parametersNode, const TechTree *techTree,
                                   LoadedFileList &loadedFileList) {
    if (!parametersNode->hasChildInChain("damage-particles")) {
        return;
    }
    const XmlNode *particlesNode = getChildInChain(parametersNode, "damage-particles");
    if (!particlesNode->getAttribute("value")->getBoolValue()) {
        return;
    }
    damageParticleTypes.reserve(particlesNode->getChildCount());
    for (unsigned int i = 0; i < childCount(particlesNode); ++i) {
        const XmlNode *particleFileNode = particlesNode->getChild("particle-file", i);
        const XmlAttribute *pathAttribute = particleFileNode->getAttribute("path");
        const std::string particlePath = contentFilePath(*pathAttribute, currentPath);

        // Held by a unique_ptr until the entry is complete, so that a throw from load or from a
        // bad attribute frees it.
        std::unique_ptr<UnitParticleSystemType> particleType(new UnitParticleSystemType());
        particleType->load(particleFileNode, folder, particlePath, Renderer::getLoaderInterface(), loadedFileList, path,
                           techTree->getPath());
        loadedFileList[particlePath].push_back(std::make_pair(path, pathAttribute->getPrefixedValue()));

        // The hit point window takes effect when both bounds are given. With one of them alone
        // neither is used, and "ispercentbased" is not read either.
        if (particleFileNode->hasAttribute("minHp") && particleFileNode->hasAttribute("maxHp")) {
            particleType->setMinmaxEnabled(true);
            particleType->setMinHp(particleFileNode->getAttribute("minHp")->getIntValue());
            particleType->setMaxHp(particleFileNode->getAttribute("maxHp")->getIntValue());
            if (particleFileNode->hasAttribute("ispercentbased")) {
                particleType->setMinmaxIsPercent(particleFileNode->getAttribute("ispercentbased")->getBoolValue());
            }
        }
        // The list was reserved for the number of children beforehand, so this push needs no new
        // allocation that could throw after release has given up the pointer.
        damageParticleTypes.push_back(particleType.release());
    }
}

// Three optional settings, independent of one another; a setting that is left out keeps its
// member's former value, so a unit may override the height alone.
void UnitType::loadHealthBar(const XmlNode *parametersNode) {
    if (!parametersNode->hasChildInChain("healthbar")) {
        return;
    }
    const XmlNode *healthBarNode = getChildInChain(parametersNode, "healthbar");
    if (healthBarNode->hasChildInChain("height")) {
        healthBarHeight = getChildInChain(healthBarNode, "height")->getAttribute("value")->getFloatValue();
    }
    if (healthBarNode->hasChildInChain("thickness")) {
        // Thickness is read as a fraction between 0 and 1, while the height above has no such
        // range.
        healthBarThickness = getChildInChain(healthBarNode, "thickness")->getAttribute("value")->getFloatValueInRange(0.0f, 1.0f);
    }
    if (healthBarNode->hasChildInChain("visible")) {
        healthBarVisible = healthBarVisibilityFromText(getChildInChain(healthBarNode, "visible")->getAttribute("value")->getValue());
    }
}

void UnitType::loadLight(const XmlNode *parametersNode) {
    const XmlNode *lightNode = parametersNode->getChild("light");
    light = lightNode->getAttribute("enabled")->getBoolValue();
    // The colour attributes are asked for when the light is on, so a unit with its light disabled
    // may omit them.
    if (light) {
        lightColor.x = lightNode->getAttribute("red")->getFloatValueInRange(0.0f, 1.0f);
        lightColor.y = lightNode->getAttribute("green")->getFloatValueInRange(0.0f, 1.0f);
        lightColor.z = lightNode->getAttribute("blue")->getFloatValueInRange(0.0f, 1.0f);
    }
}

namespace {

// The names of a requirement list in name order; sets duplicate when a name
// comes twice.
std::vector<std::string> sortedNames(const XmlNode *listNode, const std::string &childName, bool &duplicate) {
    std::map<std::string, bool> names;
    for (unsigned int i = 0; i < static_cast<unsigned int>(listNode->getChildCount()); ++i) {
        const std::string itemName = listNode->getChild(childName, i)->getAttribute("name")->getPortableValue();
        // insert reports false in second when the name is already there, which is the test for a
        // repeat.
        if (!names.insert(std::make_pair(itemName, true)).second) {
            duplicate = true;
        }
    }
    std::vector<std::string> result;
    result.reserve(names.size());
    for (const auto &entry : names) {
        result.push_back(entry.first);
    }
    return result;
}

}  // namespace

// Turns the required names into pointers to the faction's unit and upgrade types. Because the
// lookup goes by name while this unit is still loading, the faction must already know its types by
// name at this point. Repeated names are a warning and not an error, and the requirement enters
// the list once.
void UnitType::loadRequirements(const XmlNode *parametersNode, const FactionType *factionType) {
    bool duplicate = false;
    const std::vector<std::string> unitNames =
        sortedNames(parametersNode->getChild("unit-requirements"), "unit", duplicate);
    if (duplicate) {
        printf("WARNING, unit type [%s] has one or more duplicate unit requirements\n", name.c_str());
    }
    for (const std::string &unitName : unitNames) {
        requiredUnits.push_back(factionType->getUnitType(unitName));
    }

    // Cleared again, or a repeat among the units would also be reported for the upgrades.
    duplicate = false;
    const std::vector<std::string> upgradeNames =
        sortedNames(parametersNode->getChild("upgrade-requirements"), "upgrade", duplicate);
    if (duplicate) {
        printf("WARNING, unit type [%s] has one or more duplicate upgrade requirements\n", name.c_str());
    }
    for (const std::string &upgradeName : upgradeNames) {
        requiredUpgrades.push_back(factionType->getUpgradeType(upgradeName));
    }
}

// Shared by the costs and the stored resources; isStore merely selects the wording of the
// messages. Amounts are gathered in a map first, so target ends up in order of resource name with
// one entry per name. If "gold" comes with 50 and later with 70, there is one entry of 70 and one
// warning.
void UnitType::loadResourceAmounts(const XmlNode *listNode, const TechTree *techTree, std::vector<Resource> &target,
                                   bool isStore, bool validationMode) {
    std::map<std::string, int> amounts;
    bool duplicate = false;
    for (unsigned int i = 0; i < childCount(listNode); ++i) {
        const XmlNode *resourceNode = listNode->getChild("resource", i);
        const std::string resourceName = resourceNode->getAttribute("name")->getPortableValue();
        const int amount = resourceNode->getAttribute("amount")->getIntValue();
        if (amounts.count(resourceName) != 0) {
            duplicate = true;
        }
        // The last amount given for a name wins.
        amounts[resourceName] = amount;
    }
    if (duplicate) {
        printf(isStore ? "WARNING, unit type [%s] has one or more duplicate stored resources\n"
                       : "WARNING, unit type [%s] has one or more duplicate resource requirements\n",
               name.c_str());
    }

    // Only entries whose resource type was found are kept: in validation mode
    // a failed name leaves no entry without type behind.
    target.clear();
    target.reserve(amounts.size());
    for (const auto &entry : amounts) {
        try {
            // Built and looked up before the push, so that a lookup that throws adds nothing to
            // target.
            Resource resource;
            resource.init(techTree->getResourceType(entry.first), entry.second);
            target.push_back(resource);
        } catch (const talvor_runtime_error &error) {
            // Outside validation mode the error goes on to loaddd, which adds the file's path; in
            // validation mode the loop carries on with the next resource, so one run can report
            // several bad names.
            if (!validationMode) {
                throw;
            }
            if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
                SystemFlags::handleDebug(SystemFlags::debugError,
                                         isStore ? "In [%s::%s Line: %d] Error [%s]\nFor UnitType: %s Store: %d\n"
                                                 : "In [%s::%s Line: %d] Error [%s]\nFor UnitType: %s Cost: %d\n",
                                         extractFileNameFromPath(__FILE__).c_str(), "loaddd", __LINE__,
                                         error.what(), name.c_str(), entry.second);
            }
        }
    }
}

// Reads what the unit's death yields and costs. An entry may combine fixed amounts and percentages
// of the faction's stock; the ones left out are 0, and negative results are not allowed unless the
// entry says so.
void UnitType::loadLootableResources(const XmlNode *parametersNode, const TechTree *techTree) {
    if (!parametersNode->hasChildInChain("resources-death")) {
        return;
    }
    const XmlNode *deathNode = getChildInChain(parametersNode, "resources-death");
    lootableResources.reserve(deathNode->getChildCount());
    for (unsigned int i = 0; i < childCount(deathNode); ++i) {
        const XmlNode *resourceNode = deathNode->getChild("resource", i);
        LootableResource loot;
        loot.setResourceType(techTree->getResourceType(resourceNode->getAttribute("name")->getPortableValue()));
        loot.setAmountValue(optionalIntAttribute(resourceNode, "amount-value"));
        loot.setAmountFactionPercent(optionalIntAttribute(resourceNode, "amount-faction-percent"));
        loot.setLossValue(optionalIntAttribute(resourceNode, "loss-value"));
        loot.setLossFactionPercent(optionalIntAttribute(resourceNode, "loss-faction-percent"));
        loot.setNegativeAllowed(resourceNode->hasAttribute("allow-negative") &&
                                resourceNode->getAttribute("allow-negative")->getBoolValue());
        // Compares with the entries taken so far. A repeat is reported but kept, unlike in
        // loadResourceAmounts, so two entries for one resource both stay in the list.
        for (const LootableResource &earlier : lootableResources) {
            if (earlier.getResourceType() == loot.getResourceType()) {
                printf("WARNING, unit type [%s] has one or more duplicate lootable resources\n", name.c_str());
                // Stops at the first match, so one entry gives at most one warning.
                break;
            }
        }
        lootableResources.push_back(loot);
    }
}

void UnitType::loadTags(const XmlNode *parametersNode) {
    if (!parametersNode->hasChildInChain("tags")) {
        return;
    }
    const XmlNode *tagsNode = getChildInChain(parametersNode, "tags");
    for (unsigned int i = 0; i < childCount(tagsNode); ++i) {
        tags.insert(tagsNode->getChild("tag", i)->getAttribute("value")->getPortableValue());
    }
}

// Loads the picture named by an attribute of imageNode. Without a renderer, or when it hands out
// no texture, the result is null and the file is not read, so users of the images must expect
// null. The texture comes from the renderer, and this class's destructor does not delete it.
Texture2D *UnitType::loadImage(const XmlNode *imageNode, const std::string &attributeName,
                               LoadedFileList &loadedFileList) const {
    const XmlAttribute *pathAttribute = imageNode->getAttribute(attributeName);
    const std::string imagePath = contentFilePath(*pathAttribute, currentPath);
    Shared::Graphics::RendererInterface *renderer = Renderer::getLoaderInterface();
    Texture2D *texture = renderer != nullptr ? renderer->newTexture2D(Shared::Graphics::rsGame) : nullptr;
    if (texture != nullptr) {
        texture->load(imagePath);
    }
    // Recorded even when no texture was made, so the list of files in use does not depend on
    // whether graphics are present.
    loadedFileList[imagePath].push_back(std::make_pair(path, pathAttribute->getPrefixedValue()));
    return texture;
}

void UnitType::loadImages(const XmlNode *parametersNode, LoadedFileList &loadedFileList) {
    image = loadImage(parametersNode->getChild("image"), "path", loadedFileList);
    cancelImage = loadImage(parametersNode->getChild("image-cancel"), "path", loadedFileList);
    const XmlNode *meetingPointNode = parametersNode->getChild("meeting-point");
    meetingPoint = meetingPointNode->getAttribute("value")->getBoolValue();
    // The picture's path is read just for units with a meeting point; for the others the attribute
    // may be missing and the image pointer stays as it was.
    if (meetingPoint) {
        meetingPointImage = loadImage(meetingPointNode, "image-path", loadedFileList);
    }
}

void UnitType::loadStatisticsFlags(const XmlNode *parametersNode) {
    countUnitDeathInStats = boolValueInChain(parametersNode, "count-unit-death-in-stats", true);
    countUnitProductionInStats = boolValueInChain(parametersNode, "count-unit-production-in-stats", true);
    countUnitKillInStats = boolValueInChain(parametersNode, "count-unit-kill-in-stats", true);
    countKillForUnitUpgrade = boolValueInChain(parametersNode, "count-kill-for-unit-upgrade", true);
    // A kill that does not count toward the unit's upgrade does not count in the statistics
    // either, whatever "count-unit-kill-in-stats" says. The test must follow both reads, or the
    // later read would overwrite it.
    if (!countKillForUnitUpgrade) {
        countUnitKillInStats = false;
    }
}

// Fills one sound set; used for the selection and the command sounds alike. A disabled element
// leaves the set untouched, and its children are not looked at.
void UnitType::loadSounds(const XmlNode *soundsNode, RandomSoundSet &soundSet, LoadedFileList &loadedFileList) {
    if (!soundsNode->getAttribute("enabled")->getBoolValue()) {
        return;
    }
    soundSet.resize(soundsNode->getChildCount());
    for (unsigned int i = 0; i < childCount(soundsNode); ++i) {
        const XmlAttribute *pathAttribute = soundsNode->getChild("sound", i)->getAttribute("path");
        const std::string soundPath = contentFilePath(*pathAttribute, currentPath);
        // The unique_ptr frees the sound if loading fails. After release the set holds the raw
        // pointer, and the unit type's destructor deletes it.
        std::unique_ptr<Shared::Sound::StaticSound> sound(new Shared::Sound::StaticSound());
        sound->load(soundPath);
        loadedFileList[soundPath].push_back(std::make_pair(path, pathAttribute->getPrefixedValue()));
        soundSet.setSound(i, sound.release());
    }
}

// Creates each skill from its class name through the factory and lets it read its own element.
// Outside validation mode the first failure ends the load; in validation mode it is logged and the
// next skill is tried. Exceptions other than talvor_runtime_error pass through in both modes.
void UnitType::loadSkillTypes(const XmlNode *unitNode, const TechTree *techTree, const FactionType *factionType,
                              LoadedFileList &loadedFileList, bool validationMode) {
    // The attack boosts stand beside the skills and not inside them, so the element is looked up
    // once and handed to each skill, as null when the unit has none.
    const XmlNode *attackBoostsNode =
        unitNode->hasChildInChain("attack-boosts") ? getChildInChain(unitNode, "attack-boosts") : nullptr;
    const XmlNode *skillsNode = unitNode->getChild("skills");
    // Every position starts as null, so after a throw halfway the destructor meets null pointers
    // and not indeterminate ones.
    skillTypes.assign(skillsNode->getChildCount(), nullptr);
    showSkillsLoadingLine(getName(true), skillTypes.size());
    for (unsigned int i = 0; i < childCount(skillsNode); ++i) {
        const XmlNode *skillNode = skillsNode->getChild("skill", i);
        // Declared outside the try block so that the handler can name the class that failed.
        std::string className;
        try {
            className = skillNode->getChild("type")->getAttribute("value")->getPortableValue();
            std::unique_ptr<SkillType> skillType(SkillTypeFactory::getInstance().newInstance(className));
            skillType->load(skillNode, attackBoostsNode, folder, techTree, factionType, loadedFileList, path);
            skillTypes[i] = skillType.release();
        } catch (const talvor_runtime_error &error) {
            if (!validationMode) {
                throw;
            }
            logItemError("In [%s::%s Line: %d] Error [%s]\nFor UnitType: %s SkillType: %s\n", error, name,
                         className);
        }
    }
    // A skill that failed in validation mode leaves its entry empty, so that
    // positions stay those of the file.
}

// Works like loadSkillTypes, but a command also receives its position as its id and this unit
// type, whose skills are loaded by now. Changing the order of the entries would change the ids.
void UnitType::loadCommandTypes(const XmlNode *unitNode, const TechTree *techTree, const FactionType *factionType,
                                LoadedFileList &loadedFileList, bool validationMode) {
    const XmlNode *commandsNode = unitNode->getChild("commands");
    commandTypes.assign(commandsNode->getChildCount(), nullptr);
    for (unsigned int i = 0; i < childCount(commandsNode); ++i) {
        const XmlNode *commandNode = commandsNode->getChild("command", i);
        std::string className;
        try {
            className = commandNode->getChild("type")->getAttribute("value")->getPortableValue();
            std::unique_ptr<CommandType> commandType(CommandTypeFactory::getInstance().newInstance(className));
            commandType->load(static_cast<int>(i), commandNode, folder, techTree, factionType, *this,
                              loadedFileList, path);
            commandTypes[i] = commandType.release();
        } catch (const talvor_runtime_error &error) {
            if (!validationMode) {
                throw;
            }
            logItemError("In [%s::%s Line: %d] Error [%s]\nFor UnitType: %s CommandType:%s\n", error, name,
                         className);
        }
    }
    // A failed command leaves its entry empty: a command's id is its position
    // in the file, and saved games and peers name commands by id.
}

// Notes the first skill and the first command of each class in file order, with null where the
// unit has none. The table saves the class queries a walk over the lists. Its pointers refer to
// objects owned by the lists, so the method has to run again if a list changes after loading.
void UnitType::computeFirstOfClass() {
    for (int skillClass = 0; skillClass < scCount; ++skillClass) {
        firstSkillTypeOfClass[skillClass] = nullptr;
        for (const SkillType *skillType : skillTypes) {
            if (skillType != nullptr && skillType->getClass() == skillClass) {
                firstSkillTypeOfClass[skillClass] = skillType;
                break;
            }
        }
    }
    for (int commandClass = 0; commandClass < ccCount; ++commandClass) {
        firstCommandTypeOfClass[commandClass] = nullptr;
        for (const CommandType *commandType : commandTypes) {
            if (commandType != nullptr && commandType->getClass() == commandClass) {
                firstCommandTypeOfClass[commandClass] = commandType;
                break;
            }
        }
    }
}

std::string UnitType::getName(bool translated) const {
    if (!translated) {
        return name;
    }
    // The plain name is the fallback for a missing translation: a unit "archer" is looked up as
    // "UnitTypeName_archer" and otherwise shown as "archer".
    return Lang::getInstance().getTechTreeString("UnitTypeName_" + name, name.c_str());
}

// Adds the limit on the number of units to the requirements the base class describes. Types with a
// limit of 0 or less get the base text unchanged.
std::string UnitType::getReqDesc(bool translated) const {
    const std::string base = ProducibleType::getReqDesc(false, translated);
    if (maxUnitCount <= 0) {
        return base;
    }
    Lang &lang = Lang::getInstance();
    return base + "\n" + lang.getString("Limits") + " " + "\n" + lang.getString("MaxUnitCount") + " " +
           std::to_string(maxUnitCount);
}

bool UnitType::getField(Field fieldIndex) const {
    // The range is tested before the array is read, so a value outside the enumeration gives
    // false.
    return fieldIndex >= 0 && fieldIndex < fieldCount && fields[fieldIndex];
}

bool UnitType::getProperty(UnitProperty property) const {
    return property >= 0 && property < pCount && properties[property];
}

// Looks a command up by its place in the list. A place outside the list throws, but a valid place
// can still give null when that command failed in validation mode, so callers have to allow for
// both.
const CommandType *UnitType::getCommandType(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= commandTypes.size()) {
        char text[SystemFlags::LOG_LINE_BUFFER_SIZE];
        snprintf(text, sizeof(text), "In [%s::%s Line: %d] i >= commandTypes.size(), i = %d, commandTypes.size() = %zu",
                 extractFileNameFromPath(__FILE__).c_str(), "Zorvan::Game::UnitType::getCommandType", __LINE__, i,
                 commandTypes.size());
        throw talvor_runtime_error(text);
    }
    return commandTypes[static_cast<std::size_t>(i)];
}

const CommandType *UnitType::getHarvestEmergencyReturnCommand() const {
    return &HarvestEmergencyReturnCommandType::getSharedInstance();
}

// Tries the cheap answers first: the place equal to the id, then the shared emergency return
// command, then a walk over the list. The result is null when no command has the id.
const CommandType *UnitType::getCommandTypeById(int commandTypeId) const {
    // A command's id is its place in the list (see loadCommandTypes), and
    // the shared one's is below every place: every order given and applied
    // asks for its type by id, some of them twice.
    const CommandType *atPlace = placedCommandType(commandTypeId);
    // The id is compared as well, so the place is a shortcut and not the proof; a command whose id
    // differs from its place is still found by the walk below.
    if (atPlace != nullptr && atPlace->getId() == commandTypeId) {
        return atPlace;
    }
    const CommandType *shared = getHarvestEmergencyReturnCommand();
    if (shared->getId() == commandTypeId) {
        return shared;
    }
    for (const CommandType *commandType : commandTypes) {
        if (commandType != nullptr && commandType->getId() == commandTypeId) {
            return commandType;
        }
    }
    return nullptr;
}

// Tests for the very object and not for an equal id: a command of another unit type with the same
// id 2 is not ours. The id just tells where to look first, and the search at the end settles the
// rest.
bool UnitType::hasCommandType(const CommandType *commandType) const {
    if (commandType == nullptr) {
        return false;  // never one of the empty entries
    }
    if (placedCommandType(commandType->getId()) == commandType || commandType == getHarvestEmergencyReturnCommand()) {
        return true;
    }
    return std::find(commandTypes.begin(), commandTypes.end(), commandType) != commandTypes.end();
}

// Like getCommandType, but a place outside the list gives null instead of an exception. Null can
// also mean an empty entry, so the two cases look the same to the caller.
const CommandType *UnitType::placedCommandType(int place) const {
    return place >= 0 && static_cast<std::size_t>(place) < commandTypes.size()
               ? commandTypes[static_cast<std::size_t>(place)]
               : nullptr;
}

// Answers from the table computeFirstOfClass filled, without regard to targets or requirements;
// the more specific searches below walk the list for that.
const CommandType *UnitType::getFirstCommandTypeOfClass(CommandClass commandClass) const {
    if (commandClass < 0 || commandClass >= ccCount) {
        return nullptr;
    }
    return firstCommandTypeOfClass[commandClass];
}

namespace {

// The two attack command classes are reached through one template since the call is the same for
// both. The static_cast is not checked at run time, so the caller must have made sure of the
// command's class. A command without an attack skill hits nothing.
template <typename AttackCommand>
bool hitsField(const CommandType *commandType, Field targetField) {
    const AttackSkillType *skill = static_cast<const AttackCommand *>(commandType)->getAttackSkillType();
    return skill != nullptr && skill->getAttackField(targetField);
}

}  // namespace

// Finds the first command of the class whose attack skill reaches the target's field. If the first
// attack hits land and the second air, a search for an air target skips the first. Any class other
// than ccAttack is treated as AttackStoppedCommandType, so commandClass must be ccAttack or
// ccAttackStopped.
const CommandType *UnitType::findFirstAttackOfClass(CommandClass commandClass, Field targetField) const {
    for (const CommandType *commandType : commandTypes) {
        // The class test comes before the cast inside hitsField and is what makes that cast valid.
        if (commandType == nullptr || commandType->getClass() != commandClass) {
            continue;
        }
        const bool hits = commandClass == ccAttack ? hitsField<AttackCommandType>(commandType, targetField)
                                                   : hitsField<AttackStoppedCommandType>(commandType, targetField);
        if (hits) {
            return commandType;
        }
    }
    return nullptr;
}

const CommandType *UnitType::getFirstAttackCommand(Field targetField) const {
    return findFirstAttackOfClass(ccAttack, targetField);
}

const CommandType *UnitType::getFirstAttackStoppedCommand(Field targetField) const {
    return findFirstAttackOfClass(ccAttackStopped, targetField);
}

// Returns the first harvest command that the faction may use now and that takes this resource, so
// the answer can change as the faction meets more requirements. The faction is used without a null
// test and must be given.
const CommandType *UnitType::getFirstHarvestCommand(const ResourceType *resourceType, const Faction *faction) const {
    for (const CommandType *commandType : commandTypes) {
        if (commandType == nullptr || commandType->getClass() != ccHarvest || !faction->reqsOk(commandType)) {
            continue;
        }
        if (static_cast<const HarvestCommandType *>(commandType)->canHarvest(resourceType)) {
            return commandType;
        }
    }
    return nullptr;
}

// The first repair command that accepts the given unit type, in file order. The class is tested
// first in the condition, since the cast behind it holds for repair commands alone.
const CommandType *UnitType::getFirstRepairCommand(const UnitType *repaired) const {
    for (const CommandType *commandType : commandTypes) {
        if (commandType != nullptr && commandType->getClass() == ccRepair &&
            static_cast<const RepairCommandType *>(commandType)->isRepairableUnitType(repaired)) {
            return commandType;
        }
    }
    return nullptr;
}

std::string UnitType::getCommandTypeListDesc() const {
    std::string result = "Commands: ";
    for (const CommandType *commandType : commandTypes) {
        if (commandType != nullptr) {
            result += " id = " + std::to_string(commandType->getId()) + " toString: " + commandType->toString(false);
        }
    }
    return result;
}

// An index outside the list throws, while an index inside it can give null for a skill that failed
// in validation mode.
const SkillType *UnitType::getSkillType(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= skillTypes.size()) {
        throw talvor_runtime_error("Skill index " + std::to_string(i) + " is outside the " +
                                   std::to_string(skillTypes.size()) + " skills of unit type " + name);
    }
    return skillTypes[static_cast<std::size_t>(i)];
}

// Finds a skill by name and insists on its class; both a missing name and a wrong class throw, so
// the result is not null.
const SkillType *UnitType::getSkillType(const std::string &skillName, SkillClass skillClass) const {
    for (const SkillType *skillType : skillTypes) {
        if (skillType == nullptr || skillType->getName() != skillName) {
            continue;
        }
        // The first skill of that name decides. If a move skill and a later attack skill share a
        // name, asking for the attack skill throws at the move skill and the later one is not
        // reached.
        if (skillType->getClass() != skillClass) {
            throw talvor_runtime_error("Skill \"" + skillName + "\" is not of class \"" +
                                       SkillType::classToText(skillClass) + "\"");
        }
        return skillType;
    }
    throw talvor_runtime_error("No skill named \"" + skillName + "\"");
}

const SkillType *UnitType::getFirstSkillTypeOfClass(SkillClass skillClass) const {
    if (skillClass < 0 || skillClass >= scCount) {
        return nullptr;
    }
    return firstSkillTypeOfClass[skillClass];
}

bool UnitType::hasSkillClass(SkillClass skillClass) const { return getFirstSkillTypeOfClass(skillClass) != nullptr; }

// Derives the role from the skills in the class table. Roles can overlap: a unit that attacks and
// builds but does not harvest is both warrior and worker, while one that attacks and harvests is a
// worker and no warrior.
bool UnitType::isOfClass(UnitClass unitClass) const {
    switch (unitClass) {
    case ucWarrior:
        return hasSkillClass(scAttack) && !hasSkillClass(scHarvest);
    case ucWorker:
        return hasSkillClass(scBuild) || hasSkillClass(scRepair) || hasSkillClass(scHarvest);
    case ucBuilding:
        return hasSkillClass(scBeBuilt);
    }
    // Reached for a value outside the three roles.
    return false;
}

// A unit without a total (none applied yet) has no bonus.
#define TOTAL_BONUS(getter) (totalUpgrade != nullptr ? totalUpgrade->getter() : 0)

// The type's own maximum plus the unit's bonus, not below zero. With maxHp 100 and a bonus of -150
// the sum is -50 and the result 0.
int UnitType::getTotalMaxHp(const TotalUpgrade *totalUpgrade) const {
    return notBelowZero(clampedSum(maxHp, TOTAL_BONUS(getMaxHp)));
}

// Not held at zero, unlike the maximum: a base of 2 with a bonus of -5 gives -3, a unit that loses
// hit points over time.
int UnitType::getTotalMaxHpRegeneration(const TotalUpgrade *totalUpgrade) const {
    return clampedSum(hpRegeneration, TOTAL_BONUS(getMaxHpRegeneration));
}

int UnitType::getTotalMaxEp(const TotalUpgrade *totalUpgrade) const {
    return notBelowZero(clampedSum(maxEp, TOTAL_BONUS(getMaxEp)));
}

// May be negative for the same reason as the regeneration of hit points.
int UnitType::getTotalMaxEpRegeneration(const TotalUpgrade *totalUpgrade) const {
    return clampedSum(epRegeneration, TOTAL_BONUS(getMaxEpRegeneration));
}

int UnitType::getTotalSight(const TotalUpgrade *totalUpgrade) const {
    return notBelowZero(clampedSum(sight, TOTAL_BONUS(getSight)));
}

int UnitType::getTotalArmor(const TotalUpgrade *totalUpgrade) const {
    return notBelowZero(clampedSum(armor, TOTAL_BONUS(getArmor)));
}

#undef TOTAL_BONUS

// The pointer leads into the vector filled at loading and stays valid as long as that list is
// unchanged. An index outside the list gives null.
const Resource *UnitType::getStoredResource(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= storedResources.size()) {
        return nullptr;
    }
    return &storedResources[static_cast<std::size_t>(i)];
}

// Resource types are compared by address, so resourceType must be the tech tree's own object. A
// resource the unit does not store gives 0, the same as one listed with amount 0.
int UnitType::getStore(const ResourceType *resourceType) const {
    for (const Resource &stored : storedResources) {
        if (stored.getType() == resourceType) {
            return stored.getAmount();
        }
    }
    return 0;
}

const Level *UnitType::getLevel(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= levels.size()) {
        return nullptr;
    }
    return &levels[static_cast<std::size_t>(i)];
}

// Returns the first level of that name, or null when there is none.
const Level *UnitType::getLevel(const std::string &levelName) const {
    for (const Level &level : levels) {
        if (level.getName() == levelName) {
            return &level;
        }
    }
    return nullptr;
}

const LootableResource *UnitType::getLootableResource(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= lootableResources.size()) {
        return nullptr;
    }
    return &lootableResources[static_cast<std::size_t>(i)];
}

// Reads the stored layout directly, without testing the map or the range. Callers must make sure
// that cellMap is set and that both coordinates lie between 0 and size - 1.
bool UnitType::cellAt(int x, int y) const { return cellMap[static_cast<std::size_t>(x + y * size)]; }

// Tells whether a cell of the footprint is occupied once the unit is turned by facing quarter
// turns. The map itself stays as loaded; the asked cell is turned back to its stored place
// instead. A type without a map throws, so callers test for the map first.
bool UnitType::getCellMapCell(int x, int y, int facing) const {
    if (cellMap == nullptr) {
        throw talvor_runtime_error("cellMap == NULL");
    }
    // Callers walk footprints on the map; a cell outside the square is simply
    // not part of the footprint.
    if (x < 0 || y < 0 || x >= size || y >= size) {
        return false;
    }
    // Coordinates are mirrored with size - 1 to stay inside the square. For size 3 and the asked
    // cell x = 1, y = 0, facing 1 reads the stored cell (2, 1), facing 2 reads (1, 2), facing 3
    // reads (0, 1), and other values read (1, 0) unturned.
    const int last = size - 1;
    switch (facing) {
    case 1:
        return cellAt(last - y, x);
    case 2:
        return cellAt(last - x, last - y);
    case 3:
        return cellAt(y, last - x);
    default:
        return cellAt(x, y);
    }
}

// True when a map exists and has no occupied cell. A type without a map gives false, so false does
// not by itself mean that a map is there.
bool UnitType::hasEmptyCellMap() const {
    if (size <= 0 || cellMap == nullptr) {
        return false;
    }
    const std::size_t cellCount = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    // The search returns the end of the array when no cell is true; the end is computed from size
    // squared, the count loadCellMap allocated.
    return std::find(cellMap.get(), cellMap.get() + cellCount, true) == cellMap.get() + cellCount;
}

Vec2<int> UnitType::getFirstOccupiedCellInCellMap(Vec2<int> position) const {
    if (cellMap == nullptr) {
        return position;
    }
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            if (cellAt(column, row)) {
                return Vec2<int>(position.x + row, position.y + column);
            }
        }
    }
    // A map without an occupied cell gives the position back unchanged, as does a type without a
    // map, so the result alone does not show whether a cell was found.
    return position;
}

namespace {

std::string flagText(bool value) { return value ? "1" : "0"; }

}  // namespace

// Writes the type's figures as one line of text for diagnostics. The member names in the text are
// plain labels, and the parts that may be missing, such as the armour type, the cell map and empty
// list entries, are tested before use.
std::string UnitType::toString() const {
    std::string result = "Unit Name: [" + name + "] id = " + std::to_string(id);
    result += " maxHp = " + std::to_string(maxHp);
    result += " hpRegeneration = " + std::to_string(hpRegeneration);
    result += " maxEp = " + std::to_string(maxEp);
    result += " startEpValue = " + std::to_string(startEpValue);
    result += " startEpPercentage = " + std::to_string(startEpPercentage);
    result += " epRegeneration = " + std::to_string(epRegeneration);
    result += " maxUnitCount = " + std::to_string(maxUnitCount);
    for (int j = 0; j < fieldCount; ++j) {
        result += " fields index = " + std::to_string(j) + " value = " + flagText(fields[j]);
    }
    for (int j = 0; j < pCount; ++j) {
        result += " properties index = " + std::to_string(j) + " value = " + flagText(properties[j]);
    }
    result += " armor = " + std::to_string(armor);
    if (armorType != nullptr) {
        result += " armorType Name: [" + armorType->getName(false) + " id = " + std::to_string(armorType->getId());
    }
    result += " light = " + flagText(light);
    result += " lightColor = " + lightColor.getString();
    result += " multiSelect = " + flagText(multiSelect);
    result += " uniformSelect = " + flagText(uniformSelect);
    result += " commandable = " + flagText(commandable);
    result += " sight = " + std::to_string(sight);
    result += " size = " + std::to_string(size);
    result += " height = " + std::to_string(height);
    result += " rotatedBuildPos = " + Shared::Util::formatFloat(rotatedBuildPos, 6);
    result += " rotationAllowed = " + flagText(rotationAllowed);
    if (cellMap != nullptr) {
        result += " cellMap: [" + std::to_string(size) + "]";
        for (int i = 0; i < size; ++i) {
            for (int j = 0; j < size; ++j) {
                // Here i is the row and j the column, so the arguments are swapped for cellAt,
                // which takes the column first.
                result += " i = " + std::to_string(i) + " j = " + std::to_string(j) +
                          " value = " + flagText(cellAt(j, i));
            }
        }
    }
    // The count includes entries left empty by a failed load, which the loop skips, so it can be
    // higher than the number of skills listed; the commands below behave alike.
    result += " skillTypes: [" + std::to_string(skillTypes.size()) + "]";
    for (std::size_t i = 0; i < skillTypes.size(); ++i) {
        if (skillTypes[i] != nullptr) {
            result += " i = " + std::to_string(i) + " " + skillTypes[i]->toString(false);
        }
    }
    result += " commandTypes: [" + std::to_string(commandTypes.size()) + "]";
    for (std::size_t i = 0; i < commandTypes.size(); ++i) {
        if (commandTypes[i] != nullptr) {
            result += " i = " + std::to_string(i) + " " + commandTypes[i]->toString(false);
        }
    }
    result += " storedResources: [" + std::to_string(storedResources.size()) + "]";
    for (std::size_t i = 0; i < storedResources.size(); ++i) {
        result += " i = " + std::to_string(i) + " " + storedResources[i].getDescription(false);
    }
    result += " levels: [" + std::to_string(levels.size()) + "]";
    for (std::size_t i = 0; i < levels.size(); ++i) {
        result += " i = " + std::to_string(i) + " " + levels[i].getName();
    }
    result += " meetingPoint = " + flagText(meetingPoint);
    // Written as the number of the enumeration value, since the setting has more states than a
    // flag.
    result += " countInVictoryConditions = " + std::to_string(static_cast<int>(countInVictoryConditions));
    return result;
}

}}  // namespace Zorvan::Game

/*
 * Reads an upgrade from its XML file, decides which unit types it affects and writes its panel
 * text. preLoad() sets the name and must come before load(), which builds the file path from it.
 * load() then resolves requirements, costs and effects through the faction type and tech tree, and
 * leaves the stat bonuses to UpgradeTypeBase. The names of units and tags found under the effects
 * drive both isAffected() and the list of affected units in getReqDesc().
 */
#include "types/upgrade_type.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "global/lang.h"
#include "platform/common/file_utils.h"
#include "types/content_loading.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/checksum.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::ensureTrailingSlash;
using Shared::PlatformCommon::extractFileNameFromPath;
using Shared::Util::Checksum;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;

namespace Zorvan { namespace Game {

namespace {

const char *const loadErrorPrefix = "Error loading UpgradeType: ";
const char *const reqDescIndent = "  ";

// The caller passes its own function name and line, since __FUNCTION__ and __LINE__ used in here
// would name this helper. The flag is tested first so that no file name is built while debug
// output is off.
void traceLine(const char *function, int line) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d]\n",
                                 extractFileNameFromPath(__FILE__).c_str(), function, line);
    }
}

// The "name" of every child of listNode, each required to carry childName,
// in name order and each once. Sets hadDuplicate when a name came twice.
std::vector<std::string> sortedNames(const XmlNode *listNode, const std::string &childName, bool &hadDuplicate) {
    // The map does two jobs: it drops repeats and sorts by name, so the result does not depend on
    // the order in the file. Children "b", "a", "b" give "a", "b" and set hadDuplicate.
    std::map<std::string, bool> names;
    hadDuplicate = false;
    const unsigned int count = static_cast<unsigned int>(listNode->getChildCount());
    for (unsigned int i = 0; i < count; ++i) {
        const std::string name = listNode->getChild(childName, i)->getAttribute("name")->getPortableValue();
        hadDuplicate = hadDuplicate || names.count(name) != 0;
        names[name] = true;
    }
    std::vector<std::string> result;
    result.reserve(names.size());
    for (const auto &entry : names) {
        result.push_back(entry.first);
    }
    return result;
}

std::string tagDisplayName(const std::string &tag, bool translated) {
    return translated ? Lang::getInstance().getTechTreeString("TagName_" + tag, tag.c_str()) : tag;
}

}  // namespace

UpgradeType::UpgradeType() = default;

UpgradeType::~UpgradeType() = default;

// Run this on all of a faction's upgrade types before loading the first one: an upgrade may
// require another that is loaded later, and the lookup goes by name.
void UpgradeType::preLoad(const std::string &dir) { name = Shared::Util::extractLastPathComponent(dir); }

void UpgradeType::load(const std::string &dir, const TechTree *techTree, const FactionType *factionType,
                       Checksum *checksum, Checksum *techtreeChecksum, LoadedFileList &loadedFileList,
                       bool validationMode) {
    traceLine(__FUNCTION__, __LINE__);
    showLoadingLine("LogScreenGameLoadingUpgradeType", getName(true));

    std::string currentPath = dir;
    ensureTrailingSlash(currentPath);
    const std::string path = currentPath + name + ".xml";
    // Everything that can fail on the file's content sits inside this block, so a missing element,
    // an unknown unit or a bad cost all surface as one error that names the folder. Exceptions not
    // derived from std::exception pass through unchanged.
    try {
        checksum->addFile(path);
        techtreeChecksum->addFile(path);

        XmlTree xmlTree;
        xmlTree.loadWithSharedTags(path, sharedCommonDataTagMap(techTree->getPath()));
        loadedFileList[path].push_back(std::make_pair(currentPath, currentPath));
        const XmlNode *root = xmlTree.getRootNode();

        image = nullptr;
        cancelImage = nullptr;
        productionTime = root->getChild("time")->getAttribute("value")->getIntValue();
        loadRequirements(root, factionType);
        loadCosts(root, techTree, validationMode);
        loadEffects(root, factionType);
        // Hands the same root element to the base, which reads the bonuses and records the name as
        // upgradename, the key written to saved games.
        UpgradeTypeBase::load(root, name);
    } catch (const std::exception &caught) {
        throw loadingError(loadErrorPrefix, currentPath, caught);
    }
    traceLine(__FUNCTION__, __LINE__);
}

// Both lists follow the same path: collect sorted unique names, warn about repeats, then resolve
// each name to a pointer owned elsewhere. A repeat is a warning and does not stop the load.
// sortedNames() resets hadDuplicate, so the second check does not inherit the result of the first.
void UpgradeType::loadRequirements(const XmlNode *root, const FactionType *factionType) {
    bool hadDuplicate = false;
    const std::vector<std::string> unitNames = sortedNames(root->getChild("unit-requirements"), "unit", hadDuplicate);
    if (hadDuplicate) {
        std::printf("WARNING, upgrade type [%s] has one or more duplicate unit requirements\n", name.c_str());
    }
    for (const std::string &unitName : unitNames) {
        requiredUnits.push_back(factionType->getUnitType(unitName));
    }
    const std::vector<std::string> upgradeNames =
        sortedNames(root->getChild("upgrade-requirements"), "upgrade", hadDuplicate);
    if (hadDuplicate) {
        std::printf("WARNING, upgrade type [%s] has one or more duplicate upgrade requirements\n", name.c_str());
    }
    for (const std::string &upgradeName : upgradeNames) {
        requiredUpgrades.push_back(factionType->getUpgradeType(upgradeName));
    }
}

void UpgradeType::loadCosts(const XmlNode *root, const TechTree *techTree, bool validationMode) {
    const XmlNode *costsNode = root->getChild("resource-requirements");
    const unsigned int count = static_cast<unsigned int>(costsNode->getChildCount());
    // A repeated resource keeps its last amount.
    std::map<std::string, int> amounts;
    bool hadDuplicate = false;
    for (unsigned int i = 0; i < count; ++i) {
        const XmlNode *resourceNode = costsNode->getChild("resource", i);
        const std::string resourceName = resourceNode->getAttribute("name")->getPortableValue();
        hadDuplicate = hadDuplicate || amounts.count(resourceName) != 0;
        amounts[resourceName] = resourceNode->getAttribute("amount")->getIntValue();
    }
    if (hadDuplicate) {
        std::printf("WARNING, upgrade type [%s] has one or more duplicate resource requirements\n", name.c_str());
    }

    // One slot per distinct resource is made up front, and resolved counts the slots filled so
    // far. With three resources of which the second is unknown in validation mode, slots 0 and 1
    // get the first and third, and the final resize cuts the list to 2.
    costs.assign(amounts.size(), Resource());
    std::size_t resolved = 0;
    for (const auto &entry : amounts) {
        try {
            // The type lookup is evaluated before init() runs, so when it throws the slot is
            // untouched and resolved is not advanced; the next resource reuses that slot.
            costs[resolved].init(techTree->getResourceType(entry.first), entry.second);
            ++resolved;
        } catch (const talvor_runtime_error &error) {
            SystemFlags::handleDebug(SystemFlags::debugError,
                                     "In [%s::%s Line: %d] Error [%s]\nFor UpgradeType: %s Cost: %d\n",
                                     extractFileNameFromPath(__FILE__).c_str(), __FUNCTION__, __LINE__, error.what(),
                                     name.c_str(), entry.second);
            // Outside validation mode the error goes on to load(), which wraps it with the folder
            // name.
            if (!validationMode) {
                throw;
            }
        }
    }
    // A cost skipped in validation mode leaves no empty entry behind: every
    // entry of the list names a resource type.
    costs.resize(resolved);
}

void UpgradeType::loadEffects(const XmlNode *root, const FactionType *factionType) {
    const XmlNode *effectsNode = root->getChild("effects");
    // Units are resolved to pointers at once, while tags stay as text and are compared with a unit
    // type's own tags in isAffected(). Both go into sets, so repeats collapse without a warning.
    for (const XmlNode *unitNode : effectsNode->getChildList("unit")) {
        effects.insert(factionType->getUnitType(unitNode->getAttribute("name")->getPortableValue()));
    }
    for (const XmlNode *tagNode : effectsNode->getChildList("tag")) {
        tags.insert(tagNode->getAttribute("name")->getPortableValue());
    }
}

// Direct effects match by address, so the argument must be the faction's own UnitType object and
// not a copy. Tags are the fallback and match by exact text; one shared tag is enough. The
// argument must not be null, because its tags are read when the first test fails.
bool UpgradeType::isAffected(const UnitType *unitType) const {
    if (effects.count(unitType) != 0) {
        return true;
    }
    for (const std::string &tag : unitType->getTags()) {
        if (tags.count(tag) != 0) {
            return true;
        }
    }
    return false;
}

std::string UpgradeType::getName(bool translated) const { return translatedName("UpgradeTypeName_", translated); }

std::string UpgradeType::getReqDesc(bool translated) const {
    Lang &lang = Lang::getInstance();
    const std::string language = translated ? "" : Lang::getDefaultLanguage();
    const bool hasAffected = !effects.empty() || !tags.empty();

    std::string text = ProducibleType::getReqDesc(translated);
    if (hasAffected) {
        text += "\n" + lang.getString("Upgrades", language) + "\n";
    }
    // The bonus text ends with a line break when it has content, so the heading of the affected
    // units starts on its own line.
    text += getDesc(translated);
    if (hasAffected) {
        text += lang.getString("AffectedUnits", language) + "\n";
        // Ordered by what the player reads, whatever language the text is in.
        std::vector<std::pair<std::string, const UnitType *>> units;
        units.reserve(effects.size());
        for (const UnitType *unitType : effects) {
            units.emplace_back(unitType->getName(true), unitType);
        }
        std::stable_sort(units.begin(), units.end(),
                  [](const std::pair<std::string, const UnitType *> &a,
                     const std::pair<std::string, const UnitType *> &b) { return a.first < b.first; });
        for (const auto &unit : units) {
            text += reqDescIndent + unit.second->getName(translated) + "\n";
        }
        const std::string tagLabel = lang.getString("TagDesc", language);
        // Tags come out in the order of their raw text, not of the name displayed.
        for (const std::string &tag : tags) {
            text += reqDescIndent + tagLabel + " " + tagDisplayName(tag, translated) + "\n";
        }
    }
    return text;
}

}}  // namespace Zorvan::Game

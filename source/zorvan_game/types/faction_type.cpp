/*
 * Builds a faction type from its folder and answers questions about it during a match. Loading
 * first finds the faction's XML file, following links into other tech trees, then creates all unit
 * and upgrade types by name, and only then loads their details, so that they can refer to one
 * another. Starting units, resources, music, health bar and AI hints come last from the faction's
 * own XML. The lookups hand out pointers into lists whose size is fixed by then. The check methods
 * read the finished type and return their findings as texts.
 */
#include "types/faction_type.h"

#include <cstdio>
#include <memory>
#include <set>

#include "facilities/content_file_path.h"
#include "facilities/game_util.h"
#include "global/lang.h"
#include "global/logger.h"
#include "graphics/particle_element.h"
#include "graphics/renderer.h"
#include "graphics/renderer_interface.h"
#include "graphics/texture2d.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "sound/static_sound.h"
#include "sound/str_sound.h"
#include "type_instances/resource.h"
#include "types/attack_command_type.h"
#include "types/attack_skill_type.h"
#include "types/build_command_type.h"
#include "types/content_loading.h"
#include "types/harvest_command_type.h"
#include "types/morph_command_type.h"
#include "types/morph_skill_type.h"
#include "types/produce_command_type.h"
#include "types/produce_skill_type.h"
#include "types/repair_command_type.h"
#include "types/resource_type.h"
#include "types/skill_type.h"
#include "types/sound_bit_rate.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "types/upgrade_command_type.h"
#include "types/upgrade_skill_type.h"
#include "types/upgrade_type.h"
#include "util/formatted_text.h"
#include "util/path_component.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::ensureTrailingSlash;
using Shared::PlatformCommon::extractFileNameFromPath;
using Shared::PlatformCommon::findFoldersInPath;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;
using Shared::Util::formatText;

namespace Zorvan { namespace Game {

namespace {

// Compared in its display form with the last part of the faction path. A match turns the type into
// an observer, which has no faction file to read.
const char *const observerFactionName = "*Observer*";

// Tested before the longer log calls, so that their file names and other arguments are not built
// while the system log is off.
bool systemLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

void logTrace(const char *function, int line) {
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d]\n",
                                 extractFileNameFromPath(__FILE__).c_str(), function, line);
    }
}

// Unlike logTrace, this hands the message on without looking at the system log flag, since errors
// go to a log type of their own.
void logError(const char *function, int line, const std::string &message) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n",
                             extractFileNameFromPath(__FILE__).c_str(), function, line, message.c_str());
}

// The error a load step raises for what it caught: the step's prefix, the
// faction folder, the separator and the caught text. A program error keeps
// its own choice of stack trace; anything else gets one.
talvor_runtime_error stepError(const std::string &prefix, const std::string &factionPath,
                               const std::string &separator, const std::exception &caught) {
    // The pointer form of dynamic_cast gives null for a different exception type, such as
    // std::bad_alloc, instead of throwing. In that case noStackTrace stays false.
    const talvor_runtime_error *programError = dynamic_cast<const talvor_runtime_error *>(&caught);
    const bool noStackTrace = programError != nullptr && !programError->wantStackTrace();
    return talvor_runtime_error(prefix + factionPath + separator + caught.what(), noStackTrace);
}

const Shared::Xml::XmlAttribute *attribute(const XmlNode *node, const char *name) {
    return node->getAttribute(name);
}

std::string portableAttribute(const XmlNode *node, const char *name) {
    return attribute(node, name)->getPortableValue();
}

// Files are keyed by path, and each use adds a pair of the file that asked for it and the value it
// asked with. A path used twice therefore keeps both entries instead of replacing the first.
void recordLoadedFile(LoadedFileList &loadedFileList, const std::string &path, const std::string &source,
                      const std::string &value) {
    loadedFileList[path].push_back(std::make_pair(source, value));
}

// The trace a failed name lookup prints before it fails, so that a content
// author sees which names the faction does have.
template <class NamedTypes>
void printLookupTrace(const char *function, int line, const std::string &soughtName, const NamedTypes &types) {
    // The trace goes to standard output in any case and to the system log only when that is on. It
    // runs just before a lookup throws, so its cost of one or two lines per type falls on failures
    // alone.
    const std::string file = extractFileNameFromPath(__FILE__);
    std::printf("In [%s::%s Line: %d] scanning [%s] size = %zu\n", file.c_str(), function, line,
                soughtName.c_str(), types.size());
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] scanning [%s] size = %d\n",
                                 file.c_str(), function, line, soughtName.c_str(), static_cast<int>(types.size()));
    }
    for (std::size_t i = 0; i < types.size(); ++i) {
        const std::string typeName = types[i].getName(false);
        std::printf("In [%s::%s Line: %d] scanning [%s] idx = %d [%s]\n", file.c_str(), function, line,
                    soughtName.c_str(), static_cast<int>(i), typeName.c_str());
        if (systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] scanning [%s] idx = %d [%s]\n",
                                     file.c_str(), function, line, soughtName.c_str(), static_cast<int>(i),
                                     typeName.c_str());
        }
    }
}

std::string joinTreeNames(const std::vector<std::string> &treeNames) {
    std::string text;
    for (const std::string &treeName : treeNames) {
        // The empty text marks the first name, which gets no arrow. The names a, b and a become
        // "[a] -> [b] -> [a]".
        text += (text.empty() ? "[" : " -> [") + treeName + "]";
    }
    return text;
}

}  // namespace

FactionType::FactionType() = default;

// The music stream belongs to this object since loadMusic released it from its unique_ptr.
// Deleting it is harmless when there is none, because the pointer is then null.
FactionType::~FactionType() {
    // The health-bar textures belong to the renderer's game scope.
    delete music;
    music = nullptr;
}

// The untranslated form is the one used as a key: lookups, folder paths and error texts depend on
// it. The translated form is for display and falls back to the same name when the tech tree has no
// text for it.
std::string FactionType::getName(bool translated) const {
    if (!translated) {
        return name;
    }
    return Lang::getInstance().getTechTreeString("FactionName_" + name, name.c_str());
}

int FactionType::getUnitTypeCount() const { return static_cast<int>(unitTypes.size()); }
int FactionType::getUpgradeTypeCount() const { return static_cast<int>(upgradeTypes.size()); }
int FactionType::getStartingResourceCount() const { return static_cast<int>(startingResources.size()); }

// Indexes follow the order in which the unit folders were found. The returned pointer stays good
// for the life of the faction type, because the list is not resized after preLoadTypes.
const UnitType *FactionType::getUnitType(int i) const {
    if (i < 0 || i >= getUnitTypeCount()) {
        throw talvor_runtime_error("Unit type index out of range: " + std::to_string(i) + " in faction type [" +
                                   name + "]");
    }
    return &unitTypes[static_cast<std::size_t>(i)];
}

const UnitType *FactionType::findUnitTypeById(int id) const {
    // A unit type takes its place as its id when loaded (0 before), so no
    // id is negative and a type at its id's place is the first of that id.
    // Every order names a unit type (most of them their unit's own), once
    // when it is queued and once when it is applied.
    if (id < 0) {
        return nullptr;
    }
    const std::size_t place = static_cast<std::size_t>(id);
    // The id has to be compared as well as the place. While loading is under way, place 3 may
    // still hold a type with id 0, and returning it for id 3 would hand out a type that is not
    // ready.
    if (place < unitTypes.size() && unitTypes[place].getId() == id) {
        return &unitTypes[place];
    }
    // Reached when the place does not hold the id asked for. The search then gives the first type
    // with that id, or null if there is none; unlike the lookups by name, this one does not throw.
    for (const UnitType &unitType : unitTypes) {
        if (unitType.getId() == id) {
            return &unitType;
        }
    }
    return nullptr;
}

// Indexes follow the order of the upgrade folders. As with unit types, the pointer leads into a
// list that keeps its size after preLoadTypes.
const UpgradeType *FactionType::getUpgradeType(int i) const {
    if (i < 0 || i >= getUpgradeTypeCount()) {
        throw talvor_runtime_error("Upgrade type index out of range: " + std::to_string(i) + " in faction type [" +
                                   name + "]");
    }
    return &upgradeTypes[static_cast<std::size_t>(i)];
}

// Uses the name index filled by preLoadTypes, so it already works while the unit types are still
// being loaded. A name that is missing is a content error: the known names are printed first, then
// the error is raised, so callers need not test for null.
const UnitType *FactionType::getUnitType(const std::string &unitTypeName) const {
    const auto found = unitTypeIndexByName.find(unitTypeName);
    if (found != unitTypeIndexByName.end()) {
        return &unitTypes[found->second];
    }
    printLookupTrace(__FUNCTION__, __LINE__, unitTypeName, unitTypes);
    throw talvor_runtime_error("Unit type not found: [" + unitTypeName + "] in faction type [" + name + "]", true);
}

const UpgradeType *FactionType::getUpgradeType(const std::string &upgradeTypeName) const {
    // A plain scan in folder order, with no index as the unit types have. It too works from
    // preLoadTypes on, since only the names are needed.
    for (const UpgradeType &upgradeType : upgradeTypes) {
        if (upgradeType.getName(false) == upgradeTypeName) {
            return &upgradeType;
        }
    }
    printLookupTrace(__FUNCTION__, __LINE__, upgradeTypeName, upgradeTypes);
    throw talvor_runtime_error("Upgrade type not found: [" + upgradeTypeName + "] in faction type [" + name + "]",
                               true);
}

const UnitType *FactionType::getStartingUnit(int i) const {
    // The checked access raises std::out_of_range for a bad index. A negative one is covered as
    // well, because the cast turns it into a huge unsigned number.
    return startingUnits.at(static_cast<std::size_t>(i)).first;
}

int FactionType::getStartingUnitAmount(int i) const {
    return startingUnits.at(static_cast<std::size_t>(i)).second;
}

const Resource *FactionType::getStartingResource(int i) const {
    // The pointer leads into the list of starting resources, so it is good only while that list
    // does not grow, which is the case once loading has finished.
    return &startingResources.at(static_cast<std::size_t>(i));
}

// Compares the type pointers, so the argument must be the same object that the tech tree gave out
// during loading. The first matching entry decides, and a resource that is not listed counts as 0.
int FactionType::getStartingResourceAmount(const ResourceType *resourceType) const {
    for (const Resource &resource : startingResources) {
        if (resource.getType() == resourceType) {
            return resource.getAmount();
        }
    }
    return 0;
}

bool FactionType::usesResourceType(const ResourceType *resourceType) const {
    if (resourceType == nullptr) {
        return false;
    }
    // Compared by name and not by address, so a resource type object other than the one the units
    // point at still matches if it is called the same.
    const std::string resourceName = resourceType->getName(false);
    for (const UnitType &unitType : unitTypes) {
        for (int i = 0; i < unitType.getCostCount(); ++i) {
            const Resource *cost = unitType.getCost(i);
            if (cost != nullptr && cost->getType() != nullptr && cost->getType()->getName(false) == resourceName) {
                return true;
            }
        }
        for (int i = 0; i < unitType.getCommandTypeCount(); ++i) {
            // The cast gives null both for an empty command and for a command of another class, so
            // one test passes over both.
            const HarvestCommandType *harvest = dynamic_cast<const HarvestCommandType *>(unitType.getCommandType(i));
            if (harvest == nullptr) {
                continue;
            }
            for (int j = 0; j < harvest->getHarvestedResourceCount(); ++j) {
                const ResourceType *harvested = harvest->getHarvestedResource(j);
                if (harvested != nullptr && harvested->getName(false) == resourceName) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Drops the pixel data of the meeting point images and leaves the texture objects in place. Unit
// types without such an image are passed over.
void FactionType::deletePixels() {
    for (UnitType &unitType : unitTypes) {
        if (unitType.getMeetingPointImage() != nullptr) {
            unitType.getMeetingPointImage()->deletePixels();
        }
    }
}

int FactionType::getAIBehaviorStaticValue(int category) const {
    // Looked up with find, since indexing a map would add an entry and is not possible in a const
    // method. A missing category gives a marker value, which callers can tell from a configured
    // number.
    const auto found = aiBehaviorStaticValues.find(category);
    return found == aiBehaviorStaticValues.end() ? aiBehaviorStaticValueNotSet : found->second;
}

const FactionType::UnitTypeAmounts &FactionType::getAIBehaviorUnits(AIBehaviorUnitCategory category) const {
    // One empty list that lives as long as the program, so the reference returned for a category
    // without units does not dangle.
    static const UnitTypeAmounts none;
    const auto found = aiBehaviorUnits.find(category);
    return found == aiBehaviorUnits.end() ? none : found->second;
}

const std::vector<const UpgradeType *> &FactionType::getAIBehaviorUpgrades() const { return aiBehaviorUpgrades; }

// ---------------------------------------------------------------------------
// Loading

void FactionType::load(const std::string &factionName, const TechTree *techTree, Shared::Util::Checksum *checksum,
                       Shared::Util::Checksum *techtreeChecksum, LoadedFileList &loadedFileList,
                       bool validationMode) {
    logTrace(__FUNCTION__, __LINE__);
    // The lists below are made once; a second load would move the types that
    // other types already point at.
    if (!name.empty()) {
        // The name doubles as the mark of a finished or begun load. It is set while the faction
        // file is being found, so an object whose load failed after that point refuses another
        // attempt as well.
        throw talvor_runtime_error("Faction type [" + name + "] is loaded already");
    }
    // The name becomes a folder of the tech tree (and of linked tech trees),
    // and it may come from a peer's game settings.
    if (!Shared::Util::isSafePathComponent(factionName)) {
        throw talvor_runtime_error("Faction name [" + factionName + "] is not a single folder name", true);
    }

    // This copy changes when the faction is a link: resolveFactionFile leaves the path of the tree
    // where the real faction file was found. The unit types are then loaded with that path, while
    // techTree remains the tree the game chose.
    std::string techTreePath = techTree->getPath();
    std::string factionPath;
    // Holds the parsed file until load returns. The root node read further down belongs to it, so
    // it must not be released before the last section has been read.
    std::unique_ptr<XmlTree> factionTree;
    const std::string factionFile =
        resolveFactionFile(factionName, techTree, techTreePath, factionPath, loadedFileList, factionTree);

    showLoadingLine("LogScreenGameLoadingFactionType", name);
    // An observer has no file and factionTree is still null here, so going on would dereference
    // it. Its lists stay empty and its other fields keep their defaults.
    if (personalityType == fptObserver) {
        return;
    }

    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "Loading faction [%s] currentPath [%s]\n",
                                 factionFile.c_str(), factionPath.c_str());
    }
    // Either checksum may be null, and each is fed on its own. For a linked faction the file added
    // is the one at the end of the links, because that is the path returned.
    if (checksum != nullptr) {
        checksum->addFile(factionFile);
    }
    if (techtreeChecksum != nullptr) {
        techtreeChecksum->addFile(factionFile);
    }

    // The order matters. All types must exist under their names before any is loaded, because a
    // unit's commands may name a unit or upgrade whose own turn comes later. With the types in
    // place, such a reference can take a pointer at once.
    preLoadTypes(factionPath);
    loadUnitTypes(factionPath, techTreePath, techTree, checksum, techtreeChecksum, loadedFileList, validationMode);
    loadUpgradeTypes(factionPath, techTree, checksum, techtreeChecksum, loadedFileList, validationMode);

    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "Loading faction xml [%s]\n", factionFile.c_str());
    }
    const XmlNode *rootNode = factionTree->getRootNode();

    // The sections from here on use what is already loaded: starting units and AI lists look up
    // types by name. The nodes for resources, units and music are required, while those for
    // particles, health bar and AI are read only when present.
    loadStartingResources(rootNode, techTree, validationMode);
    loadStartingUnits(rootNode);
    loadMusic(rootNode, factionPath, factionFile, loadedFileList);
    if (rootNode->hasChildInChain("flat-particle-positions")) {
        flatParticlePositions = getChildInChain(rootNode, "flat-particle-positions")->getAttribute("value")->getBoolValue();
    }
    if (rootNode->hasChildInChain("healthbar")) {
        loadHealthBar(getChildInChain(rootNode, "healthbar"), factionPath, factionFile, loadedFileList);
    }
    if (rootNode->hasChildInChain("ai-behavior")) {
        loadAIBehavior(getChildInChain(rootNode, "ai-behavior"));
    }
    logTrace(__FUNCTION__, __LINE__);
}

std::string FactionType::resolveFactionFile(const std::string &factionName, const TechTree *techTree,
                                            std::string &techTreePath, std::string &factionPath,
                                            LoadedFileList &loadedFileList, std::unique_ptr<XmlTree> &factionTree) {
    // Each link moves to another tech tree; a tree met twice means the links
    // go round in a circle.
    std::vector<std::string> treeNames(1, techTree->getName(false));
    // Paths are compared as text, so each one gets its trailing slash before it is stored or
    // looked up. Otherwise "trees/a" and "trees/a/" would pass as two trees and a loop would be
    // noticed later or not at all.
    std::set<std::string> visitedTreePaths;
    for (;;) {
        ensureTrailingSlash(techTreePath);
        visitedTreePaths.insert(techTreePath);
        factionPath = techTreePath + "factions/" + factionName;
        ensureTrailingSlash(factionPath);
        // Set before the file is opened, so that the errors raised below can already name the
        // faction. Each round gives the same name, since a link changes the tree and not the
        // faction.
        name = Shared::Util::extractLastPathComponent(factionPath);

        if (name == formatNameForDisplay(observerFactionName)) {
            personalityType = fptObserver;
            // The empty path and the untouched factionTree go together. The caller tells this case
            // by the personality type, not by the path.
            return std::string();
        }

        const std::string factionFile = factionPath + factionName + ".xml";
        std::string linkedTreeName;
        {
            auto tree = std::make_unique<XmlTree>(XmlTree::rapidXmlEngine);
            // Read with the tags of the tree the file lies in, so after a link the shared data
            // comes from the linked tree.
            tree->loadWithSharedTags(factionFile, sharedCommonDataTagMap(techTreePath));
            if (tree->getRootNode()->getName() != "link") {
                recordLoadedFile(loadedFileList, factionFile, factionPath, factionPath);
                // Passes the parsed tree to the caller, so the faction file is not parsed a second
                // time when its sections are read after the units.
                factionTree = std::move(tree);
                return factionFile;
            }
            // A link names its tree with the built-in placeholders alone, as
            // it always has: read again that way (a link is a few bytes).
            tree.reset();
            XmlTree xmlTree(XmlTree::rapidXmlEngine);
            xmlTree.load(factionFile, Shared::Util::Properties::buildTagReplacementMap());
            const XmlNode *rootNode = xmlTree.getRootNode();
            if (systemLogOn()) {
                SystemFlags::handleDebug(SystemFlags::debugSystem, "Faction [%s] is a linked faction\n",
                                         name.c_str());
            }
            isLinked = true;
            linkedTreeName = portableAttribute(rootNode->getChild("techtree"), "name");
        }

        // The linked name becomes a folder name like the faction's own.
        std::string linkedTreePath;
        // A name that is not a plain folder name is not looked up at all. The path stays empty and
        // the case ends in the same error as an unknown tree.
        if (Shared::Util::isSafePathComponent(linkedTreeName)) {
            linkedTreePath = techTree->findPath(linkedTreeName);
        }
        if (linkedTreePath.empty()) {
            throw talvor_runtime_error("linked tech tree [" + linkedTreeName + "] not found for faction [" + name +
                                           "]",
                                       true);
        }
        ensureTrailingSlash(linkedTreePath);
        treeNames.push_back(linkedTreeName);
        // Tested after the name was added, so that the message shows the closing step. If tree a
        // links to b and b back to a, the text ends in "[a] -> [b] -> [a]".
        if (visitedTreePaths.count(linkedTreePath) != 0) {
            throw talvor_runtime_error("the links of faction [" + name + "] go round in a loop through the tech trees " +
                                           joinTreeNames(treeNames),
                                       true);
        }

        const std::string linkedFactionPath = linkedTreePath + "factions/" + factionName + "/";
        // Both ends of the link are recorded, the file it leads to and the link file itself, since
        // the faction depends on the two of them.
        recordLoadedFile(loadedFileList, linkedFactionPath + factionName + ".xml", linkedFactionPath,
                         linkedFactionPath);
        recordLoadedFile(loadedFileList, factionFile, factionPath, factionPath);
        // The next round starts from the linked tree. It may find a further link there; the loop
        // ends with a real faction file, an observer or an error, as no tree is entered twice.
        techTreePath = linkedTreePath;
        if (systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "techTreePath [%s] techTreeName [%s]\n",
                                     techTreePath.c_str(), linkedTreeName.c_str());
        }
    }
}

void FactionType::preLoadTypes(const std::string &factionPath) {
    std::vector<std::string> unitFolders;
    findFoldersInPath(factionPath + "units/", unitFolders, false);
    // Made once with the final count: the unit types can be neither copied
    // nor moved, and other types point into this list from now on.
    unitTypes = std::vector<UnitType>(unitFolders.size());
    // The index stores positions in unitTypes, so it is rebuilt together with that list and must
    // not outlive a change of it.
    unitTypeIndexByName.clear();
    unitTypeIndexByName.reserve(unitFolders.size());
    for (std::size_t i = 0; i < unitFolders.size(); ++i) {
        unitTypes[i].preLoad(factionPath + "units/" + unitFolders[i]);
        // The key is the name the unit type gave itself in preLoad. If two were equal, emplace
        // would keep the first position and ignore the second.
        unitTypeIndexByName.emplace(unitTypes[i].getName(false), i);
        pumpLoadingEvents();
    }

    std::vector<std::string> upgradeFolders;
    findFoldersInPath(factionPath + "upgrades/", upgradeFolders, false);
    // Made in one go for the same reason as the unit types: commands and requirements keep
    // pointers to upgrade types, which growth of the list would invalidate.
    upgradeTypes = std::vector<UpgradeType>(upgradeFolders.size());
    for (std::size_t i = 0; i < upgradeFolders.size(); ++i) {
        upgradeTypes[i].preLoad(factionPath + "upgrades/" + upgradeFolders[i]);
        pumpLoadingEvents();
    }
}

void FactionType::loadUnitTypes(const std::string &factionPath, const std::string &techTreePath,
                                const TechTree *techTree, Shared::Util::Checksum *checksum,
                                Shared::Util::Checksum *techtreeChecksum, LoadedFileList &loadedFileList,
                                bool validationMode) {
    try {
        Logger &logger = Logger::getInstance();
        const int startProgress = logger.getProgress();
        // Replaced by 1 when the tech tree reports no faction types, since the progress below is
        // divided by it.
        const double factionCount = techTree->getTypeCount() > 0 ? techTree->getTypeCount() : 1;
        for (std::size_t i = 0; i < unitTypes.size(); ++i) {
            UnitType &unitType = unitTypes[i];
            try {
                // The position is handed over as the unit type's id, which is what lets
                // findUnitTypeById go straight to the place. Changing the order between
                // preLoadTypes and this loop would break that.
                unitType.loaddd(static_cast<int>(i), factionPath + "units/" + unitType.getName(false), techTree,
                                techTreePath, this, checksum, techtreeChecksum, loadedFileList, validationMode);
            } catch (const talvor_runtime_error &error) {
                // In validation mode a broken unit type is logged and the next one is tried, so
                // that one run can report several errors. Only the program's own error type is
                // handled here; another exception goes to the outer handler and ends the load in
                // both modes.
                if (!validationMode) {
                    throw;
                }
                logError(__FUNCTION__, __LINE__, error.what());
                continue;
            }
            // Each faction gets an equal share of 100, and each unit type an equal part of that
            // share. Starting at 10 with 2 factions and 4 unit types, the first sets 10 + 100 * 1
            // / 4 / 2 = 22.5, cut to 22, and the last sets 60.
            logger.setProgress(static_cast<int>(startProgress + 100.0 * static_cast<double>(i + 1) /
                                                                    static_cast<double>(unitTypes.size()) /
                                                                    factionCount));
            pumpLoadingEvents();
        }
    } catch (const std::exception &error) {
        logError(__FUNCTION__, __LINE__, error.what());
        // Wraps the cause with the faction folder, so that the message tells which faction failed
        // as well as why. The cause's own choice about a stack trace is kept.
        throw stepError("Error loading units: ", factionPath, "\nMessage: ", error);
    }
}

// Runs after the unit types, and an upgrade can still refer to any of them by name. The two levels
// of handlers split the work as in loadUnitTypes: the inner one lets validation go on, the outer
// one adds the folder to the message.
void FactionType::loadUpgradeTypes(const std::string &factionPath, const TechTree *techTree,
                                   Shared::Util::Checksum *checksum, Shared::Util::Checksum *techtreeChecksum,
                                   LoadedFileList &loadedFileList, bool validationMode) {
    try {
        for (UpgradeType &upgradeType : upgradeTypes) {
            try {
                upgradeType.load(factionPath + "upgrades/" + upgradeType.getName(false), techTree, this, checksum,
                                 techtreeChecksum, loadedFileList, validationMode);
            } catch (const talvor_runtime_error &error) {
                if (!validationMode) {
                    throw;
                }
                logError(__FUNCTION__, __LINE__, error.what());
            }
            pumpLoadingEvents();
        }
    } catch (const std::exception &error) {
        logError(__FUNCTION__, __LINE__, error.what());
        throw talvor_runtime_error(std::string("Error loading upgrades: ") + factionPath + "\n" + error.what());
    }
}

void FactionType::loadStartingResources(const XmlNode *rootNode, const TechTree *techTree, bool validationMode) {
    const XmlNode *listNode = rootNode->getChild("starting-resources");
    const unsigned int count = static_cast<unsigned int>(listNode->getChildCount());
    startingResources.reserve(count);
    for (unsigned int j = 0; j < count; ++j) {
        const XmlNode *resourceNode = listNode->getChild("resource", j);
        // Name and amount are read outside the try block, so a failure to read them stops the load
        // even in validation mode. Only an unknown resource or a failed init can be passed over.
        const std::string resourceName = portableAttribute(resourceNode, "name");
        const int amount = attribute(resourceNode, "amount")->getIntValue();
        try {
            Resource resource;
            resource.init(techTree->getResourceType(resourceName), amount);
            // Added only after init succeeded. The entry holds the type found in the tech tree,
            // which getStartingResourceAmount later compares by address.
            startingResources.push_back(resource);
        } catch (const talvor_runtime_error &error) {
            if (!validationMode) {
                throw;
            }
            // Passed over without an entry, so that no starting resource
            // without a type reaches the faction.
            SystemFlags::handleDebug(SystemFlags::debugError,
                                     "In [%s::%s Line: %d] Error [%s]\nFor FactionType: %s for StartResource: %s\n",
                                     extractFileNameFromPath(__FILE__).c_str(), __FUNCTION__, __LINE__, error.what(),
                                     name.c_str(), resourceName.c_str());
        }
        pumpLoadingEvents();
    }
}

// Has no lenient path for validation: an unknown unit name raises the error of getUnitType in both
// modes. The names can be resolved here because preLoadTypes has created the types.
void FactionType::loadStartingUnits(const XmlNode *rootNode) {
    const XmlNode *listNode = rootNode->getChild("starting-units");
    const unsigned int count = static_cast<unsigned int>(listNode->getChildCount());
    for (unsigned int j = 0; j < count; ++j) {
        const XmlNode *unitNode = listNode->getChild("unit", j);
        const std::string unitName = portableAttribute(unitNode, "name");
        const int amount = attribute(unitNode, "amount")->getIntValue();
        // Each node becomes an entry of its own, so a unit named twice with amounts 1 and 2 gives
        // two entries and not one of 3. The pointer leads into unitTypes.
        startingUnits.push_back(PairPUnitTypeInt(getUnitType(unitName), amount));
        pumpLoadingEvents();
    }
}

void FactionType::loadMusic(const XmlNode *rootNode, const std::string &factionPath, const std::string &factionFile,
                            LoadedFileList &loadedFileList) {
    const XmlNode *musicNode = rootNode->getChild("music");
    // The path is read only when music is switched on, so content without music can leave it out.
    // The music pointer then stays null, which checkFactionContent allows for.
    if (!attribute(musicNode, "value")->getBoolValue()) {
        return;
    }
    const Shared::Xml::XmlAttribute *pathAttribute = attribute(musicNode, "path");
    const std::string musicPath = contentFilePath(*pathAttribute, factionPath);
    // The unique_ptr keeps the stream until it has been opened. If open throws, the stream is
    // freed and music stays null; after release the destructor takes over.
    std::unique_ptr<Shared::Sound::StrSound> stream(new Shared::Sound::StrSound());
    stream->open(musicPath);
    music = stream.release();
    // The value recorded is the path as written in the XML, while the key is the resolved one, so
    // the entry shows how the file was asked for.
    recordLoadedFile(loadedFileList, musicPath, factionFile, pathAttribute->getValue());
}

// Returns null when there is no renderer, or when it gives no texture. The file is recorded even
// then, so the list of used files does not depend on whether graphics are running. The renderer
// owns the texture, and callers must not delete it.
Shared::Graphics::Texture2D *FactionType::loadHealthBarTexture(const XmlNode *textureNode,
                                                              const std::string &factionPath,
                                                              const std::string &factionFile,
                                                              LoadedFileList &loadedFileList) {
    const Shared::Xml::XmlAttribute *pathAttribute = attribute(textureNode, "path");
    const std::string texturePath = contentFilePath(*pathAttribute, factionPath);
    Shared::Graphics::RendererInterface *renderer = Renderer::getLoaderInterface();
    Shared::Graphics::Texture2D *texture =
        renderer != nullptr ? renderer->newTexture2D(Shared::Graphics::rsGame) : nullptr;
    if (texture != nullptr) {
        texture->load(texturePath);
    }
    recordLoadedFile(loadedFileList, texturePath, factionFile, pathAttribute->getValue());
    return texture;
}

// Each setting is optional and keeps its earlier value when its node is absent, so content can
// change one part of the health bar alone.
void FactionType::loadHealthBar(const XmlNode *healthBarNode, const std::string &factionPath,
                                const std::string &factionFile, LoadedFileList &loadedFileList) {
    if (healthBarNode->hasChildInChain("height")) {
        healthBarHeight = getChildInChain(healthBarNode, "height")->getAttribute("value")->getFloatValue();
    }
    if (healthBarNode->hasChildInChain("thickness")) {
        healthBarThickness = getChildInChain(healthBarNode, "thickness")->getAttribute("value")->getFloatValueInRange(0, 1);
    }
    if (healthBarNode->hasChildInChain("visible")) {
        // Joined with the flags already set and not assigned, so the text can add visibility cases
        // but not take one away.
        healthBarVisible |= healthBarVisibilityFromText(getChildInChain(healthBarNode, "visible")->getAttribute("value")->getValue());
    }
    if (healthBarNode->hasChildInChain("borderTexture")) {
        const XmlNode *textureNode = getChildInChain(healthBarNode, "borderTexture");
        healthBarBorderTextureEnabled = attribute(textureNode, "enabled")->getBoolValue();
        // The enabled flag is read whenever the node exists, but a texture is loaded only if there
        // is a path too. Enabled without a path is thus a valid state, in which the flag is true
        // and the texture pointer null.
        if (healthBarBorderTextureEnabled && textureNode->hasAttribute("path")) {
            healthBarTexture = loadHealthBarTexture(textureNode, factionPath, factionFile, loadedFileList);
        }
    }
    if (healthBarNode->hasChildInChain("backgroundTexture")) {
        const XmlNode *textureNode = getChildInChain(healthBarNode, "backgroundTexture");
        // Follows the same rule as the border: a disabled background loads nothing, even if it
        // names a file.
        healthBarBackgroundTextureEnabled = attribute(textureNode, "enabled")->getBoolValue();
        if (healthBarBackgroundTextureEnabled && textureNode->hasAttribute("path")) {
            healthBarBackgroundTexture = loadHealthBarTexture(textureNode, factionPath, factionFile, loadedFileList);
        }
    }
    if (healthBarNode->hasChildInChain("lineBorder")) {
        healthBarLineBorder = getChildInChain(healthBarNode, "lineBorder")->getAttribute("enabled")->getBoolValue();
    }
}

void FactionType::loadAIBehavior(const XmlNode *aiNode) {
    // An attribute form of one static value. It is stored in the same map as the list below, so a
    // list entry with the same number, read later, replaces it.
    if (aiNode->hasAttribute("min-static-resource-count")) {
        aiBehaviorStaticValues[aibsvcMinStaticResourceCount] =
            attribute(aiNode, "min-static-resource-count")->getIntValue();
    }
    if (aiNode->hasChildInChain("static-values")) {
        const XmlNode *listNode = getChildInChain(aiNode, "static-values");
        const unsigned int count = static_cast<unsigned int>(listNode->getChildCount());
        for (unsigned int j = 0; j < count; ++j) {
            const XmlNode *staticNode = listNode->getChild("static", j);
            // An entry names its value either by number or by name. The number wins when both are
            // given, and the name is then not looked at.
            const int number = staticNode->hasAttribute("type")
                                   ? attribute(staticNode, "type")->getIntValue()
                                   : aiBehaviorStaticValueFromName(attribute(staticNode, "type-name")->getValue());
            aiBehaviorStaticValues[number] = attribute(staticNode, "value")->getIntValue();
        }
    }
    // Each list goes under its own category, and an absent one is simply skipped. The names are
    // looked up among this faction's types, which is why AI hints are read after the types exist.
    loadAIBehaviorUnits(aiNode, "worker-units", aibcWorkerUnits);
    loadAIBehaviorUnits(aiNode, "warrior-units", aibcWarriorUnits);
    loadAIBehaviorUnits(aiNode, "resource-producer-units", aibcResourceProducerUnits);
    loadAIBehaviorUnits(aiNode, "building-units", aibcBuildingUnits);
    if (aiNode->hasChildInChain("upgrades")) {
        const XmlNode *listNode = getChildInChain(aiNode, "upgrades");
        const unsigned int count = static_cast<unsigned int>(listNode->getChildCount());
        for (unsigned int j = 0; j < count; ++j) {
            // An unknown upgrade name raises an error and ends the load. The order of the content
            // is kept in the list.
            aiBehaviorUpgrades.push_back(getUpgradeType(portableAttribute(listNode->getChild("upgrade", j), "name")));
        }
    }
}

void FactionType::loadAIBehaviorUnits(const XmlNode *aiNode, const std::string &listName,
                                      AIBehaviorUnitCategory category) {
    if (!aiNode->hasChildInChain(listName)) {
        return;
    }
    const XmlNode *listNode = getChildInChain(aiNode, listName);
    const unsigned int count = static_cast<unsigned int>(listNode->getChildCount());
    // Left before the map is touched, so an empty list adds no category. getAIBehaviorUnits then
    // answers with its shared empty list, the same as for a list that is absent.
    if (count == 0) {
        return;
    }
    // Indexing creates the category on first use. The reference stays good during the loop,
    // because nothing else is added to the map meanwhile.
    UnitTypeAmounts &units = aiBehaviorUnits[category];
    for (unsigned int j = 0; j < count; ++j) {
        const XmlNode *unitNode = listNode->getChild("unit", j);
        const std::string unitName = portableAttribute(unitNode, "name");
        const int minimum = attribute(unitNode, "minimum")->getIntValue();
        units.push_back(PairPUnitTypeInt(getUnitType(unitName), minimum));
    }
}

// ---------------------------------------------------------------------------
// Content checks

namespace {

// A command's class promises its type; the factory keeps the two together,
// so a mismatch is a broken program, not a content finding.
template <class Concrete>
const Concrete *commandOfClass(const CommandType *commandType, const char *guardText) {
    // For callers that have already checked the command class and are about to dereference the
    // result. The guard text only names the failed cast, and no finding is added to the list.
    const Concrete *concrete = dynamic_cast<const Concrete *>(commandType);
    if (concrete == nullptr) {
        throw talvor_runtime_error(guardText);
    }
    return concrete;
}

// The skill whose speed divides a command's production time: the produce,
// upgrade or morph skill; null for other commands.
const SkillType *timedSkillOf(const CommandType *commandType) {
    // The casts are tried one after another and the first that fits decides. The result can be
    // null even for these commands if they have no skill, so callers have to test it.
    if (const auto *produce = dynamic_cast<const ProduceCommandType *>(commandType)) {
        return produce->getProduceSkillType();
    }
    if (const auto *upgrade = dynamic_cast<const UpgradeCommandType *>(commandType)) {
        return upgrade->getUpgradeSkillType();
    }
    if (const auto *morph = dynamic_cast<const MorphCommandType *>(commandType)) {
        return morph->getMorphSkillType();
    }
    return nullptr;
}

// A divisor of 0 or below: the panel shows "-" for the command's time or
// harvest speed, and a production at that speed never ends.
void checkDivisors(const std::string &unitName, const std::string &factionName, const CommandType *commandType,
                   std::vector<std::string> &findings) {
    const std::string commandName = commandType->getName(false);
    if (const auto *harvest = dynamic_cast<const HarvestCommandType *>(commandType)) {
        // The value is a divisor, so 0 has to be reported along with negative numbers; 1 is the
        // lowest that passes.
        if (harvest->getHitsPerUnit() <= 0) {
            findings.push_back(formatText("The Unit [%s] in Faction [%s] has the command [%s]\nwith hits-per-unit [%d] "
                                       "which is 0 or less, so its harvest speed cannot be shown!",
                                       unitName.c_str(), factionName.c_str(), commandName.c_str(),
                                       harvest->getHitsPerUnit()));
        }
    }
    const SkillType *timed = timedSkillOf(commandType);
    // Null covers commands that have no production time, such as attack or harvest. For the rest a
    // speed of 1 passes, and 0 or -5 gives a finding.
    if (timed != nullptr && timed->getSpeed() <= 0) {
        findings.push_back(formatText("The Unit [%s] in Faction [%s] has the command [%s]\nwhose skill [%s] has the "
                                   "speed [%d] which is 0 or less, so it never finishes and its time cannot be "
                                   "shown!",
                                   unitName.c_str(), factionName.c_str(), commandName.c_str(),
                                   timed->getName().c_str(), timed->getSpeed()));
    }
}

// The shared second half of the two bit rate messages. Its placeholders take, in this order, the
// rate found as unsigned, its unit, the limit as int and the unit again; both callers must pass
// them so after their own names.
const char *const bitRateFindingFormat =
    "which has a bitrate of [%u] %s which may cause some sound drivers to crash, please use a bitrate of %d %s or "
    "less!";

}  // namespace

bool FactionType::hasUnitTypeNamed(const std::string &unitTypeName) const {
    // Asks the name index directly and so avoids getUnitType, which would print a trace and throw
    // for a missing name. A missing name is an ordinary answer in the checks.
    return unitTypeIndexByName.count(unitTypeName) != 0;
}

// True as soon as one command of one unit type produces the upgrade. With classMustBeUpgrade the
// command's declared class has to agree too; without it the C++ type alone decides. The check of
// upgrade producers asks for the former, the check of command requirements for the latter.
bool FactionType::canSomeUnitUpgradeTo(const std::string &upgradeName, bool classMustBeUpgrade) const {
    for (const UnitType &unitType : unitTypes) {
        for (int i = 0; i < unitType.getCommandTypeCount(); ++i) {
            const CommandType *commandType = unitType.getCommandType(i);
            if (commandType == nullptr || (classMustBeUpgrade && commandType->getClass() != ccUpgrade)) {
                continue;
            }
            const UpgradeCommandType *upgrade = dynamic_cast<const UpgradeCommandType *>(commandType);
            if (upgrade != nullptr && upgrade->getProducedUpgrade() != nullptr &&
                upgrade->getProducedUpgrade()->getName(false) == upgradeName) {
                return true;
            }
        }
    }
    return false;
}

// Covers the ways in which a command can bring a unit into play: producing, building, morphing and
// spawning through an attack. The command must not be null, as its class is read at once;
// hasOtherMaker tests that beforehand.
bool FactionType::commandMakesUnitNamed(const CommandType *commandType, const std::string &unitTypeName) {
    switch (commandType->getClass()) {
        case ccProduce: {
            const ProduceCommandType *produce = dynamic_cast<const ProduceCommandType *>(commandType);
            return produce != nullptr && produce->getProducedUnit() != nullptr &&
                   produce->getProducedUnit()->getName(false) == unitTypeName;
        }
        case ccBuild: {
            const BuildCommandType *build = commandOfClass<BuildCommandType>(commandType, "build == NULL");
            // A build command can offer several buildings, so each is compared, and empty places
            // are passed over.
            for (int i = 0; i < build->getBuildingCount(); ++i) {
                if (build->getBuilding(i) != nullptr && build->getBuilding(i)->getName(false) == unitTypeName) {
                    return true;
                }
            }
            return false;
        }
        case ccMorph: {
            const MorphCommandType *morph = commandOfClass<MorphCommandType>(commandType, "morph == NULL");
            return morph->getMorphUnit() != nullptr && morph->getMorphUnit()->getName(false) == unitTypeName;
        }
        case ccAttack: {
            const AttackCommandType *attack = dynamic_cast<const AttackCommandType *>(commandType);
            const AttackSkillType *skill = attack != nullptr ? attack->getAttackSkillType() : nullptr;
            // An attack counts only if its skill names a unit and spawns at least one. A skill
            // that names the right unit with a count of 0 makes nothing.
            return skill != nullptr && !skill->getSpawnUnit().empty() && skill->getSpawnUnitCount() > 0 &&
                   skill->getSpawnUnit() == unitTypeName;
        }
        default:
            return false;
    }
}

bool FactionType::hasOtherMaker(const UnitType &madeType) const {
    const std::string madeName = madeType.getName(false);
    for (const UnitType &maker : unitTypes) {
        // The type's own commands do not count, since a unit that only it can make could never
        // appear through them for the first time.
        if (maker.getId() == madeType.getId()) {
            continue;
        }
        for (int i = 0; i < maker.getCommandTypeCount(); ++i) {
            const CommandType *commandType = maker.getCommandType(i);
            if (commandType != nullptr && commandMakesUnitNamed(commandType, madeName)) {
                return true;
            }
        }
    }
    return false;
}

void FactionType::checkSounds(const UnitType &unitType, std::vector<std::string> &findings) const {
    // Addresses are collected so that both sets run through the same loop without being copied.
    const RandomSoundSet *soundSets[] = {&unitType.getSelectionSounds(), &unitType.getCommandSounds()};
    for (const RandomSoundSet *soundSet : soundSets) {
        for (const Shared::Sound::StaticSound *sound : soundSet->getSounds()) {
            if (sound == nullptr) {
                continue;
            }
            const SoundBitRate rate = SoundBitRate::read(sound->getFileName());
            // A file whose rate could not be read is passed over, and a rate exactly at the limit
            // is accepted; only a known, higher one is reported.
            if (rate.known && rate.value > maxSoundBitRate) {
                // The two halves are joined into a temporary string. It lives until the end of the
                // whole statement, so the pointer from c_str is good during the call.
                findings.push_back(formatText((std::string("The Unit [%s] in Faction [%s] has the sound [%s]\n") +
                                            bitRateFindingFormat).c_str(),
                                           unitType.getName(false).c_str(), name.c_str(),
                                           sound->getFileName().c_str(), rate.value, rate.unit.c_str(),
                                           static_cast<int>(maxSoundBitRate), rate.unit.c_str()));
            }
        }
    }
}

void FactionType::checkCommands(const UnitType &unitType, std::vector<std::string> &findings) const {
    const std::string unitName = unitType.getName(false);
    int morphCommandCount = 0;
    for (int i = 0; i < unitType.getCommandTypeCount(); ++i) {
        const CommandType *commandType = unitType.getCommandType(i);
        if (commandType == nullptr) {
            continue;
        }
        const std::string commandName = commandType->getName(false);
        for (int j = 0; j < commandType->getUpgradeReqCount(); ++j) {
            const UpgradeType *required = commandType->getUpgradeReq(j);
            // A command waiting for an upgrade that no unit can carry out could not become
            // available in this faction. The class of the upgrading command is left open here, so
            // only its C++ type has to fit.
            if (required != nullptr && !canSomeUnitUpgradeTo(required->getName(false), false)) {
                findings.push_back(formatText("The Unit [%s] in Faction [%s] has the command [%s]\nwhich has upgrade "
                                           "requirement [%s] but there are no units able to perform the upgrade!",
                                           unitName.c_str(), name.c_str(), commandName.c_str(),
                                           required->getName(false).c_str()));
            }
        }
        if (commandType->getClass() == ccBuild) {
            const BuildCommandType *build = commandOfClass<BuildCommandType>(commandType, "build == NULL");
            for (int j = 0; j < build->getBuildingCount(); ++j) {
                const UnitType *building = build->getBuilding(j);
                if (building == nullptr) {
                    continue;
                }
                const std::string buildingName = building->getName(false);
                // Existence is tested first and the skill only for a building the faction has, so
                // one building gives at most one of the two findings. The test goes by name.
                if (!hasUnitTypeNamed(buildingName)) {
                    findings.push_back(formatText("The Unit [%s] in Faction [%s] has the command [%s]\nwhich can build "
                                               "the Unit [%s] but the Unit to be built does not exist in this "
                                               "faction!",
                                               unitName.c_str(), name.c_str(), commandName.c_str(),
                                               buildingName.c_str()));
                } else if (!building->hasSkillClass(scBeBuilt)) {
                    findings.push_back(formatText("The Unit [%s] in Faction [%s] has the command [%s]\nwhich can build "
                                               "the Unit [%s] but the Unit to be built\ndoes not have the skill "
                                               "class [be_built_skill] in this faction!",
                                               unitName.c_str(), name.c_str(), commandName.c_str(),
                                               buildingName.c_str()));
                }
            }
        }
        if (commandType->getClass() == ccRepair) {
            // The cast may throw, but only if the declared class and the object disagree. Repair
            // targets need to exist under their name; unlike for buildings, no skill is asked of
            // them.
            const RepairCommandType *repair = commandOfClass<RepairCommandType>(commandType, "repair == NULL");
            for (int j = 0; j < repair->getRepairCount(); ++j) {
                const UnitType *repaired = repair->getRepair(j);
                if (repaired != nullptr && !hasUnitTypeNamed(repaired->getName(false))) {
                    findings.push_back(formatText("The Unit [%s] in Faction [%s] has the command [%s]\nwhich can "
                                               "repair the Unit [%s] but the Unit to be repaired does not exist in "
                                               "this faction!",
                                               unitName.c_str(), name.c_str(), commandName.c_str(),
                                               repaired->getName(false).c_str()));
                }
            }
        }
        const MorphCommandType *morph = dynamic_cast<const MorphCommandType *>(commandType);
        if (commandType->getClass() == ccMorph && morph != nullptr) {
            // Counted for each morph command, including those reported just below, since the limit
            // further down concerns how many are shown.
            ++morphCommandCount;
            // A morph without a target yields an empty name, so the message can be built without
            // following a null pointer.
            const std::string morphName = morph->getMorphUnit() != nullptr ? morph->getMorphUnit()->getName(false)
                                                                            : std::string();
            if (!hasUnitTypeNamed(morphName)) {
                findings.push_back(formatText("The Unit [%s] in Faction [%s] has the command [%s]\nwhich can morph "
                                           "into the Unit [%s] but the Unit to be morphed to does not exist in this "
                                           "faction!",
                                           unitName.c_str(), name.c_str(), commandName.c_str(), morphName.c_str()));
            }
        }
    }
    // A separate pass, so the findings about divisors follow all reference findings of the unit
    // instead of mixing with them.
    for (int i = 0; i < unitType.getCommandTypeCount(); ++i) {
        if (const CommandType *commandType = unitType.getCommandType(i)) {
            checkDivisors(unitName, name, commandType, findings);
        }
    }
    // Exactly maxMorphCommands is still accepted; the finding starts with one more, and it is
    // given once per unit.
    if (morphCommandCount > maxMorphCommands) {
        findings.push_back(formatText("The Unit [%s] in Faction [%s] has more than %d morph commands which is too many "
                                   "to display in the UI!",
                                   unitName.c_str(), name.c_str(), maxMorphCommands));
    }
}

void FactionType::checkSkills(const UnitType &unitType, std::vector<std::string> &findings) const {
    const std::string unitName = unitType.getName(false);
    // The skill class is asked first, so the loop over the skills runs only for units that can
    // attack.
    if (unitType.hasSkillClass(scAttack)) {
        for (int i = 0; i < unitType.getSkillTypeCount(); ++i) {
            const AttackSkillType *attack = dynamic_cast<const AttackSkillType *>(unitType.getSkillType(i));
            // A value of 0 is accepted and -1 is reported. Skills of other classes come out of the
            // cast as null and are skipped.
            if (attack != nullptr && attack->getAttackVar() < 0) {
                findings.push_back(formatText("The Unit [%s] in Faction [%s] has the skill [%s] with an INVALID attack "
                                           "var value which is < 0 [%d]!",
                                           unitName.c_str(), name.c_str(), attack->getName().c_str(),
                                           attack->getAttackVar()));
            }
        }
    }
    // This and the next check look at combinations of skill classes, so each gives at most one
    // finding per unit, however many such skills it has. A unit that can be built, harvests and
    // cannot move gets both.
    if (unitType.hasSkillClass(scBeBuilt) && unitType.hasSkillClass(scHarvest)) {
        findings.push_back(formatText("The Unit [%s] in Faction [%s] has both a bebuilt and harvest skill which will "
                                   "cause AI problems for CPU players!",
                                   unitName.c_str(), name.c_str()));
    }
    if (unitType.hasSkillClass(scHarvest) && !unitType.hasSkillClass(scMove)) {
        findings.push_back(formatText("The Unit [%s] in Faction [%s] has a harvest skill but no move skill so it cannot "
                                   "harvest!",
                                   unitName.c_str(), name.c_str()));
    }
}

// Meant for a loaded faction type. It changes nothing and gathers problems as texts, so a caller
// sees them all at once; an empty list means that none of these checks found anything. Music comes
// first, then the unit types in order with all findings of one unit together.
std::vector<std::string> FactionType::checkFactionContent() const {
    std::vector<std::string> findings;
    if (music != nullptr) {
        const SoundBitRate rate = SoundBitRate::read(music->getFileName());
        if (rate.known && rate.value > maxSoundBitRate) {
            findings.push_back(formatText((std::string("The Faction [%s] has the music [%s]\n") + bitRateFindingFormat)
                                           .c_str(),
                                       name.c_str(), music->getFileName().c_str(), rate.value, rate.unit.c_str(),
                                       static_cast<int>(maxSoundBitRate), rate.unit.c_str()));
        }
    }
    for (const UnitType &unitType : unitTypes) {
        const std::string unitName = unitType.getName(false);
        checkSounds(unitType, findings);
        checkCommands(unitType, findings);
        for (int i = 0; i < unitType.getUnitReqCount(); ++i) {
            const UnitType *required = unitType.getUnitReq(i);
            // The required unit is looked up by name among this faction's types, so a type that
            // exists only in another faction is reported.
            if (required != nullptr && !hasUnitTypeNamed(required->getName(false))) {
                findings.push_back(formatText("The Unit [%s] in Faction [%s] has the required Unit [%s]\nbut the "
                                           "required unit does not exist in this faction!",
                                           unitName.c_str(), name.c_str(), required->getName(false).c_str()));
            }
        }
        // Gives a finding for any unit that no other unit can make, which includes one that the
        // player has only from the start, because starting units are not consulted.
        if (!hasOtherMaker(unitType)) {
            findings.push_back(formatText("The Unit [%s] in Faction [%s] has no other units that can produce, build or "
                                       "morph into it in this faction!",
                                       unitName.c_str(), name.c_str()));
        }
        checkSkills(unitType, findings);
    }
    return findings;
}

std::vector<std::string> FactionType::checkResourceReferences(const std::vector<ResourceType> &resourceTypes) const {
    // Compares names against the list passed in and not the tech tree used for loading. The
    // reference capture is fine, as the lambda does not outlive this call.
    const auto techHasResource = [&resourceTypes](const std::string &resourceName) {
        for (const ResourceType &resourceType : resourceTypes) {
            if (resourceType.getName(false) == resourceName) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> findings;
    for (const UnitType &unitType : unitTypes) {
        const std::string unitName = unitType.getName(false);
        for (int i = 0; i < unitType.getCostCount(); ++i) {
            const Resource *cost = unitType.getCost(i);
            // Cost entries without a type are passed over, so that the name is read only from a
            // type that exists.
            if (cost != nullptr && cost->getType() != nullptr && !techHasResource(cost->getType()->getName(false))) {
                findings.push_back(formatText("The Unit [%s] in Faction [%s] has the resource req [%s]\nbut there are "
                                           "no such resources in this tech!",
                                           unitName.c_str(), name.c_str(), cost->getType()->getName(false).c_str()));
            }
        }
        // Stored resources get the same test as costs but a message of their own, so the author
        // can tell which list to correct.
        for (int i = 0; i < unitType.getStoredResourceCount(); ++i) {
            const Resource *store = unitType.getStoredResource(i);
            if (store != nullptr && store->getType() != nullptr &&
                !techHasResource(store->getType()->getName(false))) {
                findings.push_back(formatText("The Unit [%s] in Faction [%s] has the stored resource [%s]\nbut there are "
                                           "no such resources in this tech!",
                                           unitName.c_str(), name.c_str(), store->getType()->getName(false).c_str()));
            }
        }
        for (int i = 0; i < unitType.getCommandTypeCount(); ++i) {
            const CommandType *commandType = unitType.getCommandType(i);
            // Here the declared class selects the commands, so the cast below must succeed; a
            // harvest class on an object of another type raises an error.
            if (commandType == nullptr || commandType->getClass() != ccHarvest) {
                continue;
            }
            const HarvestCommandType *harvest = commandOfClass<HarvestCommandType>(commandType, "harvest == NULL");
            for (int j = 0; j < harvest->getHarvestedResourceCount(); ++j) {
                const ResourceType *harvested = harvest->getHarvestedResource(j);
                if (harvested != nullptr && !techHasResource(harvested->getName(false))) {
                    findings.push_back(formatText("The Unit [%s] in Faction [%s] has the command [%s] which can harvest "
                                               "the resource [%s]\nbut there are no such resources in this tech!",
                                               unitName.c_str(), name.c_str(), commandType->getName(false).c_str(),
                                               harvested->getName(false).c_str()));
                }
            }
        }
    }
    return findings;
}

std::vector<std::string> FactionType::checkUpgradeProducers() const {
    std::vector<std::string> findings;
    for (const UpgradeType &upgradeType : upgradeTypes) {
        // Passing true asks for commands that are upgrade commands by class as well as by type. An
        // upgrade listed in the folder but offered by no such command is reported once.
        if (!canSomeUnitUpgradeTo(upgradeType.getName(false), true)) {
            findings.push_back(formatText("The Upgrade Type [%s] in Faction [%s] has no Unit able to produce this upgrade "
                                       "in this faction!",
                                       upgradeType.getName(false).c_str(), name.c_str()));
        }
    }
    return findings;
}

// ---------------------------------------------------------------------------
// Text dump

std::string FactionType::toString() const {
    // Collects the whole type as one text, with unit types before upgrades. It uses untranslated
    // names, so the result does not change with the player's language.
    std::string text = "Faction Name: " + name + "\n";
    text += "Unit Type List count = " + std::to_string(unitTypes.size()) + "\n";
    for (const UnitType &unitType : unitTypes) {
        text += unitType.toString() + "\n";
    }
    text += "Upgrade Type List count = " + std::to_string(upgradeTypes.size()) + "\n";
    for (std::size_t i = 0; i < upgradeTypes.size(); ++i) {
        // Upgrades are shown with their position, the same number that getUpgradeType takes. The
        // false asks for the untranslated description.
        text += "index: " + std::to_string(i) + " " + upgradeTypes[i].getReqDesc(false) + "\n";
    }
    return text;
}

}}  // namespace Zorvan::Game

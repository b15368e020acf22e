/*
 * Loads a technology tree from its folder and answers lookups on it afterwards. Loading runs in a
 * fixed order: resource types, then the tree's own XML file with attack types, armor types and
 * damage multipliers, then the factions, which receive this tree and can look up what came before
 * them. treeChecksum gathers over these phases and is the sum a saved game records. Display names
 * are cached by tree name and dropped when the language or the loaded tree texts change, so even
 * const name lookups alter the caches.
 */
#include "types/tech_tree.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "facilities/game_util.h"
#include "global/lang.h"
#include "global/logger.h"
#include "platform/common/chrono.h"
#include "platform/common/file_answer_scope.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "types/content_loading.h"
#include "types/faction_type.h"
#include "types/skill_type.h"
#include "util/conversion.h"
#include "util/path_component.h"
#include "util/properties.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_tree.h"

using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::ensureTrailingSlash;
using Shared::Util::Checksum;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;

namespace Zorvan { namespace Game {

namespace {

// Function and line come from the caller, since __FUNCTION__ and __LINE__ written here would name
// this helper instead.
void traceLine(const char *function, int line) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d]\n",
                                 Shared::PlatformCommon::extractFileNameFromPath(__FILE__).c_str(), function, line);
    }
}

// Lets the window breathe between phases.
void yieldBetweenPhases() {
    Shared::PlatformCommon::sleepMillis(0);
    pumpLoadingEvents();
}

// The pointer refers into the tree's own vector, so it holds only until that list is replaced by
// another load. A list of 3 accepts 0 to 2; -1 and 3 raise the error, with what naming the list in
// its text.
template <class T>
const T *elementAt(const std::vector<T> &list, int i, const char *what) {
    if (i < 0 || i >= static_cast<int>(list.size())) {
        throw talvor_runtime_error(std::string(what) + " index out of range: " + std::to_string(i), true);
    }
    return &list[static_cast<size_t>(i)];
}

// Searches from the front with an exact, case-sensitive comparison, so the first of two elements
// with the same name is the one found. A missing name raises an error rather than giving null, and
// callers need no null test.
template <class T>
const T *elementNamed(const std::vector<T> &list, const std::string &name, const char *notFound) {
    for (const T &element : list) {
        if (element.getName() == name) return &element;
    }
    throw talvor_runtime_error(notFound + name, true);
}

}  // namespace

// The counter is shared by all skills of the process, so creating a tree restarts the numbering. A
// tree must therefore exist before its own skills are loaded, and no other tree should be created
// while they are loading.
TechTree::TechTree(const SearchPaths &pathList) : searchPaths(pathList) { SkillType::resetNextAttackBoostId(); }

TechTree::~TechTree() {
    Logger::getInstance().add(Lang::getInstance().getString("LogScreenGameUnLoadingTechtree"), true);
}

// Looks the tree up in this object's search paths and loads it from there. A name that is not
// found raises nothing: a line is printed, the name stays empty and a default Checksum is
// returned. Errors inside a tree that was found do pass through from load.
Checksum TechTree::loadByName(const std::string &techName, const std::set<std::string> &factions, Checksum *checksum,
                              LoadedFileList &loadedFileList, bool validation) {
    name = "";
    validationMode = validation;
    Checksum result;
    const std::string path = findPath(techName);
    if (!path.empty()) {
        load(path, factions, checksum, &result, loadedFileList, validation);
    } else {
        printf(">>> techtree [%s] path not found.\n", techName.c_str());
    }
    return result;
}

std::string TechTree::findPath(const std::string &techName, const SearchPaths &pathList) {
    // The name comes from the host or a saved game: it must stay one entry of
    // a search folder, and only the search folders are looked at.
    if (!Shared::Util::isSafePathComponent(techName)) return "";
    // The folder is taken by value because a slash may be added to it. The first search folder
    // that holds the tree wins, so the order of pathList decides between two trees of the same
    // name.
    for (std::string folder : pathList) {
        if (folder.empty()) continue;
        ensureTrailingSlash(folder);
        const std::string candidate = folder + techName;
        if (Shared::PlatformCommon::isdir(candidate)) return candidate;
    }
    return "";
}

bool TechTree::exists(const std::string &techName, const SearchPaths &pathList) {
    return !findPath(techName, pathList).empty();
}

// Loads the tree at folder, which need not lie in the search paths. A failing phase ends the load,
// and its exception is raised again with the phase and the folder in front, so the message tells
// where loading stopped. What was read before the failure stays in the object.
void TechTree::load(const std::string &folder, const std::set<std::string> &factions, Checksum *checksum,
                    Checksum *techtreeChecksum, LoadedFileList &loadedFileList, bool validation) {
    traceLine(__FUNCTION__, __LINE__);
    // Models, images and sounds are named again and again by the units of a
    // tree: each path is looked up once per load.
    const Shared::PlatformCommon::FileAnswerScope fileAnswers;
    // Has to be a named local like the one above: it lasts until load returns, whereas an unnamed
    // temporary would end on this line.
    const CommonDataTagScope commonDataTags;
    validationMode = validation;
    std::string currentPath = folder;
    ensureTrailingSlash(currentPath);
    treePath = currentPath;
    name = Shared::Util::extractLastPathComponent(currentPath);

    Lang &lang = Lang::getInstance();
    // The texts come before getName below, which asks for the translated tree name. Recording the
    // language next keeps refreshLanguageCache from seeing a language change on that first call.
    lang.loadTechTreeStrings(name, true);
    cacheLanguage = lang.getLanguage();
    showLoadingLine("LogScreenGameLoadingTechtree", getName(true));

    try {
        loadResourceTypes(currentPath, checksum, loadedFileList);
    } catch (const std::exception &e) {
        throw loadingError("Error loading Resource Types in: ", currentPath, e, validationMode);
    }
    yieldBetweenPhases();

    try {
        loadTechTreeFile(currentPath, folder, checksum, loadedFileList);
    } catch (const std::exception &e) {
        throw loadingError("Error loading Tech Tree: ", currentPath, e, validationMode);
    }

    try {
        loadFactionTypes(factions, checksum, loadedFileList);
    } catch (const std::exception &e) {
        throw loadingError("Error loading Faction Types: ", currentPath, e, validationMode);
    }

    // Copied only after all three phases, since each of them adds to the sum. This output may be
    // null, while checksum is required.
    if (techtreeChecksum != nullptr) *techtreeChecksum = treeChecksum;
    traceLine(__FUNCTION__, __LINE__);
}

void TechTree::loadResourceTypes(const std::string &currentPath, Checksum *checksum, LoadedFileList &loadedFileList) {
    std::vector<std::string> entries;
    Shared::PlatformCommon::findAll(currentPath + "resources/*.", entries);
    // The listing comes in the file system's order, which differs between
    // machines: the types' order decides the factions' records, the saved
    // games and the world, so it is the names' bytes on every machine.
    std::sort(entries.begin(), entries.end());
    // Sized once and filled in place, so no resource type is copied or moved while loading and
    // pointers to the entries stay valid.
    resourceTypes = std::vector<ResourceType>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        resourceTypes[i].load(currentPath + "resources/" + entries[i], checksum, &treeChecksum, loadedFileList,
                              treePath);
        pumpLoadingEvents();
    }
    for (ResourceType &resourceType : resourceTypes) resourceType.deletePixels();
}

void TechTree::loadTechTreeFile(const std::string &currentPath, const std::string &folder, Checksum *checksum,
                                LoadedFileList &loadedFileList) {
    // The file is named after its folder: a folder ending in "magic" is expected to hold
    // "magic.xml".
    const std::string path = currentPath + Shared::Util::extractLastPathComponent(folder) + ".xml";
    // The same file goes into both sums: the caller's, which can span more than this tree, and the
    // tree's own.
    checksum->addFile(path);
    treeChecksum.addFile(path);

    XmlTree xmlTree(XmlTree::rapidXmlEngine);
    xmlTree.loadWithSharedTags(path, sharedCommonDataTagMap(currentPath));
    loadedFileList[path].push_back(std::make_pair(currentPath, currentPath));

    // Set before the factions are loaded, which is the next phase. The setting is static and
    // follows the tree loaded last.
    Shared::Util::Properties::setTechtreePath(currentPath);
    if (SystemFlags::VERBOSE_MODE_ENABLED) printf("==> Set techtree path to [%s]\n", currentPath.c_str());

    loadDamageTypes(xmlTree.getRootNode());
}

// Reads the two type lists first and the multipliers last, because each multiplier names an attack
// type and an armor type that must already be found by name.
void TechTree::loadDamageTypes(const XmlNode *rootNode) {
    const XmlNode *attackTypesNode = rootNode->getChild("attack-types");
    const unsigned int attackCount = static_cast<unsigned int>(attackTypesNode->getChildCount());
    attackTypes = std::vector<AttackType>(attackCount);
    for (unsigned int i = 0; i < attackCount; ++i) {
        const XmlNode *node = attackTypesNode->getChild("attack-type", i);
        attackTypes[i].setName(node->getAttribute("name")->getPortableValue());
        // The id equals the position in the file, counted from 0, so getAttackTypeByIndex with an
        // id gives back the same type. Reordering the elements in the XML changes the ids.
        attackTypes[i].setId(static_cast<int>(i));
        pumpLoadingEvents();
    }
    yieldBetweenPhases();

    const XmlNode *armorTypesNode = rootNode->getChild("armor-types");
    const unsigned int armorCount = static_cast<unsigned int>(armorTypesNode->getChildCount());
    armorTypes = std::vector<ArmorType>(armorCount);
    for (unsigned int i = 0; i < armorCount; ++i) {
        const XmlNode *node = armorTypesNode->getChild("armor-type", i);
        armorTypes[i].setName(node->getAttribute("name")->getPortableValue());
        armorTypes[i].setId(static_cast<int>(i));
    }

    // Needs both counts, so it stands after the two lists and before the first multiplier is
    // stored.
    damageMultipliers.init(static_cast<int>(attackCount), static_cast<int>(armorCount));
    const XmlNode *multipliersNode = rootNode->getChild("damage-multipliers");
    const unsigned int multiplierCount = static_cast<unsigned int>(multipliersNode->getChildCount());
    for (unsigned int i = 0; i < multiplierCount; ++i) {
        const XmlNode *node = multipliersNode->getChild("damage-multiplier", i);
        // A name missing from the lists raises an error here, which load reports as a failure of
        // the tech tree file, so a misspelled type cannot go unnoticed.
        const AttackType *attack = getAttackType(node->getAttribute("attack")->getPortableValue());
        const ArmorType *armor = getArmorType(node->getAttribute("armor")->getPortableValue());
        damageMultipliers.setDamageMultiplier(attack, armor, node->getAttribute("value")->getFloatValue());
        pumpLoadingEvents();
    }
    yieldBetweenPhases();
}

void TechTree::loadFactionTypes(const std::set<std::string> &factions, Checksum *checksum,
                                LoadedFileList &loadedFileList) {
    Lang &lang = Lang::getInstance();
    Logger &logger = Logger::getInstance();
    factionTypes = std::vector<FactionType>(factions.size());
    const int count = static_cast<int>(factions.size());
    int i = 0;
    // A std::set gives the names sorted and without duplicates, so the factions get the same
    // indexes on each machine whatever order the names were added in.
    for (const std::string &factionName : factions) {
        // Language texts come from outside: they are joined, never formatted.
        logger.setState(lang.getString("Loading") + " " + lang.getString("Faction") + " [" +
                        std::to_string(i + 1) + " / " + std::to_string(count) + "] - " +
                        formatNameForDisplay(loadedFactionDisplayName(factionName)));
        // Counts the factions already finished: with 4 of them the values are 0, 25, 50 and 75, so
        // 100 is not reached in this loop. An empty set never gets here, which keeps the division
        // from meeting zero.
        logger.setProgress(static_cast<int>(static_cast<double>(i) / static_cast<double>(count) * 100.0));
        // Passing this tree lets the faction look up resources, attack types and armor types, so
        // the two earlier phases must be complete.
        factionTypes[static_cast<size_t>(i)].load(factionName, this, checksum, &treeChecksum, loadedFileList,
                                                  validationMode);
        yieldBetweenPhases();
        ++i;
    }
}

int TechTree::getTypeCount() const { return static_cast<int>(factionTypes.size()); }

// Brings the language texts in line with techName and tells whether texts were found for it. On a
// change of language or tree, the cached names of techName are erased, so the next lookup builds
// them again.
bool TechTree::refreshLanguageCache(const std::string &techName) const {
    Lang &lang = Lang::getInstance();
    // Both comparisons are made before loadTechTreeStrings, which replaces the loaded texts; made
    // afterwards, a change of tree would no longer show.
    const bool languageChanged = lang.getLanguage() != cacheLanguage;
    const bool otherTreeLoaded = lang.getLoadedTechTreeName() != techName;
    const bool found = lang.loadTechTreeStrings(techName, languageChanged);
    if (languageChanged || otherTreeLoaded) {
        cacheLanguage = lang.getLanguage();
        translatedNames.erase(techName);
        translatedFactionNames.erase(techName);
    }
    return found;
}

// Untranslated, this is the plain folder name, which is the form used for paths and saved games.
// Translated, it is the tree's own language text, or a display form of the folder name when the
// tree has no texts.
std::string TechTree::getName(bool translated) const {
    if (!translated) return name;
    if (refreshLanguageCache(name)) return Lang::getInstance().getTechTreeString("TechTreeName", name.c_str());
    return formatNameForDisplay(name);
}

// Gives the display name of any tree in the search paths. A cached answer leaves the object alone,
// but a miss or forceLoad points name and treePath at techName, so this is not a plain query. A
// tree that is not found gives techName back unchanged, and nothing is cached for it.
std::string TechTree::getTranslatedName(const std::string &techNameArgument, bool forceLoad) {
    // A copy: callers pass this tree's own name, which is cleared below.
    const std::string techName = techNameArgument;
    // The cached name counts only while the language is the one it was stored under.
    if (!forceLoad && Lang::getInstance().getLanguage() == cacheLanguage) {
        const auto cached = translatedNames.find(techName);
        if (cached != translatedNames.end()) return cached->second;
    }
    name = "";
    const std::string path = findPath(techName);
    if (path.empty()) return techName;
    treePath = path;
    ensureTrailingSlash(treePath);
    name = Shared::Util::extractLastPathComponent(treePath);
    const std::string result = getName(true);
    translatedNames[name] = result;
    return result;
}

std::string TechTree::getTranslatedFactionName(const std::string &techNameArgument, const std::string &factionName) {
    const std::string techName = techNameArgument;  // may be this tree's own name, which the lookup repoints
    // Comes before the cache is read, so that names left from another language are erased first
    // and not returned.
    refreshLanguageCache(techName);
    const auto tree = translatedFactionNames.find(techName);
    if (tree != translatedFactionNames.end()) {
        const auto cached = tree->second.find(factionName);
        if (cached != tree->second.end()) return cached->second;
    }
    // Called for its side effect: it points this tree at techName and makes that tree's texts the
    // loaded ones, from which the next line takes the faction's name. The returned tree name is
    // not needed.
    getTranslatedName(techName, true);
    return factionDisplayName(techName, factionName);
}

// Looks up a key such as "FactionName_magic" for the faction "magic", with a display form of the
// folder name as the default, and caches the answer. The texts of techName must already be loaded,
// since the key itself does not name the tree.
std::string TechTree::factionDisplayName(const std::string &techName, const std::string &factionName) const {
    const std::string result =
        Lang::getInstance().getTechTreeString("FactionName_" + factionName, formatNameForDisplay(factionName).c_str());
    translatedFactionNames[techName][factionName] = result;
    return result;
}

std::string TechTree::loadedFactionDisplayName(const std::string &factionName) const {
    // The tree being loaded may lie outside the search paths, so it is never
    // repointed here: its own language texts answer.
    refreshLanguageCache(name);
    const auto tree = translatedFactionNames.find(name);
    if (tree != translatedFactionNames.end()) {
        const auto cached = tree->second.find(factionName);
        if (cached != tree->second.end()) return cached->second;
    }
    return factionDisplayName(name, factionName);
}

const ResourceType *TechTree::getResourceType(int i) const { return elementAt(resourceTypes, i, "Resource type"); }
const FactionType *TechTree::getType(int i) const { return elementAt(factionTypes, i, "Faction type"); }
const ArmorType *TechTree::getArmorTypeByIndex(int i) const { return elementAt(armorTypes, i, "Armor type"); }
const AttackType *TechTree::getAttackTypeByIndex(int i) const { return elementAt(attackTypes, i, "Attack type"); }

const FactionType *TechTree::getTypeByName(const std::string &factionName) const {
    traceLine(__FUNCTION__, __LINE__);
    return elementNamed(factionTypes, factionName, "Faction not found: ");
}

// Gives false for an unknown name, where getTypeByName raises an error, so it suits a test before
// the lookup.
bool TechTree::hasType(const std::string &factionName) const {
    return std::any_of(factionTypes.begin(), factionTypes.end(),
                       [&](const FactionType &type) { return type.getName() == factionName; });
}

const ResourceType *TechTree::getResourceType(const std::string &resourceName) const {
    return elementNamed(resourceTypes, resourceName, "Resource Type not found: ");
}

const ArmorType *TechTree::getArmorType(const std::string &armorName) const {
    return elementNamed(armorTypes, armorName, "Armor Type not found: ");
}

const AttackType *TechTree::getAttackType(const std::string &attackName) const {
    return elementNamed(attackTypes, attackName, "Attack Type not found: ");
}

// Means the tech resource with number 1, not the first in the list: with numbers 2 and 1 in list
// order, the second entry is returned. Resources of other classes are passed over even when they
// carry number 1.
const ResourceType *TechTree::getFirstTechResourceType() const {
    for (const ResourceType &resourceType : resourceTypes) {
        if (resourceType.getClass() == rcTech && resourceType.getResourceNumber() == 1) return &resourceType;
    }
    throw talvor_runtime_error("The referenced tech tree [" + name +
                                   "] is either missing or has no resources defined but at least one resource is "
                                   "required.",
                               true);
}

// Falls back to the resource with number 1 when the wanted number does not exist. In a tree with
// tech resources 1 and 2, asking for 5 gives number 1; an error arises only when number 1 is
// missing too.
const ResourceType *TechTree::getTechResourceType(int resourceNumber) const {
    for (const ResourceType &resourceType : resourceTypes) {
        if (resourceType.getClass() == rcTech && resourceType.getResourceNumber() == resourceNumber) {
            return &resourceType;
        }
    }
    return getFirstTechResourceType();
}

double TechTree::getDamageMultiplier(const AttackType *attack, const ArmorType *armor) const {
    return damageMultipliers.getDamageMultiplier(attack, armor);
}

void TechTree::saveGame(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild("TechTree");
    node->addAttribute("name", name);
    // Written as decimal digits, the only form loadGame accepts.
    node->addAttribute("checksumValue", std::to_string(treeChecksum.getSum()));
}

// Reads back the name and checksum without loading or changing a tree; the caller gets both values
// to act on. Both are checked here because a saved game can hold any text.
TechTree::SavedTechTree TechTree::loadGame(const XmlNode *parentNode) {
    const XmlNode *node = parentNode->getChild("TechTree");
    SavedTechTree saved;
    saved.name = node->getAttribute("name")->getValue();
    if (!Shared::Util::isSafePathComponent(saved.name)) {
        throw talvor_runtime_error("Saved tech tree name [" + saved.name + "] is not a single folder name", true);
    }
    const std::string text = node->getAttribute("checksumValue")->getValue();
    // Only plain decimal digits: strtoul would take a sign or blanks.
    const bool digitsOnly = !text.empty() && text.size() <= 10 &&
                            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const unsigned long long value = digitsOnly ? std::stoull(text) : 0;
    // Catches what the length test lets through, such as 4294967296, which would become 0 in the
    // cast below.
    if (!digitsOnly || value > std::numeric_limits<uint32_t>::max()) {
        throw talvor_runtime_error("Saved tech tree checksum [" + text + "] is not a number from 0 to 4294967295",
                                   true);
    }
    saved.checksumValue = static_cast<uint32_t>(value);
    return saved;
}

// Collects the messages of both checks, faction by faction, and raises nothing for them, so one
// run shows the problems of all loaded factions.
std::vector<std::string> TechTree::validateFactionTypes() const {
    std::vector<std::string> results;
    for (const FactionType &factionType : factionTypes) {
        for (const std::string &message : factionType.checkFactionContent()) results.push_back(message);
        for (const std::string &message : factionType.checkUpgradeProducers()) results.push_back(message);
    }
    return results;
}

std::vector<std::string> TechTree::validateResourceTypes() const {
    std::vector<std::string> results;
    // Pointers to the tree's own resource types stand in for working copies:
    // a resource type owns its particle types and is never copied.
    std::vector<const ResourceType *> unused;
    // Starts with all the tree's resource types; each faction then strikes out the ones it uses.
    // With gold, wood and stone, a faction using gold and another using wood leave stone to be
    // reported.
    for (const ResourceType &resourceType : resourceTypes) unused.push_back(&resourceType);
    for (const FactionType &factionType : factionTypes) {
        for (const std::string &message : factionType.checkResourceReferences(resourceTypes)) {
            results.push_back(message);
        }
        // remove_if only moves the kept pointers to the front; erase then cuts off the rest. The
        // resource types themselves are untouched.
        unused.erase(std::remove_if(unused.begin(), unused.end(),
                                    [&](const ResourceType *type) { return factionType.usesResourceType(type); }),
                     unused.end());
    }
    // Runs after the last faction, because a type unused by one faction may be used by a later
    // one. Without loaded factions, each resource type is reported.
    for (const ResourceType *resourceType : unused) {
        results.push_back("The Resource type [" + resourceType->getName() +
                          "] is not used by any units in this techtree!");
    }
    return results;
}

}}  // namespace Zorvan::Game

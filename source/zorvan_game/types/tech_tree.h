#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics/particle_system_type.h"
#include "types/armor_type.h"
#include "types/attack_type.h"
#include "types/damage_multiplier_table.h"
#include "types/resource_type.h"
#include "util/checksum.h"

namespace Shared { namespace Xml { class XmlNode; }}

namespace Zorvan { namespace Game {

class FactionType;

// The loaded content of one tech tree: its resource types, armour and attack
// types with their damage multipliers, and the factions a match asked for.
// The types point at one another inside these lists, so every list is made
// once with its final size before its elements load and never changes
// afterwards; the tree is never copied.
//
// Lobbies also keep trees that are never loaded, only to ask translated tech
// tree and faction names; those repoint the tree at the tech tree asked about.
class TechTree {
public:
    typedef std::vector<std::string> SearchPaths;

    // What a saved game records of its tech tree, as read back.
    struct SavedTechTree {
        std::string name;
        uint32_t checksumValue = 0;
    };

    explicit TechTree(const SearchPaths &pathList);
    ~TechTree();
    TechTree(const TechTree &) = delete;
    TechTree &operator=(const TechTree &) = delete;

    // Finds the tech tree by name over the search paths and loads it. A tech
    // tree that is not found (or a name that is not a single path component)
    // leaves the tree empty with an empty name and gives a checksum of no
    // files. Returns a copy of the tree's own checksum.
    Shared::Util::Checksum loadByName(const std::string &techName, const std::set<std::string> &factions,
                                      Shared::Util::Checksum *checksum, LoadedFileList &loadedFileList,
                                      bool validationMode = false);
    // Loads the tech tree in folder: resource types, the tech-tree file, then
    // the factions in sorted order. techtreeChecksum, when given, receives the
    // tree's own checksum.
    void load(const std::string &folder, const std::set<std::string> &factions, Shared::Util::Checksum *checksum,
              Shared::Util::Checksum *techtreeChecksum, LoadedFileList &loadedFileList, bool validationMode = false);

    // The folder of the tech tree techName in the first search path that holds
    // one, ending in the name (no trailing slash), else "". Only the search
    // paths are looked at: a name that is not a single path component, or that
    // none of them holds, gives "" and never a path relative to the working
    // folder.
    static std::string findPath(const std::string &techName, const SearchPaths &pathList);
    std::string findPath(const std::string &techName) const { return findPath(techName, searchPaths); }
    static bool exists(const std::string &techName, const SearchPaths &pathList);

    // Untranslated: the folder name. Translated: the tech tree's
    // "TechTreeName" text, else the name in display form.
    std::string getName(bool translated = false) const;
    const std::string &getPath() const { return treePath; }
    const SearchPaths &getSearchPaths() const { return searchPaths; }
    std::string getTranslatedName(const std::string &techName, bool forceLoad = false);
    std::string getTranslatedFactionName(const std::string &techName, const std::string &factionName);

    int getResourceTypeCount() const { return static_cast<int>(resourceTypes.size()); }
    int getTypeCount() const;
    int getFactionTypeCount() const { return getTypeCount(); }
    int getArmorTypeCount() const { return static_cast<int>(armorTypes.size()); }
    int getAttackTypeCount() const { return static_cast<int>(attackTypes.size()); }

    // Elements by position; a position outside the list raises
    // talvor_runtime_error.
    const ResourceType *getResourceType(int i) const;
    const FactionType *getType(int i) const;
    const FactionType *getFactionType(int i) const { return getType(i); }
    const ArmorType *getArmorTypeByIndex(int i) const;
    const AttackType *getAttackTypeByIndex(int i) const;

    // Lookups by untranslated name (exact); the first match wins. A name no
    // element has raises talvor_runtime_error without stack trace.
    const FactionType *getTypeByName(const std::string &name) const;
    const ResourceType *getResourceType(const std::string &name) const;
    const ArmorType *getArmorType(const std::string &name) const;
    const AttackType *getAttackType(const std::string &name) const;
    bool hasType(const std::string &factionName) const;

    // The first tech-class resource with resource number 1; raises
    // talvor_runtime_error when the tree has none.
    const ResourceType *getFirstTechResourceType() const;
    // The first tech-class resource with that number, else the first one above.
    const ResourceType *getTechResourceType(int resourceNumber) const;

    double getDamageMultiplier(const AttackType *attack, const ArmorType *armor) const;

    const Shared::Util::Checksum &getTreeChecksum() const { return treeChecksum; }
    bool isValidationMode() const { return validationMode; }

    // Adds the node "TechTree" (name, checksumValue) under parentNode.
    void saveGame(Shared::Xml::XmlNode *parentNode) const;
    // Reads the "TechTree" node under parentNode back; a name that is not a
    // single path component or a checksum outside 0..4294967295 raises
    // talvor_runtime_error.
    static SavedTechTree loadGame(const Shared::Xml::XmlNode *parentNode);

    // Readable findings about the content, for the command-line check.
    std::vector<std::string> validateFactionTypes() const;
    std::vector<std::string> validateResourceTypes() const;

private:
    void loadResourceTypes(const std::string &currentPath, Shared::Util::Checksum *checksum,
                           LoadedFileList &loadedFileList);
    void loadTechTreeFile(const std::string &currentPath, const std::string &folder,
                          Shared::Util::Checksum *checksum, LoadedFileList &loadedFileList);
    void loadDamageTypes(const Shared::Xml::XmlNode *rootNode);
    void loadFactionTypes(const std::set<std::string> &factions, Shared::Util::Checksum *checksum,
                          LoadedFileList &loadedFileList);
    // Loads the tree's language texts (again when the language changed) and
    // forgets its cached names when they were made in another language or
    // another tree's texts were loaded since: its own may have been read anew
    // then. True when the tree has language texts.
    bool refreshLanguageCache(const std::string &techName) const;
    // The display name of a faction of techName (cached), from the loaded
    // language texts.
    std::string factionDisplayName(const std::string &techName, const std::string &factionName) const;
    std::string loadedFactionDisplayName(const std::string &factionName) const;

    std::string name;
    std::string treePath;
    SearchPaths searchPaths;
    std::vector<ResourceType> resourceTypes;
    std::vector<FactionType> factionTypes;
    std::vector<ArmorType> armorTypes;
    std::vector<AttackType> attackTypes;
    DamageMultiplierTable damageMultipliers;
    Shared::Util::Checksum treeChecksum;
    mutable std::string cacheLanguage;
    mutable std::map<std::string, std::string> translatedNames;
    mutable std::map<std::string, std::map<std::string, std::string>> translatedFactionNames;
    bool validationMode = false;
};

}}  // namespace Zorvan::Game

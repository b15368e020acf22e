/*
 * Turns loaded tech trees into default language files for translators. Every tech folder is tried
 * with every tree name found in them, and one World is reused to load the trees in turn. For each
 * tree the text is built in memory from the loaded types, from the tree's own name down to each
 * unit's commands, and only then written next to the tree's data. A language file that exists is
 * left alone, and a tree that fails to load is reported without stopping the rest.
 */
#include "main/content_tools/techtree_translation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "global/config.h"
#include "main/content_tools/content_tool_options.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "types/armor_type.h"
#include "types/attack_type.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/level.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "types/upgrade_type.h"
#include "util/talvor_runtime_error.h"
#include "util/text_search.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::ensureTrailingSlash;

namespace Zorvan { namespace Game {

namespace {

const char *const separatorLine = "----------------------------------------------------------------";
const char *const rule37 = "; -------------------------------------";
const char *const rule20 = "; --------------------";
const char *const rule77 = "; -----------------------------------------------------------------------------";

// Takes a copy, so the caller's name keeps its underscores for use in the key.
std::string displayText(std::string name) {
    Shared::Util::replaceAllOccurrences(name, "_", " ");
    return name;
}

void addLine(std::string &text, const std::string &line) { text += line + "\n"; }

// The key holds the raw name and only the value is made readable: "UnitTypeName_" with
// "battle_mage" gives "UnitTypeName_battle_mage=battle mage". Changing the name in the key would
// break the lookup.
void addEntry(std::string &text, const char *keyPrefix, const std::string &name) {
    addLine(text, keyPrefix + name + "=" + displayText(name));
}

void addUnitLines(std::string &text, const UnitType &unit) {
    addLine(text, rule37);
    addLine(text, "; Unit");
    addEntry(text, "UnitTypeName_", unit.getName(false));
    addLine(text, rule20);
    addLine(text, "; Levels for this Unit");
    // Level and command keys do not contain the unit's name. Units that share a level name
    // therefore repeat the same line, always with the same value, since the value comes from the
    // name alone.
    for (int i = 0; i < unit.getLevelCount(); ++i) addEntry(text, "LevelName_", unit.getLevel(i)->getName(false));
    addLine(text, rule20);
    addLine(text, "; Types of Commands for this Unit");
    for (int i = 0; i < unit.getCommandTypeCount(); ++i) {
        addEntry(text, "CommandName_", unit.getCommandType(i)->getName(false));
    }
}

// The faction's units follow its upgrades, each as a block of its own, so a unit's levels and
// commands stay below its heading.
void addFactionLines(std::string &text, const FactionType &faction) {
    addLine(text, rule77);
    addLine(text, "; Faction");
    addEntry(text, "FactionName_", faction.getName(false));
    addLine(text, rule37);
    addLine(text, "; Types of Upgrades for this Faction");
    for (int i = 0; i < faction.getUpgradeTypeCount(); ++i) {
        addEntry(text, "UpgradeTypeName_", faction.getUpgradeType(i)->getName(false));
    }
    for (int i = 0; i < faction.getUnitTypeCount(); ++i) addUnitLines(text, *faction.getUnitType(i));
}

}  // namespace

// Only reads the tree, which must be loaded already. Lines starting with ";" are headings for the
// translator; a group without types still gets its heading.
std::string techTreeTranslationText(const std::string &techName, const TechTree &tree) {
    std::string text;
    addLine(text, "; TechTree");
    addLine(text, "TechTreeName=" + displayText(techName));
    addLine(text, rule37);
    addLine(text, "; Types of Armor");
    for (int i = 0; i < tree.getArmorTypeCount(); ++i) {
        addEntry(text, "ArmorTypeName_", tree.getArmorTypeByIndex(i)->getName(false));
    }
    addLine(text, rule20);
    addLine(text, "; Types of Attack");
    for (int i = 0; i < tree.getAttackTypeCount(); ++i) {
        addEntry(text, "AttackTypeName_", tree.getAttackTypeByIndex(i)->getName(false));
    }
    addLine(text, rule20);
    addLine(text, "; Types of Resources");
    for (int i = 0; i < tree.getResourceTypeCount(); ++i) {
        addEntry(text, "ResourceTypeName_", tree.getResourceType(i)->getName(false));
    }
    for (int i = 0; i < tree.getTypeCount(); ++i) addFactionLines(text, *tree.getType(i));
    addLine(text, rule37);
    return text;
}

void writeTechTreeTranslationFile(const std::string &techPath, const std::string &techName,
                                  const std::vector<std::string> &factionFilter, World &world) {
    std::vector<std::string> factionFolders;
    Shared::PlatformCommon::findFoldersInPath(techPath + techName + "/factions/", factionFolders, false, false);
    // The caller pairs every folder with every tree name, so a folder that does not hold this tree
    // is normal and is passed over without output.
    if (factionFolders.empty()) return;
    std::set<std::string> factions;
    for (const std::string &folder : factionFolders) {
        // An empty filter lets every faction through; extractTechTreeTranslations passes one, so
        // its files cover whole trees.
        if (contentFilterAllows(factionFilter, folder)) factions.insert(folder);
    }
    printTechTreeReportHeader(techPath, techName, factionFolders.size(),
                              std::vector<std::string>(factions.begin(), factions.end()));
    if (!factions.empty()) {
        try {
            LoadedFileList usedFiles;
            Shared::Util::Checksum checksum;
            // The names come from the loaded types and not from the folder listing, so the tree
            // has to load completely first. The checksum and the list of used files are required
            // by the call but not read afterwards.
            world.loadTech(techTreeSearchList(techPath), techName, factions, &checksum, usedFiles, true);
            const TechTree *tree = world.getTechTree();
            if (tree == nullptr) throw talvor_runtime_error("No techtree was loaded for [" + techName + "]", true);
            // The output folder is taken from the loaded tree itself. A tree "magic" at
            // "techs/magic" gets "techs/magic/lang/magic_default.lng".
            std::string treeFolder = tree->getPath();
            ensureTrailingSlash(treeFolder);
            const std::string file = treeFolder + "lang/" + techName + "_default.lng";
            // An existing file may hold a translator's edits, so it is reported and never
            // overwritten. To have it written anew, it must be moved away first.
            if (Shared::PlatformCommon::isFileReadable(file)) {
                std::printf("\n** Cannot product techtree translation file [%s] for techPath [%s] techName [%s] "
                            "because the file already exists!\n",
                            file.c_str(), techPath.c_str(), techName.c_str());
            } else {
                Shared::PlatformCommon::createDirectoryPaths(Shared::PlatformCommon::extractDirectoryPath(file));
                // Written beside the target and renamed over it when whole:
                // a half-written file would count as existing and never be
                // written again.
                if (!Shared::PlatformCommon::replaceFileContents(file, techTreeTranslationText(techName, *tree))) {
                    std::fprintf(stderr, "Could not write the techtree translation file [%s]: %s\n", file.c_str(),
                                 std::strerror(errno));
                }
            }
        } catch (const talvor_runtime_error &error) {
            // Only talvor_runtime_error is handled here, so that the next tree still gets its
            // turn; other exceptions leave the function.
            std::printf("\n\n****ERROR**** detected while loading the techName: %s\nMESSAGE: %s\n", techName.c_str(),
                        error.what());
        }
    }
    std::printf("%s", separatorLine);
}

void extractTechTreeTranslations(int argc, char **argv) {
    std::printf("====== Started Translation Extraction ======\n");
    Config::getInstance();
    const std::vector<std::string> folders = contentFoldersOf(ptTechs);
    std::vector<std::string> techNames;
    // Names are gathered over all folders at once, so a tree held by two folders is loaded and
    // written once for each.
    Shared::PlatformCommon::findFoldersInPaths(folders, techNames, false, false);
    std::vector<std::string> filter;
    const std::vector<std::string> pieces = contentOptionPieces(argc, argv, "--translate-techtrees");
    if (pieces.size() >= 2) {
        filter = readContentNameFilter(pieces[1], "Filtering techtrees and only looking for the following:\n");
    }
    std::printf("\n---------------- Loading factions inside world ----------------");
    // Lives for the whole run: each loadTech call puts the next tree into the same World.
    std::unique_ptr<World> world(new World());
    const std::vector<std::string> noFactionFilter;
    for (const std::string &folder : folders) {
        for (const std::string &name : techNames) {
            if (contentFilterAllows(filter, name)) writeTechTreeTranslationFile(folder, name, noFactionFilter, *world);
        }
    }
    std::printf("\n====== Finished Translation ======\n");
}

}}  // namespace Zorvan::Game

/*
 * Runs the validation reports for the tech trees, scenarios or tilesets that the option values
 * select. A scenario is first resolved to the tech tree it names and then goes through the same
 * reportTechTreeValidation as a plain tech-tree run, while a tileset is loaded here and compared
 * with the files in its folder. One World and one removedMegabytes total are created for a run and
 * passed by reference through all its reports.
 */
#include "main/content_tools/content_validation.h"

#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "global/config.h"
#include "main/content_tools/content_tool_options.h"
#include "main/content_tools/techtree_validation.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "util/path_component.h"
#include "util/properties.h"
#include "world/world.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Shared::Graphics::LoadedFileList;
using Shared::PlatformCommon::ensureTrailingSlash;
using Shared::PlatformCommon::findFoldersInPath;
using Shared::PlatformCommon::isFileReadable;

namespace Zorvan { namespace Game {

namespace {

// Calls report(folder) for every folder of the list that has a sub-folder of
// exactly that name; false when none has.
template <typename Report>
bool reportEachFolderHolding(const std::vector<std::string> &folders, const std::string &name, Report report) {
    bool found = false;
    // The search does not stop at the first hit: a name present in two folders is reported twice,
    // once with each parent folder. The callback gets the parent, not the sub-folder, and has to
    // append the name itself.
    for (const std::string &folder : folders) {
        std::vector<std::string> names;
        findFoldersInPath(folder, names, false, false);
        for (const std::string &entry : names) {
            if (entry != name) continue;
            found = true;
            report(folder);
        }
    }
    return found;
}

// Finds the tree that belongs to the scenario, first inside the scenario's own folder and then in
// the tech folders. For scenario "duel" with tree "elves" under "/s/", it tries
// "/s/duel/elves/elves.xml" and then "elves/elves.xml" below each tech folder.
void validateScenarioFolder(const std::string &scenarioFolder, const std::string &scenarioName, World &world,
                            bool removeUnused, double &removedMegabytes) {
    Shared::Xml::XmlTree tree(Shared::Xml::XmlTree::rapidXmlEngine);
    tree.load(scenarioFolder + scenarioName + "/" + scenarioName + ".xml",
              Shared::Util::Properties::buildTagReplacementMap());
    const std::string techName =
        tree.getRootNode()->getChild("tech-tree", 0)->getAttribute("value", true)->getPrefixedValue("");
    // A scenario may be downloaded: its tree's name becomes part of the
    // paths the report reads and purges, so it must name one folder.
    if (!Shared::Util::isSafePathComponent(techName)) {
        std::fprintf(stderr, "Scenario [%s] names the techtree [%s], which is no plain folder name: not validated\n",
                     scenarioName.c_str(), techName.c_str());
        return;
    }
    const std::string ownTree = scenarioFolder + scenarioName + "/" + techName + "/" + techName + ".xml";
    std::printf("\nFound Scenario [%s] looking for techtree [%s]...\n", scenarioName.c_str(), ownTree.c_str());
    ContentValidationFlags flags;
    // Scenario mode has no words for the other flags, so they are fixed here, and only the
    // deletion of unused files follows the command line.
    flags.removeUnused = removeUnused;
    flags.mergeDuplicates = true;
    flags.listDuplicates = false;
    const std::vector<std::string> noFactionFilter;
    if (isFileReadable(ownTree)) {
        std::printf("\nFound Scenario [%s] with custom techtree [%s] validating...\n", scenarioName.c_str(),
                    techName.c_str());
        // The scenario's folder takes the place of a tech folder in this call, because the custom
        // tree lies directly below it.
        reportTechTreeValidation(scenarioFolder + scenarioName + "/", techName, noFactionFilter, world, flags,
                                 removedMegabytes);
        return;
    }
    for (const std::string &techFolder : contentFoldersOf(ptTechs)) {
        if (isFileReadable(techFolder + techName + "/" + techName + ".xml")) {
            std::printf("\nFound Scenario [%s] with techtree [%s] validating...\n", scenarioName.c_str(),
                        techName.c_str());
            reportTechTreeValidation(techFolder, techName, noFactionFilter, world, flags, removedMegabytes);
            // The first tech folder that holds the tree ends the search, so a copy of the same
            // name in a later folder is not reported for this scenario.
            return;
        }
    }
}

void validateScenario(const std::vector<std::string> &pieces) {
    const std::string scenarioName = pieces[1];
    std::printf("Filtering scenario: %s\n", scenarioName.c_str());
    // The word counts only as the third piece and only when spelled exactly so, as in
    // "--validate-scenario=duel=purgeunused"; anything else there leaves the files alone.
    const bool removeUnused = pieces.size() > 2 && pieces[2] == "purgeunused";
    if (removeUnused) std::printf("*NOTE All unused scenario files will be deleted!\n");
    std::printf("\n---------------- Loading scenario inside world ----------------\n");
    std::unique_ptr<World> world(new World());
    double removedMegabytes = 0;
    // Captures by reference, which works because the callback is used only while this function's
    // locals are alive. The World and the total thus carry over from one folder's report to the
    // next.
    const auto report = [&](const std::string &folder) {
        validateScenarioFolder(folder, scenarioName, *world, removeUnused, removedMegabytes);
    };
    // Tutorials are scenarios kept in folders of their own.
    std::vector<std::string> folders = contentFoldersOf(ptScenarios);
    for (const std::string &folder : contentFoldersOf(ptTutorials)) folders.push_back(folder);
    const bool found = reportEachFolderHolding(folders, scenarioName, report);
    if (!found) std::printf("\nWARNING, the scenario [%s] was NOT FOUND!\n", scenarioName.c_str());
    std::printf("\n====== Finished Validation ======\n");
}

void applyTechTreeFlagWords(const std::vector<std::string> &pieces, ContentValidationFlags &flags) {
    // Words are read from pieces 2, 3 and 4 in whatever order they come; unknown words and later
    // pieces are ignored. With no "=" value the list is empty and the loop does nothing. A missing
    // word leaves its flag as it was, so a removeUnused already set by the faction option
    // survives.
    for (std::size_t i = 2; i < pieces.size() && i < 5; ++i) {
        const std::string &word = pieces[i];
        if (word == "purgeunused") {
            flags.removeUnused = true;
            std::printf("*NOTE All unused techtree files will be deleted!\n");
        } else if (word == "purgeduplicates") {
            flags.mergeDuplicates = true;
            std::printf("*NOTE All duplicate techtree files will be merged!\n");
        } else if (word == "gitdelete") {
            flags.useGit = true;
            std::printf("*NOTE All unused / duplicate techtree files will be removed from git!\n");
        } else if (word == "hideduplicates") {
            flags.listDuplicates = false;
            std::printf("*NOTE All duplicate techtree files will NOT be shown!\n");
        }
    }
}

}  // namespace

void validateContentFromCommandLine(int argc, char **argv) {
    std::printf("====== Started Validation ======\n");
    Config::getInstance();
    const std::vector<std::string> scenarioPieces = contentOptionPieces(argc, argv, "--validate-scenario");
    // Scenario mode excludes the others: once it has a value, the faction and tech-tree options
    // are not looked at.
    if (!scenarioPieces.empty()) {
        validateScenario(scenarioPieces);
        return;
    }
    // Both options fill this one set of flags. A purgeunused given with "--validate-factions"
    // therefore applies to each tech tree reported below, also when "--validate-techtrees" has no
    // such word.
    ContentValidationFlags flags;
    std::vector<std::string> factionFilter;
    const std::vector<std::string> factionPieces = contentOptionPieces(argc, argv, "--validate-factions");
    // Without a value the filter stays empty, which means no restriction. Given together, the two
    // options combine: one narrows the factions and the other the tech trees.
    if (factionPieces.size() >= 2) {
        factionFilter =
            readContentNameFilter(factionPieces[1], "Filtering factions and only looking for the following:\n");
    }
    if (factionPieces.size() > 2 && factionPieces[2] == "purgeunused") {
        flags.removeUnused = true;
        std::printf("*NOTE All unused faction files will be deleted!\n");
    }
    std::vector<std::string> techNames;
    const std::vector<std::string> techFolders = contentFoldersOf(ptTechs);
    // The names of all the folders go into one list, which is later paired with each folder. Two
    // folders and three names give six calls when no filter is set, including calls for a folder
    // that does not hold that tree.
    Shared::PlatformCommon::findFoldersInPaths(techFolders, techNames, false, false);
    std::vector<std::string> techFilter;
    const std::vector<std::string> techPieces = contentOptionPieces(argc, argv, "--validate-techtrees");
    if (techPieces.size() >= 2) {
        techFilter = readContentNameFilter(techPieces[1], "Filtering techtrees and only looking for the following:\n");
    }
    applyTechTreeFlagWords(techPieces, flags);
    std::printf("\n---------------- Loading factions inside world ----------------");
    std::unique_ptr<World> world(new World());
    double removedMegabytes = 0;
    for (const std::string &techFolder : techFolders) {
        for (const std::string &techName : techNames) {
            if (contentFilterAllows(techFilter, techName)) {
                reportTechTreeValidation(techFolder, techName, factionFilter, *world, flags, removedMegabytes);
            }
        }
    }
    std::printf("\n====== Finished Validation ======\n");
}

// Loads the tileset so that usedFiles records what it needs, then lists what its folder holds and
// reports the difference. With removeUnused, a file missing from usedFiles is deleted, so the load
// has to come before the comparison.
void reportTilesetValidation(const std::string &tilesetPath, const std::string &tilesetName, World &world,
                             bool removeUnused, double &removedMegabytes) {
    LoadedFileList usedFiles;
    Shared::Util::Checksum checksum;
    world.loadTileset({tilesetPath}, tilesetName, &checksum, usedFiles);
    // Used and listed files are matched by path, so both sides must be spelled alike. A doubled
    // separator left on one side would make a used file look unused, and a purge would remove it.
    normaliseUsedFileMap(usedFiles);
    // The slash is added to a copy, since the closing message prints tilesetPath as it was passed
    // in.
    std::string folder = tilesetPath;
    ensureTrailingSlash(folder);
    const std::string baseFolder = reduceDoubledSeparators(folder + tilesetName + "/");
    // Different spellings of one path fall together once the separators are reduced, so the set
    // counts such a file once.
    std::set<std::string> found;
    for (const std::string &listed :
         Shared::PlatformCommon::getFolderTreeContentsListRecursively(baseFolder + "*.", "", false, nullptr)) {
        found.insert(reduceDoubledSeparators(listed));
    }
    std::printf("Found tileset filecount = %zu, used = %zu\n", found.size(), usedFiles.size());
    reportUnusedFiles(found, usedFiles, 1818, 1850, removeUnused, false, removedMegabytes, baseFolder);
    std::printf("\nValidation found NO ERRORS for tilesetPath [%s] tilesetName [%s]:\n", tilesetPath.c_str(),
                tilesetName.c_str());
    std::printf("----------------------------------------------------------------");
}

void validateTilesetFromCommandLine(int argc, char **argv) {
    std::printf("====== Started Validation ======\n");
    Config::getInstance();
    const std::vector<std::string> pieces = contentOptionPieces(argc, argv, "--validate-tileset");
    // The option given without "=" has no pieces, so the run ends here before a World is created.
    if (pieces.empty()) {
        std::printf("\nInvalid missing tileset specified on commandline\n\n");
        return;
    }
    const std::string tilesetName = pieces.size() > 1 ? pieces[1] : std::string();
    std::printf("Filtering tileset: %s\n", tilesetName.c_str());
    const bool removeUnused = pieces.size() > 2 && pieces[2] == "purgeunused";
    if (removeUnused) std::printf("*NOTE All unused tileset files will be deleted!\n");
    std::printf("\n---------------- Loading tileset inside world ----------------\n");
    std::unique_ptr<World> world(new World());
    double removedMegabytes = 0;
    // Runs once for each tileset folder that holds the name, so copies in two folders are checked
    // separately, while the megabytes removed are passed on as one total.
    const auto report = [&](const std::string &folder) {
        reportTilesetValidation(folder, tilesetName, *world, removeUnused, removedMegabytes);
    };
    const bool found = reportEachFolderHolding(contentFoldersOf(ptTilesets), tilesetName, report);
    if (!found) std::printf("*ERROR The specified tileset [%s] was NOT FOUND!\n", tilesetName.c_str());
    std::printf("\n====== Finished Validation ======\n");
}

}}  // namespace Zorvan::Game

/*
 * Checks a tech tree by loading it and comparing what the loader used with what lies on disk. The
 * list of used files, each with the parents and reference texts that name it, drives all later
 * steps: it must be normalised first, then serves to find unused files and files with equal
 * checksums. With the matching flags, unused files are removed and duplicate sounds are merged
 * into the tree's common data, with the parents' references rewritten. Problems inside those steps
 * are thrown and end the check of that tree only, since reportTechTreeValidation catches and
 * prints them.
 */
#include "main/content_tools/techtree_validation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "global/config.h"
#include "main/content_tools/content_file_removal.h"
#include "main/content_tools/content_tool_options.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "platform/common/path_folding.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "util/checksum.h"
#include "util/properties.h"
#include "util/talvor_runtime_error.h"
#include "util/text_search.h"
#include "world/world.h"

using Shared::Graphics::LoadedFileList;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::ensureTrailingSlash;
using Shared::PlatformCommon::extractFileNameFromPath;
using Shared::PlatformCommon::getFileExtension;
using Shared::Util::replaceAllOccurrences;

namespace Zorvan { namespace Game {

namespace {

const char *const separatorLine = "----------------------------------------------------------------";
const char *const commonDataTag = "$COMMONDATAPATH";

double megabytesOf(const std::string &path) {
    return static_cast<double>(static_cast<int32_t>(Shared::PlatformCommon::getFileSizeBytes(path))) / 1048576.0;
}

bool contains(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

// Decides which duplicates can be merged: files with other extensions are listed as duplicates but
// never moved, deleted or rewritten.
bool isSoundFile(const std::string &path) {
    const std::string extension = getFileExtension(path);
    return extension == "wav" || extension == "ogg";
}

// Keys and lookups compare as plain strings, so two spellings of one path have to end up equal
// here.
std::string normalisedPath(std::string path) {
    path = reduceDoubledSeparators(path);
    Shared::PlatformCommon::collapseRelativePath(path, true);
    return path;
}

void printErrorBlock(const std::vector<std::string> &problems) {
    std::string text = "\nErrors were detected:\n=====================\n";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        if (i > 0) text += "\n";
        text += problems[i];
    }
    text += "\n=====================\n";
    std::printf("%s", text.c_str());
}

// The tree's common-data folder and the merged sound's new reference.
struct MergeTarget {
    std::string commonData;  // techPath + techName + "/commondata/"
    std::string newName;     // "$COMMONDATAPATH/sounds/" + bare name, empty for other files
    std::string target;      // newName expanded
};

// For a first file "techs/magic/factions/elf/sounds/hit.wav" of the tree "magic", newName is
// "$COMMONDATAPATH/sounds/hit.wav" and target is "techs/magic/commondata/sounds/hit.wav". The name
// is what goes into the parent files, the target is where the file goes on disk. For a file that
// is no sound both stay empty, which mergeDuplicateGroup takes as the sign to leave the group
// alone.
MergeTarget mergeTargetFor(const std::string &techPath, const std::string &techName, const std::string &firstFile) {
    MergeTarget result;
    result.commonData = techPath + techName + "/commondata/";
    replaceAllOccurrences(result.commonData, "//", "/");
    if (!isSoundFile(firstFile)) return result;
    result.newName = std::string(commonDataTag) + "/sounds/" + extractFileNameFromPath(firstFile);
    Shared::Util::PathTagMap extra;
    extra[commonDataTag] = result.commonData;
    const Shared::Util::PathTagMap tags = Shared::Util::Properties::buildTagReplacementMap(&extra);
    result.target = result.newName;
    Shared::Util::Properties::expandPathTags(result.target, &tags);
    // commonData ends in a slash and the text after the tag begins with one, so the expanded path
    // has a doubled slash to reduce.
    replaceAllOccurrences(result.target, "//", "/");
    return result;
}

// Prints the message at once and also throws it, so it shows next to the group it belongs to.
// lineRef only tells the two callers apart in the output: the dry check passes 2544, the real
// rewrite 2487.
[[noreturn]] void raiseReferenceNotFound(int lineRef, const std::string &text, const std::string &parent,
                                         const std::string &newName) {
    char message[8096];
    std::snprintf(message, sizeof(message), "Line ref = %d, Error finding text\n%s\nin file\n%s\nnew Common File %s\n",
                  lineRef, ("[" + text + "]").c_str(), ("[" + parent + "]").c_str(), ("[" + newName + "]").c_str());
    std::printf("\n\n=================================================\n%s", message);
    throw talvor_runtime_error(message);
}

// Points the parent's reference text at the new name. A reference written
// with the common-data placeholder was read back expanded, so the written
// form is tried too; a parent that already names the new file needs nothing.
bool rewriteReference(const std::string &parent, std::string &text, const MergeTarget &merge, bool dryRun,
                      bool verbose) {
    // First try: the reference as the loader recorded it.
    bool found = replaceAttributeValueInFile(parent, text, merge.newName, dryRun);
    if (verbose) std::printf("foundText = %d\n", found);
    // Second try, for a text below the common-data folder: "techs/magic/commondata/sounds/a.wav"
    // becomes "$COMMONDATAPATH/sounds/a.wav". The caller's text is changed too, so a later error
    // message shows the form tried last.
    if (!found && Shared::Util::textStartsWith(text, merge.commonData)) {
        if (verbose) {
            std::printf("WARNING #1 [%d] techCommonData check\n[%s]\n[%s]\n[%s]\n[%s]\n", found, parent.c_str(),
                        merge.commonData.c_str(), text.c_str(), merge.newName.c_str());
        }
        replaceAllOccurrences(text, merge.commonData, std::string(commonDataTag) + "/");
        found = replaceAttributeValueInFile(parent, text, merge.newName, dryRun);
        if (verbose) {
            std::printf("WARNING #2 [%d] techCommonData check\n[%s]\n[%s]\n[%s]\n[%s]\n", found, parent.c_str(),
                        merge.commonData.c_str(), text.c_str(), merge.newName.c_str());
        }
    }
    if (!found) {
        // Last try: replacing the new name by itself as a dry run only asks whether the parent
        // already contains it.
        found = replaceAttributeValueInFile(parent, merge.newName, merge.newName, true);
    }
    return found;
}

// Nothing on disk changes: every reference of the group's sound files must be
// one the merge can rewrite.
void checkDuplicateReferences(const std::vector<std::string> &group, const LoadedFileList &usedFiles,
                              const MergeTarget &merge) {
    // Stops at the first reference that cannot be rewritten by throwing. Since rewriteReference
    // may change the text, each reference is tried on a copy and usedFiles keeps the recorded
    // form.
    for (const std::string &file : group) {
        const auto used = usedFiles.find(file);
        if (!isSoundFile(file) || used == usedFiles.end()) continue;
        for (const auto &reference : used->second) {
            std::string text = reference.second;
            if (!rewriteReference(reference.first, text, merge, true, false)) {
                raiseReferenceNotFound(2544, text, reference.first, merge.newName);
            }
        }
    }
}

void moveFirstCopy(const std::string &file, const MergeTarget &merge, bool useGit) {
    // Compares resolved paths, so that a first copy which already is the target is recognised
    // under another spelling. The test for an empty result keeps two paths that cannot be resolved
    // from counting as the same file.
    const std::string resolvedFile = Shared::PlatformCommon::resolvedPath(file);
    if (!resolvedFile.empty() && resolvedFile == Shared::PlatformCommon::resolvedPath(merge.target)) {
        std::printf("*** Duplicate file:\n[%s]\nis already in common data\n", file.c_str());
        return;
    }
    // The tree may not have a common-data sounds folder yet, and neither the copy nor the rename
    // could put a file into a missing one.
    Shared::PlatformCommon::createDirectoryPaths(Shared::PlatformCommon::extractDirectoryPath(merge.target));
    // Another file of that name at the target stops the merge in both modes, before anything is
    // copied or renamed.
    if (Shared::PlatformCommon::fileExists(merge.target)) {
        throw talvor_runtime_error("!!! Error [" + std::string(std::strerror(EEXIST)) + "] Could not rename [" + file +
                                   "] to [" + merge.target + "]!");
    }
    if (useGit) {
        Shared::PlatformCommon::copyFileStream(file, merge.target);
        gitRemoveFile(file);
        std::printf("*** Duplicate file:\n[%s]\nwas git rm and copied to:\n[%s]\n", file.c_str(),
                    merge.target.c_str());
        return;
    }
    std::printf("moving duplicate [%s] to common data [%s] expanded to [%s]\n", file.c_str(), merge.newName.c_str(),
                merge.target.c_str());
    if (!Shared::PlatformCommon::renameFileNoReplace(file, merge.target)) {
        throw talvor_runtime_error("!!! Error [" + std::string(std::strerror(errno)) + "] Could not rename [" + file +
                                   "] to [" + merge.target + "]!");
    }
    std::printf("*** Duplicate file:\n[%s]\nwas renamed to:\n[%s]\n", file.c_str(), merge.target.c_str());
}

// Totals over all groups of one report. A group of three equal files adds 2 to duplicateCount,
// because the first one is the copy to keep; the purged values grow only when merging.
struct DuplicateCounters {
    int duplicateCount = 0;
    double duplicateMegabytes = 0;
    int purgedCount = 0;
    double purgedMegabytes = 0;
};

// Moves the group's first sound file into common data, deletes the other
// copies and points every reference at the moved file. The dry check runs
// first, so a reference that cannot be rewritten stops the merge before any
// file is touched.
void mergeDuplicateGroup(const std::vector<std::string> &group, const LoadedFileList &usedFiles,
                         const std::string &techPath, const std::string &techName, const std::string &baseFolder,
                         bool useGit, DuplicateCounters &counters) {
    std::printf("----- move / remove duplicate files [%zu] first file is [%s]\n", group.size(), group[0].c_str());
    const MergeTarget merge = mergeTargetFor(techPath, techName, group[0]);
    // No new name means that the first file is no sound, so the group is left as it is.
    if (merge.newName.empty()) {
        std::printf("----- update XML files for duplicate files [%zu] first file is [%s]\n", group.size(),
                    group[0].c_str());
        return;
    }
    checkDuplicateReferences(group, usedFiles, merge);
    for (std::size_t i = 0; i < group.size(); ++i) {
        const std::string &file = group[i];
        if (!isSoundFile(file)) continue;
        // The size has to be read while the file is still there.
        const double megabytes = megabytesOf(file);
        std::printf("#1 [%u / %zu] removing duplicate [%s]\n", static_cast<unsigned>(i), group.size(), file.c_str());
        // The first copy is moved before any other is deleted, so if the move throws, the
        // remaining copies are still in place. The first file is always a sound at this point, as
        // an empty newName has returned above.
        if (i == 0) {
            moveFirstCopy(file, merge, useGit);
            continue;
        }
        if (!useGit) std::printf("removing duplicate [%s]\n", file.c_str());
        if (removeContentFile(file, baseFolder, useGit) && useGit) {
            std::printf("*** Duplicate file:\n[%s]\nwas git rm\n", file.c_str());
        }
        std::printf("*** Duplicate file:\n[%s]\nwas removed\n", file.c_str());
        counters.purgedCount += 1;
        counters.purgedMegabytes += megabytes;
    }
    std::printf("----- update XML files for duplicate files [%zu] first file is [%s]\n", group.size(),
                group[0].c_str());
    // Each (parent, text) pair once: a parent may name the group's files with
    // several texts, and every one of them must follow the move.
    std::set<std::pair<std::string, std::string>> rewritten;
    for (const std::string &file : group) {
        const auto used = usedFiles.find(file);
        if (!isSoundFile(file) || used == usedFiles.end()) continue;
        for (const auto &reference : used->second) {
            // The pair is what counts: one parent with two texts is rewritten twice, while the
            // same parent and text reached through two copies is rewritten once.
            if (!rewritten.insert(reference).second) continue;
            std::printf("*** Searching parent file:\n[%s]\nfor duplicate file reference:\n[%s]\nto replace with "
                        "newname:\n[%s]\n",
                        reference.first.c_str(), reference.second.c_str(), merge.newName.c_str());
            std::string text = reference.second;
            if (!rewriteReference(reference.first, text, merge, false, true)) {
                raiseReferenceNotFound(2487, text, reference.first, merge.newName);
            }
        }
    }
}

void reportDuplicateFiles(const LoadedFileList &usedFiles, const std::string &techPath, const std::string &techName,
                          const std::string &baseFolder, const ContentValidationFlags &flags) {
    // Groups hold the paths of loaded files by checksum. Files the loader did not use are not
    // compared.
    std::map<uint32_t, std::vector<std::string>> groups;
    for (const auto &entry : usedFiles) {
        // A new object for each file, because sums would otherwise run on from file to file and
        // equal files would no longer match.
        Shared::Util::Checksum checksum;
        checksum.addFile(entry.first);
        const uint32_t sum = checksum.getSum();
        // A sum of 0 is taken as a failure to read the file and ends the report for this tree.
        if (sum == 0) {
            char message[8096];
            std::snprintf(message, sizeof(message), "Error calculating CRC for file [%s]", entry.first.c_str());
            throw talvor_runtime_error(message);
        }
        groups[sum].push_back(entry.first);
    }
    DuplicateCounters counters;
    bool anyGroup = false;
    for (const auto &entry : groups) {
        const std::vector<std::string> &group = entry.second;
        if (group.size() < 2) continue;
        if (!anyGroup) std::printf("\nWarning, duplicate files were detected - START:\n=====================\n");
        anyGroup = true;
        std::printf("----- START duplicate files for CRC [%u] count [%zu] first file is [%s]\n", entry.first,
                    group.size(), group[0].c_str());
        std::map<std::string, int> parents;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (i > 0) {
                counters.duplicateCount += 1;
                counters.duplicateMegabytes += megabytesOf(group[i]);
            } else {
                std::printf("\n");
            }
            std::printf("[%s]\n", group[i].c_str());
            const auto used = usedFiles.find(group[i]);
            if (used == usedFiles.end()) continue;
            // Parents are collected in a map, so one that names several copies is listed once.
            for (const auto &reference : used->second) parents[reference.first] += 1;
        }
        std::printf("----- Finding parents for duplicate files [%zu] first file is [%s]\n", group.size(),
                    group[0].c_str());
        if (!parents.empty()) {
            std::printf("\tParents:\n");
            for (const auto &parent : parents) std::printf("\t[%s]\n", parent.first.c_str());
        }
        if (flags.mergeDuplicates) {
            mergeDuplicateGroup(group, usedFiles, techPath, techName, baseFolder, flags.useGit, counters);
        } else {
            // Without merging, the same dry check still runs, so a reference that a merge could
            // not rewrite already raises an error in a plain listing.
            checkDuplicateReferences(group, usedFiles, mergeTargetFor(techPath, techName, group[0]));
        }
        std::printf("----- END duplicate files [%zu] first file is [%s]\n", group.size(), group[0].c_str());
    }
    if (anyGroup) {
        std::printf("Duplicates %.2f MB (%d) in files\n", counters.duplicateMegabytes, counters.duplicateCount);
        std::printf("Duplicates purged %.2f MB (%d) in files\n", counters.purgedMegabytes, counters.purgedCount);
        std::printf("\nWarning, duplicate files were detected - END:\n");
    }
}

// Files below the loaded tree's own folder only: a copy of the tree in
// another tech folder was not loaded, so none of its files counts as unused.
std::set<std::string> findTechTreeFiles(const std::string &baseFolder, const std::vector<std::string> &factionFilter,
                                        const std::set<std::string> &factions) {
    std::set<std::string> found;
    for (const std::string &listed :
         Shared::PlatformCommon::getFolderTreeContentsListRecursively(baseFolder + "*.", "", false, nullptr)) {
        const std::string path = reduceDoubledSeparators(listed);
        if (contains(path, "loading_screen") || contains(path, "preview_screen") || contains(path, "hud")) continue;
        // With a faction filter, common files may be used only by factions that were not loaded.
        // They would look unused here and could be removed, so they are left out.
        if (!factionFilter.empty() && contains(path, "/commondata/")) continue;
        if (contains(path, "/factions/")) {
            bool chosen = false;
            for (const std::string &faction : factions) {
                // The slashes on both sides make the whole folder name count: the faction "elf"
                // does not match "/factions/elf_dark/". Files of factions that were not chosen are
                // skipped, as nothing loaded could have used them.
                chosen = chosen || contains(path, ("/factions/" + faction + "/").c_str());
            }
            if (!chosen) continue;
        }
        found.insert(path);
    }
    return found;
}

void printResources(const World &world) {
    const TechTree *tree = world.getTechTree();
    // Without a loaded tree the count is 0, and the loop below never uses the pointer.
    const int count = tree != nullptr ? tree->getResourceTypeCount() : 0;
    std::printf("\nChecking resources, count = %d\n", count);
    for (int i = 0; i < count; ++i) {
        std::printf("Found techtree resource [%s]\n", tree->getResourceType(i)->getName(false).c_str());
    }
}

// The order matters. Loading fills usedFiles, normalising makes its keys comparable with the paths
// from disk, and the unused files are dealt with before duplicates, because a merge moves and
// deletes files while usedFiles keeps their old paths.
void runTechTreeChecks(const std::string &techPath, const std::string &techName,
                       const std::set<std::string> &factions, const std::vector<std::string> &factionFilter,
                       World &world, const ContentValidationFlags &flags, double &removedMegabytes) {
    LoadedFileList usedFiles;
    Shared::Util::Checksum checksum;
    world.loadTech(techTreeSearchList(techPath), techName, factions, &checksum, usedFiles, true);
    normaliseUsedFileMap(usedFiles);

    // Only faction and resource problems set this. Unused or duplicate files are warnings, so the
    // closing message can still say that no errors were found.
    bool hasErrors = false;
    const std::vector<std::string> factionProblems = world.validateFactionTypes();
    if (!factionProblems.empty()) {
        hasErrors = true;
        printErrorBlock(factionProblems);
    }
    printResources(world);
    const std::vector<std::string> resourceProblems = world.validateResourceTypes();
    if (!resourceProblems.empty()) {
        hasErrors = true;
        printErrorBlock(resourceProblems);
    }

    std::string treeFolder = techPath;
    ensureTrailingSlash(treeFolder);
    // Built the same way as the used paths are cleaned, so that the listed files can be found
    // among them by plain string comparison.
    const std::string baseFolder = reduceDoubledSeparators(treeFolder + techName + "/");
    const std::set<std::string> found = findTechTreeFiles(baseFolder, factionFilter, factions);
    std::printf("Found techtree filecount = %zu, used = %zu\n", found.size(), usedFiles.size());
    reportUnusedFiles(found, usedFiles, 2244, 2276, flags.removeUnused, flags.useGit, removedMegabytes, baseFolder);
    if (flags.listDuplicates) reportDuplicateFiles(usedFiles, techPath, techName, baseFolder, flags);
    if (!hasErrors) {
        std::printf("\nValidation found NO ERRORS for techPath [%s] techName [%s] factions checked (count = %d):\n",
                    techPath.c_str(), techName.c_str(), static_cast<int>(factions.size()));
        for (const std::string &faction : factions) std::printf("Faction [%s]\n", faction.c_str());
    }
}

}  // namespace

// "techs//magic" becomes "techs/magic", and doubled backslashes are reduced in the same way.
std::string reduceDoubledSeparators(std::string path) {
    replaceAllOccurrences(path, "//", "/");
    replaceAllOccurrences(path, "\\\\", "\\");
    return path;
}

// The keys are rebuilt in a new map and swapped in at the end, since they cannot be changed in
// place. The parents and reference texts are normalised along with them.
void normaliseUsedFileMap(LoadedFileList &usedFiles) {
    LoadedFileList rebuilt;
    for (const auto &entry : usedFiles) {
        // Two spellings of one file, such as "a//b.wav" and "a/b.wav", meet in one entry that
        // collects the references of both. The entry is made even when there are no references, so
        // the file still counts as used.
        auto &references = rebuilt[normalisedPath(entry.first)];
        for (const auto &reference : entry.second) {
            references.emplace_back(normalisedPath(reference.first), normalisedPath(reference.second));
        }
    }
    usedFiles.swap(rebuilt);
}

// startLine and endLine are only printed, as marks for the start and end of the list.
// removedMegabytes is the caller's running total: it is added to and never reset here.
void reportUnusedFiles(const std::set<std::string> &foundFiles, const LoadedFileList &usedFiles, int startLine,
                       int endLine, bool removeUnused, bool useGit, double &removedMegabytes,
                       const std::string &baseFolder) {
    bool listed = false;
    int removedCount = 0;
    for (const std::string &path : foundFiles) {
        // Language files are left out of the report, and so are never removed as unused.
        if (usedFiles.count(path) != 0 || contains(path, "lang/")) continue;
        if (!listed) {
            std::printf("\nLine ref: %d, Warning, unused files were detected - START:\n=====================\n",
                        startLine);
        }
        listed = true;
        std::printf("[%s]\n", path.c_str());
        const std::string bareName = extractFileNameFromPath(path);
        // A used entry that consists of the bare file name may mean this file. That is too
        // uncertain for a removal, so the file is listed with a hint and kept even when
        // removeUnused is set.
        if (usedFiles.count(bareName) != 0) {
            std::printf("possible match on [%s] ?\n", bareName.c_str());
            continue;
        }
        if (!removeUnused) continue;
        // Measured before the removal, as there is no size to read afterwards.
        removedMegabytes += megabytesOf(path);
        removedCount += 1;
        removeContentFile(path, baseFolder, useGit);
    }
    if (!listed) return;
    if (removedMegabytes > 0) std::printf("Purged %.2f MB (%d) in files\n", removedMegabytes, removedCount);
    std::printf("\nLine ref: %d, Warning, unused files were detected - END:\n", endLine);
}

void reportTechTreeValidation(const std::string &techPath, const std::string &techName,
                              const std::vector<std::string> &factionFilter, World &world,
                              const ContentValidationFlags &flags, double &removedMegabytes) {
    std::vector<std::string> factionFolders;
    Shared::PlatformCommon::findFoldersInPath(techPath + techName + "/factions/", factionFolders, false, false);
    if (factionFolders.empty()) {
        // A tree folder without factions deserves a warning, but a tech folder that does not hold
        // the tree at all is passed over silently.
        if (Shared::PlatformCommon::isdir(techPath + techName)) {
            std::printf("\nWarning, No factions were found for the techtree located in: [%s]\n",
                        (techPath + techName).c_str());
        }
        return;
    }
    // The set goes to the loader and the path checks, while the vector keeps the folder order for
    // the printed header.
    std::set<std::string> factions;
    std::vector<std::string> chosenInFolderOrder;
    for (const std::string &folder : factionFolders) {
        if (contentFilterAllows(factionFilter, folder)) {
            factions.insert(folder);
            chosenInFolderOrder.push_back(folder);
        }
    }
    printTechTreeReportHeader(techPath, techName, factionFolders.size(), chosenInFolderOrder);
    if (!factions.empty()) {
        try {
            // Files may already have been removed or moved when this throws; those changes stay,
            // and removedMegabytes keeps what was added so far.
            runTechTreeChecks(techPath, techName, factions, factionFilter, world, flags, removedMegabytes);
        } catch (const talvor_runtime_error &error) {
            std::printf("\n\n****ERROR**** detected while validating the techName: %s\nMESSAGE: %s\n",
                        techName.c_str(), error.what());
        }
    }
    std::printf("%s", separatorLine);
}

}}  // namespace Zorvan::Game

#pragma once

#include <set>
#include <string>
#include <vector>

#include "graphics/mesh.h"

namespace Zorvan { namespace Game {

class World;

// What one validation run asks for; the same for every report of the run.
struct ContentValidationFlags {
    bool removeUnused = false;
    bool mergeDuplicates = false;
    bool listDuplicates = true;
    bool useGit = false;
};

// The report of one tech tree in one tech folder, on standard output: the
// problems of the content checks, the files no loaded content refers to
// (deleted with removeUnused) and the groups of identical used files (sound
// files merged into the tree's common data with mergeDuplicates, references
// rewritten). removedMegabytes is the run's running total of deleted files.
void reportTechTreeValidation(const std::string &techPath, const std::string &techName,
                              const std::vector<std::string> &factionFilter, World &world,
                              const ContentValidationFlags &flags, double &removedMegabytes);

// Folds each key and both texts of each reference: "//" to "/", doubled
// backslashes to one, and cancelled ".." steps; entries whose keys fold
// together are joined.
void normaliseUsedFileMap(Shared::Graphics::LoadedFileList &usedFiles);

// "//" to "/" and doubled backslashes to one.
std::string reduceDoubledSeparators(std::string path);

// The unused-file section of a report: every found file that is not used and
// not a language file, deleted with removeUnused unless a used file has its
// bare name. Deletion never leaves baseFolder: only regular files whose
// resolved path lies below it, and links (as links) that lie in it.
void reportUnusedFiles(const std::set<std::string> &foundFiles, const Shared::Graphics::LoadedFileList &usedFiles,
                       int startLine, int endLine, bool removeUnused, bool useGit, double &removedMegabytes,
                       const std::string &baseFolder);

}}  // namespace Zorvan::Game

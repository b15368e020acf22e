#pragma once

namespace Zorvan { namespace Game {

// "--list-maps", "--list-techtrees", "--list-scenarios", "--list-tilesets"
// and "--list-tutorials": the content of one kind in all its folders, the
// first option present served. 0 after a list, 1 when none is asked for.
int runContentListTool(int argc, char **argv);

// "--create-data-archives=techtrees|tilesets|all[=include_main]": packs the
// user-data tech trees and tilesets (every copy with include_main) with the
// archive program of the settings, run with arguments, never a shell. 1 for
// a missing value or an unknown item, else 0.
int runDataArchiveTool(int argc, char **argv);

}}  // namespace Zorvan::Game

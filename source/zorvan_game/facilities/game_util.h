#pragma once

#include <string>

#include "platform/common/shared_library_values.h"

namespace Zorvan { namespace Game {

// The game's version. Saved games, network peers and the master server carry it.
extern const char *const gameVersionString;  // "v3.13-dev"
// The oldest saved-game version that still loads.
extern const char *const lastCompatibleSaveGameVersionString;  // "v3.11.1"
// The version of the shared library, shown on the about screen.
using Shared::PlatformCommon::sharedLibraryVersionString;

// ---- Version, build and platform texts ----
//
// The cached texts are built on first use without a lock; primeVersionTexts
// builds them all on the main thread at start-up, before any other thread
// runs, after which every thread may read them.

std::string getGameVersion();
// The revision the program was built from: commit count, '.', abbreviated hash.
std::string getBuildRevision();
// "Rev: " followed by the build revision.
std::string getRevisionString();
// The compiler with its version and word size, for "--version" and logs.
std::string getCompilerNameString();
// Empty: builds are reproducible, so no build stamps the time it was made.
const std::string &getCompileDateTime();
// The text client and server compare when a client joins: game version,
// revision text and the compiler family with its word size. The compiler's own
// version stays out, so that builds of one revision made with different patch
// releases of the compiler still accept each other.
std::string getNetworkVersionString();
// Game version, compiler text and build time, logged at start.
std::string getVersionInfoString();
// Operating system and architecture: "Linux-X64" on this platform.
std::string getPlatformNameString();
std::string getPlatformOsName();
std::string getPlatformArchitectureSuffix();
void primeVersionTexts();

// ---- About screen and credits ----

// 0: program and library versions, 1: the revision text, 2 and 3: notices;
// other indexes give an empty text.
std::string getAboutStrings(int index);
// 0: web site, 1: bug reports, 2: lobby chat; other indexes give an empty text.
std::string getAboutLinksText(int index);
// Index 0 to 8; any other index gives an empty text.
std::string getTeamMemberName(int index);
// The translated role of a credited entry; empty outside 0 to 8.
std::string getTeamMemberRole(int index);

// ---- Others ----

// "talvor" + game version + ".dmp".
std::string getCrashDumpFileName();

// The display form of an identifier: '_' becomes a blank and the first letter
// and every letter after a blank, '(' or line break is upper-cased
// ("my_new_faction" gives "My New Faction").
std::string formatNameForDisplay(std::string text);

// The folder a downloaded update is unpacked into: "temp/" below the writable
// logs root, else below the user data root, else relative to the working folder.
std::string getUpdateTempFolder();

// Moves every file of a downloaded update from the update folder into the
// program's folder (Properties::getApplicationPath), keeping each file's path
// relative to the update folder. Files whose path could leave the program
// folder, and links, are refused. True when at least one file was found and
// every file was moved. The caller checks the archive before it unpacks it.
bool installUpdateFromTempFolder();

}}  // namespace Zorvan::Game

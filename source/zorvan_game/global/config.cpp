/*
 * Keeps the settings of a main and a user ini file together with temporary values, and answers
 * each lookup from the first set that holds the key: temporary, user, main. Objects live in a
 * registry, one for each main type, and are made at the first request; making one finds the main
 * file, derives the user file's place from it, then loads or creates that file. Writes and saves
 * go to the user set once it is in use, otherwise to the main set. A counter shared by all objects
 * rises with creation, reload and writes. Static helpers search the content folders, translate key
 * names and hold runtime values.
 */
#include "global/config.h"

#include <SDL.h>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "facilities/game_paths.h"
#include "platform/common/file_utils.h"
#include "platform/common/path_folding.h"
#include "util/conversion.h"
#include "util/error_reason.h"
#include "util/path_component.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::collapseRelativePath;
using Shared::PlatformCommon::createDirectoryPaths;
using Shared::PlatformCommon::ensureTrailingSlash;
using Shared::PlatformCommon::extractDirectoryPath;
using Shared::PlatformCommon::extractFileNameFromPath;
using Shared::PlatformCommon::isdir;
using Shared::PlatformCommon::isFileReadable;
using Shared::PlatformCommon::removeFile;
using Shared::PlatformCommon::renameFile;
using Shared::Util::Properties;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

// Passed as the default of a lookup to tell a missing key from one that is present. An entry whose
// value is this very text would count as missing.
const char *const Config::notFoundSentinel = "~~NOT FOUND~~";

namespace {

const char *const gameMainFile = "zorvan.ini";
const char *const gameUserFile = "zorvanuser.ini";
const char *const keysMainFile = "zorvankeys.ini";
const char *const keysUserFile = "zorvanuserkeys.ini";
// Put before the main file's name only. In the same folder "windows_zorvan.ini" wins over
// "zorvan.ini", while the user file keeps its plain name.
const char *const platformFilePrefix = "windows_";

// Only the owner may read the user file: it may hold passwords.
const mode_t privateFileMode = S_IRUSR | S_IWUSR;

bool verbose() { return SystemFlags::VERBOSE_MODE_ENABLED; }

bool systemLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

// The registry of settings objects, keyed by the main type of their pair. Made
// on first use and never destroyed, so that code running at exit still finds it.
struct Registry {
    // Recursive: making the key-binding object asks for the game object.
    std::recursive_mutex mutex;
    // getInstance hands out references to these objects, so an entry must not be erased or
    // replaced while the program runs.
    std::map<int, std::unique_ptr<Config>> instances;
};

Registry &registry() {
    static Registry *const theRegistry = new Registry();
    return *theRegistry;
}

// Runtime values are filled by start-up, but reading a missing key enters it,
// and readers may run on other threads.
struct RuntimeValues {
    std::mutex mutex;
    std::map<std::string, std::string> values;
};

RuntimeValues &runtimeValues() {
    static RuntimeValues *const theValues = new RuntimeValues();
    return *theValues;
}

std::string withTrailingSlash(std::string path) {
    ensureTrailingSlash(path);
    return path;
}

bool endsWith(const std::string &text, const std::string &suffix) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Permission bits of an existing file, or mode when there is none.
mode_t existingModeOr(const std::string &path, mode_t mode) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        // The mask drops the file type bits of st_mode and keeps what chmod accepts.
        return info.st_mode & 07777;
    }
    return mode;
}

// Writes values to target with the given permissions. The new file is written
// and given its permissions inside a folder of its own that only the owner can
// enter, and then renamed over target: no one else can open it while its
// permissions are still those of a new file, and a failed write leaves the old
// file whole.
bool writeSettingsFile(const Properties &values, const std::string &target, mode_t mode) {
    // The staging folder is made beside the target because a rename replaces a file in one step
    // only within one file system.
    std::string folder = extractDirectoryPath(target);
    if (folder.empty()) {
        folder = "./";
    }
    std::string stagingTemplate = folder + ".zorvan-save-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, terminated buffer. The
    // folder it makes is open to its owner alone.
    std::vector<char> buffer(stagingTemplate.begin(), stagingTemplate.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        return false;
    }
    const std::string stagingFolder(buffer.data());
    const std::string staged = stagingFolder + "/" + extractFileNameFromPath(target);
    // The order matters: the permissions are set before the rename, so the target never appears
    // with others, and a failure at any step skips the remaining ones.
    const bool written = values.save(staged) && chmod(staged.c_str(), mode) == 0 && renameFile(staged, target);
    if (!written) {
        // A leftover staged file must go first, since rmdir removes only empty folders.
        removeFile(staged);
    }
    rmdir(stagingFolder.c_str());
    return written;
}

}  // namespace

// ---- Creation ----

Config &Config::getInstance(TypePair types, FileNamePair fileNames, FlagPair mustExist,
                            const std::string &preferredFolder) {
    // Only the main type selects the object. File names, flags and preferred folder count on the
    // call that makes it; later calls get the existing object whatever they pass.
    Registry &known = registry();
    std::lock_guard<std::recursive_mutex> lock(known.mutex);
    auto found = known.instances.find(types.first);
    if (found == known.instances.end()) {
        // The object is built before it is entered: if the constructor throws, the registry has no
        // entry for this type and the next call tries again. The lock stays held meanwhile, so two
        // threads cannot build the same object.
        std::unique_ptr<Config> made(new Config(types, fileNames, mustExist, preferredFolder));
        found = known.instances.emplace(types.first, std::move(made)).first;
    }
    return *found->second;
}

namespace {

// Relaxed order is enough for a bare count, but it also means that seeing a new count does not by
// itself make other data written by that thread visible.
std::atomic<uint64_t> settingsChanges(0);

void noteSettingsChange() { settingsChanges.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

// Meant to be compared with a value read earlier; the number itself says nothing about which
// object or key changed.
uint64_t Config::getChangeCount() { return settingsChanges.load(std::memory_order_relaxed); }

// Unlike getInstance this creates nothing: it gives null until the object has been made, so asking
// causes no file access.
const Config *Config::findInstance(ConfigType mainType) {
    Registry &known = registry();
    std::lock_guard<std::recursive_mutex> lock(known.mutex);
    const auto found = known.instances.find(mainType);
    return found == known.instances.end() ? nullptr : found->second.get();
}

Config::Config(TypePair types, FileNamePair fileNames, FlagPair mustExist, const std::string &preferredFolder)
    : configTypes(types),
      requestedFileNames(fileNames),
      fileName(fileNames),
      loadedFlags(false, false),
      preferredFolder(preferredFolder) {
    // With "/cfg/" as the settings folder, "zorvan.ini" becomes "/cfg/zorvan.ini". tryFolder then
    // no longer recognises the pair by its plain names, so the folder search is skipped.
    const std::string iniRoot = getGameReadWritePath(gamePathKindIni);
    // The settings folder holds the files named without a folder; a file
    // named with its whole path (a reload of such a pair) stays where it is.
    if (!iniRoot.empty()) {
        for (std::string *name : {&fileName.first, &fileName.second}) {
            if (name->empty() || (*name)[0] != '/') *name = iniRoot + *name;
        }
    }
    // These three steps depend on each other: the user file's folder is a setting in the main
    // file, so the main values must be loaded before the user file can be located, and that must
    // happen before it is loaded.
    locateMainFile(mustExist);
    locateUserFile();
    loadUserFile(mustExist);
    noteSettingsChange();
}

// The preferred folder is tried before the program's own. tryFolder rewrites both file names when
// it succeeds and leaves them alone otherwise.
void Config::locateMainFile(const FlagPair &mustExist) {
    std::string currentFolder = preferredFolder;
    bool found = false;
    if (!preferredFolder.empty()) {
        found = tryFolder(preferredFolder);
    }
    if (!found) {
        currentFolder = extractDirectoryPath(Properties::getApplicationPath());
        found = tryFolder(currentFolder);
    }
    if (verbose()) {
        std::printf("foundPath = [%d]\n", found);
    }
    // Reached when the search found nothing: currentFolder is then the program's folder, and a
    // required "zorvan.ini" is looked for there, for example as "/opt/game/zorvan.ini".
    if (mustExist.first && !isFileReadable(fileName.first)) {
        fileName.first = currentFolder + fileName.first;
    }
    collapseRelativePath(fileName.first, true);
    if (verbose()) {
        std::printf("-=-=-=-=-=-=-= About to load fileName.first = [%s]\n", fileName.first.c_str());
    }
    // A required file is handed to load even when it is not readable; an optional one is skipped
    // and leaves loadedFlags.first false.
    if (mustExist.first || isFileReadable(fileName.first)) {
        mainValues.load(fileName.first, true);
        loadedFlags.first = true;
    }
}

// Other pairs keep the user file name they already have.
void Config::locateUserFile() {
    if (configTypes.first != cfgMainGame && configTypes.first != cfgMainKeys) {
        return;
    }
    // The key-binding files live beside the game's user file.
    auto lookup = [this](const char *key) {
        // The game object must read its own main values here. It is not in the registry until its
        // constructor returns, so asking getInstance for it would start building another one,
        // without end.
        if (configTypes.first == cfgMainGame) {
            return mainValues.getString(key, notFoundSentinel);
        }
        return Config::getInstance().getString(key, notFoundSentinel);
    };
    // "UserData_Root" wins; "UserOverrideFile" is asked only when that is missing, and its value
    // is used as a folder in the same way.
    std::string folder = lookup("UserData_Root");
    if (folder == notFoundSentinel) {
        folder = lookup("UserOverrideFile");
    }
    const bool wholePath = !requestedFileNames.second.empty() && requestedFileNames.second[0] == '/';
    if (folder != notFoundSentinel && !wholePath) {
        // Built from the requested name, as fileName.second may already carry another folder. A
        // folder "/home/u/zorvan" gives "/home/u/zorvan/zorvanuser.ini".
        fileName.second = withTrailingSlash(folder) + requestedFileNames.second;
    }
    collapseRelativePath(fileName.second, true);
}

void Config::loadUserFile(const FlagPair &mustExist) {
    if (verbose()) {
        std::printf("-=-=-=-=-=-=-= About to load fileName.second = [%s]\n", fileName.second.c_str());
    }
    if (mustExist.second || isFileReadable(fileName.second)) {
        userValues.load(fileName.second, true);
        loadedFlags.second = true;
    }
    // Past this point the file has a name but cannot be read, which normally means a first run.
    if (fileName.second.empty() || isFileReadable(fileName.second)) {
        return;
    }
    try {
        if (verbose() && systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem,
                                     "In [%s::%s Line: %d] attempting to auto-create cfgFile.second = [%s]\n",
                                     __FILE__, __FUNCTION__, __LINE__, fileName.second.c_str());
        }
        // Set before the file is made: when it cannot be made the changes of
        // this run still go to the user set, and a save then reports the
        // failure, instead of landing in the shipped main file.
        loadedFlags.second = true;
        createUserFile();
        userValues.load(fileName.second, true);
    } catch (const std::exception &error) {
        // Failing to make the file is logged and not passed on, so the game still starts, with an
        // empty user set.
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
        if (systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem,
                                     "In [%s::%s Line: %d] ERROR trying to auto-create cfgFile.second = [%s]\n",
                                     __FILE__, __FUNCTION__, __LINE__, fileName.second.c_str());
        }
    }
}

void Config::createUserFile() {
    const std::string folder = extractDirectoryPath(fileName.second);
    if (!folder.empty() && !isdir(folder)) {
        createDirectoryPaths(folder);
    }
    // There is no O_TRUNC, so a file that exists but could not be read keeps its contents. The
    // mode applies to a newly made file only. O_CLOEXEC keeps the descriptor out of programs
    // started meanwhile.
    const int descriptor = open(fileName.second.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, privateFileMode);
    if (descriptor < 0) {
        throw talvor_runtime_error("cannot create the user settings file [" + fileName.second +
                                   "]: " + std::strerror(errno));
    }
    close(descriptor);
}

// Serves the two known pairs under their plain names; any other pair gets false and keeps its
// names.
bool Config::tryFolder(const std::string &folder) {
    const bool gamePair = configTypes == TypePair(cfgMainGame, cfgUserGame) &&
                          fileName == FileNamePair(gameMainFile, gameUserFile);
    const bool keysPair = configTypes == TypePair(cfgMainKeys, cfgUserKeys) &&
                          fileName == FileNamePair(keysMainFile, keysUserFile);
    if (!gamePair && !keysPair) {
        return false;
    }
    if (verbose()) {
        std::printf("-=-=-=-=-=-=-= looking for file in possible location  [%s]\n", folder.c_str());
    }
    const std::string platformFile = folder + platformFilePrefix + fileName.first;
    if (verbose()) {
        std::printf("-=-=-=-=-=-=-= looking for windows specific file in possible location  [%s]\n",
                    platformFile.c_str());
    }
    if (isFileReadable(platformFile)) {
        // The user file is placed in the folder where the main file was found, whether or not it
        // exists there yet: "/opt/" gives "/opt/windows_zorvan.ini" and "/opt/zorvanuser.ini".
        fileName = FileNamePair(platformFile, folder + fileName.second);
        return true;
    }
    if (isFileReadable(folder + fileName.first)) {
        fileName = FileNamePair(folder + fileName.first, folder + fileName.second);
        return true;
    }
    return false;
}

void Config::reload() {
    if (verbose() && systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d]\n", __FILE__, __FUNCTION__,
                                 __LINE__);
    }
    // The whole search and load runs on a separate object first, so an exception leaves this one
    // as it was. It starts from the requested names, since the resolved ones already contain
    // folders. Changes not yet saved are lost, but temporary values are not copied over and so
    // survive.
    const Config fresh(configTypes, requestedFileNames, FlagPair(true, false), preferredFolder);
    mainValues = fresh.mainValues;
    userValues = fresh.userValues;
    configTypes = fresh.configTypes;
    fileName = fresh.fileName;
    requestedFileNames = fresh.requestedFileNames;
    loadedFlags = fresh.loadedFlags;
    // The fresh object's constructor has already raised the count, but at that time this object
    // still held the old values. Counting again after the copy tells a reader who looked in
    // between to look once more.
    noteSettingsChange();
    if (verbose() && systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d]\n", __FILE__, __FUNCTION__,
                                 __LINE__);
    }
}

// Writes the set that writableSet hands to the setters, chosen by the same flag; the two must stay
// in step or changes would miss the file. Temporary values are not written.
void Config::save(const std::string &file) {
    const bool toUserFile = loadedFlags.second;
    // A reference, so a file name given by the caller stays this object's file name for later
    // saves.
    std::string &target = toUserFile ? fileName.second : fileName.first;
    if (!file.empty()) {
        target = file;
    }
    if (verbose()) {
        std::printf("In [%s::%s Line: %d] save file [%s]\n", __FILE__, __FUNCTION__, __LINE__, target.c_str());
    }
    // The user file is made private at each save, whatever its permissions were. The main file
    // keeps the ones it has and becomes private only when it is new.
    const bool written = toUserFile ? writeSettingsFile(userValues, target, privateFileMode)
                                    : writeSettingsFile(mainValues, target, existingModeOr(target, privateFileMode));
    if (!written) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error saving settings to [%s]\n",
                                 __FILE__, __FUNCTION__, __LINE__, target.c_str());
        throw talvor_runtime_error("Could not save the settings file [" + target + "]");
    }
}

std::string Config::getFileName(bool userFile) const { return userFile ? fileName.second : fileName.first; }

// ---- Reading ----

bool Config::holds(const Properties &values, const std::string &key) {
    return values.getString(key, notFoundSentinel) != notFoundSentinel;
}

// With 5 in the main set, 7 in the user set and 9 as a temporary value, a key reads 9, and 7 once
// there is no temporary one. A key that no set holds ends at the main set, which then applies the
// caller's default.
const Properties &Config::chosenSet(const std::string &key) const {
    if (holds(temporaryValues, key)) {
        return temporaryValues;
    }
    if (loadedFlags.second && holds(userValues, key)) {
        return userValues;
    }
    return mainValues;
}

// The set is chosen by the key's presence alone: a user value that cannot be converted does not
// send the lookup on to the main set. Only getSDLKey has such a fallback.
bool Config::getBool(const char *key, const char *defaultText) const {
    return chosenSet(key).getBool(key, defaultText);
}

bool Config::getBool(const std::string &key, const char *defaultText) const {
    return getBool(key.c_str(), defaultText);
}

int Config::getInt(const char *key, const char *defaultText) const { return chosenSet(key).getInt(key, defaultText); }

int Config::getInt(const std::string &key, const char *defaultText) const { return getInt(key.c_str(), defaultText); }

float Config::getFloat(const char *key, const char *defaultText) const {
    return chosenSet(key).getFloat(key, defaultText);
}

std::string Config::getString(const char *key, const char *defaultText) const {
    return chosenSet(key).getString(key, defaultText);
}

std::string Config::getString(const std::string &key, const char *defaultText) const {
    return getString(key.c_str(), defaultText);
}

namespace {

// Each unreadable binding of the player's is told once a run, not at every
// key press that reads it.
void reportUnreadableKey(const std::string &file, const char *key, const std::string &text,
                         const std::exception &error) {
    static std::mutex reportedMutex;
    static std::set<std::string> reported;
    {
        std::lock_guard<std::mutex> lock(reportedMutex);
        // insert reports false for a pair already told. The line break between file and key keeps
        // two different pairs from joining into the same text. The lock covers just this check,
        // not the output below.
        if (!reported.insert(file + "\n" + key).second) return;
    }
    const std::string line = "The key " + std::string(key) + "=" + text + " in " + file + " cannot be read (" +
                             Shared::Util::errorReason(error) + "); the shipped key is used instead.";
    std::fprintf(stderr, "%s\n", line.c_str());
    SystemFlags::handleDebug(SystemFlags::debugError, "%s\n", line.c_str());
}

}  // namespace

int Config::getSDLKey(const char *key) const {
    // Temporary values play no part in key bindings. Without a user entry the shipped binding is
    // translated directly, and an exception from it reaches the caller.
    if (!(loadedFlags.second && holds(userValues, key))) return translateKeyName(mainValues.getString(key));
    const std::string text = userValues.getString(key);
    try {
        return translateKeyName(text);
    } catch (const std::exception &error) {
        // A name the player wrote that this program does not know must not
        // end the program at the first key press: the binding shipped with
        // the game stands in for it.
        reportUnreadableKey(fileName.second, key, text, error);
        // When the main file lacks the key as well, the result is SDLK_UNKNOWN. A shipped name
        // that cannot be translated still throws.
        return holds(mainValues, key) ? translateKeyName(mainValues.getString(key)) : SDLK_UNKNOWN;
    }
}

Config::EntryList Config::getMainEntries() const {
    EntryList entries;
    entries.reserve(mainValues.getEntryCount());
    for (size_t index = 0; index < mainValues.getEntryCount(); ++index) {
        entries.emplace_back(mainValues.getKeyAt(index), mainValues.getValueAt(index));
    }
    return entries;
}

// Main entries keep their order, user values replace them in place, and keys found only in the
// user set follow at the end: A=1, B=2 merged with B=3, C=4 gives A=1, B=3, C=4. Temporary values
// are left out.
Config::EntryList Config::getMergedProperties() const {
    EntryList merged = getMainEntries();
    for (size_t index = 0; index < userValues.getEntryCount(); ++index) {
        const std::string &key = userValues.getKeyAt(index);
        bool replaced = false;
        for (auto &entry : merged) {
            if (entry.first == key) {
                entry.second = userValues.getValueAt(index);
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            merged.emplace_back(key, userValues.getValueAt(index));
        }
    }
    return merged;
}

// ---- Writing ----

Properties &Config::writableSet(bool tempValue) {
    // Every setter writes through here, right after.
    noteSettingsChange();
    if (tempValue) {
        return temporaryValues;
    }
    // Without a user set in use, changes land in the main set, and save then writes the main file.
    return loadedFlags.second ? userValues : mainValues;
}

void Config::setBool(const std::string &key, bool value, bool tempValue) { writableSet(tempValue).setBool(key, value); }

void Config::setInt(const std::string &key, int value, bool tempValue) { writableSet(tempValue).setInt(key, value); }

void Config::setFloat(const std::string &key, float value, bool tempValue) {
    writableSet(tempValue).setFloat(key, value);
}

void Config::setString(const std::string &key, const std::string &value, bool tempValue) {
    writableSet(tempValue).setString(key, value);
}

void Config::setUserEntries(const EntryList &entries) {
    // One count covers the whole batch. Keys not listed keep their values, and of two entries with
    // the same key the later one stays.
    noteSettingsChange();
    for (const auto &entry : entries) {
        userValues.setString(entry.first, entry.second);
    }
}

// ---- Content folders ----

namespace {

// Indexed by PathType, so the order must follow that enum from ptMaps to ptTutorials; a new type
// needs its name at the matching place.
const char *const contentFolderNames[] = {"maps", "scenarios", "techs", "tilesets", "tutorials"};

void createFolderIfMissing(const std::string &folder) {
    if (isdir(folder)) {
        return;
    }
    createDirectoryPaths(folder);
    if (verbose()) {
        std::printf("In [%s::%s Line: %d] creating path [%s]\n", __FILE__, __FUNCTION__, __LINE__, folder.c_str());
    }
}

}  // namespace

std::vector<std::string> Config::getPathListForType(PathType type, const std::string &scenarioDir) const {
    // Guards the index into contentFolderNames below, as a cast integer can lie outside the enum.
    if (type < ptMaps || type > ptTutorials) {
        throw talvor_runtime_error("Unknown content path type: " + std::to_string(static_cast<int>(type)));
    }
    const std::string dataRoot = getGameReadWritePath(gamePathKindData);
    std::string userRoot = getString("UserData_Root", "");
    if (!userRoot.empty()) {
        ensureTrailingSlash(userRoot);
        // Asking for a list also creates the player's folders, all five whatever the type, so that
        // later searches and copies find them. Once they exist this costs only the checks.
        createFolderIfMissing(userRoot);
        for (const char *folderName : contentFolderNames) {
            createFolderIfMissing(userRoot + folderName);
        }
    }

    std::vector<std::string> folders;
    // The order of the list is the search order, as the lookups take the first match: scenario
    // folder, shipped data, then the player's own. For maps with scenario "/s/a", data root "/d/"
    // and user root "/u/" it is "/s/a", "/d/maps", "/u/maps".
    if (!scenarioDir.empty()) {
        std::string scenarioFolder = scenarioDir;
        // Callers may name the scenario's file instead of its folder; the file name is then cut
        // off.
        if (endsWith(scenarioFolder, ".xml")) {
            scenarioFolder = extractDirectoryPath(scenarioFolder);
        }
        if (verbose()) {
            std::printf("Scenario path [%s]\n", scenarioFolder.c_str());
        }
        folders.push_back(scenarioFolder);
    }
    const char *const folderName = contentFolderNames[type];
    folders.push_back(dataRoot + folderName);
    if (!userRoot.empty()) {
        folders.push_back(userRoot + folderName);
    }
    return folders;
}

std::string Config::getMapPath(const std::string &mapName, const std::string &scenarioDir, bool errorOnNotFound) {
    // Map names come from peers and saved games: one that is not a plain file
    // name could reach outside the map folders.
    if (Shared::Util::isSafePathComponent(mapName)) {
        const std::vector<std::string> folders = getInstance().getPathListForType(ptMaps, scenarioDir);
        for (const std::string &folder : folders) {
            const std::string base = withTrailingSlash(folder) + mapName;
            // The name comes without extension. ".qvm" is preferred within one folder, but the
            // folder counts first: an ".xqm" in an earlier folder wins over a ".qvm" in a later
            // one.
            if (isFileReadable(base + ".qvm")) {
                return base + ".qvm";
            }
            if (isFileReadable(base + ".xqm")) {
                return base + ".xqm";
            }
        }
    } else {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Refused map name [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, mapName.c_str());
    }
    // A refused name ends here like a map that was not found, with the exception or an empty path
    // as the caller chose.
    if (errorOnNotFound) {
        throw talvor_runtime_error("Map not found [" + mapName + "]\nScenario [" + scenarioDir + "]");
    }
    return "";
}

// result is written only on success; findLocalDataFile relies on this to keep its original path
// when nothing matches.
bool Config::findFileInFolders(const std::vector<std::string> &folders, const std::string &relativePath,
                               std::string &result) {
    for (const std::string &folder : folders) {
        const std::string candidate = withTrailingSlash(folder) + relativePath;
        if (isFileReadable(candidate)) {
            result = candidate;
            return true;
        }
    }
    return false;
}

// Maps a path from another machine onto the local folders: "/other/maps/a.qvm" is cut after
// "maps/", and "a.qvm" is looked for in the local map folders. A path without a marker, with a
// refused tail or without a local match comes back unchanged.
std::string Config::findLocalDataFile(const std::string &path) {
    static const struct {
        const char *marker;
        PathType type;
    } markers[] = {{"maps/", ptMaps},
                   {"tilesets/", ptTilesets},
                   {"techs/", ptTechs},
                   {"scenarios/", ptScenarios},
                   {"tutorials/", ptTutorials}};
    std::string result = path;
    for (const auto &entry : markers) {
        // Markers are tried in table order, not in the order they stand in the path:
        // "/techs/maps/a" is treated as a map. The first marker found decides and the others are
        // not tried.
        const size_t position = path.find(entry.marker);
        if (position == std::string::npos) {
            continue;
        }
        const std::string relative = path.substr(position + std::strlen(entry.marker));
        // The path was written on another machine: its tail must stay below
        // the local folders it is joined to.
        if (Shared::Util::isSafeRelativePath(relative)) {
            findFileInFolders(getInstance().getPathListForType(entry.type), relative, result);
        }
        if (verbose()) {
            std::printf("Local data file of [%s]: marker at %zu, relative [%s], result [%s]\n", path.c_str(),
                        position, relative.c_str(), result.c_str());
        }
        return result;
    }
    return result;
}

// ---- Key names ----

int Config::translateKeyName(const std::string &text) {
    // Numbers come first and are taken as the key code itself, so "27" is Escape. A digit key
    // therefore has to be written in quotes: '5' gives 53.
    if (Shared::Util::isNumericText(text, true)) {
        return Shared::Util::parseInt(text);
    }
    if (text.compare(0, 2, "vk") == 0) {
        static const std::map<std::string, int> virtualKeys = {
            {"vkLeft", SDLK_LEFT},     {"vkRight", SDLK_RIGHT},       {"vkUp", SDLK_UP},       {"vkDown", SDLK_DOWN},
            {"vkAdd", '+'},            {"vkSubtract", '-'},           {"vkEscape", 27},        {"vkF1", SDLK_F1},
            {"vkF2", SDLK_F2},         {"vkF3", SDLK_F3},             {"vkF4", SDLK_F4},       {"vkF5", SDLK_F5},
            {"vkF6", SDLK_F6},         {"vkF7", SDLK_F7},             {"vkF8", SDLK_F8},       {"vkF9", SDLK_F9},
            {"vkF10", SDLK_F10},       {"vkF11", SDLK_F11},           {"vkF12", SDLK_F12},     {"vkPrint", SDLK_PRINTSCREEN},
            {"vkPause", SDLK_PAUSE}};
        const auto found = virtualKeys.find(text);
        if (found == virtualKeys.end()) {
            // An unknown "vk" name throws instead of falling through to the lookups below, which
            // would quietly turn it into the letter v. getSDLKey catches this for the player's
            // bindings.
            throw talvor_runtime_error("Unsupported key translation [" + text + "]");
        }
        return found->second;
    }
    if (text.size() == 3 && text[0] == '\'' && text[2] == '\'') {
        // The cast keeps bytes above 127 positive, as a plain char may be signed.
        return static_cast<unsigned char>(text[1]);
    }
    // Checked before SDL is asked, so a single character gives its own code, with case kept: "A"
    // is 65.
    if (text.size() == 1) {
        return static_cast<unsigned char>(text[0]);
    }
    // Covers SDL's own key names, such as "Space" or "Return".
    const SDL_Keycode named = SDL_GetKeyFromName(text.c_str());
    if (named != SDLK_UNKNOWN) {
        return named;
    }
    // A word that SDL does not know gives the code of its first character, "Foo" giving 70, and
    // raises nothing.
    return static_cast<unsigned char>(text[0]);
}

// ---- Runtime values ----

std::string Config::getRuntimeValue(const std::string &key) {
    RuntimeValues &runtime = runtimeValues();
    std::lock_guard<std::mutex> lock(runtime.mutex);
    // Returns a copy made under the lock, so a later setRuntimeValue on another thread cannot
    // change it in the caller's hands. A key not set before reads as an empty text.
    return runtime.values[key];
}

void Config::setRuntimeValue(const std::string &key, const std::string &value) {
    RuntimeValues &runtime = runtimeValues();
    std::lock_guard<std::mutex> lock(runtime.mutex);
    runtime.values[key] = value;
}

bool Config::isSecretKey(const std::string &key) { return Properties::isSecretKey(key); }

}}  // namespace Zorvan::Game

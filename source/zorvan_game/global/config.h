#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "util/properties.h"

namespace Zorvan { namespace Game {

// One file of a settings pair. The numbers are stored nowhere but are the keys
// of the object registry, so they must not change.
enum ConfigType : int {
    cfgMainGame = 0,  // zorvan.ini
    cfgUserGame = 1,  // zorvanuser.ini
    cfgMainKeys = 3,  // zorvankeys.ini
    cfgUserKeys = 4   // zorvanuserkeys.ini
};

// The content kinds that live in folders of their own below the data root and
// the user data root.
enum PathType : int {
    ptMaps = 0,
    ptScenarios = 1,
    ptTechs = 2,
    ptTilesets = 3,
    ptTutorials = 4
};

// The settings store. One object per file pair: the game settings and the key
// bindings. Each joins three value sets: the main file shipped with the game,
// the user's file that overrides it and that the game writes back, and the
// temporary values of this run (command-line overrides), which are never saved.
// A read takes the first set that holds a non-empty value in the order
// temporary, user, main; a read without a default of a key found nowhere raises
// the missing-key error of Properties.
//
// Objects are made on first request and live until the process ends. Values
// are read and written on the main thread; only the registry itself is locked.
class Config {
public:
    typedef std::pair<ConfigType, ConfigType> TypePair;
    typedef std::pair<std::string, std::string> FileNamePair;
    typedef std::pair<bool, bool> FlagPair;
    typedef std::vector<std::pair<std::string, std::string>> EntryList;

    // The value a probe of a set returns for a key the set does not hold.
    static const char *const notFoundSentinel;  // "~~NOT FOUND~~"

    // The object of types.first, created with these arguments on first request;
    // later requests ignore every argument but types.first. A missing main file
    // (mustExist.first) raises the Properties load error out of the first call.
    static Config &getInstance(TypePair types = TypePair(cfgMainGame, cfgUserGame),
                               FileNamePair fileNames = FileNamePair("zorvan.ini", "zorvanuser.ini"),
                               FlagPair mustExist = FlagPair(true, false),
                               const std::string &preferredFolder = "");

    // The object of that main type when one was made already, else null; never
    // reads a file, so code that may run before start-up made the settings
    // (content loading in tools and tests) can ask safely.
    static const Config *findInstance(ConfigType mainType = cfgMainGame);

    // Finds and reads the two files; a missing user file is created empty, with
    // permissions for its owner only, since it may hold passwords.
    Config(TypePair types, FileNamePair fileNames, FlagPair mustExist, const std::string &preferredFolder);
    Config(const Config &) = delete;
    Config &operator=(const Config &) = delete;

    // Reads the files again; the temporary values stay.
    void reload();

    // Grows whenever any settings object is made or any value is set or read
    // again from file: a reader that keeps a value it read may keep it while
    // the count stays.
    static uint64_t getChangeCount();

    // Writes the user set (to file when given, which then becomes the user
    // file), or the main set when no user file was loaded. The old file is only
    // replaced by a complete new one. A failure raises talvor_runtime_error.
    void save(const std::string &file = "");

    // The resolved path of the user (true) or main (false) file.
    std::string getFileName(bool userFile) const;

    // ---- Reading ----
    bool getBool(const char *key, const char *defaultText = nullptr) const;
    bool getBool(const std::string &key, const char *defaultText = nullptr) const;
    int getInt(const char *key, const char *defaultText = nullptr) const;
    int getInt(const std::string &key, const char *defaultText = nullptr) const;
    float getFloat(const char *key, const char *defaultText = nullptr) const;
    std::string getString(const char *key, const char *defaultText = nullptr) const;
    std::string getString(const std::string &key, const char *defaultText = nullptr) const;

    // The SDL key code bound to an action: the user value, else the main value
    // (required); temporary values play no part. A user value that cannot be
    // translated is reported once a run and the main value stands in for it.
    int getSDLKey(const char *key) const;

    // The main set in file order, and the same with the user set laid over it.
    EntryList getMainEntries() const;
    EntryList getMergedProperties() const;

    // ---- Writing (the user set when one was loaded, else the main set) ----
    void setBool(const std::string &key, bool value, bool tempValue = false);
    void setInt(const std::string &key, int value, bool tempValue = false);
    void setFloat(const std::string &key, float value, bool tempValue = false);
    void setString(const std::string &key, const std::string &value, bool tempValue = false);
    // Stores every pair into the user set, in list order.
    void setUserEntries(const EntryList &entries);

    // ---- Content folders ----

    // The folders of a content kind: the scenario's own folder first when one
    // is given, then the data root's, then the user data root's. The user data
    // root and its content folders are created when missing.
    std::vector<std::string> getPathListForType(PathType type, const std::string &scenarioDir = "") const;

    // The .qvm (preferred) or .xqm file of a map, searched in the map folders of
    // the game settings. A map name that is not a single path component is
    // never looked up. Not found: raises "Map not found [..]" when
    // errorOnNotFound, else gives an empty text.
    static std::string getMapPath(const std::string &mapName, const std::string &scenarioDir = "",
                                  bool errorOnNotFound = true);

    // The local file of a content path written on another installation (the
    // part after "maps/", "tilesets/", "techs/", "scenarios/" or "tutorials/"
    // looked up in the local folders of that kind); path itself otherwise.
    static std::string findLocalDataFile(const std::string &path);

    // True, with result set, when relativePath exists below one of the folders.
    static bool findFileInFolders(const std::vector<std::string> &folders, const std::string &relativePath,
                                  std::string &result);

    // ---- Key names ----

    // The SDL key code of a binding text: a number, a "vk" name, 'x', a single
    // character, or an SDL key name.
    static int translateKeyName(const std::string &text);

    // ---- Runtime values (process-wide, never saved) ----

    // The value of key; a key never set is entered with an empty value.
    static std::string getRuntimeValue(const std::string &key);
    static void setRuntimeValue(const std::string &key, const std::string &value);

    // Keys whose values are secrets: never log, print or show them.
    static bool isSecretKey(const std::string &key);

private:
    // Points fileName at folder's copy of the standard pair when it is there.
    bool tryFolder(const std::string &folder);
    void locateMainFile(const FlagPair &mustExist);
    void locateUserFile();
    void loadUserFile(const FlagPair &mustExist);
    void createUserFile();

    // The set a read of key uses: the first that holds a non-empty value.
    const Shared::Util::Properties &chosenSet(const std::string &key) const;
    Shared::Util::Properties &writableSet(bool tempValue);
    static bool holds(const Shared::Util::Properties &values, const std::string &key);

    Shared::Util::Properties mainValues;
    Shared::Util::Properties userValues;
    Shared::Util::Properties temporaryValues;
    TypePair configTypes;
    FileNamePair requestedFileNames;
    FileNamePair fileName;
    FlagPair loadedFlags;
    std::string preferredFolder;
};

}}  // namespace Zorvan::Game

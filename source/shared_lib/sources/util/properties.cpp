/*
 * Parses key=value text into two parallel stores: the raw value as written, and the expanded one
 * with placeholders such as $HOME or {SCENARIOPATH} replaced. load and loadFromText feed
 * parseLine, which converts, splits and expands a line and passes both forms to storeEntry. The
 * getters read the expanded form while save writes the raw one, so placeholders survive a round
 * trip. Folders and game version behind some placeholders are process-wide, guarded by one mutex
 * and read at the moment of expansion, so they have to be set before a text that uses them is
 * parsed.
 */
#include "util/properties.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>


#include "graphics/font_settings.h"
#include "platform/common/chrono.h"
#include "util/string_utils.h"
#include "platform/common/file_utils.h"
#include "platform/common/path_folding.h"
#include "platform/sdl/text_encoding.h"
#include "util/conversion.h"
#include "util/random_gen.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/text_search.h"

using Shared::Graphics::FontSettings;
using Shared::Platform::talvor_runtime_error;
using namespace Shared::PlatformCommon;

namespace Shared { namespace Util {

namespace {

// Returned as ordinary text by getRandomEntry, so a caller has to compare with it to notice an
// empty result.
const char *const nothingFound = "nothing found";
// The leading semicolon makes parseLine skip this line when a saved file is loaded again.
const char *const savedFileHeader = "; === propertyMap File === ";
const int environmentValueLimit = 8096;

// ---- Process-wide placeholder values ----

struct PlaceholderValues {
    std::string appPath;
    std::string appDataPath;
    std::string gameVersionText;
    std::string techTreeFolder;
    std::string scenarioFolder;
    std::string tutorialFolder;
};

// XML loading threads expand placeholders while the main thread may set a new
// tech tree or scenario folder; a text read while it is being assigned would be
// torn, so every access takes this lock and expansions work on a copy.
std::mutex placeholderMutex;

// Built at the first call, so a setter that runs during static initialization still finds it
// constructed. The reference itself is unguarded: callers hold placeholderMutex for as long as
// they use it.
PlaceholderValues &placeholderValues() {
    static PlaceholderValues values;
    return values;
}

// The member pointer picks the field, so one locked function serves all the public setters. The
// mutex is not recursive: neither getPlaceholder nor placeholderSnapshot may be called while it is
// held.
void setPlaceholder(std::string PlaceholderValues::*member, const std::string &value) {
    std::lock_guard<std::mutex> lock(placeholderMutex);
    placeholderValues().*member = value;
}

std::string getPlaceholder(std::string PlaceholderValues::*member) {
    std::lock_guard<std::mutex> lock(placeholderMutex);
    // The caller's copy is made before the lock is released; a returned reference would let a
    // later setter change the text under its reader.
    return placeholderValues().*member;
}

// Copies all fields under a single lock, so one expansion never mixes values from before and after
// a setter that runs meanwhile.
PlaceholderValues placeholderSnapshot() {
    std::lock_guard<std::mutex> lock(placeholderMutex);
    return placeholderValues();
}

// ---- User folders ----

std::string environmentValue(const char *name) {
    // getenv gives null for an unset variable, and that null is passed on: roamingAppDataFolder
    // reads its variable without testing it first.
    return makeBoundedString(std::getenv(name), environmentValueLimit);
}

// USERPROFILE where it is set (as on Windows), else the usual HOME.
std::string homeFolder() {
    if (std::getenv("USERPROFILE") != nullptr) {
        return environmentValue("USERPROFILE");
    }
    return getUserHomePath();
}

// The per-user roaming settings folder: XDG_CONFIG_HOME when it names an
// absolute folder (a relative one is to be ignored), else ~/.config. found is
// false when neither can be told.
std::string roamingAppDataFolder(bool &found) {
    std::string folder = environmentValue("XDG_CONFIG_HOME");
    if (folder.empty() || folder[0] != '/') {
        // Takes getUserHomePath and not homeFolder, so USERPROFILE has no influence on this
        // folder.
        const std::string home = getUserHomePath();
        folder = home.empty() ? std::string() : home + "/.config";
    }
    found = !folder.empty();
    replaceAllOccurrences(folder, "\\", "/");
    return folder;
}

std::string userName() {
    // The test is for being set, not for being filled: an empty USERNAME gives an empty name and
    // USER is not tried.
    if (std::getenv("USERNAME") != nullptr) {
        return environmentValue("USERNAME");
    }
    return environmentValue("USER");
}

// ---- Placeholder table ----

const char *const homeTags[] = {"$HOME", "%%HOME%%", "%%USERPROFILE%%", "%%HOMEPATH%%", "{HOMEPATH}"};
const char *const appDataTags[] = {"$APPDATA", "%%APPDATA%%", "{APPDATA}"};
const char *const userNameTags[] = {"$USERNAME", "%%USERNAME%%", "{USERNAME}"};
const char *const appPathTags[] = {"$APPLICATIONPATH", "%%APPLICATIONPATH%%", "{APPLICATIONPATH}"};
const char *const appDataPathTags[] = {"$APPLICATIONDATAPATH", "%%APPLICATIONDATAPATH%%", "{APPLICATIONDATAPATH}"};
const char *const homeShortcut = "~/";
const char *const techTreeTag = "{TECHTREEPATH}";
const char *const scenarioTag = "{SCENARIOPATH}";
const char *const tutorialTag = "{TUTORIALPATH}";
const char *const gameVersionTag = "$GAMEVERSION";

// Every placeholder with its value of the moment, in the order in which the
// built-in expansion replaces them. The "APPDATA" forms are missing when that
// folder cannot be told, so that they stay in the text.
std::vector<std::pair<const char *, std::string>> builtInPlaceholders() {
    // Placeholder values, environment and home folder are read anew at each call, which is why
    // expandPathTags tests for a possible placeholder before it asks for this table.
    const PlaceholderValues values = placeholderSnapshot();
    const std::string home = homeFolder();
    bool appDataFound = false;
    const std::string appData = roamingAppDataFolder(appDataFound);
    const std::string user = userName();

    // The order shows in the result, because a replaced value is searched again for the tags that
    // follow. A tech tree folder containing $GAMEVERSION gets it expanded, while one containing
    // $APPLICATIONPATH keeps it, that tag having had its turn.
    std::vector<std::pair<const char *, std::string>> table;
    // One shortcut, 5 home tags, 3 each for app data, user name, application path and application
    // data path, and 4 single tags: 1 + 5 + 12 + 4 = 22.
    table.reserve(22);
    table.emplace_back(homeShortcut, home);
    for (const char *tag : homeTags) table.emplace_back(tag, home);
    if (appDataFound) {
        for (const char *tag : appDataTags) table.emplace_back(tag, appData);
    }
    for (const char *tag : userNameTags) table.emplace_back(tag, user);
    for (const char *tag : appPathTags) table.emplace_back(tag, values.appPath);
    for (const char *tag : appDataPathTags) table.emplace_back(tag, values.appDataPath);
    table.emplace_back(techTreeTag, values.techTreeFolder);
    table.emplace_back(scenarioTag, values.scenarioFolder);
    table.emplace_back(tutorialTag, values.tutorialFolder);
    table.emplace_back(gameVersionTag, values.gameVersionText);
    return table;
}

// Every placeholder begins with one of these bytes; a value without any of them
// (most values of a file) cannot change, which spares the folder look-ups.
bool mayHoldPlaceholder(const std::string &value) {
    // A new tag that starts with another byte has to be added here too, or expansion with the
    // built-in table returns before looking for it.
    return value.find_first_of("~$%{") != std::string::npos;
}

// ---- Lines ----

// Puts the line into the program's text mode: single bytes in the legacy font
// mode, UTF-8 otherwise.
void convertToTextMode(std::string &line, bool fileIsUtf8) {
    // Only a mismatch between file and mode is converted; text that already fits passes unchanged.
    // Both conversions read the line through c_str(), so anything behind an embedded zero byte is
    // lost.
    if (FontSettings::forceLegacyFonts && fileIsUtf8) {
        const std::unique_ptr<char[]> converted(Shared::Platform::decodeUtf8Text(line.c_str()));
        line = converted.get();
    } else if (!FontSettings::forceLegacyFonts && !fileIsUtf8) {
        const std::unique_ptr<char[]> converted(Shared::Platform::latin1ToUtf8(line.c_str()));
        line = converted.get();
    }
}

// ---- Saving ----

}  // namespace

// ---- Reading ----

void Properties::load(const std::string &filePath, bool clearFirst) {
    // Set before the file is opened, so after a failed load the error texts of the getters name
    // the new file although the old entries are still there.
    path = filePath;
    // Decided once for the whole file; each line is then converted on the same assumption.
    const bool fileIsUtf8 = isFileValidUtf8(filePath.c_str());

    std::ifstream in;
    // Some platforms let a stream open a folder and fail only on reading. Leaving the stream
    // closed sends a folder down the same error path as a missing file.
    if (!isdir(filePath)) {
        in.open(filePath, std::ios::in | std::ios::binary);
    }
    if (!in.is_open()) {
        if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] path = [%s]\n", __FILE__,
                                     "Shared::Util::Properties::load", __LINE__, filePath.c_str());
        }
        throw talvor_runtime_error("File NOT FOUND, can't open file: [" + filePath + "]");
    }
    // Comes after the open check, so a file that cannot be opened leaves the present entries
    // alone. Without clearFirst the new entries are merged over the old ones.
    if (clearFirst) {
        clear();
    }
    // Lines of any length are read whole.
    std::string line;
    while (std::getline(in, line)) {
        parseLine(fileIsUtf8, line);
    }
}

// Adds to the present entries and leaves path as it is. For "a=1\n\nb=2" the ends found are 3, 4
// and 8: the empty line at 4 is skipped, and the last line needs no line break.
void Properties::loadFromText(const std::string &text, bool isUtf8) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            std::string line = text.substr(start, end - start);
            parseLine(isUtf8, line);
        }
        start = end + 1;
    }
}

void Properties::parseLine(bool isUtf8, std::string &line) {
    if (line.empty()) {
        return;
    }
    convertToTextMode(line, isUtf8);
    // Emptiness is tested again because the conversion may have shortened the line, and line[0]
    // and line.back() need at least one character.
    if (line.empty() || line[0] == ';' || line[0] == '#') {
        return;
    }
    // Files are read in binary mode, so a Windows line end leaves its carriage return here;
    // unremoved, it would become part of the value.
    if (line.back() == '\r') {
        line.pop_back();
    }
    // Splits at the first equals sign and trims nothing: "a=b=c" gives key "a" and value "b=c",
    // while "a = b" gives key "a " and value " b".
    const size_t separator = line.find('=');
    if (separator == std::string::npos) {
        return;
    }
    const std::string key = line.substr(0, separator);
    const std::string rawValue = line.substr(separator + 1);
    std::string expandedValue = rawValue;
    if (expandPathTags(expandedValue, nullptr, false) && SystemFlags::VERBOSE_MODE_ENABLED) {
        // The verbose output shows values in clear, so both forms are masked for keys that look
        // like credentials.
        const bool secret = isSecretKey(key);
        std::printf("Property key [%s] now has value [%s] original_value [%s]\n", key.c_str(),
                    secret ? "***" : expandedValue.c_str(), secret ? "***" : rawValue.c_str());
    }
    storeEntry(key, rawValue, expandedValue);
}

bool Properties::isSecretKey(const std::string &key) {
    const std::string lower = toLowerCase(key);
    // These words count anywhere in the key, in any case: "TokenCount" is masked as well.
    for (const char *word : {"password", "passwd", "passphrase", "secret", "token"}) {
        if (lower.find(word) != std::string::npos) {
            return true;
        }
    }
    // "ServerPass", "FTPPass": a name that ends in the word; "PassiveFTP" is no secret.
    return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, "pass") == 0;
}

// entryPositions holds one index that is valid for both entry lists, so the two must grow
// together. A repeated key keeps its first position and takes the last value: a=1, b=2, a=3 leaves
// a=3 before b=2.
void Properties::storeEntry(const std::string &key, const std::string &rawValue, const std::string &expandedValue) {
    rawValues[key] = rawValue;
    expandedValues[key] = expandedValue;
    const auto known = entryPositions.find(key);
    if (known == entryPositions.end()) {
        // The size is taken before the append, which makes it the index of the new entry.
        entryPositions.emplace(key, rawEntries.size());
        rawEntries.emplace_back(key, rawValue);
        expandedEntries.emplace_back(key, expandedValue);
    } else {
        rawEntries[known->second].second = rawValue;
        expandedEntries[known->second].second = expandedValue;
    }
}

// All five containers go together: a position left behind would make storeEntry write into lists
// that are now empty.
void Properties::clear() {
    rawEntries.clear();
    rawValues.clear();
    expandedEntries.clear();
    expandedValues.clear();
    entryPositions.clear();
}

// ---- Writing ----

std::string Properties::writtenForm() const {
    std::string text = std::string(savedFileHeader) + "\n\n";
    // Walks the map of raw values, so the lines follow its order and not that of the loaded file,
    // and comment lines, which parseLine drops, are not written back.
    for (const auto &entry : rawValues) {
        text += entry.first + "=" + entry.second + "\n";
    }
    return text;
}

bool Properties::save(const std::string &filePath) const {
    // The old file is replaced only by a complete new one: settings must not be
    // lost to a full disk or a crash in the middle of the write.
    return replaceFileContents(filePath, writtenForm());
}

// ---- Lookups ----

std::string Properties::valueOf(const std::string &key, const char *defaultText) const {
    const auto found = expandedValues.find(key);
    if (found == expandedValues.end()) {
        // A default also replaces an empty value: for "name=" a lookup with default "x" gives "x",
        // without one it gives "". Only a missing key without a default throws.
        if (defaultText != nullptr) {
            return defaultText;
        }
        throw std::runtime_error("Value not found in propertyMap: " + key + ", loaded from: " + path);
    }
    if (found->second.empty() && defaultText != nullptr) {
        return defaultText;
    }
    return found->second;
}

std::string Properties::getString(const std::string &key, const char *defaultText) const {
    return valueOf(key, defaultText);
}

std::string Properties::getString(const char *key, const char *defaultText) const {
    return valueOf(key, defaultText);
}

// Shared by the typed getters. The default takes the same path through convert as a stored value,
// so an unparsable default fails too. Whatever goes wrong, a missing key included, is rethrown
// with key and file named.
template <typename Result, typename Convert>
Result Properties::getConverted(const char *functionName, const std::string &key, const char *defaultText,
                                Convert convert) const {
    try {
        return convert(valueOf(key, defaultText));
    } catch (const std::exception &e) {
        if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                     functionName, __LINE__, e.what());
        }
        throw std::runtime_error("Error accessing value: " + key + " in: " + path + "\n[" + e.what() + "]");
    }
}

bool Properties::getBool(const std::string &key, const char *defaultText) const {
    return getConverted<bool>("Shared::Util::Properties::getBool", key, defaultText, parseBool);
}

bool Properties::getBool(const char *key, const char *defaultText) const {
    return getBool(std::string(key), defaultText);
}

int Properties::getInt(const std::string &key, const char *defaultText) const {
    return getConverted<int>("Shared::Util::Properties::getInt", key, defaultText, parseInt);
}

int Properties::getInt(const char *key, const char *defaultText) const {
    return getInt(std::string(key), defaultText);
}

float Properties::getFloat(const char *key, const char *defaultText) const {
    return getConverted<float>("Shared::Util::Properties::getFloat", key, defaultText, parseFloat);
}

// True for a key with an empty value too, although valueOf prefers a default in that case.
bool Properties::hasKey(const std::string &key) const { return expandedValues.count(key) != 0; }

// Null means the key is missing; an empty value still gives a pointer. It points into
// expandedValues, so it must not be used after clear() or a clearing load.
const std::string *Properties::findString(const std::string &key) const {
    const auto found = expandedValues.find(key);
    return found == expandedValues.end() ? nullptr : &found->second;
}

// Gives the key of the chosen entry, not its value.
std::string Properties::getRandomEntry(bool randomise) const {
    const size_t count = expandedEntries.size();
    // Must precede the choice: a count of zero would divide by zero in the remainder below.
    if (count == 0) {
        return nothingFound;
    }
    size_t position = 0;
    if (randomise) {
        // Reseeds the process-wide std::rand, so other users of it are affected, and equal tick
        // counts choose the same position.
        std::srand(Chrono::getTickCount());
        position = static_cast<size_t>(std::rand()) % count;
    } else {
        // A fresh generator gives the same position every time; its range is
        // inclusive, so the last position is count - 1.
        RandomGen generator;
        position = static_cast<size_t>(generator.randRange(0, static_cast<int>(count) - 1));
    }
    const std::string &key = expandedEntries[position].first;
    return key.empty() ? std::string(nothingFound) : key;
}

// ---- Changing values ----

void Properties::setString(const std::string &key, const std::string &value) {
    // Both forms get the text as given. A placeholder in it is returned literally by the getters
    // until the saved file is loaded again.
    rawValues[key] = value;
    expandedValues[key] = value;
}

void Properties::setBool(const std::string &key, bool value) { setString(key, boolToText(value)); }

void Properties::setInt(const std::string &key, int value) { setString(key, formatInt64(value)); }

void Properties::setFloat(const std::string &key, float value) { setString(key, formatFloat(value, 6)); }

// ---- Placeholders ----

bool Properties::hasPathTag(const std::string &value) {
    if (!mayHoldPlaceholder(value)) {
        return false;
    }
    const char *const singleTags[] = {homeShortcut, techTreeTag, scenarioTag, tutorialTag};
    auto holdsAny = [&value](const auto &tags) {
        for (const char *tag : tags) {
            if (value.find(tag) != std::string::npos) return true;
        }
        return false;
    };
    return holdsAny(singleTags) || holdsAny(homeTags) || holdsAny(appDataTags) || holdsAny(appPathTags) ||
           holdsAny(appDataPathTags);
}

namespace {

// Whether any non-empty key of the map occurs in the value: without one, the
// replacements would leave it as it is.
bool holdsAnyKey(const std::string &value, const PathTagMap &tagMap) {
    for (const auto &tag : tagMap) {
        if (!tag.first.empty() && value.find(tag.first) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

// With a tagMap only its tags are replaced; the built-in ones take part if the caller merged them
// in through buildTagReplacementMap. The result tells whether the text differs in the end, be it
// by a replacement or by tidied separators.
bool Properties::expandPathTags(std::string &value, const PathTagMap *tagMap, bool keepRelativeParts) {
    // Nearly every value holds no placeholder: it is spared the copy and the
    // searches below (every content attribute passes through here).
    if (!mayHoldPlaceholder(value) && (tagMap == nullptr || !holdsAnyKey(value, *tagMap))) {
        return false;
    }
    const std::string original = value;
    // Has to be asked before the replacements, which remove the very tags it looks for.
    const bool holdsPathTag = hasPathTag(value);
    if (tagMap != nullptr) {
        for (const auto &tag : *tagMap) {
            replaceAllOccurrences(value, tag.first, tag.second);
        }
    } else {
        for (const auto &tag : builtInPlaceholders()) {
            replaceAllOccurrences(value, tag.first, tag.second);
        }
    }
    if (holdsPathTag) {
        normalizePathSeparators(value, keepRelativeParts);
    }
    return value != original;
}

// A snapshot: setters called later do not reach a map already built. Extras are written last, so
// an extra with the name of a built-in tag wins.
PathTagMap Properties::buildTagReplacementMap(const PathTagMap *extra) {
    PathTagMap tags;
    for (const auto &tag : builtInPlaceholders()) {
        tags[tag.first] = tag.second;
    }
    if (extra != nullptr) {
        for (const auto &tag : *extra) {
            tags[tag.first] = tag.second;
        }
    }
    return tags;
}

// Tidies the doubled separators that arise when a folder ending in a slash replaces a tag followed
// by one: "/data/" and "{TECHTREEPATH}/x" give "/data//x", then "/data/x".
void normalizePathSeparators(std::string &path, bool keepRelativeParts) {
    replaceAllOccurrences(path, "//", "/");
    replaceAllOccurrences(path, "\\\\", "\\");
    if (!keepRelativeParts) {
        collapseRelativePath(path, true);
    }
}

// These setters affect later expansions only; values already stored by parseLine keep the folder
// they were expanded with.
void Properties::setApplicationPath(const std::string &value) { setPlaceholder(&PlaceholderValues::appPath, value); }
void Properties::setApplicationDataPath(const std::string &value) {
    setPlaceholder(&PlaceholderValues::appDataPath, value);
}
void Properties::setGameVersion(const std::string &value) {
    setPlaceholder(&PlaceholderValues::gameVersionText, value);
}
void Properties::setTechtreePath(const std::string &value) {
    setPlaceholder(&PlaceholderValues::techTreeFolder, value);
}
void Properties::setScenarioPath(const std::string &value) {
    setPlaceholder(&PlaceholderValues::scenarioFolder, value);
}
void Properties::setTutorialPath(const std::string &value) {
    setPlaceholder(&PlaceholderValues::tutorialFolder, value);
}
std::string Properties::getApplicationPath() { return getPlaceholder(&PlaceholderValues::appPath); }
std::string Properties::getApplicationDataPath() { return getPlaceholder(&PlaceholderValues::appDataPath); }
std::string Properties::getGameVersion() { return getPlaceholder(&PlaceholderValues::gameVersionText); }
std::string Properties::getTechtreePath() { return getPlaceholder(&PlaceholderValues::techTreeFolder); }
std::string Properties::getScenarioPath() { return getPlaceholder(&PlaceholderValues::scenarioFolder); }
std::string Properties::getTutorialPath() { return getPlaceholder(&PlaceholderValues::tutorialFolder); }

}}  // namespace Shared::Util

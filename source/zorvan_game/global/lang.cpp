/*
 * Finds the text for a key in the chosen language and applies the font settings that the
 * language's file carries. loadLanguage makes a language current and, when it changed, applies its
 * fonts; getString then searches one language's table and may try English, with other languages
 * loaded on first use. Scenario, tech tree and tileset texts live in sets of their own and must be
 * loaded by name before they are looked up. One mutex guards the shared tables. Methods that hold
 * it call others that lock it again, so it must allow re-entry by the same thread.
 */
#include "global/lang.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/language_file.h"
#include "graphics/font_settings.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "platform/sdl/gl_wrap.h"
#include "platform/sdl/key_codes.h"
#include "util/conversion.h"
#include "util/headless_mode.h"
#include "util/path_component.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/text_search.h"
#include "util/error_reason.h"

using Shared::Graphics::FontSettings;
using Shared::Platform::MutexLocker;
using Shared::Platform::PlatformContextGl;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::ensureTrailingSlash;
using Shared::PlatformCommon::extractDirectoryPath;
using Shared::PlatformCommon::findAll;
using Shared::PlatformCommon::isdir;
using Shared::PlatformCommon::isFileReadable;
using Shared::Util::isSafePathComponent;
using Shared::Util::parseBool;
using Shared::Util::parseFloat;
using Shared::Util::parseInt;
using Shared::Util::Properties;
using Shared::Util::replaceAllOccurrences;
using Shared::Util::SystemFlags;
using Shared::Util::textEndsWith;

namespace Zorvan { namespace Game {

// Used both as a file name part and as a key into the table of languages, so it must equal the
// name of the installed English file.
const char *const Lang::defaultLanguage = "english";
// A translation may give this as a key's value to say that the English text applies; getString
// follows it.
const char *const Lang::useDefaultLanguageValue = "$USE_DEFAULT_LANGUAGE_VALUE";
#ifdef _WIN32
const char *const Lang::platformFontKeySuffix = "_WINDOWS";
#else
const char *const Lang::platformFontKeySuffix = "_LINUX";
#endif

namespace {

// Rises with each call of loadLanguage and is read without the mutex, so code that caches texts
// can compare two readings cheaply. Relaxed order is enough for a plain counter; the texts
// themselves are protected by the mutex.
std::atomic<uint64_t> languageLoads(0);

// Counts in its destructor, so an early return and an exception are counted as well as a normal
// end.
struct LoadCounted {
    ~LoadCounted() { languageLoads.fetch_add(1, std::memory_order_relaxed); }
};

// The key of a tech tree's language-neutral texts beside its languages.
const char *const techTreeDefaultTexts = "default";
const char *const languageFolder = "data/lang/";
const char *const languageFileExtension = ".lng";

// Null until setFontReloader is called; loadLanguage tests for that before it calls it.
Lang::FontReloader fontReloader = nullptr;

bool systemLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

std::string missingKeyText(const std::string &key) { return "???" + key + "???"; }

// The error text the property store gives for a missing key, for the logs.
std::string notFoundText(const std::string &key, const Properties &texts) {
    return "Value not found in propertyMap: " + key + ", loaded from: " + texts.getLoadedPath();
}

// Lets a lookup tell a file that lacks a key, which is worth a log entry, from a set for which no
// file was ever loaded.
bool loadedFromFile(const Properties &texts) { return !texts.getLoadedPath().empty(); }

// Texts store a line break as the two characters backslash and n.
std::string withLineBreaks(std::string text) {
    replaceAllOccurrences(text, "\\n", "\n");
    return text;
}

std::string withTrailingSlash(std::string path) {
    ensureTrailingSlash(path);
    return path;
}

// A language code is "de" or "pt-BR"; a language name is longer.
bool isLanguageCode(const std::string &language) {
    // Looks at the length and the hyphen only. "dutch" also has five characters, but its third is
    // a "t", so it counts as a name.
    return language.size() == 2 || (language.size() == 5 && language[2] == '-');
}

// Loads the file when it can be read; true when it was.
bool loadIfReadable(Properties &texts, const std::string &path) {
    // Tells a file that is not there, which gives false, from one that is there but cannot be
    // parsed, whose error passes to the caller.
    if (!isFileReadable(path)) {
        return false;
    }
    loadLanguageFile(texts, path);
    return true;
}

// Logs a refused content or language name, which came from settings, a peer
// or a saved game.
void logRefusedName(const char *kind, const std::string &name) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Refused %s name [%s]\n", __FILE__,
                             __FUNCTION__, __LINE__, kind, name.c_str());
}

std::string firstLanguageRoot(const std::string &dataPath) { return getGameCustomCoreDataPath(dataPath, ""); }

// The installed language names of one root, sorted byte-wise.
std::vector<std::string> languageNamesIn(const std::string &root, bool errorOnNotFound) {
    std::vector<std::string> names;
    // The names come back without folder and extension; languageFileIn adds both again. The sort
    // gives a fixed order whatever order the file system lists, which decides the first match in
    // getLanguageFileForCode.
    findAll(root + languageFolder + "*" + languageFileExtension, names, true, errorOnNotFound);
    std::sort(names.begin(), names.end());
    return names;
}

// The root must already end in a slash, as nothing is put between it and the language folder.
std::string languageFileIn(const std::string &root, const std::string &name) {
    return root + languageFolder + name + languageFileExtension;
}

// ---- Font keys ----

typedef void (*FontKeyApply)(const std::string &value);

// Ties a key of the language file to the function that stores its value. An apply function may
// raise an error for a bad value; applyFontKey catches it.
struct FontKey {
    const char *name;
    FontKeyApply apply;
};

// A number of a language file's font keys, refused outside the range a font
// can be made with (a downloaded file may hold anything).
int boundedInt(const std::string &value, int lowest, int highest) {
    // Both bounds pass. The error text leaves out the key, which applyFontKey adds to the message.
    const int number = parseInt(value);
    if (number < lowest || number > highest) {
        throw talvor_runtime_error("not between " + std::to_string(lowest) + " and " + std::to_string(highest), true);
    }
    return number;
}
float boundedFloat(const std::string &value, float lowest, float highest) {
    const float number = parseFloat(value);
    // Written as a negated "inside" test so that a value that is not a number is refused too:
    // comparisons with it are false, and a test for "below or above" would let it through.
    if (!(number >= lowest && number <= highest)) {
        throw talvor_runtime_error("not between " + std::to_string(lowest) + " and " + std::to_string(highest), true);
    }
    return number;
}

// The bounds differ per setting and hold for the generic and the platform key alike, because both
// tables name the same function.
void setBaseSize(const std::string &value) { FontSettings::baseSize = boundedInt(value, -10, 64); }
void setScale(const std::string &value) { FontSettings::scaleFontValue = boundedFloat(value, 0.1f, 8.0f); }
void setCenterFactor(const std::string &value) {
    FontSettings::scaleFontValueCenterHFactor = boundedFloat(value, 0.1f, 100.0f);
}
void setCharCount(const std::string &value) { FontSettings::charCount = boundedInt(value, 1, 65536); }
void setTypeName(const std::string &value) { FontSettings::fontTypeName = value; }
void setCharSet(const std::string &value) { PlatformContextGl::charSet = boundedInt(value, 0, 255); }
void setMultibyte(const std::string &value) { FontSettings::fontIsMultibyte = parseBool(value); }
void setRightToLeft(const std::string &value) { FontSettings::fontIsRightToLeft = parseBool(value); }
void setRightToLeftMixed(const std::string &value) { FontSettings::fontIsRightToLeftMixed = parseBool(value); }
void setHeightText(const std::string &value) { FontSettings::langHeightText = value; }
// setenv copies the text; the environment keeps no pointer into ours.
void setFontOverride(const std::string &value) { setenv("TALVOR_FONT", value.c_str(), 1); }
void setFontFamilyOverride(const std::string &value) { setenv("TALVOR_FONT_FAMILY", value.c_str(), 1); }

// In the order they are applied: later keys win.
const FontKey genericFontKeys[] = {
    {"FONT_BASE_SIZE", setBaseSize},
    {"FONT_SCALE_SIZE", setScale},
    {"FONT_SCALE_CENTERH_FACTOR", setCenterFactor},
    {"FONT_CHARCOUNT", setCharCount},
    {"FONT_TYPENAME", setTypeName},
    {"FONT_CHARSET", setCharSet},
    {"FONT_MULTIBYTE", setMultibyte},
    {"FONT_RIGHTTOLEFT", setRightToLeft},
    {"FONT_RIGHTTOLEFT_MIXED_SUPPORT", setRightToLeftMixed},
    {"TALVOR_FONT", setFontOverride},
    {"TALVOR_FONT_FAMILY", setFontFamilyOverride},
};

// Read with the platform suffix appended, after the generic keys.
const FontKey platformFontKeys[] = {
    {"FONT_BASE_SIZE", setBaseSize},
    {"FONT_SCALE_SIZE", setScale},
    {"FONT_SCALE_CENTERH_FACTOR", setCenterFactor},
    {"FONT_HEIGHT_TEXT", setHeightText},
    {"FONT_CHARCOUNT", setCharCount},
    {"FONT_TYPENAME", setTypeName},
    {"FONT_CHARSET", setCharSet},
    {"FONT_MULTIBYTE", setMultibyte},
    {"FONT_RIGHTTOLEFT", setRightToLeft},
    {"TALVOR_FONT", setFontOverride},
};

// Handled apart from the tables because its absence needs an action as well: the keys allowed by
// the previous language are cleared.
const char *const allowedSpecialKeysKey = "ALLOWED_SPECIAL_KEYS";

// ---- Content language files ----

// Logs that a content language file is missing and the English one is tried.
void logEnglishFallback(const char *function, const std::string &missing, const std::string &english) {
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] path not found [%s]\n", __FILE__,
                                 function, __LINE__, missing.c_str());
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] path = [%s]\n", __FILE__,
                                 function, __LINE__, english.c_str());
    }
}

// The folder of a tech tree or tileset: the first content folder of the kind
// that holds it; empty (the working folder) when none does.
std::string contentFolder(PathType pathType, const std::string &name) {
    // The order of the path list decides: when two folders hold the same name, the earlier one is
    // used. The result ends in a slash, so the name can be appended.
    for (const std::string &folder : Config::getInstance().getPathListForType(pathType)) {
        const std::string candidate = withTrailingSlash(folder);
        if (isdir(candidate + name)) {
            return candidate;
        }
    }
    return "";
}

// The language files of a tech tree or tileset.
struct ContentFiles {
    std::string language;  // in the current language
    std::string english;   // when there is none in the current language
    std::string neutral;   // the texts the content was written with
};

// Builds the three paths without testing whether the files exist; that is left to the caller. The
// function name is passed in so that the log shows the method that asked.
ContentFiles contentFilesOf(const char *function, PathType pathType, const std::string &name,
                            const std::string &language) {
    // For a tree "castle" in German the files are "castle/lang/castle_german.lng",
    // "castle/lang/castle_english.lng" and "castle/lang/castle_default.lng" below the folder
    // found.
    const std::string base = contentFolder(pathType, name) + name + "/lang/" + name + "_";
    const ContentFiles files = {base + language + languageFileExtension,
                                base + Lang::defaultLanguage + languageFileExtension,
                                base + techTreeDefaultTexts + languageFileExtension};
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] path = [%s] pathDefault = [%s]\n",
                                 __FILE__, function, __LINE__, files.language.c_str(), files.neutral.c_str());
    }
    return files;
}

// The text of key in texts, else in neutralTexts, else defaultValue, else the
// missing-key form.
std::string contentText(const Properties &texts, const Properties &neutralTexts, const std::string &key,
                        const char *defaultValue, const char *function) {
    // hasKey is asked before each getString, so a missing key moves on to the next source. A key
    // that is present with an empty text counts as found and ends the search.
    if (texts.hasKey(key)) {
        return withLineBreaks(texts.getString(key));
    }
    if (neutralTexts.hasKey(key)) {
        return withLineBreaks(neutralTexts.getString(key));
    }
    // A null pointer means that the caller has no default; an empty default is a valid answer and
    // is returned as it is.
    if (defaultValue != nullptr) {
        return withLineBreaks(defaultValue);
    }
    // Logged only when a file had been loaded, as content without a file in this language would
    // otherwise log each lookup.
    if (loadedFromFile(texts)) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__, function,
                                 __LINE__, notFoundText(key, texts).c_str());
    }
    return missingKeyText(key);
}

}  // namespace

// Created on the first call; the language guarantees that this happens once even when several
// threads call at the same moment.
Lang &Lang::getInstance() {
    static Lang instance;
    return instance;
}

Lang::Lang() : mutex(CODE_AT_LINE) {}

void Lang::setFontReloader(FontReloader reloader) { fontReloader = reloader; }

// ---- Game texts ----

std::string Lang::languageFilePath(const std::string &language) const {
    // The name goes into the path unchecked, so callers that take names from outside test them
    // with isSafePathComponent first.
    const std::string dataPath = getGameReadWritePath(gamePathKindData);
    return getGameCustomCoreDataPath(dataPath, languageFolder + language + languageFileExtension);
}

// Fills texts for one language, and the two flags decide what happens without a readable file. If
// the file need not exist, texts stays empty; with fallbackToDefault the English file is read;
// otherwise a refused name raises an error and any other name goes on to loadLanguageFile.
void Lang::loadGameStringProperties(const std::string &language, Properties &texts, bool fileMustExist,
                                    bool fallbackToDefault) {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    // Cleared before the early return below, so texts never keeps the entries of an earlier load.
    texts.clear();
    // The check comes before the path is built, so a refused name never becomes part of a file
    // name. It then counts as not readable and follows the same branches as a missing file.
    const bool safeName = isSafePathComponent(language);
    std::string path = safeName ? languageFilePath(language) : std::string();
    const bool readable = safeName && isFileReadable(path);
    if (!readable && !fileMustExist) {
        return;
    }
    if (!readable && fallbackToDefault) {
        if (systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] path = [%s]\n", __FILE__,
                                     __FUNCTION__, __LINE__, path.c_str());
        }
        std::printf("Language file NOT FOUND, can't open file: [%s] switching to default language: %s\n",
                    path.c_str(), defaultLanguage);
        // Only the path changes. The English texts go into the table the caller passed, so a
        // language "german" without a file stays under its own name with English contents.
        path = languageFilePath(defaultLanguage);
    } else if (!safeName) {
        logRefusedName("language", language);
        throw talvor_runtime_error("Refused language name [" + language + "]");
    }
    loadLanguageFile(texts, path);
}

uint64_t Lang::getChangeCount() { return languageLoads.load(std::memory_order_relaxed); }

// Makes a language current, given by name or by code. With fallbackToDefault a refused name, a
// missing file and a damaged file all end in English texts; without it they raise an error. The
// texts are read again even if the language is already current, but the fonts are applied only
// when the language changed.
void Lang::loadLanguage(const std::string &requestedLanguage, bool loadFonts, bool fallbackToDefault) {
    bool changed = false;
    {
        MutexLocker lock(&mutex, CODE_AT_LINE);
        // Counted however the load ends: a failed one may have emptied the texts.
        const LoadCounted counted;
        // A code is looked up among the installed files, so "de" may become "german". When no file
        // carries the code, it is returned unchanged and then treated as a language name.
        std::string language =
            isLanguageCode(requestedLanguage) ? getLanguageFileForCode(requestedLanguage) : requestedLanguage;
        // The current language becomes part of content file names.
        if (!isSafePathComponent(language)) {
            logRefusedName("language", language);
            if (!fallbackToDefault) {
                throw talvor_runtime_error("Refused language name [" + language + "]");
            }
            std::printf("Refused language name [%s], switching to default language: %s\n", language.c_str(),
                        defaultLanguage);
            language = defaultLanguage;
        }
        // Remembered before the assignment below, since the test for a change needs the language
        // that was current on entry.
        const std::string previous = currentLanguage;
        try {
            currentLanguage = language;
            loadGameStringProperties(language, stringsByLanguage[language], true, fallbackToDefault);
        } catch (const std::exception &error) {
            // English itself has nothing to fall back to, so its error goes to the caller.
            if (!fallbackToDefault || language == defaultLanguage) throw;
            // A language file that cannot be read (damaged, or downloaded)
            // never keeps the game from starting: English is used.
            std::printf("The language [%s] cannot be loaded, English is used instead: %s\n", language.c_str(),
                        Shared::Util::errorReason(error).c_str());
            SystemFlags::handleDebug(SystemFlags::debugError, "The language [%s] cannot be loaded: %s\n",
                                     language.c_str(), error.what());
            // Removes the table of the failed load, which may hold a part of the file, so that
            // later lookups by that name do not find it.
            stringsByLanguage.erase(language);
            language = defaultLanguage;
            currentLanguage = language;
            // No fallback flag this time: a failure of the English file leaves as an error.
            loadGameStringProperties(language, stringsByLanguage[language], true, false);
        }
        // Compares the final result, not the request: if English was current and a damaged file
        // led back to English, nothing changed and the fonts stay.
        changed = currentLanguage != previous;
        if (!changed) {
            return;
        }
        applyFontSettings();
    }
    // Outside the lock: the font code looks up texts of its own and may be
    // waited for by other threads.
    if (loadFonts && fontReloader != nullptr) {
        fontReloader();
    }
}

// Returns the table to search: the current one for an empty name, a loaded one if there is one,
// else one read now. The reference points into shared data, so the caller must hold the mutex for
// as long as it uses it.
Properties &Lang::textsToSearch(const std::string &language) {
    if (language.empty()) {
        return stringsByLanguage[currentLanguage];
    }
    const auto found = stringsByLanguage.find(language);
    if (found != stringsByLanguage.end()) {
        return found->second;
    }
    if (!isSafePathComponent(language)) {
        // Names from peers: no file is looked for and no entry is kept, so
        // that such names cannot fill the table.
        logRefusedName("language", language);
        // One shared empty set for refused names. It is handed out as a changeable reference, so
        // it is cleared again each time.
        static Properties noTexts;
        noTexts.clear();
        return noTexts;
    }
    // The entry is created before the file is looked for and stays even when there is none. A
    // language that is not installed is therefore searched on disk once and later answered from
    // its empty table.
    Properties &texts = stringsByLanguage[language];
    loadGameStringProperties(language, texts, false, false);
    return texts;
}

std::string Lang::getString(const std::string &key, const std::string &language) {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    const Properties &texts = textsToSearch(language);
    if (texts.hasKey(key)) {
        // Compared after the line breaks are converted, which leaves the marker unchanged as it
        // holds no backslash.
        const std::string value = withLineBreaks(texts.getString(key));
        if (value != useDefaultLanguageValue) {
            return value;
        }
        // The marker inside the default language's own file has no text to
        // point to; asking English again would never end.
        const bool searchedDefault = language == defaultLanguage || (language.empty() && isLanguage(defaultLanguage));
        return searchedDefault ? missingKeyText(key) : getString(key, defaultLanguage);
    }
    // Logs only in verbose mode, and on a headless server not at all.
    if (loadedFromFile(stringsByLanguage[currentLanguage]) && SystemFlags::VERBOSE_MODE_ENABLED &&
        !Shared::Util::headlessMode) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s] uselanguage [%s] text [%s]\n",
                                 __FILE__, "Zorvan::Game::Lang::getString", __LINE__,
                                 notFoundText(key, texts).c_str(), language.c_str(), key.c_str());
    }
    // Ends the recursion: the second call has English as its language, so this condition is false
    // there. It is also false when English is the current language.
    if (language != defaultLanguage && currentLanguage != defaultLanguage) {
        return getString(key, defaultLanguage);
    }
    return missingKeyText(key);
}

// Follows the same search as getString but never builds a text. A key whose value is the
// default-language marker counts as present.
bool Lang::hasString(const std::string &key, const std::string &language, bool fallbackToDefault) {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    const Properties &texts = textsToSearch(language);
    if (texts.hasKey(key)) {
        return true;
    }
    if (loadedFromFile(stringsByLanguage[currentLanguage]) && SystemFlags::VERBOSE_MODE_ENABLED) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s] for uselanguage [%s]\n",
                                 __FILE__, "Zorvan::Game::Lang::hasString", __LINE__,
                                 notFoundText(key, texts).c_str(), language.c_str());
    }
    // The inner call passes false, so the search goes no further than English.
    if (fallbackToDefault && language != defaultLanguage && currentLanguage != defaultLanguage) {
        return hasString(key, defaultLanguage, false);
    }
    return false;
}

bool Lang::isLanguage(const std::string &name) const {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    return name == currentLanguage;
}

// Returns a copy made under the lock; a reference could be read while another thread changes the
// language.
std::string Lang::getLanguage() const {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    return currentLanguage;
}

// ---- Language fonts ----

void Lang::applyFontKey(const std::string &key, FontKeyApply apply) {
    // A key the language does not set leaves the setting as it is, so the default or the generic
    // value stays in force.
    if (!hasString(key)) return;
    const std::string value = getString(key);
    try {
        apply(value);
    } catch (const std::exception &error) {
        // A bad key is skipped, the others still apply: a translation, which
        // may come from a download, never keeps the game from starting.
        const std::string line = "The language file [" + languageFilePath(currentLanguage) + "] has a bad value for " +
                                 key + ": [" + value + "] (" + Shared::Util::errorReason(error) + "); it is skipped";
        std::printf("%s\n", line.c_str());
        SystemFlags::handleDebug(SystemFlags::debugError, "%s\n", line.c_str());
    }
}

// Starts from the defaults so that nothing set by the previous language remains, then applies the
// generic keys and the platform keys over them. With FONT_BASE_SIZE = 5 and FONT_BASE_SIZE_LINUX =
// 7, a Linux build ends with 7. It must run after currentLanguage and its texts are in place,
// because the values come through getString.
void Lang::applyFontSettings() {
    // Leaves the environment's font overrides set but empty.
    FontSettings::resetToDefaults();
    for (const FontKey &fontKey : genericFontKeys) {
        applyFontKey(fontKey.name, fontKey.apply);
    }
    for (const FontKey &fontKey : platformFontKeys) {
        applyFontKey(std::string(fontKey.name) + platformFontKeySuffix, fontKey.apply);
    }
    if (hasString(allowedSpecialKeysKey)) {
        Shared::Platform::setAllowedKeys(getString(allowedSpecialKeysKey));
    } else {
        Shared::Platform::clearAllowedKeys();
    }
}

// ---- Scenario texts ----

void Lang::loadScenarioStrings(const std::string &scenarioDirIn, const std::string &scenarioName, bool isTutorial) {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] scenarioDir = [%s] scenarioName = [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, scenarioDirIn.c_str(), scenarioName.c_str());
    }
    // A fresh set also forgets the file the last scenario came from.
    scenarioTexts = Properties();
    // The old texts are already gone at this point, so a refused name leaves an empty set and not
    // the texts of the last scenario.
    if (!isSafePathComponent(scenarioName)) {
        logRefusedName("scenario", scenarioName);
        return;
    }
    // Uses the language current at the time of the call; after a change of language the scenario
    // texts have to be loaded again.
    const std::string fileName = scenarioName + "_" + currentLanguage + languageFileExtension;
    std::string scenarioDir = scenarioDirIn;
    const std::vector<std::string> folders =
        Config::getInstance().getPathListForType(isTutorial ? ptTutorials : ptScenarios);
    // The second folder in the list is tried as the user's own. It replaces the given folder only
    // when it holds the file in the current language; an English file there does not count.
    if (folders.size() >= 2) {
        const std::string userFolder = withTrailingSlash(folders[1]);
        if (isFileReadable(userFolder + scenarioName + "/" + fileName)) {
            scenarioDir = userFolder;
        }
    }
    std::string path = withTrailingSlash(scenarioDir) + scenarioName + "/";
    // The caller may pass the scenario's own file instead of the folder above it. The texts then
    // lie beside that file, so the scenario name is not appended again. The user folder chosen
    // above ends in a slash and never takes this branch.
    if (textEndsWith(scenarioDir, ".xml")) {
        path = extractDirectoryPath(scenarioDir);
        if (systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] path = [%s]\n", __FILE__,
                                     __FUNCTION__, __LINE__, path.c_str());
        }
    }
    if (loadIfReadable(scenarioTexts, path + fileName)) {
        return;
    }
    const std::string englishFile = path + scenarioName + "_" + defaultLanguage + languageFileExtension;
    logEnglishFallback(__FUNCTION__, path + fileName, englishFile);
    // Reads into the same set, so later lookups need not know which language was found. If this
    // file is missing too, the set stays empty and lookups give the missing-key form.
    loadIfReadable(scenarioTexts, englishFile);
}

// There is no second search here, since the fallback to English was made for the whole file at
// loading time.
std::string Lang::getScenarioString(const std::string &key) {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    if (scenarioTexts.hasKey(key)) {
        return withLineBreaks(scenarioTexts.getString(key));
    }
    if (loadedFromFile(scenarioTexts)) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                 "Zorvan::Game::Lang::getScenarioString", __LINE__,
                                 notFoundText(key, scenarioTexts).c_str());
    }
    return missingKeyText(key);
}

// Gives the same text as getScenarioString but writes it into the caller's string, which can reuse
// its memory when it is called again and again.
void Lang::readScenarioString(const std::string &key, std::string &text) {
    {
        MutexLocker lock(&mutex, CODE_AT_LINE);
        if (const std::string *value = scenarioTexts.findString(key)) {
            text.assign(*value);
            // The line breaks written as "\\n", in place: each is one
            // character shorter than what it replaces.
            std::size_t to = 0;
            // from reads and to writes; to never passes from, so nothing unread is overwritten.
            // For the four characters a, backslash, n, b, the a is copied, the pair becomes one
            // line break while from skips the n, and b lands at position 2. The loop ends with to
            // = 3, the new length.
            for (std::size_t from = 0; from < text.size(); ++from, ++to) {
                // The length test comes before the look at the next character, so a backslash at
                // the very end is copied as an ordinary character.
                if (text[from] == '\\' && from + 1 < text.size() && text[from + 1] == 'n') {
                    text[to] = '\n';
                    ++from;
                } else {
                    text[to] = text[from];
                }
            }
            text.resize(to);
            return;
        }
    }
    // Reached for a missing key only; this call logs it and supplies the missing-key form.
    text = getScenarioString(key);
}

// A missing key is an ordinary answer here, so it is logged in verbose mode only, while
// getScenarioString logs it whenever a file was loaded.
bool Lang::hasScenarioString(const std::string &key) {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    if (scenarioTexts.hasKey(key)) {
        return true;
    }
    if (loadedFromFile(scenarioTexts) && SystemFlags::VERBOSE_MODE_ENABLED) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                 "Zorvan::Game::Lang::hasScenarioString", __LINE__,
                                 notFoundText(key, scenarioTexts).c_str());
    }
    return false;
}

// ---- Tech-tree and tileset texts ----

Properties &Lang::techTreeTexts(const std::string &language) {
    // Both lookups create an empty entry when there is none, so asking for a language without a
    // file gives an empty set and not an error. The caller must hold the mutex.
    return techTreeTextsByTree[loadedTechTreeName][language];
}

// Skips the read when the set already comes from this path, so returning to an earlier tree costs
// no file access. forceLoad reads it anyway. The tree's name is set after the read, so an error in
// the file leaves the former tree selected.
void Lang::bringUpToDate(Properties &texts, const std::string &path, const std::string &techTree, bool forceLoad) {
    if (forceLoad || texts.getLoadedPath() != path) {
        loadLanguageFile(texts, path);
    }
    loadedTechTreeName = techTree;
}

std::string Lang::getLoadedTechTreeName() const {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    return loadedTechTreeName;
}

// Selects a tech tree and returns whether it has texts to offer. When no file is found, or the
// name is refused, the previously selected tree stays in force. Sets of earlier trees are kept for
// a later return.
bool Lang::loadTechTreeStrings(const std::string &techTree, bool forceLoad) {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] techTree = [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, techTree.c_str());
    }
    // Compares the tree's name only and not the language, so a caller that needs the files of a
    // newly chosen language has to pass forceLoad.
    if (!forceLoad && techTree == loadedTechTreeName) {
        return true;
    }
    if (!isSafePathComponent(techTree)) {
        logRefusedName("tech tree", techTree);
        return false;
    }
    const ContentFiles files = contentFilesOf(__FUNCTION__, ptTechs, techTree, currentLanguage);
    TextsByLanguage &treeTexts = techTreeTextsByTree[techTree];
    bool found = false;
    if (isFileReadable(files.language)) {
        bringUpToDate(treeTexts[currentLanguage], files.language, techTree, forceLoad);
        found = true;
    } else {
        logEnglishFallback(__FUNCTION__, files.language, files.english);
        if (isFileReadable(files.english)) {
            bringUpToDate(treeTexts[defaultLanguage], files.english, techTree, forceLoad);
            found = true;
        }
    }
    // Read in addition to the language file and not instead of it, because getTechTreeString falls
    // back to it key by key.
    if (isFileReadable(files.neutral)) {
        bringUpToDate(treeTexts[techTreeDefaultTexts], files.neutral, techTree, forceLoad);
        found = true;
    }
    return found;
}

// Searches the selected tree in the current language, then its neutral texts, then takes
// defaultValue.
std::string Lang::getTechTreeString(const std::string &key, const char *defaultValue) {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    // With native texts switched off the tree's files are not consulted at all, and a null default
    // gives an empty text, not the missing-key form.
    if (!nativeTechTreeTextsAllowed) {
        return withLineBreaks(defaultValue != nullptr ? defaultValue : "");
    }
    return contentText(techTreeTexts(currentLanguage), techTreeTexts(techTreeDefaultTexts), key, defaultValue,
                       "Zorvan::Game::Lang::getTechTreeString");
}

void Lang::setNativeTechTreeTextsAllowed(bool allowed) {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    nativeTechTreeTextsAllowed = allowed;
}

// Holds the texts of one tileset at a time, unlike the tech trees. Both sets are emptied before
// the name is checked, so a refused or unknown tileset leaves no texts of the former one.
void Lang::loadTilesetStrings(const std::string &tileset) {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] tileset = [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, tileset.c_str());
    }
    tilesetTexts = Properties();
    tilesetDefaultTexts = Properties();
    if (!isSafePathComponent(tileset)) {
        logRefusedName("tileset", tileset);
        return;
    }
    const ContentFiles files = contentFilesOf(__FUNCTION__, ptTilesets, tileset, currentLanguage);
    // The English file takes the place of the missing one in the same set, so getTilesetString
    // finds its texts without a step of its own.
    if (!loadIfReadable(tilesetTexts, files.language)) {
        logEnglishFallback(__FUNCTION__, files.language, files.english);
        loadIfReadable(tilesetTexts, files.english);
    }
    // Kept in a second set so that a text of the chosen language is never overwritten by a neutral
    // one.
    loadIfReadable(tilesetDefaultTexts, files.neutral);
}

std::string Lang::getTilesetString(const std::string &key, const char *defaultValue) {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    return contentText(tilesetTexts, tilesetDefaultTexts, key, defaultValue, "Zorvan::Game::Lang::getTilesetString");
}

// ---- Installed languages ----

Lang::LanguageList Lang::getDiscoveredLanguageList() {
    // Gathers the installed languages from two roots. The shared tables are not touched here
    // directly, so no lock is held during the folder search.
    const std::string dataPath = getGameReadWritePath(gamePathKindData);
    const std::string first = firstLanguageRoot(dataPath);
    LanguageList languages;
    for (const std::string &name : languageNamesIn(first, false)) {
        languages[name] = getNativeNameFromFile(languageFileIn(first, name), name);
    }
    for (const std::string &name : languageNamesIn(dataPath, true)) {
        // The first root wins: a language present in both keeps the entry made above, and its
        // second file is not even opened.
        if (languages.count(name) == 0) {
            languages[name] = getNativeNameFromFile(languageFileIn(dataPath, name), name);
        }
    }
    return languages;
}

// Returns the language's own name for itself, from the cache or else from the file. A file without
// that entry gives languageName, which is not cached, so such a file is read again on the next
// call.
std::string Lang::getNativeNameFromFile(const std::string &path, const std::string &languageName) {
    {
        MutexLocker lock(&mutex, CODE_AT_LINE);
        const auto cached = nativeNameCache.find(path);
        if (cached != nativeNameCache.end()) {
            return cached->second;
        }
    }
    // Read without the lock: the start-up thread reads every file while the
    // menus look up texts.
    Properties texts;
    loadLanguageFile(texts, path);
    const char *const nativeNameKey = "NativeLanguageName";
    if (!texts.hasKey(nativeNameKey)) {
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("ERROR Caching native language name for [%s] msg: [%s]\n", path.c_str(),
                        notFoundText(nativeNameKey, texts).c_str());
        }
        return languageName;
    }
    const std::string nativeName = texts.getString(nativeNameKey);
    {
        MutexLocker lock(&mutex, CODE_AT_LINE);
        // Two threads may have read the same file meanwhile; the later one merely replaces the
        // entry with what it read. The lock is needed because the map itself is changed.
        nativeNameCache[path] = nativeName;
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Caching native language name for [%s] = [%s]\n", path.c_str(), nativeName.c_str());
    }
    return nativeName;
}

// Gives the native name first and the file name second. An unknown language gives two empty texts,
// which the caller can test for.
std::pair<std::string, std::string> Lang::getNativeNameOfLanguage(const std::string &languageName) {
    const LanguageList languages = getDiscoveredLanguageList();
    const auto found = languages.find(languageName);
    if (found == languages.end()) {
        return std::make_pair(std::string(), std::string());
    }
    return std::make_pair(found->second, languageName);
}

// Searches the roots in the same order as the language list and returns the first name whose file
// carries the code. Each file on the way is read in full, which makes this too slow for repeated
// lookups.
std::string Lang::getLanguageFileForCode(const std::string &code) {
    const std::string dataPath = getGameReadWritePath(gamePathKindData);
    const std::string first = firstLanguageRoot(dataPath);
    for (const std::string &name : languageNamesIn(first, false)) {
        if (fileHasLanguageCode(code, languageFileIn(first, name))) {
            return name;
        }
    }
    for (const std::string &name : languageNamesIn(dataPath, true)) {
        if (fileHasLanguageCode(code, languageFileIn(dataPath, name))) {
            return name;
        }
    }
    // No file carries the code, so it is handed back and may still match a file named after it,
    // such as "de.lng".
    return code;
}

bool Lang::fileHasLanguageCode(const std::string &code, const std::string &path) {
    Properties texts;
    loadLanguageFile(texts, path);
    const char *const codeKey = "ISO639-1";
    // An exact comparison, upper and lower case included: "pt-BR" does not match a file that says
    // "pt-br" or "pt". A file without the entry matches no code.
    return texts.hasKey(codeKey) && texts.getString(codeKey) == code;
}

}}  // namespace Zorvan::Game

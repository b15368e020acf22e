#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/sdl/mutex.h"
#include "util/properties.h"

namespace Zorvan { namespace Game {

// The game's visible texts by key, in the current language and in any other
// language a caller names (a host writes to each network player in that
// player's own language), with English as the fallback of every lookup. It
// also holds the language files of the loaded scenario, tech tree and tileset,
// lists the installed languages and applies the font settings a language file
// carries.
//
// Language files are property files "data/lang/<language>.lng"; a value
// "\n" (backslash, n) stands for a line break and "$USE_DEFAULT_LANGUAGE_VALUE"
// for the English text of the same key.
//
// Lookups come from the main thread, the content loaders and the network
// threads, and a lookup in a language not asked for before reads its file, so
// all state sits behind one lock. Language and content names become parts of
// file names and are refused unless they are single path components.
class Lang {
public:
    typedef std::map<std::string, std::string> LanguageList;  // language name -> native name
    // Re-creates the interface fonts after a language changed the font settings.
    typedef void (*FontReloader)();

    static const char *const defaultLanguage;        // "english"
    static const char *const useDefaultLanguageValue;  // "$USE_DEFAULT_LANGUAGE_VALUE"
    // The suffix of the font keys that only this platform reads ("_LINUX" here,
    // "_WINDOWS" on Windows); they are applied after the generic keys.
    static const char *const platformFontKeySuffix;

    static Lang &getInstance();

    Lang();
    Lang(const Lang &) = delete;
    Lang &operator=(const Lang &) = delete;

    // ---- Game texts ----

    // Makes a language current. A two-letter code, or a five-letter one such as
    // "pt-BR", is first turned into the language whose file declares it. The
    // file is read even when the language was current already; only a change
    // of language applies its font settings, and with loadFonts re-creates the
    // fonts. A missing file gives the English texts under the asked name with
    // fallbackToDefault, else the property file's error. A name that is not a
    // single path component is refused: with fallbackToDefault English is made
    // current instead, else talvor_runtime_error is raised and nothing changes.
    // A file that cannot be read gives English with a console line under
    // fallbackToDefault (the start: a language never keeps the game from
    // starting). A font key with a bad value is skipped with a line naming the
    // file, the key and the value; the other keys apply.
    void loadLanguage(const std::string &language, bool loadFonts, bool fallbackToDefault);
    // Grows whenever a language is loaded, even the current one again: a
    // reader that keeps a text it asked for may keep it while the count stays.
    static uint64_t getChangeCount();

    // The text of key in language (empty: the current one), with "\n" pairs
    // turned into line feeds. A key the language lacks comes from English,
    // unless the current language or the asked one is English; a key known
    // nowhere gives "???" + key + "???". Never raises for a missing key.
    std::string getString(const std::string &key, const std::string &language = "");
    // Whether language (empty: the current one) holds key; an empty value
    // counts. With fallbackToDefault a miss may be answered by English.
    bool hasString(const std::string &key, const std::string &language = "", bool fallbackToDefault = false);

    bool isLanguage(const std::string &name) const;
    std::string getLanguage() const;
    static std::string getDefaultLanguage() { return defaultLanguage; }

    // Fills texts from the file of language (emptied first). A missing file:
    // nothing when fileMustExist is false; English's file when fallbackToDefault;
    // else the property file's error.
    void loadGameStringProperties(const std::string &language, Shared::Util::Properties &texts, bool fileMustExist,
                                  bool fallbackToDefault);

    // Called after a language switch that asked for the fonts to be re-created;
    // the core data sets it when it owns fonts. Null: nothing to re-create.
    static void setFontReloader(FontReloader reloader);

    // ---- Content texts ----

    // Reads "<name>/<name>_<language>.lng" (else "_english.lng") of a scenario
    // below scenarioDir, or beside scenarioDir when that is the scenario's XML
    // file. A translation in the user's copy of the scenario wins.
    void loadScenarioStrings(const std::string &scenarioDir, const std::string &scenarioName, bool isTutorial);
    // The scenario's text of key; "???" + key + "???" when it has none.
    std::string getScenarioString(const std::string &key);
    // The same written into text, which keeps its room: a script's timer
    // may show a text every second.
    void readScenarioString(const std::string &key, std::string &text);
    bool hasScenarioString(const std::string &key);

    // Reads the tech tree's "lang/<tech>_<language>.lng" (else "_english.lng")
    // and "lang/<tech>_default.lng". Without forceLoad the tech tree loaded
    // last is not read again, nor a file already read. False when none of the
    // files exists.
    bool loadTechTreeStrings(const std::string &techTree, bool forceLoad = false);
    // The tech tree whose texts were loaded last ("" before the first).
    std::string getLoadedTechTreeName() const;
    // The loaded tech tree's text of key in the current language, else its
    // language-neutral text, else defaultValue, else "???" + key + "???". While
    // native tech-tree texts are not allowed, only defaultValue (or "") is given.
    std::string getTechTreeString(const std::string &key, const char *defaultValue = nullptr);
    void setNativeTechTreeTextsAllowed(bool allowed);

    // Reads the tileset's "lang/<tileset>_<language>.lng" (else "_english.lng")
    // and "lang/<tileset>_default.lng".
    void loadTilesetStrings(const std::string &tileset);
    // The tileset's text of key, else its language-neutral text, else
    // defaultValue, else "???" + key + "???".
    std::string getTilesetString(const std::string &key, const char *defaultValue = nullptr);

    // ---- Installed languages ----

    // Every language file of the first language folder (mod, user data root or
    // data path) and of the data path, with its native name; a language in
    // both takes its name from the first. Raises "No files found in: ..." when
    // the data path holds no language file.
    LanguageList getDiscoveredLanguageList();
    // The "NativeLanguageName" of the file, else languageName. Names found are
    // kept for the rest of the run; the start-up thread warms this cache while
    // the menus read it.
    std::string getNativeNameFromFile(const std::string &path, const std::string &languageName);
    // (native name, languageName) of an installed language, else two empty texts.
    std::pair<std::string, std::string> getNativeNameOfLanguage(const std::string &languageName);
    // The first installed language (in name order, the first folder before the
    // data path) whose file declares the ISO 639-1 code; code itself otherwise.
    std::string getLanguageFileForCode(const std::string &code);
    bool fileHasLanguageCode(const std::string &code, const std::string &path);

private:
    typedef std::map<std::string, Shared::Util::Properties> TextsByLanguage;

    std::string languageFilePath(const std::string &language) const;
    Shared::Util::Properties &textsToSearch(const std::string &language);
    void applyFontSettings();
    void applyFontKey(const std::string &key, void (*apply)(const std::string &value));
    void bringUpToDate(Shared::Util::Properties &texts, const std::string &path, const std::string &techTree,
                       bool forceLoad);
    Shared::Util::Properties &techTreeTexts(const std::string &language);

    mutable Shared::Platform::Mutex mutex;
    std::string currentLanguage;
    TextsByLanguage stringsByLanguage;
    Shared::Util::Properties scenarioTexts;
    Shared::Util::Properties tilesetTexts;
    Shared::Util::Properties tilesetDefaultTexts;
    std::map<std::string, TextsByLanguage> techTreeTextsByTree;
    std::string loadedTechTreeName;
    bool nativeTechTreeTextsAllowed = true;
    std::map<std::string, std::string> nativeNameCache;  // language file path -> native name
};

}}  // namespace Zorvan::Game

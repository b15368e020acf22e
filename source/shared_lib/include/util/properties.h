#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Shared { namespace Util {

// Placeholder text -> replacement text, ordered byte by byte. Handed to the XML
// loaders, which expand the placeholders of every attribute and node text.
typedef std::map<std::string, std::string> PathTagMap;

// The store of one ini-style key=value text: settings, key bindings, language
// files, game-settings files, hints and texts received from peers.
//
// Each value is kept twice: raw, as written (saving writes these, so that the
// placeholders survive), and expanded (every lookup reads these). Both sides also
// keep the keys in the order of their first appearance for the positional
// accessors; the setters change the lookups only, never that order.
//
// One object is used by one thread at a time.
class Properties {
public:
    typedef std::pair<std::string, std::string> PropertyPair;
    typedef std::map<std::string, std::string> PropertyMap;
    typedef std::vector<PropertyPair> PropertyVector;

    // ---- Reading and writing ----

    // Reads a file (UTF-8 path), merging into what is held unless clearFirst.
    // Raises talvor_runtime_error "File NOT FOUND, can't open file: [path]" when
    // the file cannot be opened; the entries are then left as they were.
    void load(const std::string &path, bool clearFirst = false);

    // Reads a text held in memory as the lines of a Latin-1 file, or of a UTF-8
    // one when isUtf8. The recorded path is kept.
    void loadFromText(const std::string &text, bool isUtf8 = false);

    // Writes the raw values sorted by key under a header line. The text goes to a
    // temporary file next to path that then replaces it, so a failed write leaves
    // the old file whole. Returns false (and leaves no temporary file) on failure.
    bool save(const std::string &path) const;

    // Empties the entries; the recorded path stays.
    void clear();

    // The path the set was last loaded from (empty when never loaded).
    const std::string &getLoadedPath() const { return path; }

    // ---- Lookups (expanded values; keys are exact) ----

    // The value of key. A missing key, or an empty value, gives defaultText when
    // one is given. A missing key without one raises std::runtime_error
    // "Value not found in propertyMap: <key>, loaded from: <path>".
    std::string getString(const std::string &key, const char *defaultText = nullptr) const;
    std::string getString(const char *key, const char *defaultText = nullptr) const;

    // getString converted; any failure raises std::runtime_error
    // "Error accessing value: <key> in: <path>\n[<reason>]" after logging it.
    bool getBool(const std::string &key, const char *defaultText = nullptr) const;
    bool getBool(const char *key, const char *defaultText = nullptr) const;
    int getInt(const std::string &key, const char *defaultText = nullptr) const;
    int getInt(const char *key, const char *defaultText = nullptr) const;
    float getFloat(const char *key, const char *defaultText = nullptr) const;

    // Whether the key is present; an empty value counts as present.
    bool hasKey(const std::string &key) const;
    // The value of key where it is kept, null for a missing key: read
    // without a copy.
    const std::string *findString(const std::string &key) const;

    // The entries in file order; index must be below getEntryCount().
    size_t getEntryCount() const { return expandedEntries.size(); }
    const std::string &getKeyAt(size_t index) const { return expandedEntries[index].first; }
    const std::string &getValueAt(size_t index) const { return expandedEntries[index].second; }

    // The key of an entry picked at random: by the clock when randomise is true,
    // otherwise the same entry on every call for a given count. "nothing found"
    // when the set is empty or the picked key is empty.
    std::string getRandomEntry(bool randomise) const;

    // ---- Changing values (stored exactly as given, unexpanded) ----

    void setString(const std::string &key, const std::string &value);
    void setBool(const std::string &key, bool value);
    void setInt(const std::string &key, int value);
    void setFloat(const std::string &key, float value);  // six decimals, C locale

    // ---- Placeholders ----

    // Replaces the placeholders of tagMap (ascending order of placeholder), or
    // without a map the built-in ones, in value. A value that held a path
    // placeholder then gets its separators normalised. Returns whether value
    // changed.
    static bool expandPathTags(std::string &value, const PathTagMap *tagMap = nullptr,
                               bool keepRelativeParts = false);

    // Keys whose values are secrets (passwords, pass phrases, secrets, tokens):
    // never log, print or show them.
    static bool isSecretKey(const std::string &key);

    // Whether value holds at least one path placeholder (the user-name and
    // game-version placeholders are not paths).
    static bool hasPathTag(const std::string &value);

    // Every built-in placeholder with its current value (the "APPDATA" forms only
    // when that folder is known), then the entries of extra, which win.
    static PathTagMap buildTagReplacementMap(const PathTagMap *extra = nullptr);

    // The process-wide values behind the placeholders. Set by the main thread at
    // start-up and when content is loaded; read by every expansion, also on XML
    // loading threads, so they are kept behind a lock.
    static void setApplicationPath(const std::string &value);
    static void setApplicationDataPath(const std::string &value);
    static void setGameVersion(const std::string &value);
    static void setTechtreePath(const std::string &value);
    static void setScenarioPath(const std::string &value);
    static void setTutorialPath(const std::string &value);
    static std::string getApplicationPath();
    static std::string getApplicationDataPath();
    static std::string getGameVersion();
    static std::string getTechtreePath();
    static std::string getScenarioPath();
    static std::string getTutorialPath();

private:
    // Takes the line apart; line is the caller's buffer and is changed.
    void parseLine(bool isUtf8, std::string &line);
    void storeEntry(const std::string &key, const std::string &rawValue, const std::string &expandedValue);
    std::string valueOf(const std::string &key, const char *defaultText) const;
    std::string writtenForm() const;

    template <typename Result, typename Convert>
    Result getConverted(const char *functionName, const std::string &key, const char *defaultText,
                        Convert convert) const;

    PropertyVector rawEntries;
    PropertyMap rawValues;
    PropertyVector expandedEntries;
    PropertyMap expandedValues;
    std::string path;
    // Position of each key in the two entry lists, so that a repeated key (a
    // text from a peer may repeat one many times) is found without a scan.
    std::map<std::string, size_t> entryPositions;
};

// Folds "//" into "/" and doubled backslashes into one (left to right, so "///"
// becomes "//"), then, unless keepRelativeParts, folds "." and ".." steps.
void normalizePathSeparators(std::string &path, bool keepRelativeParts);

}}  // namespace Shared::Util

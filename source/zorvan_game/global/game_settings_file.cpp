/*
 * Writes a match set-up as key=value lines and reads such lines back into a settings record.
 * Saving joins the user data root and the given name, creates the folders and hands the text from
 * toText to a replacing write. Loading looks below the root first and then at the name as given,
 * fills a copy of the caller's record with the header and then slot by slot, checks the content
 * names last and only then assigns the copy back. Errors raised while writing or parsing are
 * logged before they reach the caller.
 */
#include "global/game_settings_file.h"


#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>

#include "global/config.h"
#include "platform/common/file_utils.h"
#include "util/properties.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::createDirectoryPaths;
using Shared::PlatformCommon::extractDirectoryPath;
using Shared::PlatformCommon::isFileReadable;
using Shared::PlatformCommon::replaceFileContents;
using Shared::Util::Properties;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Asked before a debug line is put together, so that the arguments cost nothing while the system
// log is off.
bool systemLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

// The setting with a closing slash, so that a file name can be appended directly: "saves" becomes
// "saves/", while "saves/" stays as it is. An unset root stays empty, which makes the joined path
// relative to the working folder; adding a slash there would point at the file system's root
// instead. The empty test also has to come first because back() needs at least one character.
std::string userDataRoot() {
    std::string root = Config::getInstance().getString("UserData_Root", "");
    if (!root.empty() && root.back() != '/' && root.back() != '\\') {
        root += '/';
    }
    return root;
}

// A line break inside a text would start a line of its own, which the reader
// takes for another key: a description could then set the map or a slot.
std::string singleLine(std::string text) {
    for (char &c : text) {
        // Each break character becomes one space, so "a\r\nb" is stored with two spaces and the
        // break does not come back on loading.
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

// Collects the lines in the order of the add calls. The number and bool overloads turn their value
// into text and end in the text overload, so singleLine covers each value; keys are written as
// given.
class LineWriter {
public:
    void add(const std::string &key, const std::string &value) { text += key + "=" + singleLine(value) + "\n"; }
    void add(const std::string &key, int value) { add(key, std::to_string(value)); }
    void add(const std::string &key, uint32_t value) { add(key, std::to_string(value)); }
    // The std::string has to be spelled out: a plain character pointer converts to bool more
    // readily than to std::string, so the call would pick this same overload again without end.
    void add(const std::string &key, bool value) { add(key, std::string(value ? "1" : "0")); }
    const std::string &result() const { return text; }

private:
    std::string text;
};

// Builds the numbered key that both the writer and the reader use, for instance
// "FactionTeamForIndex" and 3 give "FactionTeamForIndex3".
std::string slotKey(const char *key, int index) { return key + std::to_string(index); }

// The old file stays whole until the complete new one replaces it.
void writeFileReplacing(const std::string &path, const std::string &text) {
    if (!replaceFileContents(path, text)) {
        throw talvor_runtime_error("Cannot save game settings to [" + path + "]: " + std::strerror(errno));
    }
}

// Both bounds are allowed values. The message names the key, the value, the file and the range,
// since the person who edited the file by hand has little else to go on.
void checkRange(const char *key, int value, int lowest, int highest, const std::string &path) {
    if (value < lowest || value > highest) {
        throw talvor_runtime_error(std::string("Invalid ") + key + " = " + std::to_string(value) +
                                   " in game settings file [" + path + "]: must be " + std::to_string(lowest) +
                                   " to " + std::to_string(highest));
    }
}

// Fills the fields that exist once per match. A key read without a default has to be in the file,
// while one with a default may be left out. Because settings is a copy that is dropped on failure,
// the setters may run before later keys have been checked.
void readHeader(const Properties &file, GameSettings &settings) {
    const Config &config = Config::getInstance();
    const std::string &path = file.getLoadedPath();
    settings.setMapFilterIndex(file.getInt("MapFilterIndex", "0"));
    settings.setDescription(file.getString("Description"));
    settings.setMap(file.getString("Map"));
    settings.setTileset(file.getString("Tileset"));
    settings.setTech(file.getString("TechTree"));
    settings.setDefaultUnits(file.getBool("DefaultUnits"));
    settings.setDefaultResources(file.getBool("DefaultResources"));
    settings.setDefaultVictoryConditions(file.getBool("DefaultVictoryConditions"));
    settings.setFogOfWar(file.getBool("FogOfWar"));
    settings.setAllowObservers(file.getBool("AllowObservers", "false"));

    // The two network check bits follow this installation's settings, never
    // the file's.
    uint32_t flags = static_cast<uint32_t>(file.getInt("FlagTypes1", "0"));
    // Both bits are cleared first and then set again from the configuration. A file saved with the
    // checks on therefore ends with them off where this installation has them off, and the
    // remaining flag bits pass through unchanged.
    flags &= ~static_cast<uint32_t>(flagNetworkSynchChecks | flagNetworkSynchMonitor);
    if (config.getBool("EnableNetworkGameSynchChecks", "false")) {
        flags |= flagNetworkSynchChecks;
    }
    if (config.getBool("EnableNetworkGameSynchMonitor", "false")) {
        flags |= flagNetworkSynchMonitor;
    }
    settings.setFlagTypes1(flags);

    settings.setEnableObserverModeAtEndGame(file.getBool("EnableObserverModeAtEndGame"));
    settings.setAiAcceptSwitchTeamPercentChance(file.getInt("AiAcceptSwitchTeamPercentChance", "30"));
    settings.setFallbackCpuMultiplier(file.getInt("FallbackCpuMultiplier", "5"));
    settings.setPathFinderType(file.getInt("PathFinderType", "0"));
    settings.setEnableServerControlledAI(file.getBool("EnableServerControlledAI", "true"));
    settings.setNetworkFramePeriod(
        file.getInt("NetworkFramePeriod", std::to_string(GameSettings::defaultNetworkFramePeriod).c_str()));
    settings.setNetworkPauseGameForLaggedClients(file.getBool("NetworkPauseGameForLaggedClients", "false"));

    // An index ends at slotCount - 1, while the count below may reach slotCount itself. Both are
    // checked before they are stored, because they are later used to pick or walk slots.
    const int thisFactionIndex = file.getInt("FactionThisFactionIndex");
    checkRange("FactionThisFactionIndex", thisFactionIndex, 0, GameSettings::slotCount - 1, path);
    settings.setThisFactionIndex(thisFactionIndex);
    const int factionCount = file.getInt("FactionCount");
    checkRange("FactionCount", factionCount, 0, GameSettings::slotCount, path);
    settings.setFactionCount(factionCount);

    // The hasKey test makes the key optional: a file without it gives false instead of the error
    // that a required key raises.
    settings.setNetworkAllowNativeLanguageTechtree(file.hasKey("NetworkAllowNativeLanguageTechtree") &&
                                                   file.getBool("NetworkAllowNativeLanguageTechtree"));
}

// Reads the lines numbered with slot into the same slot of settings. Each value has a default, so
// a file with no lines for a slot still yields a defined slot.
void readSlot(const Properties &file, int slot, GameSettings &settings) {
    const std::string &path = file.getLoadedPath();
    const std::string slotText = std::to_string(slot);

    const std::string controlKey = slotKey("FactionControlForIndex", slot);
    int control = file.getInt(controlKey, "0");
    // Checked while it is still a plain number, before the cast, so that no value outside the
    // known control types enters the record. The key is passed along so that the message names the
    // slot as well.
    checkRange(controlKey.c_str(), control, 0, controlTypeCount - 1, path);
    // A slot that waited for a player is open for one again.
    if (control == ctNetworkUnassigned) {
        control = ctNetwork;
    }
    settings.setFactionControl(slot, static_cast<ControlType>(control));
    settings.setResourceMultiplierIndex(slot, file.getInt(slotKey("ResourceMultiplierIndex", slot), "5"));
    settings.setTeam(slot, file.getInt(slotKey("FactionTeamForIndex", slot), "0"));

    const std::string startKey = slotKey("FactionStartLocationForIndex", slot);
    // Without a line the slot starts at the location of its own number, so slot 2 gets location 2
    // and slots without lines do not all fall on location 0.
    const int startLocation = file.getInt(startKey, slotText.c_str());
    checkRange(startKey.c_str(), startLocation, 0, GameSettings::slotCount - 1, path);
    settings.setStartLocationIndex(slot, startLocation);

    const std::string factionTypeName = file.getString(slotKey("FactionTypeNameForIndex", slot), "?");
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] i = %d, factionTypeName [%s]\n",
                                 __FILE__, __FUNCTION__, __LINE__, slot, factionTypeName.c_str());
    }
    settings.setFactionTypeName(slot, factionTypeName);

    // Only a human player's name belongs to the set-up; other slots get theirs
    // when a player takes them.
    std::string playerName;
    if (control == ctHuman) {
        playerName = file.getString(slotKey("FactionPlayerNameForIndex", slot), "");
    }
    // Stored for non-human slots too, as an empty text: the record began as a copy of the
    // caller's, and a name left in that copy would otherwise stay in the slot.
    settings.setNetworkPlayerName(slot, playerName);
    settings.setNetworkPlayerUUID(slot, file.getString(slotKey("FactionPlayerUUIDForIndex", slot), ""));
}

}  // namespace

// Puts the header keys first and then one group of lines per slot. The names must match those in
// readHeader and readSlot letter by letter; a renamed key would be missed on loading, giving an
// error for a required key and silently the default for an optional one.
std::string GameSettingsFile::toText(const GameSettings &settings, int advancedIndex) {
    LineWriter out;
    out.add("Description", settings.getDescription());
    out.add("MapFilterIndex", settings.getMapFilterIndex());
    out.add("Map", settings.getMap());
    out.add("Tileset", settings.getTileset());
    out.add("TechTree", settings.getTech());
    out.add("DefaultUnits", settings.getDefaultUnits());
    out.add("DefaultResources", settings.getDefaultResources());
    out.add("DefaultVictoryConditions", settings.getDefaultVictoryConditions());
    out.add("FogOfWar", settings.getFogOfWar());
    out.add("AdvancedIndex", advancedIndex);
    out.add("AllowObservers", settings.getAllowObservers());
    out.add("FlagTypes1", settings.getFlagTypes1());
    out.add("EnableObserverModeAtEndGame", settings.getEnableObserverModeAtEndGame());
    out.add("AiAcceptSwitchTeamPercentChance", settings.getAiAcceptSwitchTeamPercentChance());
    out.add("FallbackCpuMultiplier", settings.getFallbackCpuMultiplier());
    out.add("PathFinderType", settings.getPathFinderType());
    out.add("EnableServerControlledAI", settings.getEnableServerControlledAI());
    out.add("NetworkFramePeriod", settings.getNetworkFramePeriod());
    out.add("NetworkPauseGameForLaggedClients", settings.getNetworkPauseGameForLaggedClients());
    out.add("FactionThisFactionIndex", settings.getThisFactionIndex());
    out.add("FactionCount", settings.getFactionCount());
    out.add("NetworkAllowNativeLanguageTechtree", settings.getNetworkAllowNativeLanguageTechtree());

    for (int i = 0; i < GameSettings::slotCount; ++i) {
        // The start location, not i, numbers the keys. If slot 0 starts at location 3, its team is
        // written as "FactionTeamForIndex3" and loads into slot 3. This needs a different start
        // location in each slot, because two slots sharing one would write the same keys.
        const int slot = settings.getStartLocationIndex(i);
        out.add(slotKey("FactionControlForIndex", slot), static_cast<int>(settings.getFactionControl(i)));
        out.add(slotKey("ResourceMultiplierIndex", slot), settings.getResourceMultiplierIndex(i));
        out.add(slotKey("FactionTeamForIndex", slot), settings.getTeam(i));
        out.add(slotKey("FactionStartLocationForIndex", slot), slot);
        out.add(slotKey("FactionTypeNameForIndex", slot), settings.getFactionTypeName(i));
        out.add(slotKey("FactionPlayerNameForIndex", slot), settings.getNetworkPlayerName(i));
        out.add(slotKey("FactionPlayerUUIDForIndex", slot), settings.getNetworkPlayerUUID(i));
    }
    return out.result();
}

// The path may contain folders below the root, so these are created before the file is written. An
// error from building or writing the text is logged and passed on, so the caller must be ready for
// it.
void GameSettingsFile::saveGameSettingsToFile(const std::string &fileName, const GameSettings &gameSettings,
                                              int advancedIndex) {
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s] Line: %d\n", __FILE__, __FUNCTION__,
                                 __LINE__);
    }
    const std::string path = userDataRoot() + fileName;
    createDirectoryPaths(extractDirectoryPath(path));
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] fileName = [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, path.c_str());
    }
    try {
        // The text is complete before the write begins, so an error while building it cannot touch
        // the existing file.
        writeFileReplacing(path, toText(gameSettings, advancedIndex));
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
        // Rethrows the caught object itself, which keeps its type and message.
        throw;
    }
}

// The return value tells a missing file, which is an ordinary case, from a damaged one, which
// raises an error.
bool GameSettingsFile::loadGameSettingsFromFile(const std::string &fileName, GameSettings &gameSettings) {
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s] Line: %d\n", __FILE__, __FUNCTION__,
                                 __LINE__);
    }
    const std::string userPath = userDataRoot() + fileName;
    // A user's own file wins over a shipped one of the same name. With an empty root both
    // candidates are the same path.
    const std::string path = isFileReadable(userPath) ? userPath : fileName;
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] fileName = [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, path.c_str());
    }
    // Tests again because the fallback name was taken without knowing whether it can be read.
    if (!isFileReadable(path)) {
        return false;
    }

    // Filled on a copy, so that a bad file leaves the caller's record whole.
    GameSettings loaded = gameSettings;
    try {
        Properties file;
        file.load(path);
        readHeader(file, loaded);
        // Goes over the full slotCount and not just FactionCount, since a slot's number is its
        // start location and a used slot may lie beyond the count.
        for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
            readSlot(file, slot, loaded);
        }
        // Runs after the header and the slots, when the names taken from the file are all in
        // place.
        loaded.checkContentNames();
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
        // Errors of different kinds leave as one type that carries the path, so callers need a
        // single handler.
        throw talvor_runtime_error("Error loading game settings file [" + path + "]\nMessage: " + error.what());
    }
    // The only write to the caller's record, reached when nothing above has raised an error.
    gameSettings = loaded;
    return true;
}

}}  // namespace Zorvan::Game

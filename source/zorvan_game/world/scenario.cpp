/*
 * Reads a scenario's XML file and turns it into match settings and Lua scripts. The fields go into
 * a ScenarioInfo, to which texts from the language files are added; buildGameSettings later copies
 * that into a GameSettings, leaving out closed player slots. Scripts come either from the XML
 * itself or from a script.lua beside it. load does the full work for a match and also sets the
 * current path and the checksums, while checkLoads and checkReads try a file on a temporary
 * Scenario. The language texts and the current path are process-wide state.
 */
#include "world/scenario.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "facilities/game_util.h"
#include "game/script/script_manager.h"
#include "global/config.h"
#include "global/game_settings.h"
#include "global/lang.h"
#include "global/logger.h"
#include "lua/lua_script.h"
#include "network/player_name.h"
#include "platform/common/file_utils.h"
#include "util/path_component.h"
#include "util/properties.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/time_based_uuid.h"
#include "xml/xml_tree.h"

namespace Zorvan { namespace Game {

using namespace Shared::Platform;
using namespace Shared::PlatformCommon;
using namespace Shared::Util;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;

namespace {

// Both ends are allowed, as they are for the teams below.
const int minDifficulty = 0;
const int maxDifficulty = 5;
// Teams 1 to 8 are the ordinary ones; a ninth would be allied to everyone.
const int minTeam = 1;
const int maxTeam = 8;

struct ControlText {
    ControlType control;
    const char *text;
};

// The words a scenario file may use, matched exactly by parseControlType. The network computer
// kinds have no word here, so a file cannot ask for them.
const ControlText controlTexts[] = {
    {ctClosed, "closed"}, {ctCpuEasy, "cpu-easy"}, {ctCpu, "cpu"},         {ctCpuUltra, "cpu-ultra"},
    {ctCpuMega, "cpu-mega"}, {ctNetwork, "network"}, {ctHuman, "human"},
};

// The language keys of the control types' display names; null for none.
const char *controlTypeKey(ControlType control) {
    switch (control) {
    case ctCpuEasy: return "CpuEasy";
    case ctCpu: return "Cpu";
    case ctCpuUltra: return "CpuUltra";
    case ctCpuMega: return "CpuMega";
    case ctNetwork: return "Network";
    case ctHuman: return "Human";
    case ctNetworkCpuEasy: return "NetworkCpuEasy";
    case ctNetworkCpu: return "NetworkCpu";
    case ctNetworkCpuUltra: return "NetworkCpuUltra";
    case ctNetworkCpuMega: return "NetworkCpuMega";
    default: return nullptr;
    }
}

// Used when a player has no resource_multiplier, and by resourceMultiplierIndex when the given one
// is not a number.
float defaultResourceMultiplier(ControlType control) {
    switch (control) {
    case ctCpuEasy: return 0.5f;
    case ctCpuUltra: return 1.5f;
    case ctCpuMega: return 2.5f;
    default: return 1.0f;
    }
}

// The settings' index of a player's multiplier: 0.5 is 0 and each 0.1 one
// more, the quotient cut toward zero. The lobby lists the multipliers of its
// indexes and the harvest and the computer's set-up take the index, so a
// value beyond the list takes its nearer end and one that is no number the
// control's default; the log says so.
int resourceMultiplierIndex(float multiplier, ControlType control, int slot) {
    const int lastIndex = GameSettings::resourceMultiplierCount - 1;
    // For 1.0 this is 0.5 / 0.1 = 5, for 2.5 it is 20. A multiplier of 0.45 gives about -0.5,
    // which is taken as index 0 and logged.
    const float step = (multiplier - 0.5f) / 0.1f;
    // The range is tested on the float, before the cast, because casting NaN or a value too large
    // for int is undefined. NaN fails both comparisons and so goes on to the handling below.
    if (step >= 0.0f && step < static_cast<float>(lastIndex + 1)) return static_cast<int>(step);
    int index = 0;
    // NaN needs its own test: it is not greater than 0 either and would otherwise end as index 0.
    // Infinity takes the last index and minus infinity the first.
    if (std::isnan(step)) {
        index = static_cast<int>((defaultResourceMultiplier(control) - 0.5f) / 0.1f);
    } else if (step > 0.0f) {
        index = lastIndex;
    }
    SystemFlags::handleDebug(SystemFlags::debugError,
                             "Scenario player %d: resource_multiplier %g lies outside %.1f-%.1f, %.1f is taken\n",
                             slot + 1, static_cast<double>(multiplier),
                             static_cast<double>(GameSettings::resourceMultiplierFromIndex(0)),
                             static_cast<double>(GameSettings::resourceMultiplierFromIndex(lastIndex)),
                             static_cast<double>(GameSettings::resourceMultiplierFromIndex(index)));
    return index;
}

// snprintf cuts the message to the buffer and always ends it, so a long name cannot overrun it.
std::string rangeError(const char *what, int value, int min, int max) {
    char text[200];
    std::snprintf(text, sizeof(text), "Invalid %s value specified in scenario: %d must be between %d and %d", what,
                  value, min, max);
    return text;
}

// Reads the value attribute of an element directly below the root. For elements a file may leave
// out, callers ask hasChild first.
std::string valueOf(const XmlNode *root, const char *element) {
    return root->getChild(element)->getAttribute("value")->getValue();
}

bool boolOf(const XmlNode *root, const char *element) {
    return root->getChild(element)->getAttribute("value")->getBoolValue();
}

// Takes a copy because ensureTrailingSlash changes its argument, and callers pass paths they go on
// using.
std::string withSlash(std::string path) {
    ensureTrailingSlash(path);
    return path;
}

std::string languageLine(const char *key, const std::string &value) {
    return Lang::getInstance().getString(key) + ": " + value + "\n";
}

// A language text with one "%s" in it, filled without using the text as a
// format: language files can be downloaded.
std::string fillIn(const std::string &text, const std::string &value) {
    // Only the first "%s" is replaced: "Loading %s now" with "Duel" becomes "Loading Duel now". A
    // text without one gets the value appended after a space, so the value is not lost.
    const std::size_t at = text.find("%s");
    return at == std::string::npos ? text + " " + value : text.substr(0, at) + value + text.substr(at + 2);
}

// Fills every slot up to maxSlots. A slot with no player element counts as closed, and for a
// closed player neither team nor faction is read, so the file may omit them. Teams stay numbered
// from 1 here; buildGameSettings turns them to counting from 0.
void readPlayers(const XmlNode *root, ScenarioInfo *info) {
    const XmlNode *players = root->getChild("players");
    for (int i = 0; i < ScenarioInfo::maxSlots; ++i) {
        ControlType control = ctClosed;
        if (players->hasChildAtIndex("player", i)) {
            const XmlNode *player = players->getChild("player", i);
            control = Scenario::parseControlType(player->getAttribute("control")->getValue());
            info->resourceMultipliers[i] = player->hasAttribute("resource_multiplier")
                                               ? player->getAttribute("resource_multiplier")->getFloatValue()
                                               : defaultResourceMultiplier(control);
            if (control != ctClosed) {
                const int team = player->getAttribute("team")->getIntValue();
                if (team < minTeam || team > maxTeam) {
                    throw std::runtime_error(rangeError("team", team, minTeam, maxTeam));
                }
                info->teams[i] = team;
                info->factionTypeNames[i] = player->getAttribute("faction")->getValue();
            }
        }
        info->factionControls[i] = control;
        // Clears what an earlier use of the same info may have left in this slot.
        if (control == ctClosed) {
            info->teams[i] = 0;
            info->factionTypeNames[i].clear();
        }
    }
}

// Needs the players, difficulty and names already read. The faction shown is that of the first
// human slot; with no human player that line has an empty value.
std::string buildDescription(const ScenarioInfo &info) {
    std::string humanFaction;
    for (int i = 0; i < ScenarioInfo::maxSlots; ++i) {
        if (info.factionControls[i] == ctHuman) {
            humanFaction = formatNameForDisplay(info.factionTypeNames[i]);
            break;
        }
    }
    Lang &lang = Lang::getInstance();
    return languageLine("PlayerFaction", humanFaction) +
           languageLine("Difficulty", lang.getString("Difficulty" + std::to_string(info.difficulty))) +
           languageLine("Map", formatNameForDisplay(info.mapName)) +
           languageLine("Tileset", formatNameForDisplay(info.tilesetName)) +
           languageLine("TechTree", formatNameForDisplay(info.techTreeName));
}

// Opened as binary so that the bytes arrive unchanged on every platform, with no conversion of
// line ends.
std::string readWholeFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        throw talvor_runtime_error("Can not open file: [" + path + "]", true);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

Scenario::~Scenario() = default;

// Searches the directories in their order and takes the first that holds a readable file. For the
// directory "maps" and the scenario "duel" it tries "maps/duel/duel.xml". With rootOnly the result
// is the list's entry as it stands, without an added slash. An empty result means not found.
std::string Scenario::getScenarioPath(const std::vector<std::string> &dirList, const std::string &scenarioName,
                                      bool rootOnly) {
    // The name becomes part of a path, so one that is refused here finds nothing and no directory
    // is tried.
    if (!isSafePathComponent(scenarioName)) {
        return "";
    }
    for (const std::string &dir : dirList) {
        const std::string file = withSlash(dir) + scenarioName + "/" + scenarioName + ".xml";
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("\n[%s:%s] Line: %d scenarioName [%s] scenarioFile [%s]\n", __FILE_NAME__, __FUNCTION__,
                        __LINE__, scenarioName.c_str(), file.c_str());
        }
        if (isFileReadable(file)) {
            return rootOnly ? dir : file;
        }
    }
    return "";
}

// The same search as getScenarioPath, but the result is the scenario's own folder with its
// trailing slash, such as "maps/duel/".
std::string Scenario::findScenarioFolder(const std::vector<std::string> &dirList, const std::string &scenarioName) {
    if (!isSafePathComponent(scenarioName)) {
        return "";
    }
    for (const std::string &dir : dirList) {
        const std::string folder = withSlash(dir) + scenarioName + "/";
        if (isFileReadable(folder + scenarioName + ".xml")) {
            return folder;
        }
    }
    return "";
}

bool Scenario::isTutorialPath(const std::string &path) {
    for (const std::string &dir : Config::getInstance().getPathListForType(ptTutorials)) {
        // The directory may appear anywhere in the path, not only at its start, so the path can be
        // absolute while the configured directory is relative.
        if (path.find(dir) != std::string::npos) {
            return true;
        }
    }
    return false;
}

namespace {

// Everything the scenario file says but the texts in the player's language.
void readScenarioFields(const XmlNode *root, ScenarioInfo *info) {
    const int difficulty = root->getChild("difficulty")->getAttribute("value")->getIntValue();
    if (difficulty < minDifficulty || difficulty > maxDifficulty) {
        throw std::runtime_error(rangeError("difficulty", difficulty, minDifficulty, maxDifficulty));
    }
    info->difficulty = difficulty;
    readPlayers(root, info);
    info->mapName = valueOf(root, "map");
    info->tilesetName = valueOf(root, "tileset");
    info->techTreeName = valueOf(root, "tech-tree");
    info->defaultUnits = boolOf(root, "default-units");
    info->defaultResources = boolOf(root, "default-resources");
    info->defaultVictoryConditions = boolOf(root, "default-victory-conditions");
    // Without the element the fog is on and the map starts unexplored.
    info->fogOfWar = true;
    info->fogOfWarExplored = false;
    if (root->hasChild("fog-of-war")) {
        // "explored" is a third value beside the two booleans, so it is compared as text before
        // boolOf gets to read the attribute. It leaves the fog on and sets only the explored flag.
        if (valueOf(root, "fog-of-war") == "explored") {
            info->fogOfWarExplored = true;
        } else {
            info->fogOfWar = boolOf(root, "fog-of-war");
        }
    }
    // hasChild comes first, so a missing element means no sharing and is never read.
    info->allowTeamUnitSharing = root->hasChild("shared-team-units") && boolOf(root, "shared-team-units");
    info->allowTeamResourceSharing =
        root->hasChild("shared-team-resources") && boolOf(root, "shared-team-resources");
}

}  // namespace

// Fills info from the file and then adds the texts in the player's language. The language lookup
// wants the scenario's name and the directory above its folder, so both are derived from the path:
// "maps/duel/duel.xml" gives "duel" and "maps". Scripts are not read here.
void Scenario::loadScenarioInfo(const std::string &file, ScenarioInfo *info, bool isTutorial) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] file [%s]\n", __FILE_NAME__, __FUNCTION__, __LINE__, file.c_str());
    }
    const std::string folder = extractDirectoryPathNoSlash(quoteFreePath(file));
    const std::string scenarioName = extractFileNameFromPath(folder);
    const std::string scenarioParent = extractDirectoryPathNoSlash(folder);

    XmlTree tree(XmlTree::rapidXmlEngine);
    tree.load(file, Properties::buildTagReplacementMap());
    readScenarioFields(tree.getRootNode(), info);

    info->description = buildDescription(*info);
    Lang &lang = Lang::getInstance();
    // Has to come before the hasScenarioString questions below, which ask about this scenario's
    // texts.
    lang.loadScenarioStrings(scenarioParent, scenarioName, isTutorial);
    // An empty text is treated like a missing one, so no heading stands above nothing.
    if (lang.hasScenarioString("DESCRIPTION") && !lang.getScenarioString("DESCRIPTION").empty()) {
        info->description += lang.getString("Description") + ": \n" + lang.getScenarioString("DESCRIPTION") + "\n";
    }
    // Cleared first, so a reused info does not keep an earlier scenario's name. It stays empty
    // when neither text exists, and SCENARIO_NAME wins when both do.
    info->displayName.clear();
    if (lang.hasScenarioString("SCENARIO_NAME")) {
        info->displayName = lang.getScenarioString("SCENARIO_NAME");
    } else if (lang.hasScenarioString("TUTORIAL_NAME")) {
        info->displayName = lang.getScenarioString("TUTORIAL_NAME");
    }
    info->file = file;
    info->name = stripExtension(extractFileNameFromPath(file));
}

// Copies the scenario into settings, numbering the open slots without gaps. With slot 0 human,
// slot 1 closed and slot 2 a computer, the factions are 0 and 1, but their start locations are 0
// and 2. Names already present in settings are kept.
void Scenario::buildGameSettings(const std::vector<std::string> &dirList, const ScenarioInfo &info,
                                 GameSettings *settings, const std::string &description) {
    // An identifier that is already set is kept, so building the settings again does not make it a
    // different game.
    if (settings->getGameUUID().empty()) {
        settings->setGameUUID(TimeBasedUuid::create().toText());
    }
    settings->setDescription(description);
    settings->setMap(info.mapName);
    settings->setTileset(info.tilesetName);
    settings->setTech(info.techTreeName);
    settings->setScenario(info.name);
    settings->setScenarioDir(getScenarioPath(dirList, info.name));
    settings->setDefaultUnits(info.defaultUnits);
    settings->setDefaultResources(info.defaultResources);
    settings->setDefaultVictoryConditions(info.defaultVictoryConditions);

    Config &config = Config::getInstance();
    Lang &lang = Lang::getInstance();
    int index = 0;
    int computerCount = 0;
    for (int i = 0; i < ScenarioInfo::maxSlots; ++i) {
        const ControlType control = info.factionControls[i];
        if (control == ctClosed) {
            continue;
        }
        if (control == ctHuman) {
            // With several human slots the last one becomes this player's faction.
            settings->setThisFactionIndex(index);
            if (settings->getNetworkPlayerName(index).empty()) {
                settings->setNetworkPlayerName(index, configuredPlayerName());
            }
            settings->setNetworkPlayerUUID(index, config.getString("PlayerId", ""));
            settings->setNetworkPlayerPlatform(index, getPlatformNameString());
        } else if (control == ctNetwork || control == ctNetworkUnassigned) {
            if (settings->getNetworkPlayerName(index).empty()) {
                settings->setNetworkPlayerName(index, getControlTypeText(control));
            }
        } else {
            // Counted even when the player already has a name, so the number follows the
            // computer's place: if the first is named, the second still gets number 2.
            ++computerCount;
            if (settings->getNetworkPlayerName(index).empty()) {
                settings->setNetworkPlayerName(index, lang.getString("AI") + std::to_string(computerCount));
            }
        }
        settings->setFactionControl(index, control);
        settings->setResourceMultiplierIndex(index, resourceMultiplierIndex(info.resourceMultipliers[i], control, i));
        // The file counts teams from 1 to 8, the settings from 0 to 7. Closed slots, whose team is
        // 0, never get here.
        settings->setTeam(index, info.teams[i] - 1);
        // The slot, not the compacted index, so closing a slot does not move the players after it
        // to other places on the map.
        settings->setStartLocationIndex(index, i);
        settings->setFactionTypeName(index, info.factionTypeNames[i]);
        ++index;
    }
    settings->setFactionCount(index);
    settings->setFogOfWar(info.fogOfWar);
    // Starts from the present flags, so bits other than the three below keep their values.
    uint32_t flags = settings->getFlagTypes1();
    const uint32_t exploredBit = 0x1;
    const uint32_t unitSharingBit = 0x20;
    const uint32_t resourceSharingBit = 0x40;
    // Each bit is set or cleared explicitly, as settings may hold flags from before. Fog switched
    // off also counts as explored. Flags of 0x20 with an explored map and no sharing become 0x1.
    flags = (!info.fogOfWar || info.fogOfWarExplored) ? (flags | exploredBit) : (flags & ~exploredBit);
    flags = info.allowTeamUnitSharing ? (flags | unitSharingBit) : (flags & ~unitSharingBit);
    flags = info.allowTeamResourceSharing ? (flags | resourceSharingBit) : (flags & ~resourceSharingBit);
    settings->setFlagTypes1(flags);
    settings->setPathFinderType(config.getInt("ScenarioPathFinderType", "0"));
}

// Compares plain character ranges, so the answer does not depend on the locale and letters outside
// ASCII are refused.
bool Scenario::isLuaIdentifier(const std::string &text) {
    if (text.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        // A digit is accepted anywhere but in the first place: "a1" passes, "1a" does not.
        if (!letter && !(digit && i > 0)) {
            return false;
        }
    }
    return true;
}

// Joins the element's name and its attribute values with underscores: an element cellTrigger with
// the one attribute value 3 becomes cellTrigger_3. The attributes' order in the file matters, and
// their names do not enter. The joined name is checked as a whole, so a value with a space or a
// hyphen is refused.
std::string Scenario::getFunctionName(const XmlNode *scriptNode) {
    std::string name = scriptNode->getName();
    for (unsigned int i = 0; i < scriptNode->getAttributeCount(); ++i) {
        name += "_" + scriptNode->getAttributeAt(i)->getValue();
    }
    if (!isLuaIdentifier(name)) {
        throw talvor_runtime_error("Invalid script name in scenario: [" + name +
                                       "] must be a Lua name: a letter or '_' followed by letters, digits or '_'",
                                   true);
    }
    return name;
}

// Matching is exact, including case and spaces; an unknown word raises an error and is not taken
// as closed.
ControlType Scenario::parseControlType(const std::string &text) {
    for (const ControlText &entry : controlTexts) {
        if (text == entry.text) {
            return entry.control;
        }
    }
    throw std::runtime_error("Invalid controller value specified in scenario: [" + text +
                             "] must be one of the following: closed, cpu-easy, cpu, cpu-ultra, cpu-mega, human");
}

std::string Scenario::getControlTypeText(ControlType controlType) {
    const char *key = controlTypeKey(controlType);
    // Control types without a display name, closed among them, give an empty text.
    if (key == nullptr) {
        std::printf("Error control = %d\n", static_cast<int>(controlType));
        return "";
    }
    return Lang::getInstance().getString(key);
}

namespace {

// Logs the failure and returns the exception, so that the throw stands in the caller's catch
// block. The text is passed as an argument to "%s" because a path or message may hold percent
// signs.
talvor_runtime_error loadError(const std::string &file, const char *what) {
    char header[300];
    std::snprintf(header, sizeof(header), "In [%s::%s %d]\n", __FILE_NAME__, "Scenario::load", __LINE__);
    const std::string text = std::string(header) + "Error loading scenario [" + file + "]:\n" + what + "\n";
    SystemFlags::handleDebug(SystemFlags::debugError, "%s", text.c_str());
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "%s", text.c_str());
    }
    return talvor_runtime_error(text);
}

}  // namespace

// Reads fields, texts and scripts as load does, then discards the Scenario. It does not set the
// current tutorial or scenario path, but the language texts it loads stay loaded.
void Scenario::checkLoads(const std::string &file) {
    Scenario scenario;
    Checksum unused;
    try {
        scenario.read(file, unused);
    } catch (const std::exception &error) {
        throw loadError(file, error.what());
    }
}

// Reads the fields and compiles the scripts without loading the scenario's language texts. Errors
// reach the caller as they were thrown, without the text loadError adds.
void Scenario::checkReads(const std::string &file) {
    {
        // A file is loaded once at a time: the scripts read it again.
        XmlTree tree(XmlTree::rapidXmlEngine);
        tree.load(file, Properties::buildTagReplacementMap());
        ScenarioInfo info;
        readScenarioFields(tree.getRootNode(), &info);
    }
    Scenario scenario;
    Checksum unused;
    scenario.loadScripts(file, withSlash(extractDirectoryPathNoSlash(quoteFreePath(file))), unused);
    // Each script compiled as the match loads it, none of it run: a script
    // that does not compile would otherwise be found only by Play.
    if (scenario.externalScript != nullptr) {
        // An external script is a whole Lua file and is compiled as it stands; the scripts from
        // the XML are function bodies and need the wrapping below.
        Shared::Lua::LuaScript::checkCompiles(scenario.externalScript->code, scenario.externalScript->name);
    }
    for (const Script &script : scenario.scripts) {
        Shared::Lua::LuaScript::checkCompiles(ScriptManager::wrapScript(script.name, script.code), script.name);
        checkIsOneBody(script);
    }
}

// Code that closes a script's function and goes on outside it runs as the
// match loads the scenario, and nothing here runs code: a download holds
// functions' bodies only. A local scenario is loaded as it stands.
void Scenario::checkIsOneBody(const Script &script) {
    try {
        // checkReads has already compiled the same code in its ordinary wrapping, so a failure
        // here is put down to the body's shape and the compiler's own message is dropped.
        Shared::Lua::LuaScript::checkCompiles(ScriptManager::wrapScriptAsValue(script.code), script.name);
    } catch (const std::exception &) {
        throw talvor_runtime_error("The script " + script.name +
                                       " is not the body of one function: it closes its function and goes on "
                                       "outside it",
                                   true);
    }
}

// The file is parsed twice, once in each call. The first tree is local to loadScenarioInfo and
// gone before loadScripts loads the file again.
void Scenario::read(const std::string &file, Checksum &result) {
    loadScenarioInfo(file, &info, isTutorialPath(file));
    loadScripts(file, withSlash(extractDirectoryPathNoSlash(quoteFreePath(file))), result);
}

// Returns a checksum of the files this call read. checksumValue takes the same files but belongs
// to the object, so it goes on adding up over repeated loads and keeps what it took when a load
// fails.
Checksum Scenario::load(const std::string &file) {
    Checksum result;
    try {
        result.addFile(file);
        checksumValue.addFile(file);
        Logger::getInstance().add(fillIn(Lang::getInstance().getString("LogScreenGameLoadingScenario"),
                                         formatNameForDisplay(stripExtension(extractFileNameFromPath(file)))),
                                  true);
        const bool isTutorial = isTutorialPath(file);
        const std::string folder = withSlash(extractDirectoryPathNoSlash(quoteFreePath(file)));
        // The path is set before read starts and is not put back if reading fails.
        if (isTutorial) {
            Properties::setTutorialPath(folder);
        } else {
            Properties::setScenarioPath(folder);
        }
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf(isTutorial ? "==> Set tutorial path to [%s]\n" : "==> Set scenario path to [%s]\n",
                        folder.c_str());
        }
        // Errors from here and from the steps above come out as one kind of exception that names
        // the file.
        read(file, result);
    } catch (const std::exception &error) {
        throw loadError(file, error.what());
    }
    return result;
}

// Reads the scripts either from the children of the scripts element or, when its external
// attribute is true, from script.lua in folder. folder has to end with a slash, since the file
// name is simply appended.
void Scenario::loadScripts(const std::string &file, const std::string &folder, Checksum &result) {
    XmlTree tree(XmlTree::rapidXmlEngine);
    tree.setKeepRelativePathParts(true);
    tree.load(file, Properties::buildTagReplacementMap());
    const XmlNode *scriptsNode = tree.getRootNode()->getChild("scripts");
    const bool external =
        scriptsNode->hasAttribute("external") && scriptsNode->getAttribute("external")->getBoolValue();
    if (!external) {
        // Drops the scripts of an earlier load, which would otherwise stay beside the new ones.
        externalScript.reset();
        scripts.clear();
        for (unsigned int i = 0; i < scriptsNode->getChildCount(); ++i) {
            const XmlNode *scriptNode = scriptsNode->getChildAt(i);
            // Each child element becomes one script, in file order; a bad name throws and leaves
            // those before it in the list.
            scripts.push_back(Script{getFunctionName(scriptNode), scriptNode->getText()});
        }
        return;
    }
    const std::string path = folder + "script.lua";
    // The external file needs its own checksum entry, as its contents are not in the XML. Scripts
    // inside the XML are covered by the entry load makes for the scenario file.
    result.addFile(path);
    checksumValue.addFile(path);
    externalScript.reset(new Script{"script.lua", readWholeFile(path)});
}

}}  // namespace Zorvan::Game

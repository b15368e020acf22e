// The match's saved-game file with its companions (the replay and the
// thumbnail): written from the running match, and read back into a new match
// that resumes from it, plays its replay, or joins a match in progress.
// Saved games come from anywhere: they are read without path placeholder
// expansion and their numbers are checked before a match is built on them.

#include <cstdio>
#include <ctime>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "game/game.h"
#include "game/join_saved_game.h"
#include "game/resumed_saved_game.h"
#include "game/script/script_manager.h"
#include "global/checked_text_format.h"
#include "graphics/particle_system.h"
#include "graphics/renderer.h"
#include "network/client_interface.h"
#include "network/network_manager.h"
#include "main/program/program.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "global/config.h"
#include "global/lang.h"
#include "platform/common/file_utils.h"
#include "util/conversion.h"
#include "util/error_reason.h"
#include "util/talvor_runtime_error.h"
#include "util/version_compare.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_io_rapid.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;

namespace Zorvan { namespace Game {

namespace {

std::string localTimeText(const char *format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    return std::strftime(text, sizeof(text), format, &local) > 0 ? std::string(text) : std::string();
}

bool isStampedName(const std::string &name) {
    return name == "talvor-saved_%s.xml" || name == "talvor-auto-saved_%s.xml";
}

// Only these two names are patterns: any other name is used as it stands.
std::string stampedName(const std::string &name) {
    if (!isStampedName(name)) {
        return name;
    }
    std::string stamped = name;
    stamped.replace(stamped.find("%s"), 2, localTimeText("%Y%m%d_%H%M%S"));
    return stamped;
}

// A stamped name has a second's resolution, and two saves in one second (two
// games of one user, or one saving twice) must keep both files: the first
// free name of path, then path with "_02", "_03", ... before ".xml", claimed
// by creating it, so that another process cannot take it between the test
// and the write. Sorted, a later suffix follows the name before it and
// precedes the next second, so the Load game list stays newest first. A
// name that cannot be created for another reason is given back for the
// write to fail with that reason.
std::string claimUnusedSavedGamePath(const std::string &path) {
    const std::string stem = path.substr(0, path.size() - std::string(".xml").size());
    for (int copy = 1;; ++copy) {
        const std::string number = std::to_string(copy);
        const std::string candidate =
            copy == 1 ? path : stem + "_" + std::string(number.size() < 2 ? 1 : 0, '0') + number + ".xml";
        if (Shared::PlatformCommon::createNewFile(candidate) || errno != EEXIST) {
            return candidate;
        }
    }
}

const char *const savedGameRootName = "talvor-saved-game";

// The same version always loads; another one when it is not older than the
// oldest loadable version and this game is not older than it.
bool isLoadableVersion(const std::string &savedVersion) {
    const std::string gameVersion = getGameVersion();
    return savedVersion == gameVersion ||
           (Shared::Util::compareVersionTexts(savedVersion, lastCompatibleSaveGameVersionString) >= 0 &&
            Shared::Util::compareVersionTexts(gameVersion, savedVersion) >= 0);
}

// The language's text with the two versions in its "%s" places (a language
// text is never a printf format).
std::string badVersionText(const std::string &savedVersion) {
    return CheckedTextFormat::formatLanguageText(
        Lang::getInstance(), "SavedGameBadVersion", "",
        "This saved game was written by version %s and cannot be loaded by version %s.",
        {savedVersion, getGameVersion()});
}

bool isSet(const XmlNode *node, const char *name) { return node->getAttribute(name)->getIntValue() != 0; }

// The saved unit highlights; none when the file has no list.
std::map<int, UnitHighlight> savedUnitHighlights(const XmlNode *gameNode) {
    std::map<int, UnitHighlight> highlights;
    if (!gameNode->hasChild("unitHighlightList")) {
        return highlights;
    }
    for (const XmlNode *info : gameNode->getChild("unitHighlightList")->getChildList("info")) {
        UnitHighlight highlight;
        highlight.radius = info->getAttribute("radius")->getFloatValue();
        highlight.thickness = info->getAttribute("thickness")->getFloatValue();
        highlight.colour = Shared::Graphics::Vec4f::strToVec4(info->getAttribute("color")->getValue());
        // A later entry of the same unit replaces the earlier one.
        highlights[info->getAttribute("unitid")->getIntValue()] = highlight;
    }
    return highlights;
}

// The saved document's root, also when another root wraps it.
const XmlNode *savedGameRoot(const XmlTree &tree, const std::string &path) {
    const XmlNode *root = tree.getRootNode();
    if (root->hasChild(savedGameRootName)) {
        root = root->getChild(savedGameRootName);
    }
    if (root->getName() != savedGameRootName) {
        throw talvor_runtime_error("[" + path + "] is no saved game: its root element is \"" + root->getName() +
                                       "\", not \"" + savedGameRootName + "\"",
                                   true);
    }
    return root;
}

// The saved game (or replay) at path, read as written: a "$HOME" or any
// other placeholder in it stays literal text; its root and version checked.
std::unique_ptr<XmlTree> readSavedGame(const std::string &path) {
    std::unique_ptr<XmlTree> tree = std::make_unique<XmlTree>();
    tree->load(path, Shared::Util::PathTagMap(), false, true);
    const std::string version = savedGameRoot(*tree, path)->getAttribute("version")->getValue();
    if (!isLoadableVersion(version)) {
        throw talvor_runtime_error(badVersionText(version), true);
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Found saved game version that matches your application version: [%s] --> [%s]\n",
                    version.c_str(), getGameVersion().c_str());
    }
    return tree;
}

// The root of a new saved game or replay and its "Game" node.
XmlNode *newSavedGameDocument(XmlTree &tree) {
    tree.init(savedGameRootName);
    XmlNode *root = tree.getRootNode();
    root->addAttribute("version", getGameVersion());
    root->addAttribute("timestamp", localTimeText("%Y-%m-%d %H:%M:%S"));
    return root->addChild("Game");
}

XmlNode *savedGameNode(const XmlTree &tree, const std::string &path) {
    return savedGameRoot(tree, path)->getChild("Game");
}

std::string intText(int64_t value) { return Shared::Util::formatInt64(value); }
std::string boolText(bool value) { return Shared::Util::boolToText(value); }

}  // namespace

std::string Game::getSavedGamePath(const std::string &name, const std::string &folder) {
    return getGameUserWritePath() + folder + stampedName(name);
}

std::string Game::saveGame(const std::string &name, const std::string &folder) {
    if (world == nullptr) {
        throw talvor_runtime_error("A match without a world has nothing to save");
    }
    std::string path = getSavedGamePath(name, folder);
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        Shared::PlatformCommon::createDirectoryPaths(path.substr(0, slash + 1));
    }
    const bool claimed = isStampedName(name);
    if (claimed) {
        path = claimUnusedSavedGamePath(path);
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Saving game to [%s]\n", path.c_str());
    }
    try {
        writeSavedGame(path);
    } catch (...) {
        // The claimed name holds nothing a player could load.
        if (claimed) {
            Shared::PlatformCommon::removeFile(path);
        }
        throw;
    }
    if (!headlessServerMode) {
        saveThumbnail(path + ".jpg");
    }
    return path;
}

void Game::writeSavedGame(const std::string &path) {
    if (Config::getInstance().getBool("SaveCommandsForReplay", "false")) {
        saveReplay(path + ".replay");
    }
    XmlTree tree;
    XmlNode *gameNode = newSavedGameDocument(tree);
    // The nodes keep the saved game's fixed order: readers of the file
    // meet them in it.
    world->saveGame(gameNode);
    saveComputerPlayers(gameNode);
    gui.saveGame(gameNode);
    gameCamera.saveGame(gameNode);
    if (world->getScriptManager() != nullptr) {
        world->getScriptManager()->saveGame(gameNode);
    }
    gameNode->addAttribute("checksum", Shared::Util::formatUint64(checksum.getSum()));
    // The mouse's own values are kept by the input routing; the file keeps
    // their places for readers of older files.
    gameNode->addAttribute("mouse2d", "0");
    gameNode->addAttribute("mouseX", "0");
    gameNode->addAttribute("mouseY", "0");
    gameNode->addAttribute("mouseCellPos", mouseCellPos.toText());
    gameNode->addAttribute("tickCount", intText(static_cast<int64_t>(tickCount)));
    gameNode->addAttribute("paused", boolText(paused));
    gameNode->addAttribute("gameOver", boolText(gameOver));
    gameNode->addAttribute("scrollSpeed", Shared::Util::formatFloat(scrollSpeed, 6));
    gameNode->addAttribute("speed", intText(speed));
    if (weatherParticleSystem != nullptr) {
        weatherParticleSystem->saveGame(gameNode);
    }
    gameSettings.saveGame(gameNode);
    gameNode->addAttribute("lastMousePos", Vec2i(0, 0).toText());
    gameNode->addAttribute("lastRenderLog2d", "0");
    gameNode->addAttribute("isFirstRender", boolText(isFirstRender));
    gameNode->addAttribute("original_updateFps", intText(original_updateFps));
    gameNode->addAttribute("original_cameraFps", intText(original_cameraFps));
    gameNode->addAttribute("captureAvgTestStatus", boolText(captureAvgTestStatus));
    gameNode->addAttribute("updateFpsAvgTest", intText(updateFpsAvgTest));
    gameNode->addAttribute("renderFpsAvgTest", intText(renderFpsAvgTest));
    gameNode->addAttribute("renderExtraTeamColor", intText(renderExtraTeamColor));
    gameNode->addAttribute("photoModeEnabled", boolText(photoModeEnabled));
    gameNode->addAttribute("visibleHUD", boolText(visibleHUD));
    gameNode->addAttribute("timeDisplay", boolText(timeDisplay));
    gameNode->addAttribute("withRainEffect", boolText(withRainEffect));
    gameNode->addAttribute("gameStarted", boolText(gameStarted));
    gameNode->addAttribute("lastMaxUnitCalcTime", intText(lastMaxUnitCalcTime));
    gameNode->addAttribute("lastNetworkPlayerConnectionCheck", "0");
    gameNode->addAttribute("lastMasterServerGameStatsDump", "0");
    saveUnitHighlights(gameNode);
    gameNode->addAttribute("disableSpeedChange", boolText(disableSpeedChange));
    commander.saveCommandsInFlight(gameNode, this);
    tree.save(path);
}

void Game::saveReplay(const std::string &path) const {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Saving game replay commands to [%s]\n", path.c_str());
    }
    XmlTree tree;
    XmlNode *gameNode = newSavedGameDocument(tree);
    gameSettings.saveGame(gameNode);
    gameNode->addAttribute("LastWorldFrameCount", intText(world->getFrameCount()));
    for (const ReplayCommandEntry &entry : recordedReplayCommands) {
        entry.record.saveGame(gameNode)->addAttribute("worldFrameCount", intText(entry.frame));
    }
    tree.save(path);
}

// The picture is a convenience of the load menu: without a screen, or when
// drawing or the capture fails, the saved game stands without it.
void Game::saveThumbnail(const std::string &path) {
    Renderer *renderer = Renderer::getInitialised();
    if (renderer == nullptr || Shared::Util::headlessMode || renderer->getGame() != this) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] no screen: no thumbnail [%s]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, path.c_str());
        return;
    }
    try {
        render3d();
        render2d();
        const Config &config = Config::getInstance();
        if (!renderer->saveScreen(path, config.getInt("SaveGameScreenshotWidth", "800"),
                                  config.getInt("SaveGameScreenshotHeight", "600"))) {
            SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] thumbnail [%s] not taken\n",
                                     __FILE_NAME__, __FUNCTION__, __LINE__, path.c_str());
        }
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] thumbnail [%s] failed: %s\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, path.c_str(), error.what());
    }
}

std::string Game::quickSaveGame() {
    Lang &lang = Lang::getInstance();
    try {
        const std::string path = saveGame("talvor-saved_%s.xml", "saved/");
        addConsoleLine(CheckedTextFormat::formatLanguageText(lang, "GameSaved", "", "Game saved to: %s", {path}));
        Config &config = Config::getInstance();
        config.setString("LastSavedGame", path);
        config.save();
        return path;
    } catch (const std::exception &error) {
        // A full disk or a folder without write access: the player is told,
        // the match (and a network match's peers) go on.
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] the save failed: %s\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, error.what());
        addConsoleLine(saveFailureText(error));
        return "";
    }
}

// One sentence: the file's name once and the system's reason; the writer's
// whole story (both paths in it) stays in the log.
std::string Game::saveFailureText(const std::exception &error) {
    Lang &lang = Lang::getInstance();
    if (const auto *unwritten = dynamic_cast<const Shared::Xml::XmlSaveError *>(&error)) {
        const std::string &path = unwritten->getPath();
        return CheckedTextFormat::formatLanguageText(lang, "GameSaveFailedFile", "",
                                                     "The game could not be saved as %s: %s.",
                                                     {path.substr(path.rfind('/') + 1), unwritten->getReason()});
    }
    return CheckedTextFormat::formatLanguageText(lang, "GameSaveFailed", "", "The game could not be saved: %s",
                                                 {Shared::Util::errorReason(error)});
}

void Game::saveUnitHighlights(XmlNode *gameNode) const {
    XmlNode *list = gameNode->addChild("unitHighlightList");
    for (const auto &entry : unitHighlights) {
        XmlNode *info = list->addChild("info");
        info->addAttribute("unitid", std::to_string(entry.first));
        info->addAttribute("radius", Shared::Util::formatFloat(entry.second.radius, 6));
        info->addAttribute("thickness", Shared::Util::formatFloat(entry.second.thickness, 6));
        info->addAttribute("color", entry.second.colour.getString());
    }
}

std::unique_ptr<Game> Game::newMatchFromSavedGame(const std::string &name, Program *program, bool masterserverMode,
                                                  const GameSettings *joinGameSettings) {
    GameSettings settings;
    if (joinGameSettings == nullptr && Config::getInstance().getBool("SaveCommandsForReplay", "false")) {
        // The replay: the match starts from its settings like a new one and
        // its recorded orders are given again at their frames.
        const std::string replayPath = name + ".replay";
        std::unique_ptr<XmlTree> tree = readSavedGame(replayPath);
        XmlNode *gameNode = savedGameNode(*tree, replayPath);
        settings.loadGame(gameNode);
        // The recorded orders of the player's own faction are given again
        // as its own: a computer player given it would play another match.
        ResumedSavedGame::seatLoadingPlayer(gameNode, settings);
        checkContentNames(settings);
        const int lastFrame = gameNode->getAttribute("LastWorldFrameCount")->getIntValue();
        const std::vector<XmlNode *> commands = gameNode->getChildList("NetworkCommand");
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("networkCommandNodeList.size() = %zu\n", commands.size());
        }
        std::vector<ReplayCommandEntry> entries;
        entries.reserve(commands.size());
        for (const XmlNode *command : commands) {
            ReplayCommandEntry entry;
            entry.frame = command->getAttribute("worldFrameCount")->getIntValue();
            entry.record.loadGame(command);
            entries.push_back(entry);
        }
        std::unique_ptr<Game> game(new Game(program, settings, masterserverMode));
        game->lastWorldFrameCountForReplay = lastFrame;
        for (const ReplayCommandEntry &entry : entries) {
            game->commander.appendReplayCommand(entry.record, entry.frame);
        }
        return game;
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Before load of XML\n");
    }
    std::unique_ptr<XmlTree> tree = readSavedGame(name);
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("After load of XML\n");
    }
    XmlNode *gameNode = savedGameNode(*tree, name);
    if (joinGameSettings != nullptr) {
        settings = *joinGameSettings;
        JoinSavedGame::check(gameNode, settings);
        const ClientInterface *client = NetworkManager::getInstance().getClientInterface(false);
        if (client == nullptr) {
            throw talvor_runtime_error("Only a joined player can load the host's saved game", true);
        }
        JoinSavedGame::adjust(gameNode, settings, client->getPlayerIndex());
    } else {
        settings.loadGame(gameNode);
        ResumedSavedGame::seatLoadingPlayer(gameNode, settings);
    }
    checkContentNames(settings);
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Game settings loaded\n");
    }
    std::unique_ptr<Game> game(new Game(program, settings, masterserverMode));
    game->takeSavedGame(std::move(tree), joinGameSettings != nullptr);
    return game;
}

void Game::loadGame(const std::string &name, Program *program, bool masterserverMode,
                    const GameSettings *joinGameSettings) {
    if (program == nullptr) {
        throw talvor_runtime_error("A saved game needs a program to run in");
    }
    // A file that is refused leaves everything as it was, the network role
    // included: the reset comes once the file has been read and checked.
    std::unique_ptr<Game> game;
    try {
        game = newMatchFromSavedGame(name, program, masterserverMode, joinGameSettings);
    } catch (const std::exception &error) {
        // The player learns which file it was, in one line.
        throw talvor_runtime_error(
            "The saved game [" + name + "] cannot be loaded: " + Shared::Util::errorReason(error.what()), true);
    }
    if (joinGameSettings == nullptr) {
        hostLoadedMatch();
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Starting Game ...\n");
    }
    program->setState(game.release(), true);
}

void Game::hostLoadedMatch() {
    // A loaded match is this machine's own: it hosts it. A build without
    // the host's network interface plays it locally, as it plays scenarios.
    NetworkManager &network = NetworkManager::getInstance();
    network.end();
    try {
        network.init(nrServer, true);
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] the match is not hosted: %s\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, error.what());
    }
}

void Game::loadGame(const std::string &path) {
    if (world == nullptr) {
        throw talvor_runtime_error("A match without a world cannot resume a saved game");
    }
    takeSavedGame(readSavedGame(path), false);
}

void Game::takeSavedGame(std::unique_ptr<XmlTree> tree, bool joining) {
    XmlNode *gameNode = savedGameNode(*tree, tree->getLoadPath());
    const XmlNode *worldNode = gameNode->getChild("World");
    // Every value is read before any is taken: a refused file leaves the
    // match as it was.
    const int64_t savedTickCount = gameNode->getAttribute("tickCount")->getIntValue();
    const bool savedPaused = joining ? isSet(gameNode, "paused") : true;
    const bool savedGameOver = isSet(gameNode, "gameOver");
    const bool savedPhotoMode = isSet(gameNode, "photoModeEnabled");
    const bool savedVisibleHud = isSet(gameNode, "visibleHUD");
    const bool savedTimeDisplay = isSet(gameNode, "timeDisplay");
    const bool savedRainEffect = isSet(gameNode, "withRainEffect");
    const int savedExtraTeamColor = gameNode->getAttribute("renderExtraTeamColor")->getIntValue();
    const bool savedDisableSpeedChange =
        gameNode->hasAttribute("disableSpeedChange") ? isSet(gameNode, "disableSpeedChange") : disableSpeedChange;
    std::map<int, UnitHighlight> savedHighlights;
    if (!joining) {
        savedHighlights = savedUnitHighlights(gameNode);
    }
    GameCamera savedCamera;
    if (!joining && gameNode->hasChild("GameCamera")) {
        savedCamera.loadGame(gameNode);
    }
    // A joining player's orders in flight come in the host's key frames.
    if (!joining) {
        commander.loadCommandsInFlight(gameNode);
    }

    endLoadGame();
    tickCount = static_cast<uint64_t>(savedTickCount < 0 ? 0 : savedTickCount);
    gameOver = savedGameOver;
    photoModeEnabled = savedPhotoMode;
    visibleHUD = savedVisibleHud;
    timeDisplay = savedTimeDisplay;
    withRainEffect = savedRainEffect;
    renderExtraTeamColor = savedExtraTeamColor;
    disableSpeedChange = savedDisableSpeedChange;
    unitHighlights.swap(savedHighlights);
    if (!joining && gameNode->hasChild("GameCamera")) {
        gameCamera.loadGame(gameNode);
    }
    loadGameTree = std::move(tree);
    loadGameNode = gameNode;
    inJoinGameLoading = joining;
    loadedFromSavedGame = true;
    world->setLoadWorldNode(worldNode);
    // A resumed match waits for its player; a joining one takes the host's.
    setPaused(savedPaused, true);
}

bool Game::isReplayPlaying() const {
    return commander.hasReplayCommands() ||
           (lastWorldFrameCountForReplay >= 0 && world != nullptr &&
            world->getFrameCount() < lastWorldFrameCountForReplay);
}
void Game::initMatch() {
    if (world == nullptr) {
        throw talvor_runtime_error("A match without a world cannot be set up");
    }
    try {
        world->init(this, gameSettings.getDefaultUnits(), true);
        if (world->getScriptManager() != nullptr) {
            world->getScriptManager()->init(world, &gameCamera, loadGameNode);
        }
        initComputerPlayers();
        if (loadGameNode != nullptr) {
            loadComputerPlayers(loadGameNode);
        }
    } catch (...) {
        endLoadGame();
        throw;
    }
    endLoadGame();
}

void Game::endLoadGame() {
    if (loadGameTree == nullptr) {
        return;
    }
    // The world's saved node lies in the document that goes now.
    if (world != nullptr) {
        world->setLoadWorldNode(nullptr);
    }
    loadGameNode = nullptr;
    loadGameTree.reset();
}

}}  // namespace Zorvan::Game

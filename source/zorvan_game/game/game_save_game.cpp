// The match's saved-game file: written from the running match, and read
// back into a new match that resumes from it. The interface, the camera and
// the match settings join the file with the match issue's classes.

#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "game/game.h"
#include "game/script_manager.h"
#include "game/script_text_formatter.h"
#include "global/config.h"
#include "global/lang.h"
#include "platform/common/file_utils.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "util/version_compare.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Shared::Platform::talvor_runtime_error;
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

// Only these two names are patterns: any other name is used as it stands.
std::string stampedName(const std::string &name) {
    if (name != "talvor-saved_%s.xml" && name != "talvor-auto-saved_%s.xml") {
        return name;
    }
    std::string stamped = name;
    stamped.replace(stamped.find("%s"), 2, localTimeText("%Y%m%d_%H%M%S"));
    return stamped;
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
    Lang &lang = Lang::getInstance();
    const std::string format = lang.hasString("SavedGameBadVersion", "", true)
                                   ? lang.getString("SavedGameBadVersion")
                                   : "The saved game has version %s, which version %s of the game cannot load.";
    const std::string gameVersion = getGameVersion();
    return ScriptTextFormatter::format(format, {savedVersion.c_str(), gameVersion.c_str()});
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

}  // namespace

std::string Game::getSavedGamePath(const std::string &name, const std::string &folder) {
    std::string base = getGameReadWritePath(gamePathKindLogs);
    if (base.empty()) {
        base = Config::getInstance().getString("UserData_Root", "");
        if (!base.empty()) {
            Shared::PlatformCommon::ensureTrailingSlash(base);
        }
    }
    return base + folder + stampedName(name);
}

std::string Game::saveGame(const std::string &name, const std::string &folder) {
    if (world == nullptr) {
        throw talvor_runtime_error("A match without a world has nothing to save");
    }
    const std::string path = getSavedGamePath(name, folder);
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        Shared::PlatformCommon::createDirectoryPaths(path.substr(0, slash + 1));
    }
    XmlTree tree;
    tree.init(savedGameRootName);
    XmlNode *root = tree.getRootNode();
    root->addAttribute("version", getGameVersion());
    root->addAttribute("timestamp", localTimeText("%Y-%m-%d %H:%M:%S"));
    XmlNode *gameNode = root->addChild("Game");
    // The nodes keep the saved game's fixed order: readers of the file
    // meet them in it.
    world->saveGame(gameNode);
    saveComputerPlayers(gameNode);
    if (world->getScriptManager() != nullptr) {
        world->getScriptManager()->saveGame(gameNode);
    }
    gameNode->addAttribute("paused", Shared::Util::boolToText(paused));
    gameNode->addAttribute("gameOver", Shared::Util::boolToText(gameOver));
    gameNode->addAttribute("captureAvgTestStatus", Shared::Util::boolToText(captureAvgTestStatus));
    gameNode->addAttribute("updateFpsAvgTest", std::to_string(updateFpsAvgTest));
    gameNode->addAttribute("renderFpsAvgTest", std::to_string(renderFpsAvgTest));
    saveUnitHighlights(gameNode);
    gameNode->addAttribute("disableSpeedChange", Shared::Util::boolToText(disableSpeedChange));
    tree.save(path);
    return path;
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

void Game::loadGame(const std::string &path) {
    if (world == nullptr) {
        throw talvor_runtime_error("A match without a world cannot resume a saved game");
    }
    // The saved texts are loaded as written: a script's text that holds a
    // path placeholder such as "$HOME" comes back unchanged.
    std::unique_ptr<XmlTree> tree = std::make_unique<XmlTree>();
    tree->load(path, Shared::Util::PathTagMap(), false, true);
    const XmlNode *root = tree->getRootNode();
    if (root->hasChild(savedGameRootName)) {
        root = root->getChild(savedGameRootName);
    }
    if (root->getName() != savedGameRootName) {
        throw talvor_runtime_error("[" + path + "] is no saved game: its root element is \"" + root->getName() +
                                   "\", not \"" + savedGameRootName + "\"");
    }
    const std::string version = root->getAttribute("version")->getValue();
    if (!isLoadableVersion(version)) {
        throw talvor_runtime_error(badVersionText(version), true);
    }
    const XmlNode *gameNode = root->getChild("Game");
    const XmlNode *worldNode = gameNode->getChild("World");
    // Every value is read before any is taken: a refused file leaves the
    // match as it was.
    const bool savedGameOver = isSet(gameNode, "gameOver");
    const bool savedDisableSpeedChange =
        gameNode->hasAttribute("disableSpeedChange") ? isSet(gameNode, "disableSpeedChange") : disableSpeedChange;
    std::map<int, UnitHighlight> savedHighlights = savedUnitHighlights(gameNode);

    endLoadGame();
    gameOver = savedGameOver;
    disableSpeedChange = savedDisableSpeedChange;
    unitHighlights.swap(savedHighlights);
    loadGameTree = std::move(tree);
    loadGameNode = gameNode;
    loadedFromSavedGame = true;
    world->setLoadWorldNode(worldNode);
    // A resumed match waits for its player.
    setPaused(true, true);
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

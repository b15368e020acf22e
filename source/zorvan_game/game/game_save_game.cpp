// The match's saved-game file. The match issue adds the computer players,
// interface, camera, scripts and settings beside the world's node.

#include <ctime>
#include <string>

#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "game/game.h"
#include "global/config.h"
#include "platform/common/file_utils.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Shared::Platform::talvor_runtime_error;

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
    Shared::Xml::XmlTree tree;
    tree.init("talvor-saved-game");
    Shared::Xml::XmlNode *root = tree.getRootNode();
    root->addAttribute("version", getGameVersion());
    root->addAttribute("timestamp", localTimeText("%Y-%m-%d %H:%M:%S"));
    Shared::Xml::XmlNode *gameNode = root->addChild("Game");
    world->saveGame(gameNode);
    tree.save(path);
    return path;
}

}}  // namespace Zorvan::Game

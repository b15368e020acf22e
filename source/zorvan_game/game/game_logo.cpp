// The pictures a match shows while it loads (and the lobbies' previews): the
// scenario's own, else the local player's faction's, else the tech tree's;
// among several, the one nearest to the screen's size.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "game/game.h"
#include "global/config.h"
#include "global/control_type.h"
#include "global/lang.h"
#include "global/logger.h"
#include "global/metrics.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "util/path_component.h"
#include "util/system_flags.h"
#include "util/properties.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Shared::PlatformCommon::findAll;
using Shared::PlatformCommon::isFileReadable;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Can be applied twice without harm: "techs" and "techs/" both give "techs/". An empty folder
// stays empty, since a lone slash would turn a relative path into one from the root.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') {
        folder += '/';
    }
    return folder;
}

bool folderExists(const std::string &folder) { return Shared::PlatformCommon::isdir(folder); }

// The folder must already end in a separator, because the pattern is joined to it directly.
// Callers that simply take names.front() depend on the sorting to get the same picture everywhere.
std::vector<std::string> matchingFiles(const std::string &folder, const std::string &filePattern) {
    std::vector<std::string> names;
    findAll(folder + filePattern, names, false, false);
    // The folder's own order differs between file systems.
    std::sort(names.begin(), names.end());
    return names;
}

// The picture's size, from the renderer's cached copy when it has one.
bool pictureSize(const std::string &path, int &width, int &height) {
    // Without a renderer, without a texture, or with a cached pixmap that reports no width, the
    // size is read from the file further down.
    if (Renderer *renderer = Renderer::getInitialised()) {
        if (const Shared::Graphics::Texture2D *texture = renderer->preloadTexture(path)) {
            if (texture->getPixmap()->getW() > 0) {
                width = texture->getPixmap()->getW();
                height = texture->getPixmap()->getH();
                return true;
            }
        }
    }
    // A picture that cannot be decoded only drops out as a candidate. If the exception went
    // further, one broken file would end the choice among the others.
    try {
        Shared::Graphics::Pixmap2D pixmap;
        pixmap.load(path);
        width = pixmap.getW();
        height = pixmap.getH();
        return width > 0 && height > 0;
    } catch (const std::exception &) {
        return false;
    }
}

// The candidate whose width is nearest the screen's, then its height; the
// first of a full tie. The first when none loads.
std::string nearestToScreen(const std::string &folder, const std::vector<std::string> &names) {
    const int screenW = Metrics::getInstance().getScreenW();
    const int screenH = Metrics::getInstance().getScreenH();
    // Reads the first name at once, so the list must not be empty; chosenPicture calls this only
    // with two names or more.
    std::string best = folder + names.front();
    // Minus one means that nothing has been measured yet. The differences are absolute values, so
    // a measured one is never negative.
    int bestWidthDiff = -1;
    int bestHeightDiff = -1;
    for (const std::string &name : names) {
        const std::string path = folder + name;
        int width = 0;
        int height = 0;
        if (!isFileReadable(path) || !pictureSize(path, width, height)) {
            continue;
        }
        // On a 1920x1080 screen a 1600x1200 picture differs by 320 and 120, a 2048x1152 one by 128
        // and 72, so the second wins on width. Height decides only between equal widths: 1920x1080
        // beats 1920x1200, with 0 against 120.
        const int widthDiff = std::abs(width - screenW);
        const int heightDiff = std::abs(height - screenH);
        if (bestWidthDiff < 0 || widthDiff < bestWidthDiff ||
            (widthDiff == bestWidthDiff && heightDiff < bestHeightDiff)) {
            best = path;
            bestWidthDiff = widthDiff;
            bestHeightDiff = heightDiff;
        }
    }
    return best;
}

// Sizes are compared only when there is a choice: a single name, or a pattern ending in .xml,
// takes the first. The list must not be empty. An empty result means that the chosen file cannot
// be read; the other names are not tried after that.
std::string chosenPicture(const std::string &folder, const std::vector<std::string> &names,
                          const std::string &filePattern) {
    // The length test keeps size() - 4 from wrapping round for a pattern shorter than four
    // characters.
    const bool xmlPattern =
        filePattern.size() >= 4 && filePattern.compare(filePattern.size() - 4, 4, ".xml") == 0;
    const std::string path = names.size() >= 2 && !xmlPattern ? nearestToScreen(folder, names) : folder + names.front();
    return isFileReadable(path) ? path : std::string();
}

// The flag set here is what keeps chooseLoadingScreenFile from asking its next source. A null
// logger only means that the path is not handed on for display.
void useFound(const std::string &path, bool &loadingImageUsed, Logger *logger) {
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] found loading screen '%s'\n",
                             __FILE_NAME__, __FUNCTION__, __LINE__, path.c_str());
    if (logger != nullptr) {
        logger->loadLoadingScreen(path);
    }
    loadingImageUsed = true;
}

std::vector<std::string> techFolders(const std::string &scenarioDir) {
    return Config::getInstance().getPathListForType(ptTechs, scenarioDir);
}

// The tech tree a faction definition links to for its pictures, or empty.
std::string linkedTechOf(const std::string &definition) {
    // A faction without a definition file simply has no link, so the XML reader is not started for
    // it.
    if (!isFileReadable(definition)) {
        return "";
    }
    Shared::Xml::XmlTree tree;
    tree.load(definition, Shared::Util::PathTagMap());
    const Shared::Xml::XmlNode *root = tree.getRootNode();
    // The name sits in the techtree element inside link, directly under the root. Each level is
    // tested before it is fetched, and a missing one gives an empty string.
    if (!root->hasChild("link") || !root->getChild("link")->hasChild("techtree")) {
        return "";
    }
    const Shared::Xml::XmlNode *techNode = root->getChild("link")->getChild("techtree");
    return techNode->hasAttribute("name") ? techNode->getAttribute("name")->getValue() : "";
}

}  // namespace

// Returns the scenario's folder, not the picture, so that the caller can pass it on to the faction
// and tech tree searches. The picture comes back through result and loadingImageUsed; both stay
// untouched when none is found.
std::string Game::extractScenarioLogoFile(const GameSettings *settings, std::string &result, bool &loadingImageUsed,
                                          Logger *logger, const std::string &filePattern) {
    if (settings->getScenarioDir().empty()) {
        return "";
    }
    const std::string scenarioDir = scenarioFolderOf(settings->getScenarioDir());
    const std::vector<std::string> names = matchingFiles(scenarioDir, filePattern);
    if (!names.empty()) {
        const std::string path = chosenPicture(scenarioDir, names, filePattern);
        if (!path.empty()) {
            result = path;
            useFound(path, loadingImageUsed, logger);
        }
    }
    return scenarioDir;
}

// Takes the first tech folder, in list order, that yields a picture. An empty return goes with an
// untouched loadingImageUsed, so the caller can go by either.
std::string Game::extractFactionLogoFile(bool &loadingImageUsed, const std::string &factionName,
                                         const std::string &scenarioDir, const std::string &techName, Logger *logger,
                                         const std::string &filePattern) {
    std::string result;
    if (factionName == formatNameForDisplay("*Observer*") || factionName == formatNameForDisplay("*Random*")) {
        // These two pictures are chosen by the name alone; filePattern plays no part. If the file
        // cannot be read the result is empty, and the search through the tech folders is still
        // skipped.
        const std::string picture = factionName == formatNameForDisplay("*Observer*") ? "observer.jpg" : "random.jpg";
        const std::string path =
            withSlash(getGameReadWritePath(gamePathKindData)) + "data/core/misc_textures/" + picture;
        if (isFileReadable(path)) {
            result = path;
            useFound(path, loadingImageUsed, logger);
        }
        return result;
    }
    // Names from the host's settings become folders only as plain names.
    if (!Shared::Util::isSafePathComponent(factionName) || !Shared::Util::isSafePathComponent(techName)) {
        return result;
    }
    const std::vector<std::string> folders = techFolders(scenarioDir);
    for (const std::string &techFolder : folders) {
        // With the tech folder "techs", the tree "alpha" and the faction "north" this is
        // "techs/alpha/factions/north".
        const std::string factionFolder = withSlash(techFolder) + techName + "/factions/" + factionName;
        if (!folderExists(factionFolder)) {
            continue;
        }
        const std::string folder = withSlash(factionFolder);
        const std::vector<std::string> names = matchingFiles(folder, filePattern);
        if (!names.empty()) {
            // Can still be empty when the chosen file is not readable; the loop then goes on to
            // the next tech folder.
            result = chosenPicture(folder, names, filePattern);
        } else {
            // A faction may borrow the pictures of its namesake in another tree.
            const std::string linkedTech = linkedTechOf(folder + factionName + ".xml");
            if (Shared::Util::isSafePathComponent(linkedTech)) {
                // The first tech folder that holds the linked tree settles the matter: the break
                // leaves the loop even when the namesake has no pictures there.
                for (const std::string &linkedFolder : folders) {
                    const std::string linkedTree = withSlash(linkedFolder) + linkedTech;
                    if (!folderExists(linkedTree)) {
                        continue;
                    }
                    const std::string linkedFaction = withSlash(linkedTree) + "factions/" + factionName + "/";
                    const std::vector<std::string> linkedNames = matchingFiles(linkedFaction, filePattern);
                    if (folderExists(linkedFaction) && !linkedNames.empty() &&
                        isFileReadable(linkedFaction + linkedNames.front())) {
                        // Borrowed pictures are not measured against the screen; the first name in
                        // sorted order is taken.
                        result = linkedFaction + linkedNames.front();
                    }
                    break;
                }
            }
        }
        // Own and borrowed pictures meet here, so the find is reported once, whichever way it was
        // made.
        if (!result.empty()) {
            useFound(result, loadingImageUsed, logger);
            break;
        }
    }
    return result;
}

// Considers only the first sorted name in each tree folder, without comparing sizes. If that file
// is not readable the search moves on to the next tech folder, not to the next name.
std::string Game::extractTechLogoFile(const std::string &scenarioDir, const std::string &techName,
                                      bool &loadingImageUsed, Logger *logger, const std::string &filePattern) {
    if (!Shared::Util::isSafePathComponent(techName)) {
        return "";
    }
    for (const std::string &techFolder : techFolders(scenarioDir)) {
        const std::string treeFolder = withSlash(techFolder) + techName;
        if (!folderExists(treeFolder)) {
            continue;
        }
        const std::string folder = withSlash(treeFolder);
        const std::vector<std::string> names = matchingFiles(folder, filePattern);
        if (!names.empty() && isFileReadable(folder + names.front())) {
            useFound(folder + names.front(), loadingImageUsed, logger);
            return folder + names.front();
        }
    }
    return "";
}

// The sources are asked in turn, and each later one only while used is still false. The result is
// the path of the picture found, or empty when no source has one or there are no settings.
std::string Game::chooseLoadingScreenFile(const GameSettings *settings, Logger *logger,
                                          const std::string &filePattern) {
    if (settings == nullptr) {
        return "";
    }
    if (logger != nullptr) {
        logger->setState(Lang::getInstance().getString("Loading"));
    }
    bool used = false;
    std::string result;
    const std::string scenarioDir = extractScenarioLogoFile(settings, result, used, logger, filePattern);
    if (!used) {
        // Only one faction is asked: the lowest slot that is human or is the local network player.
        // If slot 0 is a remote player and slot 2 is this one, slot 0 is passed over. The break
        // comes even without a picture, so the tech tree is next and not another faction.
        for (int i = 0; i < settings->getFactionCount() && i < GameConstants::maxPlayers; ++i) {
            const ControlType control = settings->getFactionControl(i);
            if (control == ctHuman || (control == ctNetwork && i == settings->getThisFactionIndex())) {
                result = extractFactionLogoFile(used, settings->getFactionTypeName(i), scenarioDir,
                                                settings->getTech(), logger, filePattern);
                break;
            }
        }
    }
    if (!used) {
        // Nothing is lost by overwriting result: a source that puts a path there also sets used,
        // so it is still empty at this point.
        result = extractTechLogoFile(scenarioDir, settings->getTech(), used, logger, filePattern);
    }
    return result;
}

}}  // namespace Zorvan::Game

// The description of the selected row, its preview picture and the preview
// of a selected map.
#include "menu/mods/menu_state_mods.h"

#include <cctype>
#include <cstdio>

#include "global/config.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "platform/common/file_utils.h"
#include "platform/posix/miniftpclient.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Starts the cache file's name, so a map and a tileset with the same picture address get separate
// files. An unknown type adds nothing.
const char *typePrefix(int type) {
    switch (type) {
    case ModCatalogEntry::typeMap:
        return "map_";
    case ModCatalogEntry::typeTileset:
        return "tileset_";
    case ModCatalogEntry::typeTechTree:
        return "tech_";
    case ModCatalogEntry::typeScenario:
        return "scenario_";
    default:
        return "";
    }
}

// FNV-1a over the whole address: two entries whose pictures share a file
// name ("preview.png") never share a cache file.
std::string addressKey(const std::string &address) {
    // The product is meant to wrap at 64 bits, which unsigned arithmetic defines. Reading the
    // characters as unsigned keeps bytes above 127 from being sign-extended into the hash.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : address) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits, padded with zeros, and the closing null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The picture's own kind from the address's last step; never the archive
// extension, which would make the worker unpack the file.
std::string pictureExtension(const std::string &address) {
    // "pics/Shot.PNG?v=2" becomes "pics/Shot.PNG", then "Shot.PNG", then ".png". The folders are
    // cut off before the dot is looked for, so "mods.v2/preview" has no extension and falls back
    // to ".png".
    std::string path = address.substr(0, address.find_first_of("?#"));
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos) path = path.substr(slash + 1);
    const std::size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot);
    for (char &c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char *known : {".png", ".jpg", ".jpeg", ".bmp", ".tga"}) {
        if (extension == known) return extension;
    }
    return ".png";
}

// Turns the two characters backslash and n, as a one-line catalogue entry writes them, into a real
// line break. The search goes on one past the break, as the pair has shrunk to one character.
std::string withLineBreaks(std::string text) {
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
        text.replace(at, 2, "\n");
    }
    return text;
}

}  // namespace

// The path is also the key in downloadProgress and readyPreviewImages, so it must come out the
// same on each call for an entry. Empty means no picture can be kept: no address, no user data
// folder, or no temp folder.
std::string MenuStateMods::previewImageCacheFile(const ModCatalogEntry &entry) const {
    if (entry.imageUrl.empty()) return "";
    std::string folder = Config::getInstance().getString("UserData_Root", "");
    if (folder.empty()) return "";
    Shared::PlatformCommon::ensureTrailingSlash(folder);
    folder += "temp/";
    if (!Shared::PlatformCommon::isdir(folder)) Shared::PlatformCommon::createDirectoryPaths(folder);
    // Asked again because creating the folder may have failed.
    if (!Shared::PlatformCommon::isdir(folder)) return "";
    return folder + typePrefix(entry.type) + addressKey(entry.imageUrl) + pictureExtension(entry.imageUrl);
}

// Shows the text at once and gets the picture ready: from the cache file if it is there, else by a
// download that finishDownload marks ready later.
void MenuStateMods::showModDescription(const ModCatalogEntry &entry) {
    selectedModInfo = std::make_pair(static_cast<Kind>(0), entry.name);
    for (const auto &shown : columns) {
        // Compared by address, since two kinds may hold the same name. The entry must therefore be
        // the column's own, not a copy.
        if (shown->catalogue.find(entry.name) == &entry) selectedModInfo.first = shown->kind;
    }
    hasSelectedModInfo = true;
    mapPreviewShown = false;
    cleanupMapPreviewTexture();
    modDescrLabel.setText(withLineBreaks(entry.description));
    if (entry.imageUrl.empty()) return;
    cleanupPreviewTexture();
    const std::string file = previewImageCacheFile(entry);
    if (file.empty()) return;
    if (ftpClientThread == nullptr) return;
    // The worker writes downloadProgress under this mutex. Holding it to the end also keeps its
    // events out between the request and the mark that the picture is on its way.
    std::lock_guard<std::recursive_mutex> lock(*ftpClientThread->getCallbackMutex());
    // A picture still arriving is marked ready when its download ends.
    if (downloadProgress.count(file) > 0) return;
    if (Shared::PlatformCommon::isFileReadable(file)) {
        readyPreviewImages[file] = true;
        return;
    }
    ftpClientThread->addUrlFileToRequests(file, entry.imageUrl);
    downloadProgress[file] = std::make_pair(0, std::string());
}

void MenuStateMods::showLocalDescription(const std::string &name) {
    hasSelectedModInfo = false;
    cleanupPreviewTexture();
    mapPreviewShown = false;
    cleanupMapPreviewTexture();
    modDescrLabel.setText(text("ModOnlyLocal") + ":\n'" + name + "'");
}

// Looks the entry up by kind and name on each call instead of keeping a pointer, which a new
// snapshot's catalogue would leave dangling.
void MenuStateMods::renderPreviewImage() {
    if (!hasSelectedModInfo) return;
    const ModCatalogEntry *entry = column(selectedModInfo.first).catalogue.find(selectedModInfo.second);
    if (entry == nullptr) return;
    const std::string file = previewImageCacheFile(*entry);
    const auto ready = readyPreviewImages.find(file);
    if (file.empty() || ready == readyPreviewImages.end() || !ready->second) return;
    Renderer &renderer = Renderer::getInstance();
    // Loaded at the first drawing after the file is ready, then reused until cleanupPreviewTexture
    // drops it.
    if (modPreviewImage == nullptr && Shared::PlatformCommon::isFileReadable(file)) {
        modPreviewImage = renderer.findTexture(file);
    }
    if (modPreviewImage != nullptr) renderer.renderTexturedQuad(508, 90, 485, 325, modPreviewImage, 1.0f);
}

void MenuStateMods::cleanupPreviewTexture() {
    if (modPreviewImage == nullptr) return;
    // The texture came from the renderer, so it is given back there and not deleted here.
    Renderer::getInstance().endTexture(rsGlobal, modPreviewImage, false);
    modPreviewImage = nullptr;
}

// Fills the member mapInfo and returns a copy. An error is logged and thrown again with the path
// in it; selectRow shows it on the console.
Shared::Map::MapInfo MenuStateMods::loadMapInfo(const std::string &path) {
    try {
        Shared::Map::MapPreview::loadMapInfo(path, &mapInfo, text("MaxPlayers"), text("Size"), true);
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s] loading map [%s]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, error.what(), path.c_str());
        throw Shared::Platform::talvor_runtime_error("Error loading map file: [" + path + "] msg: " + error.what());
    }
    return mapInfo;
}

// The user's copy when there is one, else the installed one.
void MenuStateMods::loadMapPreview(const std::string &name) {
    cleanupMapPreviewTexture();
    const ModContentFolders &mapFolders = folders[static_cast<int>(Kind::maps)];
    std::string path;
    for (const std::string *folder : {&mapFolders.user, &mapFolders.installed}) {
        if (folder->empty()) continue;
        std::string candidate = *folder;
        Shared::PlatformCommon::ensureTrailingSlash(candidate);
        candidate += name;
        // The first folder's path is kept even if unreadable, so that when neither copy can be
        // read the error still names a file. With only the installed copy readable, the second
        // pass replaces it.
        if (path.empty() || Shared::PlatformCommon::isFileReadable(candidate)) path = candidate;
        if (Shared::PlatformCommon::isFileReadable(candidate)) break;
    }
    // If this throws, mapPreviewShown stays false, as the description methods set it before, and
    // no preview is drawn.
    loadMapInfo(path);
    if (!mapPreviewEnabled) return;
    mapPreview.readMapFile(path);
    cleanupMapPreviewTexture();
    mapPreviewShown = true;
}

void MenuStateMods::renderMapPreview() {
    if (!mapPreviewShown) return;
    Renderer &renderer = Renderer::getInstance();
    if (mapPreviewTexture != nullptr) {
        renderer.renderTexturedQuad(5, 185, 150, 150, mapPreviewTexture, 1.0f);
        return;
    }
    // The renderer gets the address of the texture pointer; once it has filled it in, later frames
    // draw that texture instead.
    if (mapPreviewEnabled) renderer.renderMapPreview(&mapPreview, true, 10, 350, &mapPreviewTexture);
}

// This texture belongs to the screen: it is ended, then deleted. The null makes a second call
// harmless and lets the next map's picture be made anew.
void MenuStateMods::cleanupMapPreviewTexture() {
    if (mapPreviewTexture == nullptr) return;
    mapPreviewTexture->end();
    delete mapPreviewTexture;
    mapPreviewTexture = nullptr;
}

}}  // namespace Zorvan::Game

#include "network/downloaded_content_check.h"

#include <exception>
#include <vector>

#include "map/map_preview.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "util/error_reason.h"
#include "util/properties.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_tree.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

bool DownloadedContentCheck::reads(Shared::Platform::FtpClientEventKind kind, const std::string &name,
                                   const std::string &path, std::string &reason) {
    try {
        switch (kind) {
        case Shared::Platform::fceMap:
            readMap(path);
            return true;
        case Shared::Platform::fceTileset:
            readTileset(path, name);
            return true;
        case Shared::Platform::fceTechtree:
            readTechTree(path, name);
            return true;
        case Shared::Platform::fceScenario:
            readScenario(path, name);
            return true;
        default:
            return true;
        }
    } catch (const std::exception &error) {
        reason = "the download does not read as " + name + ": " + Shared::Util::errorReason(error);
        return false;
    }
}

void DownloadedContentCheck::readMap(const std::string &path) {
    Shared::Map::MapInfo info;
    Shared::Map::MapPreview::loadMapInfo(path, &info, "", "", true);
    Shared::Map::MapPreview map;
    map.readMapFile(path);
}

void DownloadedContentCheck::readTileset(const std::string &folder, const std::string &name) {
    readXml(folder + "/" + name + ".xml");
}

void DownloadedContentCheck::readTechTree(const std::string &folder, const std::string &name) {
    readXml(folder + "/" + name + ".xml");
    std::vector<std::string> factions;
    Shared::PlatformCommon::findAll(folder + "/factions/*.", factions, false, false);
    if (factions.empty()) throw talvor_runtime_error("the tech tree has no factions", true);
    for (const std::string &faction : factions) {
        readXml(folder + "/factions/" + faction + "/" + faction + ".xml");
    }
}

void DownloadedContentCheck::readScenario(const std::string &folder, const std::string &name) {
    // A scenario is played from its own file: an archive without it would
    // replace a working copy with nothing playable.
    readXml(folder + "/" + name + ".xml");
}

void DownloadedContentCheck::readXml(const std::string &path) {
    if (!Shared::PlatformCommon::fileExists(path)) {
        throw talvor_runtime_error("it holds no " + Shared::PlatformCommon::extractFileNameFromPath(path), true);
    }
    Shared::Xml::XmlTree tree;
    tree.load(path, Shared::Util::Properties::buildTagReplacementMap());
}

}}  // namespace Zorvan::Game

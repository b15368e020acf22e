#include "network/downloaded_content_check.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "map/map_file_header.h"
#include "map/map_preview.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "util/error_reason.h"
#include "util/properties.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/text_search.h"
#include "world/map.h"
#include "world/scenario.h"
#include "xml/xml_tree.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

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
        // The download's place is a temporary one: the player knows it by
        // its name.
        std::string why = Shared::Util::errorReason(error);
        Shared::Util::replaceAllOccurrences(why, path, name);
        reason = "the download does not read as " + name + ": " + why;
        return false;
    }
}

void DownloadedContentCheck::readMap(const std::string &path) {
    readMapHeader(path);
    // What the match refuses, in the match's own reading and words.
    Zorvan::Game::Map::checkReads(path);
    // The lists' reading: its texts name the reader's conditions, so they go
    // to the log and the player reads that the lists cannot take it.
    try {
        Shared::Map::MapInfo info;
        Shared::Map::MapPreview::loadMapInfo(path, &info, "", "", true);
        Shared::Map::MapPreview map;
        map.readMapFile(path);
    } catch (const std::exception &error) {
        if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugError, "Downloaded map [%s]: %s\n", path.c_str(), error.what());
        }
        throw talvor_runtime_error("the game's map lists cannot read it", true);
    }
}

// The header's own faults, which the match does not name in words.
void DownloadedContentCheck::readMapHeader(const std::string &path) {
    Shared::Map::MapFileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) throw talvor_runtime_error("it cannot be opened", true);
    Shared::Map::MapFileHeader header;
    if (std::fread(&header, sizeof(header), 1, file.get()) != 1) {
        throw talvor_runtime_error("it is too short to hold a map's header", true);
    }
    Shared::Map::fromEndianMapFileHeader(header);
    if (header.version < Shared::Map::mapver_1 || header.version >= Shared::Map::mapver_MAX) {
        throw talvor_runtime_error("its header gives version " + std::to_string(header.version) +
                                       ": maps are of version 1 or 2",
                                   true);
    }
}

void DownloadedContentCheck::readTileset(const std::string &folder, const std::string &name) {
    readXml(folder, name + ".xml");
}

void DownloadedContentCheck::readTechTree(const std::string &folder, const std::string &name) {
    readXml(folder, name + ".xml");
    std::vector<std::string> factions;
    Shared::PlatformCommon::findAll(folder + "/factions/*.", factions, false, false);
    if (factions.empty()) throw talvor_runtime_error("the tech tree has no factions", true);
    for (const std::string &faction : factions) {
        readXml(folder, "factions/" + faction + "/" + faction + ".xml");
    }
}

void DownloadedContentCheck::readScenario(const std::string &folder, const std::string &name) {
    // A scenario is played from its own file: an archive without it would
    // replace a working copy with nothing playable.
    const std::string file = name + ".xml";
    if (!Shared::PlatformCommon::fileExists(folder + "/" + file)) {
        throw talvor_runtime_error("the archive holds no scenario file " + file, true);
    }
    readXml(folder, file);
    // What the match refuses, in its own reading.
    Zorvan::Game::Scenario::checkReads(folder + "/" + file);
}

void DownloadedContentCheck::readXml(const std::string &folder, const std::string &file) {
    const std::string path = folder + "/" + file;
    if (!Shared::PlatformCommon::fileExists(path)) {
        throw talvor_runtime_error("it holds no " + Shared::PlatformCommon::extractFileNameFromPath(path), true);
    }
    // The parser's texts name its own conditions on lines of their own: the
    // log has them, the player reads which file does not read.
    try {
        Shared::Xml::XmlTree tree;
        tree.load(path, Shared::Util::Properties::buildTagReplacementMap());
    } catch (const std::exception &error) {
        if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugError, "Downloaded file [%s]: %s\n", path.c_str(),
                                     error.what());
        }
        throw talvor_runtime_error("its file " + file + " cannot be read as XML", true);
    }
}

}}  // namespace Zorvan::Game

#pragma once

#include <string>

#include "platform/posix/miniftpclient.h"

namespace Zorvan { namespace Game {

// Whether downloaded content reads as this game reads it before it replaces
// or joins what is installed: a map through the match's reader and the map
// reader the lists and the lobby use; a scenario through the match's reader
// of its files, its scripts compiled as the match loads them; a tileset or
// tech tree (with each faction) through the XML reader of its main files,
// which must be there. A catalogue's checksum says
// only that the bytes are the ones it names; this says that the game can use
// them. The reasons are in words and name the item, never its temporary
// place.
class DownloadedContentCheck {
public:
    // path is the downloaded map file, or the unpacked item's folder. False,
    // with reason set, when the item does not read. Other kinds always pass.
    static bool reads(Shared::Platform::FtpClientEventKind kind, const std::string &name, const std::string &path,
                      std::string &reason);

private:
    static void readMap(const std::string &path);
    static void readMapHeader(const std::string &path);
    static void readTileset(const std::string &folder, const std::string &name);
    static void readTechTree(const std::string &folder, const std::string &name);
    static void readScenario(const std::string &folder, const std::string &name);
    // Raises when the file (a path within the folder) is missing or is no
    // XML document.
    static void readXml(const std::string &folder, const std::string &file);
};

}}  // namespace Zorvan::Game

#pragma once

#include <string>

namespace Zorvan { namespace Game {

// One item of the content catalogue that the master server offers (a tech
// tree, tileset, map or scenario), or one that is installed only locally.
// Held by value in the catalogue's tables.
struct ModCatalogEntry {
    enum Type { typeNone = 0, typeMap = 1, typeTileset = 2, typeTechTree = 3, typeScenario = 4 };

    // The folder name of a tech tree, tileset or scenario; the file name of a
    // map with its extension. Always a plain name (see ModCatalogue).
    std::string name;
    // Where the item is downloaded from; http or https only.
    std::string url;
    // A preview picture; empty or http/https.
    std::string imageUrl;
    // Free text; the two characters backslash and "n" stand for a line break.
    std::string description;
    // Factions of a tech tree, players of a map; empty otherwise.
    std::string count;
    // The server's CRC-32 in unsigned decimal; "0" or empty when it gives none.
    std::string crc;
    // The CRC-32 of the installed copy: "0" (folders) or empty (maps) when
    // nothing is installed.
    std::string localCrc;
    int type = typeNone;
};

}}  // namespace Zorvan::Game

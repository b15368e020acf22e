#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "network/mod_catalogue.h"

namespace Zorvan { namespace Game {

// What the mod center's catalogue task hands to the main thread once it has
// read the four lists: per kind (in the order of ModCatalogue::Kind) the
// catalogue, the installed lists and the rows to show, each a name and its
// count label's text. The task builds it alone; the main thread takes it whole.
struct ModCatalogueSnapshot {
    struct Kind {
        explicit Kind(ModCatalogue::Kind kind) : catalogue(kind) {}
        ModCatalogue catalogue;
        std::vector<std::string> installed;
        std::vector<std::string> user;
        std::vector<std::pair<std::string, std::string>> rows;
    };

    std::array<Kind, 4> kinds = {Kind(ModCatalogue::Kind::techTrees), Kind(ModCatalogue::Kind::tilesets),
                                 Kind(ModCatalogue::Kind::maps), Kind(ModCatalogue::Kind::scenarios)};
};

}}  // namespace Zorvan::Game

#pragma once

#include <string>

namespace Zorvan { namespace Game {

// A connected peer's texts as its slot last had them, copied into a record
// the reader keeps so that its storage is reused from one read to the next.
struct PeerTexts {
    std::string language;
    std::string playerUUID;
    std::string platform;
    std::string versionString;
};

}}  // namespace Zorvan::Game

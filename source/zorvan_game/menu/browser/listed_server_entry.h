#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// One game of the master server's list: a line of "|"-separated fields in
// this order (fields after the last are ignored).
struct ListedServerEntry {
    static constexpr std::size_t fieldCount = 14;
    // A title longer than one IRC line's buffer is cut.
    static constexpr std::size_t maxTitleBytes = 8095;

    std::string gameVersion;
    std::string platform;
    std::string buildDate;
    std::string serverTitle;
    std::string ipAddress;
    std::string tech;
    std::string map;
    std::string tileset;
    int32_t activeSlots = 0;
    int32_t networkSlots = 0;
    int32_t connectedClients = 0;
    int32_t externalConnectPort = 0;
    std::string country;
    int32_t status = 0;

    // The record of a line split at "|"; at least fieldCount fields. A count,
    // port or status that is no number raises talvor_runtime_error.
    static ListedServerEntry fromFields(const std::vector<std::string> &fields);
    // The platform text up to the first "-Rev".
    std::string platformShown() const;
    // Whether a player may connect to the port at all.
    bool hasUsablePort() const { return externalConnectPort >= 1 && externalConnectPort <= 65535; }
    bool isFull() const { return connectedClients >= networkSlots; }
};

}}  // namespace Zorvan::Game

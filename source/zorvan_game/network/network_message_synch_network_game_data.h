#pragma once

#include <string>

#include "network/network_message_synch_file_list.h"

namespace Zorvan { namespace Game {

class GameSettings;

// The host's content: map, tileset and tech tree names, a CRC of each, and
// the CRC of every XML file of the tech tree.
class NetworkMessageSynchNetworkGameData : public NetworkMessageSynchFileList {
public:
    static constexpr int maxStringSize = 255;

    NetworkMessageSynchNetworkGameData();
    // Works the CRCs out from the content folders of the settings (with the
    // scenario's own folder); null settings raise "gameSettings == NULL".
    explicit NetworkMessageSynchNetworkGameData(const GameSettings *gameSettings);
    // The same from CRCs worked out already.
    NetworkMessageSynchNetworkGameData(const std::string &map, const std::string &tileset, const std::string &tech,
                                       uint32_t mapCRC, uint32_t tilesetCRC, uint32_t techCRC,
                                       const Shared::PlatformCommon::FileChecksumList &techFiles);

    NetworkMessageType getFixedType() const override { return nmtSynchNetworkGameData; }

    std::string getMap() const { return textOfField(data.map); }
    std::string getTileset() const { return textOfField(data.tileset); }
    std::string getTech() const { return textOfField(data.tech); }
    uint32_t getMapCRC() const { return data.mapCRC; }
    uint32_t getTilesetCRC() const { return data.tilesetCRC; }
    uint32_t getTechCRC() const { return data.techCRC; }

    // Which tech tree files differ between the local list and this message.
    std::string getTechFileMismatchReport(const Shared::PlatformCommon::FileChecksumList &local) const {
        return mismatchReport(getTech(), local);
    }

protected:
    NetworkMessageFields headerFields() override;

private:
    struct Data {
        char map[maxStringSize] = {};
        char tileset[maxStringSize] = {};
        char tech[maxStringSize] = {};
        uint32_t mapCRC = 0;
        uint32_t tilesetCRC = 0;
        uint32_t techCRC = 0;
    };
    Data data;
};

}}  // namespace Zorvan::Game

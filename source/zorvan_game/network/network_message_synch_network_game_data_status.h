/*
 * Keeps the three CRCs of the header and leaves the file entries, their transfer and their
 * comparison to the base class. Unlike the host's message it carries no tech tree name, so whoever
 * wants a report has to supply one.
 */
#pragma once

#include <string>

#include "network/network_message_synch_file_list.h"

namespace Zorvan { namespace Game {

// A client's answer to the host's content: its own three CRCs and, when its
// tech tree differs, its own file list.
class NetworkMessageSynchNetworkGameDataStatus : public NetworkMessageSynchFileList {
public:
    NetworkMessageSynchNetworkGameDataStatus();
    NetworkMessageSynchNetworkGameDataStatus(uint32_t mapCRC, uint32_t tilesetCRC, uint32_t techCRC,
                                             const Shared::PlatformCommon::FileChecksumList &techFiles);

    NetworkMessageType getFixedType() const override { return nmtSynchNetworkGameDataStatus; }

    uint32_t getMapCRC() const { return data.mapCRC; }
    uint32_t getTilesetCRC() const { return data.tilesetCRC; }
    uint32_t getTechCRC() const { return data.techCRC; }

    // techName decides where file names are cut before they are compared. If it is empty, names
    // stay whole, and equal files under different parent folders are reported as missing on both
    // sides.
    std::string getTechFileMismatchReport(const std::string &techName,
                                          const Shared::PlatformCommon::FileChecksumList &local) const {
        return mismatchReport(techName, local);
    }

protected:
    NetworkMessageFields headerFields() override;

private:
    // headerFields() points at these members one by one, so the wire order is set there and not by
    // this struct.
    struct Data {
        uint32_t mapCRC = 0;
        uint32_t tilesetCRC = 0;
        uint32_t techCRC = 0;
    };
    Data data;
};

}}  // namespace Zorvan::Game

#pragma once

#include <string>

#include "network/network_message_fixed_record.h"

namespace Zorvan { namespace Game {

// One step of the file-by-file check: the host names a file and its CRC, a
// client asks for the next one (CRC 0, no name).
class NetworkMessageSynchNetworkGameDataFileCRCCheck : public NetworkMessageFixedRecord {
public:
    static constexpr int maxFileNameSize = 256;

    NetworkMessageSynchNetworkGameDataFileCRCCheck();
    // fileIndex counts from 1; the name is cut to 255 characters.
    NetworkMessageSynchNetworkGameDataFileCRCCheck(uint32_t totalFileCount, uint32_t fileIndex, uint32_t fileCRC,
                                                   const std::string &fileName);

    NetworkMessageType getFixedType() const override { return nmtSynchNetworkGameDataFileCRCCheck; }

    uint32_t getTotalFileCount() const { return data.totalFileCount; }
    uint32_t getFileIndex() const { return data.fileIndex; }
    uint32_t getFileCRC() const { return data.fileCRC; }
    std::string getFileName() const { return textOfField(data.fileName); }

protected:
    NetworkMessageFields fields() override;

private:
    struct Data {
        uint32_t totalFileCount = 0;
        uint32_t fileIndex = 0;
        uint32_t fileCRC = 0;
        char fileName[maxFileNameSize] = {};
    };
    Data data;
};

}}  // namespace Zorvan::Game

#pragma once

#include <string>

#include "network/network_message_fixed_record.h"

namespace Zorvan { namespace Game {

// A client asks for a file it lacks or holds in another version.
class NetworkMessageSynchNetworkGameDataFileGet : public NetworkMessageFixedRecord {
public:
    static constexpr int maxFileNameSize = 256;

    // The name is cut to 255 characters.
    explicit NetworkMessageSynchNetworkGameDataFileGet(const std::string &fileName = "");

    NetworkMessageType getFixedType() const override { return nmtSynchNetworkGameDataFileGet; }
    std::string getFileName() const { return textOfField(fileName); }

protected:
    NetworkMessageFields fields() override;

private:
    char fileName[maxFileNameSize] = {};
};

}}  // namespace Zorvan::Game

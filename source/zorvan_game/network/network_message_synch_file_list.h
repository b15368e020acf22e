#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "network/network_message.h"
#include "network/network_message_field.h"
#include "platform/common/folder_checksum.h"

namespace Zorvan { namespace Game {

// What the two content-check messages share: a fixed header, then up to
// maxFileCRCCount (file name, CRC) entries in packets of at most
// maxFileCountPerPacket, each packet its names (maxFileNameSize bytes each)
// and then its CRCs. They travel in this raw form in either encoding.
//
// A header that announces more than maxFileCRCCount entries is refused and
// the connection closed.
class NetworkMessageSynchFileList : public NetworkMessage {
public:
    static constexpr uint32_t maxFileCRCCount = 1500;
    static constexpr uint32_t maxFileCountPerPacket = 25;
    static constexpr std::size_t maxFileNameSize = 255;

    using NetworkMessage::receive;
    using NetworkMessage::send;
    bool receive(Shared::Platform::Socket *socket) override;
    void send(Shared::Platform::Socket *socket) override;

    std::size_t getRecordSize() const override { return rawSizeOf(constHeaderFields()) - 1; }
    std::string getPackFormat() const override { return ""; }
    std::size_t getPackedLength() const override { return 0; }
    void unpackMessage(const unsigned char *, std::size_t) override {}
    Bytes packMessage() override { return Bytes(); }

    uint32_t getTechCRCFileCount() const { return techCRCFileCount; }
    // index below getTechCRCFileCount(), else talvor_runtime_error.
    std::string getTechCRCFileList(uint32_t index) const;
    uint32_t getTechCRCFileCRCList(uint32_t index) const;

protected:
    explicit NetworkMessageSynchFileList(int8_t messageType) : NetworkMessage(messageType) {}

    // The header's fields, messageType first and techCRCFileCount last.
    virtual NetworkMessageFields headerFields() = 0;
    NetworkMessageFields constHeaderFields() const {
        return const_cast<NetworkMessageSynchFileList *>(this)->headerFields();
    }

    // The first maxFileCRCCount entries, names cut to maxFileNameSize - 1.
    void setEntries(const Shared::PlatformCommon::FileChecksumList &entries);
    // Which files differ between the local list and the entries, for the
    // tech tree techName.
    std::string mismatchReport(const std::string &techName,
                               const Shared::PlatformCommon::FileChecksumList &local) const;

    uint32_t techCRCFileCount = 0;

private:
    void checkIndex(uint32_t index) const;
    bool receiveEntries(Shared::Platform::Socket *socket);

    std::vector<std::string> fileNames;
    std::vector<uint32_t> fileCRCs;
};

}}  // namespace Zorvan::Game

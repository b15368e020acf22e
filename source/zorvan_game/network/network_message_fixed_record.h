#pragma once

#include "network/network_message.h"
#include "network/network_message_field.h"

namespace Zorvan { namespace Game {

// The messages whose body has one length: a list of fields, the type byte
// first, read and written in both encodings from that list. A receive reads
// exactly the record's bytes (so the next message's type byte is read next)
// and leaves every text terminated within its field.
class NetworkMessageFixedRecord : public NetworkMessage {
public:
    using NetworkMessage::receive;
    using NetworkMessage::send;

    bool receive(Shared::Platform::Socket *socket) override;
    void send(Shared::Platform::Socket *socket) override;
    std::size_t getRecordSize() const override;
    std::string getPackFormat() const override;
    std::size_t getPackedLength() const override;
    void unpackMessage(const unsigned char *buffer, std::size_t size) override;
    Bytes packMessage() override;

    // The raw bytes of the whole message, type byte first.
    Bytes rawMessage();

protected:
    explicit NetworkMessageFixedRecord(int8_t messageType) : NetworkMessage(messageType) {}

    // copyToTextField for the texts players write: one too long for the field
    // leaves a warning on the network log before it is cut.
    static void copyPlayerTextToField(char *field, std::size_t width, const std::string &text);

    // Sees a raw record as it came, type byte first, before the fields are
    // read from it (and each text field's last byte made zero).
    virtual void inspectRawRecord(const unsigned char *) {}

    // The record's fields in wire order, messageType first.
    virtual NetworkMessageFields fields() = 0;
    NetworkMessageFields constFields() const { return const_cast<NetworkMessageFixedRecord *>(this)->fields(); }
};

}}  // namespace Zorvan::Game

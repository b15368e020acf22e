#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Shared { namespace Platform {
class Socket;
}}

namespace Zorvan { namespace Game {

// The control record of the file transfer between peers, always 256 bytes:
// a code byte, the file name (242 characters and a zero at most, zero-filled),
// the file size (int64) and its checksum (uint32), numbers little-endian. The
// file's bytes follow in chunks of 512, then one chunk of the rest (possibly
// empty); the receiver acknowledges every chunk with a record.
struct FileTransferRecord {
    static const int recordSize = 256;
    static const int chunkSize = 512;
    static const unsigned char codeFileInfo = 32;
    static const unsigned char codeAcknowledge = 71;
    static const int nameFieldSize = 243;

    unsigned char code = 0;
    std::string fileName;
    int64_t fileSize = 0;
    uint32_t fileCRC = 0;

    std::array<unsigned char, recordSize> toBytes() const;
    static FileTransferRecord fromBytes(const std::array<unsigned char, recordSize> &bytes);

    // Whole records only: false when the socket failed or the peer went.
    bool send(Shared::Platform::Socket *socket) const;
    bool receive(Shared::Platform::Socket *socket);

    // The sum the content check gives a file of these bytes at a path whose
    // last step is fileName: its name, then its bytes (an XML file's without
    // layout and comments).
    static uint32_t checksumOf(const std::string &fileName, const std::string &bytes);

    // The whole content of a file; false when it cannot be read or holds
    // more than maxSize bytes.
    static bool readFile(const std::string &path, int64_t maxSize, std::string &bytes);

    // A clock for the time-outs of both sides, in milliseconds.
    static int64_t steadyMillis();
};

}}  // namespace Zorvan::Game

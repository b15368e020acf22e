/*
 * Packs the control record of a file transfer into a fixed number of bytes and back, and supplies
 * the file reading, checksum and clock that go with it. Sending and receiving both go through the
 * same byte layout, written with shifts so that it does not depend on the machine's byte order. A
 * change to the layout must be made in both conversions, and both peers must agree on it.
 */
#include "network/file_transfer_record.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/posix/socket.h"
#include "util/checksum.h"

namespace Zorvan { namespace Game {

namespace {

const int sizeOffset = 1 + FileTransferRecord::nameFieldSize;
const int crcOffset = sizeOffset + 8;

// The match is case-sensitive, so a name ending in ".XML" is summed as plain bytes.
bool endsWithXml(const std::string &name) {
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".xml") == 0;
}

}  // namespace

std::array<unsigned char, FileTransferRecord::recordSize> FileTransferRecord::toBytes() const {
    std::array<unsigned char, recordSize> bytes{};
    bytes[0] = code;
    // The array starts zeroed and at most nameFieldSize - 1 characters are copied, so the name
    // always ends in a zero; a longer one is cut.
    std::memcpy(&bytes[1], fileName.data(), std::min<std::size_t>(fileName.size(), nameFieldSize - 1));
    const uint64_t size = static_cast<uint64_t>(fileSize);
    for (int i = 0; i < 8; ++i) {
        // Lowest byte first: a size of 258 is stored as 2, 1 and six zeros.
        bytes[sizeOffset + i] = static_cast<unsigned char>(size >> (8 * i));
    }
    for (int i = 0; i < 4; ++i) {
        bytes[crcOffset + i] = static_cast<unsigned char>(fileCRC >> (8 * i));
    }
    return bytes;
}

FileTransferRecord FileTransferRecord::fromBytes(const std::array<unsigned char, recordSize> &bytes) {
    FileTransferRecord record;
    record.code = bytes[0];
    const char *name = reinterpret_cast<const char *>(&bytes[1]);
    // The length is bounded, so a name field that arrives without a closing zero is not read past
    // its end.
    record.fileName.assign(name, strnlen(name, nameFieldSize - 1));
    uint64_t size = 0;
    for (int i = 0; i < 8; ++i) {
        size |= static_cast<uint64_t>(bytes[sizeOffset + i]) << (8 * i);
    }
    record.fileSize = static_cast<int64_t>(size);
    for (int i = 0; i < 4; ++i) {
        record.fileCRC |= static_cast<uint32_t>(bytes[crcOffset + i]) << (8 * i);
    }
    return record;
}

bool FileTransferRecord::send(Shared::Platform::Socket *socket) const {
    const std::array<unsigned char, recordSize> bytes = toBytes();
    return socket->send(bytes.data(), recordSize) == recordSize;
}

bool FileTransferRecord::receive(Shared::Platform::Socket *socket) {
    std::array<unsigned char, recordSize> bytes{};
    // A short read returns before the assignment, leaving this record as it was.
    if (socket->receive(bytes.data(), recordSize, true) != recordSize) {
        return false;
    }
    *this = fromBytes(bytes);
    return true;
}

uint32_t FileTransferRecord::checksumOf(const std::string &fileName, const std::string &bytes) {
    Shared::Util::Checksum checksum;
    // Only the last part of the path counts, so the same file in different folders gives the same
    // sum. Without a separator, npos + 1 wraps to 0 and the whole name is used.
    checksum.addString(fileName.substr(fileName.find_last_of("/\\") + 1));
    const unsigned char *data = reinterpret_cast<const unsigned char *>(bytes.data());
    if (endsWithXml(fileName)) {
        checksum.addXmlContent(data, bytes.size());
    } else {
        checksum.addBytes(data, bytes.size());
    }
    return checksum.getSum();
}

bool FileTransferRecord::readFile(const std::string &path, int64_t maxSize, std::string &bytes) {
    bytes.clear();
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    char buffer[65536];
    std::size_t got = 0;
    bool fits = true;
    while (fits && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, got);
        // The limit is tested after each block, so the buffer can pass maxSize by up to 65536
        // bytes before reading stops. On false, bytes may hold part of the file.
        fits = static_cast<int64_t>(bytes.size()) <= maxSize;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return fits && !failed;
}

// Counts from an arbitrary start and ignores changes to the system clock: useful for differences,
// not as a time of day.
int64_t FileTransferRecord::steadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}}  // namespace Zorvan::Game

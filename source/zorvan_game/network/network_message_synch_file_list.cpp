/*
 * Sends, reads and compares a list of file names and CRCs that follows a header supplied by the
 * derived class. Receiving takes the header first, because its count decides how many batches
 * follow, and refuses an excessive count before any entry is read. Names and CRCs sit in two
 * parallel vectors, where the same index means the same file. For a report, both lists are first
 * reduced to names within the tech tree and then compared in both directions.
 */
#include "network/network_message_synch_file_list.h"

#include <algorithm>
#include <cstring>

#include "platform/posix/socket.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::Socket;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::FileChecksumList;

namespace Zorvan { namespace Game {

namespace {

// Shifts instead of a memory copy make the result independent of the host's byte order: the bytes
// 1, 2, 0, 0 give 1 + 2 * 256 = 513.
uint32_t readLittleEndian32(const unsigned char *bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void writeLittleEndian32(unsigned char *bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// The first entry of list named name, or null.
const std::pair<std::string, uint32_t> *findEntry(const FileChecksumList &list, const std::string &name) {
    for (const auto &entry : list) {
        if (entry.first == name) {
            return &entry;
        }
    }
    return nullptr;
}

// A file's name from its tech tree's folder on ("tree/units/a.xml"): each
// peer lists the files where its own content lies, so the folders above the
// tree's differ from peer to peer. A name outside such a folder stays whole.
std::string nameWithinTree(const std::string &name, const std::string &techName) {
    const std::string folder = "/" + techName + "/";
    // The last matching folder counts: with techName "tree", "/home/tree/techs/tree/units/a.xml"
    // becomes "tree/units/a.xml", as at + 1 drops only the slash. An empty techName would search
    // for "//", so it is treated as not found.
    const std::size_t at = techName.empty() ? std::string::npos : name.rfind(folder);
    return at == std::string::npos ? name : name.substr(at + 1);
}

FileChecksumList namedWithinTree(const FileChecksumList &files, const std::string &techName) {
    FileChecksumList named;
    named.reserve(files.size());
    for (const auto &entry : files) {
        named.emplace_back(nameWithinTree(entry.first, techName), entry.second);
    }
    return named;
}

// A line for every entry of from that to lacks or holds with another CRC.
void appendDifferences(std::string &report, const char *side, const FileChecksumList &from,
                       const FileChecksumList &to, const char *missing) {
    for (const auto &entry : from) {
        const auto *match = findEntry(to, entry.first);
        if (match == nullptr) {
            report += std::string(side) + " file [" + entry.first + "] " + missing + ".\n";
        } else if (match->second != entry.second) {
            report += std::string(side) + " file [" + entry.first + "] CRC mismatch.\n";
        }
    }
}

}  // namespace

void NetworkMessageSynchFileList::setEntries(const FileChecksumList &entries) {
    fileNames.clear();
    fileCRCs.clear();
    // Entries beyond the limit are dropped without an error, because receive() refuses a header
    // that announces more. Names are cut to 254 characters so that one byte of the 255-byte slot
    // stays free.
    for (std::size_t i = 0; i < entries.size() && i < maxFileCRCCount; ++i) {
        fileNames.push_back(entries[i].first.substr(0, maxFileNameSize - 1));
        fileCRCs.push_back(entries[i].second);
    }
    // Taken from the stored names and not from entries.size(), so that the header announces
    // exactly what send() will write.
    techCRCFileCount = static_cast<uint32_t>(fileNames.size());
}

void NetworkMessageSynchFileList::checkIndex(uint32_t index) const {
    if (index >= techCRCFileCount || index >= fileNames.size()) {
        throw talvor_runtime_error("File entry " + std::to_string(index) + " is outside the " +
                                   std::to_string(techCRCFileCount) + " entries of the content check");
    }
}

std::string NetworkMessageSynchFileList::getTechCRCFileList(uint32_t index) const {
    checkIndex(index);
    return fileNames[index];
}

uint32_t NetworkMessageSynchFileList::getTechCRCFileCRCList(uint32_t index) const {
    checkIndex(index);
    return fileCRCs[index];
}

void NetworkMessageSynchFileList::send(Socket *socket) {
    const NetworkMessageFields header = headerFields();
    Bytes buffer(rawSizeOf(header));
    writeRawFields(buffer.data(), header);
    NetworkMessage::send(socket, buffer.data(), static_cast<int>(buffer.size()));
    // 60 entries go out as batches of 25, 25 and 10. An empty list sends the header alone. The
    // last batch is short and not padded, so the receiver has to derive the same sizes from the
    // count.
    for (uint32_t first = 0; first < techCRCFileCount; first += maxFileCountPerPacket) {
        const uint32_t count = std::min(maxFileCountPerPacket, techCRCFileCount - first);
        Bytes names(count * maxFileNameSize);
        Bytes crcs(count * 4);
        for (uint32_t i = 0; i < count; ++i) {
            const std::string &name = fileNames[first + i];
            // Each name starts at a multiple of 255 whatever its length; copying at most 254 bytes
            // keeps the name out of the slot's last byte.
            std::memcpy(names.data() + i * maxFileNameSize, name.data(), std::min(name.size(), maxFileNameSize - 1));
            writeLittleEndian32(crcs.data() + i * 4, fileCRCs[first + i]);
        }
        NetworkMessage::send(socket, names.data(), static_cast<int>(names.size()));
        NetworkMessage::send(socket, crcs.data(), static_cast<int>(crcs.size()));
    }
}

bool NetworkMessageSynchFileList::receive(Socket *socket) {
    // The old list goes first, so a failed header read leaves an empty message and not the
    // previous content.
    techCRCFileCount = 0;
    fileNames.clear();
    fileCRCs.clear();
    const NetworkMessageFields header = headerFields();
    Bytes buffer(rawSizeOf(header));
    // The read below asks for the record without its type byte. That byte is filled in here so
    // that the offsets match the header's field list, which starts with messageType.
    buffer[0] = static_cast<unsigned char>(getFixedType());
    if (!NetworkMessage::receive(socket, buffer.data() + 1, static_cast<int>(buffer.size() - 1), true)) {
        return false;
    }
    readRawFields(buffer.data(), header);
    // This count sets how much receiveEntries() reads and stores, so it is checked before that
    // call: 1500 passes, 1501 is refused. It is set to 0 before the refusal, so that the object
    // does not announce entries it never read.
    if (techCRCFileCount > maxFileCRCCount) {
        const uint32_t announced = techCRCFileCount;
        techCRCFileCount = 0;
        rejectMessage(socket, "announces " + std::to_string(announced) + " file entries, more than " +
                                  std::to_string(maxFileCRCCount));
    }
    return receiveEntries(socket);
}

bool NetworkMessageSynchFileList::receiveEntries(Socket *socket) {
    const uint32_t total = techCRCFileCount;
    // No batch length travels, so this loop must step exactly as the one in send() does. A full
    // list of 1500 entries is 60 batches, each of 25 * 255 = 6375 name bytes and 25 * 4 = 100 CRC
    // bytes.
    for (uint32_t first = 0; first < total; first += maxFileCountPerPacket) {
        const uint32_t count = std::min(maxFileCountPerPacket, total - first);
        Bytes names(count * maxFileNameSize);
        if (!NetworkMessage::receive(socket, names.data(), static_cast<int>(names.size()), true)) {
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            fileNames.push_back(receivedText(reinterpret_cast<const char *>(names.data()) + i * maxFileNameSize,
                                             maxFileNameSize - 1, maxFileNameSize));
        }
        Bytes crcs(count * 4);
        if (!NetworkMessage::receive(socket, crcs.data(), static_cast<int>(crcs.size()), true)) {
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            fileCRCs.push_back(readLittleEndian32(crcs.data() + i * 4));
        }
    }
    return true;
}

std::string NetworkMessageSynchFileList::mismatchReport(const std::string &techName,
                                                        const FileChecksumList &local) const {
    std::string report = "Techtree: [" + techName + "] Filecount local: " + std::to_string(local.size()) +
                         " remote: " + std::to_string(techCRCFileCount) + "\n";
    // An empty side gets a single line here or below, instead of one "missing" line for every file
    // of the other side.
    if (local.empty()) {
        return report + "Local player has no files.\n";
    }
    const std::size_t remoteCount = std::min<std::size_t>(techCRCFileCount, fileNames.size());
    if (remoteCount == 0) {
        return report + "Remote player has no files.\n";
    }
    FileChecksumList remote;
    for (std::size_t i = 0; i < remoteCount; ++i) {
        remote.emplace_back(fileNames[i], fileCRCs[i]);
    }
    const FileChecksumList localNamed = namedWithinTree(local, techName);
    const FileChecksumList remoteNamed = namedWithinTree(remote, techName);
    // Each pass finds only what its second list lacks, so both are needed. With a=1, b=2 local and
    // b=3, c=4 remote, the report names a as missing remotely, b as a mismatch once per side, and
    // c as missing locally.
    appendDifferences(report, "local", localNamed, remoteNamed, "missing remotely");
    appendDifferences(report, "remote", remoteNamed, localNamed, "missing locally");
    return report;
}

}}  // namespace Zorvan::Game

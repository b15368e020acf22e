#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace Shared { namespace Util {

// The program's fingerprint of data: a running CRC-32 (the reflected IEEE 802.3
// CRC of zlib and PNG) into which bytes, integers and texts are mixed, plus a
// set of files whose contents are summed on demand. Peers compare these sums,
// so the way every value enters the sum is part of the network format.
//
// Once a file is queued, getSum is the sum of the queued files only: each file
// sum is the CRC-32 of the file's name followed by its content (XML files with
// layout and comments left out), and file sums are added, so the order of the
// files never matters. Each file is read once per process; resetFolderCrcCaches
// forgets what was read.
//
// One object is filled and read by one thread at a time; the file cache behind
// getSum is shared by all threads.
class Checksum {
public:
    Checksum() = default;

    void addBytes(const void *data, std::size_t count);
    // The text's bytes, without terminator or length.
    void addString(const std::string &text);
    // The four bytes of the value, least significant first, on every host.
    void addInt(int32_t value) { addUint(static_cast<uint32_t>(value)); }
    void addInt(uint32_t value) { addUint(value); }
    void addInt(float value);
    // The eight bytes of the value, least significant first.
    void addInt64(int64_t value);

    // Queues a file for getSum; an empty path is ignored, a queued one is kept once.
    void addFile(const std::string &path);
    // Mixes the file's name and content into the running sum; false, with
    // nothing mixed in, when the file cannot be opened. A path without any
    // separator raises talvor_runtime_error.
    bool addFileToSum(const std::string &path);

    // Mixes bytes in as the content of an XML file is: without layout bytes
    // (tab, LF, CR, space) and comments. portableKernel takes the way of
    // processors without SSSE3, which gives the same bits.
    void addXmlContent(const unsigned char *data, std::size_t count, bool portableKernel = false);

    // The running sum without queued files, else the sum of the queued files
    // (a file that cannot be read counts 0).
    uint32_t getSum() const;
    // Clears the running sum first, so an object without files gives 0.
    uint32_t getFileListSum();

    const std::set<std::string> &getFileList() const { return fileList; }

private:
    void addUint(uint32_t value);

    uint32_t sum = 0;
    std::set<std::string> fileList;
};

// Forgets every file sum computed so far (after content was downloaded).
void resetFolderCrcCaches();

}}  // namespace Shared::Util

#include "util/checksum.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "platform/sdl/mutex.h"
#include "util/string_utils.h"
#include "util/system_flags.h"

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;

namespace Shared { namespace Util {

namespace {

// Slicing-by-8 tables of the reflected polynomial 0xEDB88320: tables[0] is the
// classic byte table, tables[k] advances a byte through k further zero bytes.
typedef std::array<std::array<uint32_t, 256>, 8> CrcTables;

constexpr CrcTables makeCrcTables() {
    CrcTables tables{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t r = byte;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        }
        tables[0][byte] = r;
    }
    for (size_t k = 1; k < 8; ++k) {
        for (size_t byte = 0; byte < 256; ++byte) {
            const uint32_t previous = tables[k - 1][byte];
            tables[k][byte] = (previous >> 8) ^ tables[0][previous & 0xFF];
        }
    }
    return tables;
}

constexpr CrcTables kCrcTables = makeCrcTables();

inline uint32_t crcStep(uint32_t r, unsigned char byte) { return (r >> 8) ^ kCrcTables[0][(r ^ byte) & 0xFF]; }

inline uint32_t loadLittleEndian32(const unsigned char *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Continues a CRC-32 whose outside value is sum over count bytes.
uint32_t crcUpdate(uint32_t sum, const unsigned char *p, size_t count) {
    uint32_t r = ~sum;
    for (; count >= 8; p += 8, count -= 8) {
        const uint32_t low = r ^ loadLittleEndian32(p);
        const uint32_t high = loadLittleEndian32(p + 4);
        r = kCrcTables[7][low & 0xFF] ^ kCrcTables[6][(low >> 8) & 0xFF] ^ kCrcTables[5][(low >> 16) & 0xFF] ^
            kCrcTables[4][low >> 24] ^ kCrcTables[3][high & 0xFF] ^ kCrcTables[2][(high >> 8) & 0xFF] ^
            kCrcTables[1][(high >> 16) & 0xFF] ^ kCrcTables[0][high >> 24];
    }
    for (; count > 0; ++p, --count) {
        r = crcStep(r, *p);
    }
    return ~r;
}

bool isXmlLayoutByte(unsigned char c) { return c == 9 || c == 10 || c == 13 || c == 32; }

// The sums of single files, shared by every Checksum of the process. Never
// destroyed, so that threads still summing at exit find it alive.
struct FileSumCache {
    Mutex mutex;
    std::map<std::string, uint32_t> sums;
};

FileSumCache &fileSumCache() {
    static FileSumCache *cache = new FileSumCache();
    return *cache;
}

bool systemLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

// The whole content of a regular file; false when it cannot be opened. A
// short read leaves zeros at the end, which are summed like the rest.
bool readWholeFile(const std::string &path, std::vector<unsigned char> &content) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return false;
    }
    content.assign(static_cast<size_t>(status.st_size), 0);
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t got = read(descriptor, content.data() + done, content.size() - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    close(descriptor);
    return true;
}

bool endsWith(const std::string &text, const char *ending) {
    const size_t length = strlen(ending);
    return text.size() >= length && text.compare(text.size() - length, length, ending) == 0;
}

}  // namespace

void Checksum::addBytes(const void *data, std::size_t count) {
    sum = crcUpdate(sum, static_cast<const unsigned char *>(data), count);
}

void Checksum::addString(const std::string &text) { addBytes(text.data(), text.size()); }

void Checksum::addUint(uint32_t value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    addBytes(bytes, sizeof bytes);
}

void Checksum::addInt(float value) {
    uint32_t bits;
    static_assert(sizeof bits == sizeof value, "float must have four bytes");
    memcpy(&bits, &value, sizeof bits);
    addUint(bits);
}

void Checksum::addInt64(int64_t value) {
    const uint64_t bits = static_cast<uint64_t>(value);
    addUint(static_cast<uint32_t>(bits));
    addUint(static_cast<uint32_t>(bits >> 32));
}

void Checksum::addFile(const std::string &path) {
    if (!path.empty()) {
        fileList.insert(path);
    }
}

// Layout bytes and comments do not count, so that the same XML written by
// another editor or on another system sums the same on every peer.
void Checksum::addXmlContent(const unsigned char *data, std::size_t count) {
    uint32_t r = ~sum;
    bool inComment = false;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char c = data[i];
        if (inComment) {
            inComment = !(c == '>' && i >= 3 && data[i - 1] == '-' && data[i - 2] == '-');
        } else if (c == '<' && i + 4 < count && memcmp(data + i + 1, "!--", 3) == 0) {
            inComment = true;
        } else if (!isXmlLayoutByte(c)) {
            r = crcStep(r, c);
        }
    }
    sum = ~r;
}

bool Checksum::addFileToSum(const std::string &path) {
    std::vector<unsigned char> content;
    if (!readWholeFile(path, content)) {
        return false;
    }
    addString(extractLastPathComponent(path));
    const bool isXmlFile = endsWith(path, ".xml");
    if (isXmlFile) {
        addXmlContent(content.data(), content.size());
    } else {
        addBytes(content.data(), content.size());
    }
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] buf.size() = %d, path [%s], isXMLFile = %d, cipher = %u\n",
                                 __FILE__, __FUNCTION__, __LINE__, static_cast<int>(content.size()), path.c_str(),
                                 isXmlFile, sum);
    }
    return true;
}

uint32_t Checksum::getSum() const {
    if (fileList.empty()) {
        return sum;
    }
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] fileList.size() = %d\n", __FILE__,
                                 __FUNCTION__, __LINE__, static_cast<int>(fileList.size()));
    }
    FileSumCache &cache = fileSumCache();
    uint32_t total = 0;
    for (const std::string &path : fileList) {
        // Held while the file is read: a second thread asking for the same
        // file waits for the first one's result instead of reading it again.
        MutexLocker lock(&cache.mutex, CODE_AT_LINE);
        auto found = cache.sums.find(path);
        if (found == cache.sums.end()) {
            Checksum fileSum;
            fileSum.addFileToSum(path);
            found = cache.sums.emplace(path, fileSum.sum).first;
        }
        total += found->second;
    }
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] fileList.size() = %d\n", __FILE__,
                                 __FUNCTION__, __LINE__, static_cast<int>(fileList.size()));
    }
    return total;
}

uint32_t Checksum::getFileListSum() {
    sum = 0;
    return getSum();
}

void resetFolderCrcCaches() {
    FileSumCache &cache = fileSumCache();
    MutexLocker lock(&cache.mutex, CODE_AT_LINE);
    cache.sums.clear();
}

}}  // namespace Shared::Util

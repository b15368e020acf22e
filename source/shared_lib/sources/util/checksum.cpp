#include "util/checksum.h"

#include <endian.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <memory>
#include <map>

#include "platform/sdl/mutex.h"
#include "util/string_utils.h"
#include "util/system_flags.h"

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;

namespace Shared { namespace Util {

namespace {

// Continues a CRC-32 whose outside value is sum over count bytes. zlib's
// kernel computes the same reflected 0xEDB88320 sum, several times faster
// than a table walk of our own.
uint32_t crcUpdate(uint32_t sum, const unsigned char *p, size_t count) {
    return static_cast<uint32_t>(crc32_z(sum, p, count));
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

// A read buffer kept by each thread between files, so that summing a folder
// does not fault fresh pages in for every file. Files above keptBytes get a
// buffer of their own, which bounds what a thread holds on to.
class ReadBuffer {
public:
    static const size_t keptBytes = 4 << 20;

    unsigned char *get(size_t size) {
        if (size > keptBytes) {
            large.reset(new unsigned char[size]);
            return large.get();
        }
        large.reset();
        // Never null, so that an empty file reads as one.
        if (size > capacity || kept == nullptr) {
            kept.reset(new unsigned char[size > 0 ? size : 1]);
            capacity = size;
        }
        return kept.get();
    }

    void releaseLarge() { large.reset(); }

private:
    std::unique_ptr<unsigned char[]> kept;
    size_t capacity = 0;
    std::unique_ptr<unsigned char[]> large;
};

thread_local ReadBuffer readBuffer;

// The whole content of a regular file in the thread's read buffer (valid until
// the next call); null when it cannot be opened. A short read leaves zeros at
// the end, which are summed like the rest.
const unsigned char *readWholeFile(const std::string &path, size_t &size) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return nullptr;
    }
    size = static_cast<size_t>(status.st_size);
    // Not zero-filled: the read overwrites it, and only a short read's tail is cleared.
    unsigned char *content = readBuffer.get(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(descriptor, content + done, size - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    close(descriptor);
    if (done < size) {
        std::memset(content + done, 0, size - done);
    }
    return content;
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

namespace {

// Collects the kept bytes of an XML text in a block and sums a full block at
// once, so the CRC kernel runs over long stretches instead of byte by byte.
class KeptBytes {
public:
    static const size_t chunk = 16;

    explicit KeptBytes(uint32_t sum) : sum(sum) {}

    // Keeps the bytes of the first count of a chunk of 16 whose bit in dropped is clear.
    void addChunk(const unsigned char *bytes, size_t count, unsigned dropped) {
        makeRoom();
        if (count < chunk) {
            dropped |= ~((1u << count) - 1u);
        }
        if ((dropped & 0xFFFFu) == 0) {
            std::memcpy(block + used, bytes, chunk);
            used += chunk;
            return;
        }
        addHalf(bytes, dropped & 0xFFu);
        addHalf(bytes + 8, (dropped >> 8) & 0xFFu);
    }

    void addByte(unsigned char byte) {
        makeRoom();
        block[used++] = byte;
    }

    uint32_t finish() {
        sum = crcUpdate(sum, block, used);
        used = 0;
        return sum;
    }

private:
    // Eight bytes as one little-endian word with the dropped ones taken out,
    // the highest first so that the lower positions stay where they are. A chunk
    // drops a few blanks at most, so this is a handful of word operations
    // instead of a step per byte.
    void addHalf(const unsigned char *bytes, unsigned dropped) {
        if (dropped == 0xFFu) {
            return;
        }
        uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        word = le64toh(word);
        size_t kept = 8;
        while (dropped != 0) {
            const unsigned at = 31u - static_cast<unsigned>(__builtin_clz(dropped));
            const uint64_t below = (uint64_t(1) << (8 * at)) - 1;
            word = (word & below) | ((word >> 8) & ~below);
            dropped &= ~(1u << at);
            --kept;
        }
        word = htole64(word);
        std::memcpy(block + used, &word, sizeof word);
        used += kept;
    }

    void makeRoom() {
        if (used + chunk > sizeof(block)) {
            finish();
        }
    }

    uint32_t sum;
    size_t used = 0;
    unsigned char block[16384];
};

// Whether the '<' at p opens a comment: "<!--" with at least one byte after it.
bool opensComment(const unsigned char *p, const unsigned char *end) {
    return end - p > 4 && p[1] == '!' && p[2] == '-' && p[3] == '-';
}

// The byte after the comment opened at p: after the first '>' that follows two
// '-' (the "--" of the opening counts, so "<!-->" is a whole comment), or end.
const unsigned char *afterComment(const unsigned char *p, const unsigned char *end) {
    for (const unsigned char *close = p + 4; close < end; ++close) {
        close = static_cast<const unsigned char *>(memchr(close, '>', static_cast<size_t>(end - close)));
        if (close == nullptr) {
            break;
        }
        if (close[-1] == '-' && close[-2] == '-') {
            return close + 1;
        }
    }
    return end;
}

#if defined(__SSE2__)
// Bit i set where byte i of the 16 at p is a layout byte, and where it is '<'.
void markChunk(const unsigned char *p, unsigned &layout, unsigned &opens) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(9)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(10))),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(13)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(32))));
    layout = static_cast<unsigned>(_mm_movemask_epi8(hits));
    opens = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))));
}
#else
void markChunk(const unsigned char *p, unsigned &layout, unsigned &opens) {
    layout = 0;
    opens = 0;
    for (unsigned i = 0; i < KeptBytes::chunk; ++i) {
        layout |= static_cast<unsigned>(isXmlLayoutByte(p[i])) << i;
        opens |= static_cast<unsigned>(p[i] == '<') << i;
    }
}
#endif

}  // namespace

// Layout bytes and comments do not count, so that the same XML written by
// another editor or on another system sums the same on every peer. The text is
// taken 16 bytes at a time: kept bytes are gathered into long stretches for the
// CRC kernel, and a chunk stops early only at a '<' that opens a comment.
void Checksum::addXmlContent(const unsigned char *data, std::size_t count) {
    KeptBytes kept(sum);
    const unsigned char *const end = data + count;
    const unsigned char *p = data;
    while (end - p >= static_cast<std::ptrdiff_t>(KeptBytes::chunk)) {
        unsigned layout;
        unsigned opens;
        markChunk(p, layout, opens);
        size_t stop = KeptBytes::chunk;
        for (; opens != 0; opens &= opens - 1) {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(opens));
            if (opensComment(p + at, end)) {
                stop = at;
                break;
            }
        }
        kept.addChunk(p, stop, layout);
        p = stop == KeptBytes::chunk ? p + stop : afterComment(p + stop, end);
    }
    while (p < end) {
        if (*p == '<' && opensComment(p, end)) {
            p = afterComment(p, end);
        } else {
            if (!isXmlLayoutByte(*p)) {
                kept.addByte(*p);
            }
            ++p;
        }
    }
    sum = kept.finish();
}

bool Checksum::addFileToSum(const std::string &path) {
    size_t size = 0;
    const unsigned char *content = readWholeFile(path, size);
    if (content == nullptr) {
        return false;
    }
    addString(extractLastPathComponent(path));
    const bool isXmlFile = endsWith(path, ".xml");
    if (isXmlFile) {
        addXmlContent(content, size);
    } else {
        addBytes(content, size);
    }
    readBuffer.releaseLarge();
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] buf.size() = %d, path [%s], isXMLFile = %d, cipher = %u\n",
                                 __FILE__, __FUNCTION__, __LINE__, static_cast<int>(size), path.c_str(),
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

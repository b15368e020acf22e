#include "util/checksum.h"

#include <endian.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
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
// The Packer moves the kept ones of 16 bytes to the front of 16 bytes of room.
class KeptBytes {
public:
    static const size_t chunk = 16;

    explicit KeptBytes(uint32_t sum) : sum(sum) {}

    // Keeps those of the 16 bytes whose bit in dropped is clear.
    template <class Packer>
    void addChunk(const unsigned char *bytes, unsigned dropped) {
        makeRoom();
        used += Packer::pack(bytes, dropped, block + used);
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
    void makeRoom() {
        if (used + chunk > sizeof(block)) {
            finish();
        }
    }

    uint32_t sum;
    size_t used = 0;
    unsigned char block[16384];
};

// Packs with word operations, on every processor.
struct WordPacker {
    static size_t pack(const unsigned char *bytes, unsigned dropped, unsigned char *to) {
        if (dropped == 0) {
            std::memcpy(to, bytes, KeptBytes::chunk);
            return KeptBytes::chunk;
        }
        const size_t low = packHalf(bytes, dropped & 0xFFu, to);
        return low + packHalf(bytes + 8, (dropped >> 8) & 0xFFu, to + low);
    }

    // Eight bytes as one little-endian word with the dropped ones taken out,
    // the highest first so that the lower positions stay where they are.
    static size_t packHalf(const unsigned char *bytes, unsigned dropped, unsigned char *to) {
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
        std::memcpy(to, &word, sizeof word);
        return kept;
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
#define ZORVAN_XML_SHUFFLE 1

// Where the kept ones of eight consecutive bytes come from, for every pattern
// of dropped ones (bit i for byte i): from[dropped][j] is the position of the
// j-th kept byte, kept[dropped] how many are kept.
struct PackTable {
    unsigned char from[256][8];
    unsigned char kept[256];
};

constexpr PackTable makePackTable() {
    PackTable table{};
    for (unsigned dropped = 0; dropped < 256; ++dropped) {
        unsigned kept = 0;
        for (unsigned at = 0; at < 8; ++at) {
            if ((dropped & (1u << at)) == 0) {
                table.from[dropped][kept++] = static_cast<unsigned char>(at);
            }
        }
        table.kept[dropped] = static_cast<unsigned char>(kept);
    }
    return table;
}

constexpr PackTable packTable = makePackTable();

// Packs with one byte shuffle per chunk and no branch on the pattern, which
// the word loop mispredicts on every few blanks.
struct ShufflePacker {
    __attribute__((target("ssse3"))) static size_t pack(const unsigned char *bytes, unsigned dropped,
                                                         unsigned char *to) {
        const unsigned low = dropped & 0xFFu;
        const unsigned high = (dropped >> 8) & 0xFFu;
        const __m128i lowOrder = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(packTable.from[low]));
        const __m128i highOrder = _mm_add_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(packTable.from[high])), _mm_set1_epi8(8));
        const __m128i packed = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes)),
                                                _mm_unpacklo_epi64(lowOrder, highOrder));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to), packed);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + packTable.kept[low]), _mm_unpackhi_epi64(packed, packed));
        return packTable.kept[low] + packTable.kept[high];
    }
};
#endif

// Whether the '<' at p opens a comment: "<!--" with at least one byte after it.
bool opensComment(const unsigned char *p, const unsigned char *end) {
    return end - p > 4 && p[1] == '!' && p[2] == '-' && p[3] == '-';
}

#if defined(__SSE2__)
__m128i bytesEqualAt(const unsigned char *p, char value) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), _mm_set1_epi8(value));
}

unsigned bitsOf(__m128i bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }

// Bit i set where byte i of the 16 at p is a layout byte.
unsigned layoutBytesAt(const unsigned char *p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return bitsOf(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(9)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(10))),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(13)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(32)))));
}

// Bit i set where "<!--" starts at byte i of the 16 at p; reads 19 bytes.
unsigned commentOpeningsAt(const unsigned char *p) {
    return bitsOf(_mm_and_si128(_mm_and_si128(bytesEqualAt(p, '<'), bytesEqualAt(p + 1, '!')),
                                _mm_and_si128(bytesEqualAt(p + 2, '-'), bytesEqualAt(p + 3, '-'))));
}

// Bit i set where byte i of the 16 at p is a '>' after two '-'; reads from p - 2.
unsigned commentClosingsAt(const unsigned char *p) {
    return bitsOf(_mm_and_si128(bytesEqualAt(p, '>'), _mm_and_si128(bytesEqualAt(p - 1, '-'), bytesEqualAt(p - 2, '-'))));
}
#else
unsigned layoutBytesAt(const unsigned char *p) {
    unsigned mask = 0;
    for (unsigned i = 0; i < KeptBytes::chunk; ++i) {
        mask |= static_cast<unsigned>(isXmlLayoutByte(p[i])) << i;
    }
    return mask;
}

unsigned commentOpeningsAt(const unsigned char *p) {
    unsigned mask = 0;
    for (unsigned i = 0; i < KeptBytes::chunk; ++i) {
        mask |= static_cast<unsigned>(p[i] == '<' && p[i + 1] == '!' && p[i + 2] == '-' && p[i + 3] == '-') << i;
    }
    return mask;
}

unsigned commentClosingsAt(const unsigned char *p) {
    unsigned mask = 0;
    for (unsigned i = 0; i < KeptBytes::chunk; ++i) {
        mask |= static_cast<unsigned>(p[i] == '>' && p[i - 1] == '-' && p[i - 2] == '-') << i;
    }
    return mask;
}
#endif

// The byte after the comment opened at p: after the first '>' that follows two
// '-' (the "--" of the opening counts, so "<!-->" is a whole comment), or end.
const unsigned char *afterComment(const unsigned char *p, const unsigned char *end) {
    const unsigned char *close = p + 4;
    for (; end - close >= static_cast<std::ptrdiff_t>(KeptBytes::chunk); close += KeptBytes::chunk) {
        const unsigned closings = commentClosingsAt(close);
        if (closings != 0) {
            return close + __builtin_ctz(closings) + 1;
        }
    }
    for (; close < end; ++close) {
        if (*close == '>' && close[-1] == '-' && close[-2] == '-') {
            return close + 1;
        }
    }
    return end;
}

// Layout bytes and comments do not count, so that the same XML written by
// another editor or on another system sums the same on every peer. The text is
// taken 16 bytes at a time: kept bytes are gathered into long stretches for the
// CRC kernel, and a chunk stops early only where a comment opens.
template <class Packer>
inline uint32_t reducedXmlSum(uint32_t sum, const unsigned char *data, size_t count) {
    KeptBytes kept(sum);
    const unsigned char *const end = data + count;
    const unsigned char *p = data;
    // A chunk is looked at with the four bytes after it, so that an opening at
    // its last byte is seen whole and known to be followed by one more byte.
    const std::ptrdiff_t lookedAt = static_cast<std::ptrdiff_t>(KeptBytes::chunk) + 4;
    while (end - p >= lookedAt) {
        const unsigned openings = commentOpeningsAt(p);
        if (openings == 0) {
            kept.addChunk<Packer>(p, layoutBytesAt(p));
            p += KeptBytes::chunk;
        } else {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(openings));
            kept.addChunk<Packer>(p, layoutBytesAt(p) | (~0u << at));
            p = afterComment(p + at, end);
        }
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
    return kept.finish();
}

#if defined(ZORVAN_XML_SHUFFLE)
// Everything inlined into a body compiled for SSSE3, taken only where the
// processor has it; x86-64 as such does not promise it.
__attribute__((target("ssse3"), flatten)) uint32_t shuffledXmlSum(uint32_t sum, const unsigned char *data,
                                                                    size_t count) {
    return reducedXmlSum<ShufflePacker>(sum, data, count);
}

bool canShuffle() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

}  // namespace

void Checksum::addXmlContent(const unsigned char *data, std::size_t count, bool portableKernel) {
#if defined(ZORVAN_XML_SHUFFLE)
    if (!portableKernel && canShuffle()) {
        sum = shuffledXmlSum(sum, data, count);
        return;
    }
#endif
    (void)portableKernel;
    sum = reducedXmlSum<WordPacker>(sum, data, count);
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

/*
 * Decodes the first frame of a GIF into RGB pixels, reading the file strictly forward. One
 * GifBytes is shared by all the steps, so each must consume exactly its own part before the next
 * begins: header, colour tables, skipped extensions, frame header, pixel data. CodeStream cuts the
 * pixel data into codes of varying width, FrameDecoder expands them into colour indexes, and
 * readFirstFrame places each index's colour at its pixel. Bad input ends in an exception, apart
 * from pixel data that stops early.
 */
#include "program/gif_image.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace MapEditor {

namespace {

// A frame's codes grow to 12 bits; its table holds one entry for each.
const int maxCodeBits = 12;
const int tableSize = 1 << maxCodeBits;

// The file's bytes in order; every read that the file ends before raises.
class GifBytes {
public:
    explicit GifBytes(const std::string &path) : path(path), in(path, std::ios::binary) {}

    bool isOpen() const { return in.is_open(); }

    [[noreturn]] void damaged(const std::string &what) const {
        throw talvor_runtime_error("The image " + path + " is damaged: " + what);
    }

    uint8_t byte(const char *where) {
        const int value = in.get();
        // get() returns an int, so a byte of 0xFF stays distinct from the end of the file.
        if (value == std::char_traits<char>::eof()) damaged(std::string("the file ends inside its ") + where);
        return static_cast<uint8_t>(value);
    }

    unsigned u16(const char *where) {
        // Read in a statement of its own because C++ does not fix the order in which the operands
        // of | are evaluated. Bytes 80 02 (hex) give 640.
        const unsigned low = byte(where);
        return low | static_cast<unsigned>(byte(where)) << 8;
    }

    void skip(unsigned count, const char *where) {
        for (unsigned i = 0; i < count; ++i) byte(where);
    }

    // A chain of sub-blocks up to its block of length 0.
    void skipSubBlocks(const char *where) {
        // The closing length of 0 is consumed too, so the next read starts at the following block.
        for (uint8_t length = byte(where); length != 0; length = byte(where)) skip(length, where);
    }

    const std::string &name() const { return path; }

private:
    // A reference: the caller's string must outlive this object.
    const std::string &path;
    std::ifstream in;
};

// The codes of a frame, least significant bit first, read from its chain
// of sub-blocks.
class CodeStream {
public:
    explicit CodeStream(GifBytes &bytes) : bytes(bytes) {}

    // The next code of the width, or -1 when the chain has ended.
    int next(int width) {
        // Tops up by whole bytes, crossing sub-block borders where needed. At most 11 bits are
        // left over when a byte is added, so 32 bits are ample. With width 3, the byte 0x8C gives
        // code 4, then code 1, and leaves two bits for the next call.
        while (bitCount < width) {
            if (ended) return -1;
            if (blockLeft == 0) {
                blockLeft = bytes.byte("GIF frame data");
                if (blockLeft == 0) {
                    // Remembered so that a later call does not read past the chain's closing
                    // block.
                    ended = true;
                    return -1;
                }
            }
            bits |= static_cast<uint32_t>(bytes.byte("GIF frame data")) << bitCount;
            bitCount += 8;
            --blockLeft;
        }
        const int code = static_cast<int>(bits & ((1u << width) - 1));
        bits >>= width;
        bitCount -= width;
        return code;
    }

private:
    GifBytes &bytes;
    uint32_t bits = 0;
    int bitCount = 0;
    uint8_t blockLeft = 0;
    bool ended = false;
};

// A size of 0 means no table was read, which readFirstFrame tests.
struct ColourTable {
    std::array<uint8_t, 256 * 3> rgb{};
    unsigned size = 0;

    void read(GifBytes &bytes, uint8_t flags) {
        // From 2 entries for flag bits 0 to 256 for 7, so the table fits the array whatever the
        // flags hold.
        size = 2u << (flags & 7);
        for (unsigned i = 0; i < size * 3; ++i) rgb[i] = bytes.byte("GIF colour table");
    }
};

// The rows in the order a frame stores them: in four passes when interlaced.
std::vector<uint32_t> rowOrder(uint32_t height, bool interlaced) {
    std::vector<uint32_t> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (uint32_t row = 0; row < height; ++row) rows.push_back(row);
        return rows;
    }
    // Each row comes up exactly once. A height of 10 gives 0, 8, then 4, then 2, 6, then 1, 3, 5,
    // 7, 9.
    const uint32_t starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (uint32_t row = starts[pass]; row < height; row += steps[pass]) rows.push_back(row);
    }
    return rows;
}

// Turns a frame's codes into colour indexes, each code checked against the
// table as it stands when it comes.
class FrameDecoder {
public:
    // minCodeSize must be 2 to 8, which readFirstFrame checks: clear is then at most 256 and each
    // single index fits a byte.
    FrameDecoder(GifBytes &bytes, int minCodeSize, uint64_t pixels)
        : bytes(bytes), codes(bytes), clear(1 << minCodeSize), minCodeSize(minCodeSize), pixels(pixels) {
        // Codes below clear stand for themselves; the prefix of -1 ends emit's walk.
        for (int code = 0; code < clear; ++code) {
            prefix[code] = -1;
            suffix[code] = static_cast<uint8_t>(code);
            first[code] = static_cast<uint8_t>(code);
        }
    }

    // Calls put with each index in storage order, at most pixels of them.
    template <typename Put>
    void decode(const Put &put) {
        // For a minCodeSize of 2, clear is 4, end is 5, the first free entry is 6 and codes start
        // 3 bits wide.
        const int end = clear + 1;
        int width = minCodeSize + 1;
        int next = clear + 2;
        int previous = -1;
        while (done < pixels) {
            const int code = codes.next(width);
            if (code < 0 || code == end) return;
            if (code == clear) {
                width = minCodeSize + 1;
                next = clear + 2;
                previous = -1;
                continue;
            }
            if (previous < 0) {
                // After a clear there is no previous string to extend, so the first code has to be
                // a single index.
                if (code >= clear) bytes.damaged("its GIF frame data starts with a code that stands for nothing");
                emit(code, put);
                previous = code;
                continue;
            }
            uint8_t firstIndex = 0;
            if (code < next) {
                firstIndex = first[code];
            } else if (code == next && next < tableSize) {
                // The code names the entry about to be made: the previous string followed by its
                // own first index. With previous 1 and next 6, code 6 stands for 1 1. A full table
                // makes no new entry, so the case needs next < tableSize.
                firstIndex = first[previous];
            } else {
                bytes.damaged("its GIF frame data holds a code that stands for nothing yet");
            }
            // Once the table is full it stays as it is, at 12 bits a code, until a clear.
            if (next < tableSize) {
                prefix[next] = static_cast<int16_t>(previous);
                suffix[next] = firstIndex;
                first[next] = first[previous];
                ++next;
                // Entry 7 brings next to 8, which 3 bits cannot hold, so the following code is
                // read with 4.
                if (next == (1 << width) && width < maxCodeBits) ++width;
            }
            // Has to follow the new entry, since the code may be that very entry.
            emit(code, put);
            previous = code;
        }
    }

private:
    // Every entry's prefix was made before it, so the walk ends within the
    // table's size.
    template <typename Put>
    void emit(int code, const Put &put) {
        int count = 0;
        // The prefixes lead from the string's last index back to its first, so the stack turns
        // them round. Indexes past the frame's last pixel are dropped.
        for (int at = code; at >= 0; at = prefix[at]) stack[count++] = suffix[at];
        while (count > 0 && done < pixels) {
            put(done++, stack[--count]);
        }
    }

    GifBytes &bytes;
    CodeStream codes;
    const int clear;
    const int minCodeSize;
    const uint64_t pixels;
    uint64_t done = 0;
    std::array<int16_t, tableSize> prefix{};
    std::array<uint8_t, tableSize> suffix{};
    std::array<uint8_t, tableSize> first{};
    std::array<uint8_t, tableSize> stack{};
};

}  // namespace

GifImage GifImage::readFirstFrame(const std::string &path, uint64_t maxPixels) {
    GifBytes bytes(path);
    if (!bytes.isOpen()) throw talvor_runtime_error("The image " + path + " cannot be opened");
    std::string mark(6, '\0');
    for (char &c : mark) c = static_cast<char>(bytes.byte("GIF header"));
    if (mark != "GIF87a" && mark != "GIF89a") throw talvor_runtime_error("The file " + path + " is not a GIF image");
    bytes.skip(4, "GIF header");  // the screen's size: the frame is taken at its own
    const uint8_t screenFlags = bytes.byte("GIF header");
    bytes.skip(2, "GIF header");
    ColourTable global;
    // Read even when the frame brings its own table, because its bytes stand before the blocks.
    if ((screenFlags & 0x80) != 0) global.read(bytes, screenFlags);

    for (;;) {
        const uint8_t block = bytes.byte("GIF data");
        if (block == 0x21) {
            // The extension's label, which is not part of the sub-blocks after it.
            bytes.byte("GIF extension");
            bytes.skipSubBlocks("GIF extension");
        } else if (block == 0x3B) {
            bytes.damaged("its GIF data holds no frame");
        } else if (block != 0x2C) {
            bytes.damaged("its GIF data holds a block that is none of a GIF's");
        } else {
            break;
        }
    }
    bytes.skip(4, "GIF frame");  // the frame's place on the screen
    GifImage image;
    image.width = bytes.u16("GIF frame");
    image.height = bytes.u16("GIF frame");
    const uint8_t frameFlags = bytes.byte("GIF frame");
    const uint64_t pixels = static_cast<uint64_t>(image.width) * image.height;
    // Both checks come before the pixels are allocated: maxPixels bounds the memory, and a width
    // of 0 would be divided by below.
    if (pixels == 0) bytes.damaged("its first GIF frame holds no pixels");
    if (pixels > maxPixels) {
        throw talvor_runtime_error("The image " + path + " has a first frame of " + std::to_string(image.width) +
                                   " x " + std::to_string(image.height) + " pixels, more than is imported");
    }
    ColourTable local;
    if ((frameFlags & 0x80) != 0) local.read(bytes, frameFlags);
    const ColourTable &table = (frameFlags & 0x80) != 0 ? local : global;
    if (table.size == 0) bytes.damaged("its first GIF frame has no colour table");
    const int minCodeSize = bytes.byte("GIF frame");
    if (minCodeSize < 2 || minCodeSize > 8) {
        bytes.damaged("a GIF frame's code size is " + std::to_string(minCodeSize) + ", not 2 to 8");
    }

    // Pixels the data does not reach keep the colour of index 0.
    image.rgb.resize(pixels * 3);
    // Filled first, so the decoder can stop early without further handling. A table that was read
    // has at least 2 entries, so index 0 exists.
    for (uint64_t i = 0; i < pixels; ++i) std::copy(table.rgb.begin(), table.rgb.begin() + 3, &image.rgb[i * 3]);
    const std::vector<uint32_t> rows = rowOrder(image.height, (frameFlags & 0x40) != 0);
    const uint32_t frameWidth = image.width;
    std::vector<uint8_t> &rgb = image.rgb;
    FrameDecoder(bytes, minCodeSize, pixels).decode([&](uint64_t at, uint8_t index) {
        // Storage position to picture position: in a frame 4 wide and 10 high, position 9 is
        // column 1 of the third stored row. Interlaced, that is row 4 and pixel 17.
        const uint64_t pixel = static_cast<uint64_t>(rows[at / frameWidth]) * frameWidth + at % frameWidth;
        // A frame's codes can name more colours than its table has, such as index 3 with 2
        // entries; those pixels become black.
        const uint8_t *colour = index < table.size ? &table.rgb[index * 3u] : nullptr;
        for (int channel = 0; channel < 3; ++channel) rgb[pixel * 3 + channel] = colour ? colour[channel] : 0;
    });
    return image;
}

}  // namespace MapEditor

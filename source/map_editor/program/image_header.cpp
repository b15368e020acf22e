#include "program/image_header.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace MapEditor {

namespace {

// Random reads of a file that may end anywhere.
class FileBytes {
public:
    explicit FileBytes(const std::string &path) : in(path, std::ios::binary) {}

    bool isOpen() const { return in.is_open(); }

    // The bytes at the offset, false when the file ends before their last.
    bool readAt(uint64_t offset, uint8_t *out, size_t count) {
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char *>(out), static_cast<std::streamsize>(count));
        return in.gcount() == static_cast<std::streamsize>(count);
    }

private:
    std::ifstream in;
};

uint64_t bigEndian(const uint8_t *bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

uint64_t littleEndian(const uint8_t *bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = count; i > 0; --i) value = value << 8 | bytes[i - 1];
    return value;
}

// Reads the header of one format; damaged() raises the reason it is not one.
class HeaderReader {
public:
    HeaderReader(const std::string &path, FileBytes &file) : path(path), file(file) {}

    [[noreturn]] void damaged(const std::string &what) const {
        throw talvor_runtime_error("The image " + path + " is damaged: " + what);
    }

    void need(uint64_t offset, uint8_t *out, size_t count, const char *what) {
        if (!file.readAt(offset, out, count)) damaged(std::string("the file ends inside its ") + what);
    }

    ImageHeader sized(ImageFormat format, uint64_t width, uint64_t height) const {
        if (width == 0 || height == 0) damaged("its header gives it no pixels");
        if (width > UINT32_MAX || height > UINT32_MAX) damaged("its header gives a size past any image's");
        ImageHeader header;
        header.format = format;
        header.width = static_cast<uint32_t>(width);
        header.height = static_cast<uint32_t>(height);
        header.pixels = width * height;
        return header;
    }

    ImageHeader png() {
        uint8_t chunk[16];
        need(8, chunk, sizeof(chunk), "PNG header");
        if (bigEndian(chunk, 4) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) {
            damaged("it does not begin with a PNG header");
        }
        return sized(ImageFormat::png, bigEndian(chunk + 8, 4), bigEndian(chunk + 12, 4));
    }

    // The size is in the first frame marker; segments before it are skipped.
    // Markers are read as libjpeg reads them: stray bytes, fill bytes and a
    // stuffed FF 00 are passed over, and a marker it does not know stops it.
    ImageHeader jpeg() {
        uint64_t at = 2;
        for (;;) {
            uint8_t marker[2];
            need(at, marker, 2, "JPEG markers before the image size");
            if (marker[0] != 0xFF || marker[1] == 0xFF) {
                ++at;
                continue;
            }
            at += 2;
            const uint8_t kind = marker[1];
            if (kind == 0x00 || kind == 0x01 || (kind >= 0xD0 && kind <= 0xD7)) continue;  // no length
            if (kind == 0xD8) damaged("its JPEG data starts a second time");
            if (kind == 0xD9 || kind == 0xDA) damaged("its JPEG data has no image size");
            const bool frame = kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
            const bool skipped = kind == 0xC4 || kind == 0xCC || (kind >= 0xDB && kind <= 0xDD) ||
                                 (kind >= 0xE0 && kind <= 0xEF) || kind == 0xFE;
            if (!frame && !skipped) damaged("its JPEG data holds a marker no JPEG decoder reads");
            uint8_t length[2];
            need(at, length, 2, "JPEG markers before the image size");
            const uint32_t segment = bigEndian(length, 2);
            if (segment < 2) damaged("its JPEG markers are broken");
            if (frame) {
                uint8_t size[5];
                need(at + 2, size, sizeof(size), "JPEG frame header");
                return sized(ImageFormat::jpeg, bigEndian(size + 3, 2), bigEndian(size + 1, 2));
            }
            at += segment;
        }
    }

    ImageHeader bmp() {
        uint8_t info[12];
        need(14, info, 4, "BMP header");
        if (littleEndian(info, 4) == 12) {  // the oldest header, of 16-bit sizes
            need(18, info, 4, "BMP header");
            return sized(ImageFormat::bmp, littleEndian(info, 2), littleEndian(info + 2, 2));
        }
        need(18, info, 8, "BMP header");
        const int64_t width = static_cast<int32_t>(littleEndian(info, 4));
        const int64_t height = static_cast<int32_t>(littleEndian(info + 4, 4));
        if (width < 0) damaged("its BMP header gives a negative width");
        // A negative height stores the rows from the top.
        return sized(ImageFormat::bmp, static_cast<uint64_t>(width), static_cast<uint64_t>(std::abs(height)));
    }

    // Every frame is decoded, so every frame counts: the walk goes through
    // the blocks to the end mark, or to where the file stops making sense,
    // where the decoder stops too.
    ImageHeader gif() {
        uint8_t screen[7];
        need(6, screen, sizeof(screen), "GIF header");
        uint64_t width = littleEndian(screen, 2);
        uint64_t height = littleEndian(screen + 2, 2);
        if (width == 0 || height == 0) damaged("its header gives it no pixels");
        uint64_t at = 13 + colourTableSize(screen[4]);
        uint64_t pixels = 0;
        uint8_t block = 0;
        while (file.readAt(at, &block, 1) && block != 0x3B) {
            if (block == 0x21) {
                at = afterSubBlocks(at + 2);
            } else if (block == 0x2C) {
                uint8_t frame[9];
                if (!file.readAt(at + 1, frame, sizeof(frame))) break;
                const uint64_t frameWidth = littleEndian(frame + 4, 2);
                const uint64_t frameHeight = littleEndian(frame + 6, 2);
                width = std::max(width, frameWidth);
                height = std::max(height, frameHeight);
                pixels += frameWidth * frameHeight;
                const uint64_t codeSizeAt = at + 10 + colourTableSize(frame[8]);
                uint8_t codeSize = 0;
                need(codeSizeAt, &codeSize, 1, "GIF frame");
                // The codes of a frame's pixels start one bit wider than its
                // colour indexes, which are 2 to 8 bits.
                if (codeSize < 2 || codeSize > 8) {
                    damaged("a GIF frame's code size is " + std::to_string(codeSize) + ", not 2 to 8");
                }
                at = afterSubBlocks(codeSizeAt + 1);
            } else {
                break;
            }
        }
        if (pixels == 0) damaged("its GIF data holds no frame");
        ImageHeader header = sized(ImageFormat::gif, width, height);
        header.pixels = pixels;
        return header;
    }

    // The first image of the file, the one the decoder reads.
    ImageHeader tiff(bool littleEndianFile, bool big) {
        const auto number = [&](const uint8_t *bytes, size_t count) {
            return littleEndianFile ? littleEndian(bytes, count) : bigEndian(bytes, count);
        };
        uint8_t bytes[8];
        const size_t offsetSize = big ? 8 : 4;
        need(big ? 8 : 4, bytes, offsetSize, "TIFF header");
        const uint64_t directory = number(bytes, offsetSize);
        const size_t countSize = big ? 8 : 2;
        need(directory, bytes, countSize, "TIFF directory");
        const uint64_t entries = number(bytes, countSize);
        const size_t entrySize = big ? 20 : 12;
        // libtiff takes the first of two entries of one tag and ignores the
        // rest.
        bool seenWidth = false, seenHeight = false;
        uint64_t width = 0, height = 0;
        for (uint64_t i = 0; i < entries && !(seenWidth && seenHeight); ++i) {
            uint8_t entry[20];
            need(directory + countSize + i * entrySize, entry, entrySize, "TIFF directory");
            const uint64_t tag = number(entry, 2);
            bool &seen = tag == 256 ? seenWidth : seenHeight;
            if ((tag != 256 && tag != 257) || seen) continue;
            seen = true;
            (tag == 256 ? width : height) = tiffSize(entry, number, big, tag == 256 ? "width" : "height");
        }
        return sized(ImageFormat::tiff, width, height);
    }

    // A size entry's one value, in every form libtiff takes for it: unsigned
    // or signed, of 8 to 32 bits (64 in a BigTIFF), or an offset's form. A
    // negative value, any other form or a count other than 1 it refuses.
    template <typename Number>
    uint64_t tiffSize(const uint8_t *entry, const Number &number, bool big, const char *what) const {
        const uint64_t type = number(entry + 2, 2);
        const uint64_t count = number(entry + 4, big ? 8 : 4);
        const uint8_t *value = entry + (big ? 12 : 8);
        const size_t bytes = type == 1 || type == 6 ? 1 : type == 3 || type == 8 ? 2
                           : type == 4 || type == 9 || type == 13 ? 4
                           : (type == 16 || type == 17 || type == 18) && big ? 8 : 0;
        const bool isSigned = type == 6 || type == 8 || type == 9 || type == 17;
        if (bytes == 0 || count != 1) {
            damaged(std::string("its TIFF ") + what + " is in a form TIFF decoders do not read");
        }
        const uint64_t read = number(value, bytes);
        if (isSigned && (read >> (bytes * 8 - 1) & 1) != 0) damaged(std::string("its TIFF ") + what + " is negative");
        return read;
    }

    // A TGA has no mark: its header is taken for one when its colour map,
    // image type and pixel depth are ones a TGA can have. Its colour-map
    // fields must then agree with whether it has a colour map.
    bool tga(ImageHeader &header) {
        uint8_t fields[18];
        if (!file.readAt(0, fields, sizeof(fields))) return false;
        const uint8_t mapType = fields[1], imageType = fields[2], depth = fields[16];
        const bool knownType = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                               imageType == 10 || imageType == 11;
        const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
        if (mapType > 1 || !knownType || !knownDepth) return false;
        const bool mappedPixels = imageType == 1 || imageType == 9;
        const uint8_t entryBits = fields[7];
        if (mapType == 0 && mappedPixels) damaged("its TGA header gives colour-mapped pixels and no colour map");
        if (mapType == 0 && (littleEndian(fields + 3, 4) != 0 || entryBits != 0)) {
            damaged("its TGA header gives colour-map fields but no colour map");
        }
        if (mapType == 1 && entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32) {
            damaged("its TGA colour map has entries of " + std::to_string(entryBits) + " bits, not 15, 16, 24 or 32");
        }
        header = sized(ImageFormat::tga, littleEndian(fields + 12, 2), littleEndian(fields + 14, 2));
        return true;
    }

private:
    static uint64_t colourTableSize(uint8_t flags) { return (flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0; }

    // The offset after a chain of sub-blocks (a length byte, then that many
    // bytes, up to a length of 0); the file's end when it stops inside.
    uint64_t afterSubBlocks(uint64_t at) {
        uint8_t length = 0;
        while (file.readAt(at, &length, 1) && length != 0) {
            at += 1 + static_cast<uint64_t>(length);
        }
        return at + 1;
    }

    const std::string &path;
    FileBytes &file;
};

bool startsWith(const uint8_t *bytes, const char *mark, size_t count) { return std::memcmp(bytes, mark, count) == 0; }

}  // namespace

const char *imageFormatName(ImageFormat format) {
    switch (format) {
    case ImageFormat::png:
        return "PNG";
    case ImageFormat::jpeg:
        return "JPEG";
    case ImageFormat::bmp:
        return "BMP";
    case ImageFormat::gif:
        return "GIF";
    case ImageFormat::tga:
        return "TGA";
    case ImageFormat::tiff:
        return "TIFF";
    }
    return "";
}

ImageHeader ImageHeader::read(const std::string &path) {
    FileBytes file(path);
    if (!file.isOpen()) {
        throw talvor_runtime_error("The image " + path + " cannot be opened");
    }
    HeaderReader reader(path, file);
    uint8_t mark[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    file.readAt(0, mark, sizeof(mark));
    if (startsWith(mark, "\x89PNG\r\n\x1a\n", 8)) return reader.png();
    if (startsWith(mark, "\xff\xd8", 2)) return reader.jpeg();
    if (startsWith(mark, "BM", 2)) return reader.bmp();
    if (startsWith(mark, "GIF87a", 6) || startsWith(mark, "GIF89a", 6)) return reader.gif();
    if (startsWith(mark, "II*\0", 4) || startsWith(mark, "MM\0*", 4)) return reader.tiff(mark[0] == 'I', false);
    if (startsWith(mark, "II+\0", 4) || startsWith(mark, "MM\0+", 4)) return reader.tiff(mark[0] == 'I', true);
    ImageHeader header;
    if (reader.tga(header)) return header;
    throw talvor_runtime_error("The file " + path + " is not a PNG, JPEG, BMP, GIF, TGA or TIFF image");
}

ImageHeader ImageHeader::readWithin(const std::string &path, uint32_t maxSide) {
    const ImageHeader header = read(path);
    const std::string side = std::to_string(maxSide);
    if (header.width > maxSide || header.height > maxSide) {
        throw talvor_runtime_error("The image " + path + " is " + std::to_string(header.width) + " x " +
                                   std::to_string(header.height) + " pixels: images of at most " + side +
                                   " pixels on a side are imported");
    }
    if (header.pixels > static_cast<uint64_t>(maxSide) * maxSide) {
        throw talvor_runtime_error("The image " + path + " holds " + std::to_string(header.pixels) +
                                   " pixels in its frames: images of at most " + side + " x " + side +
                                   " pixels are imported");
    }
    return header;
}

}  // namespace MapEditor

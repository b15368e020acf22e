/*
 * Decodes a TGA file into RGB rows from the top, whatever corner its pixels start from.
 * TgaImage::read first has the header recognised, then opens the file again and lets TgaReader
 * work through it in stored order: header, image id, colour map, pixels. TgaBytes supplies the
 * bytes and turns an early end of file into an error naming the image. Pixels arrive in batches,
 * one packet or a run of unpacked ones, and each batch is converted before the next replaces it.
 */
#include "program/tga_image.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "program/image_header.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace MapEditor {

namespace {

const size_t headerSize = 18;

enum class PixelKind { mapped, trueColour, grey };

// The file's bytes in order; a read that the file ends before raises.
class TgaBytes {
public:
    // Keeps a reference to the path for its messages, so the caller's string must outlive this
    // object.
    explicit TgaBytes(const std::string &path) : path(path), in(path, std::ios::binary) {}

    bool isOpen() const { return in.is_open(); }

    [[noreturn]] void damaged(const std::string &what) const {
        throw talvor_runtime_error("The image " + path + " is damaged: " + what);
    }

    void read(uint8_t *out, size_t count, const char *where) {
        in.read(reinterpret_cast<char *>(out), static_cast<std::streamsize>(count));
        // A short read is told by gcount, so a file cut anywhere raises instead of leaving part of
        // the buffer unfilled.
        if (in.gcount() != static_cast<std::streamsize>(count)) damaged(std::string("the file ends inside its ") + where);
    }

    uint8_t byte(const char *where) {
        uint8_t value = 0;
        read(&value, 1, where);
        return value;
    }

    void skip(size_t count, const char *where) {
        in.ignore(static_cast<std::streamsize>(count));
        if (in.gcount() != static_cast<std::streamsize>(count)) damaged(std::string("the file ends inside its ") + where);
    }

private:
    const std::string &path;
    std::ifstream in;
};

// The lowest byte comes first: the bytes 0x00, 0x02 give 512. At most four bytes fit the result.
unsigned littleEndian(const uint8_t *bytes, size_t count) {
    unsigned value = 0;
    for (size_t i = count; i > 0; --i) value = value << 8 | bytes[i - 1];
    return value;
}

// A colour of 2, 3 or 4 bytes as TGA stores it: 5 bits each of red, green
// and blue from the top of a 16-bit word, or blue, green, red (and alpha).
std::array<uint8_t, 3> colourOf(const uint8_t *bytes, size_t count) {
    if (count == 2) {
        const unsigned word = littleEndian(bytes, 2);
        // Repeats the top bits in the low ones so that the full range is reached: 31 gives 248 | 7
        // = 255, where a plain shift would stop at 248, and 16 gives 132.
        const auto widen = [](unsigned five) { return static_cast<uint8_t>(five << 3 | five >> 2); };
        return {widen(word >> 10 & 31), widen(word >> 5 & 31), widen(word & 31)};
    }
    // Any alpha in a fourth byte is dropped.
    return {bytes[2], bytes[1], bytes[0]};
}

class TgaReader {
public:
    explicit TgaReader(TgaBytes &file) : file(file) {}

    void read(uint64_t maxPixels, uint32_t &width, uint32_t &height, std::vector<uint8_t> &rgb) {
        uint8_t header[headerSize];
        file.read(header, headerSize, "TGA header");
        const unsigned imageType = header[2];
        // Packed types are the plain ones plus 8, so the remainder gives the kind for both: 2 and
        // 10 are true colour, 1 and 9 mapped. Other remainders count as grey.
        kind = imageType % 8 == 1 ? PixelKind::mapped : imageType % 8 == 2 ? PixelKind::trueColour : PixelKind::grey;
        packed = imageType >= 9;
        width = littleEndian(header + 12, 2);
        height = littleEndian(header + 14, 2);
        // Checked before rgb is sized, so a header claiming a huge image cannot make the decoder
        // allocate for it.
        if (static_cast<uint64_t>(width) * height > maxPixels) {
            file.damaged("it holds " + std::to_string(static_cast<uint64_t>(width) * height) +
                         " pixels, more than " + std::to_string(maxPixels));
        }
        checkDepth(header[16]);
        // Rounds up to whole bytes, so 15-bit pixels take 2 bytes. Both this and checkDepth rely
        // on kind or depth from the header, before any pixel is read.
        pixelBytes = (header[16] + 7u) / 8u;
        // The id's length is the first header byte, 0 when there is none. It must be passed over
        // to reach the colour map and pixels behind it.
        file.skip(header[0], "image id");
        if (header[1] == 1) readColourMap(littleEndian(header + 3, 2), littleEndian(header + 5, 2), header[7]);
        rgb.assign(static_cast<size_t>(width) * height * 3, 0);
        const uint8_t descriptor = header[17];
        const bool fromTheTop = (descriptor & 0x20) != 0;
        const bool fromTheRight = (descriptor & 0x10) != 0;
        const uint64_t count = static_cast<uint64_t>(width) * height;
        // Each pass yields at least one pixel and the inner loop advances stored, so this ends
        // exactly at count. An image with a zero side never enters it.
        for (uint64_t stored = 0; stored < count;) {
            const uint64_t run = nextPixels(count - stored);
            for (uint64_t i = 0; i < run; ++i, ++stored) {
                const uint64_t row = stored / width, column = stored % width;
                // Maps the stored row to one counted from the top: in a bottom-up image of height
                // 3, stored row 0 lands on row 2.
                const uint64_t y = fromTheTop ? row : height - 1 - row;
                const uint64_t x = fromTheRight ? width - 1 - column : column;
                const std::array<uint8_t, 3> colour = pixelAt(i);
                std::copy(colour.begin(), colour.end(), rgb.begin() + static_cast<std::ptrdiff_t>((y * width + x) * 3));
            }
        }
    }

private:
    void checkDepth(unsigned depth) const {
        const bool fits = kind == PixelKind::mapped       ? depth == 8 || depth == 16
                          : kind == PixelKind::trueColour ? depth == 15 || depth == 16 || depth == 24 || depth == 32
                                                          : depth == 8 || depth == 16;
        if (!fits) {
            const char *what = kind == PixelKind::mapped       ? "colour-mapped pixels of 8 or 16 bits"
                               : kind == PixelKind::trueColour ? "true-colour pixels of 15, 16, 24 or 32 bits"
                                                               : "grey pixels of 8 or 16 bits";
            file.damaged("its pixels are of " + std::to_string(depth) + " bits: a TGA holds " + what);
        }
    }

    // The entries before the first one stored are not in the file; a pixel
    // that names one is refused with those past the last.
    void readColourMap(unsigned first, unsigned length, unsigned entryBits) {
        const size_t entryBytes = (entryBits + 7u) / 8u;
        // A true-colour or grey file may still carry a colour map; its bytes are skipped, as the
        // pixels start after it.
        if (kind != PixelKind::mapped) {
            file.skip(length * entryBytes, "colour map");
            return;
        }
        firstEntry = first;
        colourMap.resize(length);
        std::array<uint8_t, 4> entry{};
        for (std::array<uint8_t, 3> &colour : colourMap) {
            file.read(entry.data(), entryBytes, "colour map");
            colour = colourOf(entry.data(), entryBytes);
        }
    }

    // Reads the next packet, or the rest of an unpacked image in rows, and
    // returns how many pixels it gives (at most left).
    uint64_t nextPixels(uint64_t left) {
        if (!packed) {
            // Batches of up to 4096 pixels keep the buffer small; they need not match the image's
            // rows.
            const uint64_t rowPixels = std::min<uint64_t>(left, 4096);
            pixels.resize(static_cast<size_t>(rowPixels * pixelBytes));
            file.read(pixels.data(), pixels.size(), "pixel data");
            repeated = false;
            return rowPixels;
        }
        const uint8_t packet = file.byte("pixel data");
        // The low seven bits hold the count less one and the top bit marks a repeat: 0x83 is one
        // stored pixel used four times, 0x03 four stored pixels. With 2 pixels left, 0x03 gives
        // two and the other two are skipped, so a file ending inside them still raises.
        const uint64_t count = std::min<uint64_t>((packet & 0x7f) + 1u, left);
        repeated = (packet & 0x80) != 0;
        pixels.resize(static_cast<size_t>((repeated ? 1 : count) * pixelBytes));
        file.read(pixels.data(), pixels.size(), "pixel data");
        // A packet that runs past the last pixel gives its first ones.
        if (!repeated && count < (packet & 0x7f) + 1u) file.skip(((packet & 0x7f) + 1u - count) * pixelBytes, "pixel data");
        return count;
    }

    // The index counts within the batch nextPixels read last, not within the image. For a repeated
    // pixel it is ignored, since the buffer holds just one.
    std::array<uint8_t, 3> pixelAt(uint64_t index) const {
        const uint8_t *bytes = pixels.data() + (repeated ? 0 : index * pixelBytes);
        switch (kind) {
        case PixelKind::mapped: {
            const unsigned entry = littleEndian(bytes, pixelBytes);
            // With 4 entries from 16, pixel value 17 takes colourMap[1], while 15 and 20 are
            // refused. The lower bound is tested first because the unsigned subtraction would
            // wrap. A mapped image without a colour map has no entries, so its first pixel raises.
            if (entry < firstEntry || entry - firstEntry >= colourMap.size()) {
                file.damaged("a pixel names colour " + std::to_string(entry) + ", which its colour map of " +
                             std::to_string(colourMap.size()) + " entries from " + std::to_string(firstEntry) +
                             " does not hold");
            }
            return colourMap[entry - firstEntry];
        }
        case PixelKind::trueColour:
            return colourOf(bytes, pixelBytes);
        case PixelKind::grey:
            break;
        }
        // Of a 16-bit grey pixel only the first byte is used.
        return {bytes[0], bytes[0], bytes[0]};
    }

    // Not owned: the file must outlive the reader, and its position moves with every batch.
    TgaBytes &file;
    PixelKind kind = PixelKind::grey;
    bool packed = false;
    size_t pixelBytes = 1;
    unsigned firstEntry = 0;
    std::vector<std::array<uint8_t, 3>> colourMap;
    // The pixels of the packet read last: one when it repeats its pixel.
    std::vector<uint8_t> pixels;
    bool repeated = false;
};

}  // namespace

TgaImage TgaImage::read(const std::string &path, uint64_t maxPixels) {
    // The header is the one the import's check took for a TGA's.
    if (ImageHeader::read(path).format != ImageFormat::tga) {
        throw talvor_runtime_error("The file " + path + " is not a TGA image");
    }
    // A fresh stream, so reading starts again at the header's first byte.
    TgaBytes file(path);
    if (!file.isOpen()) throw talvor_runtime_error("The image " + path + " cannot be opened");
    TgaImage image;
    // Fills a local image, so when decoding throws the caller gets no half-filled picture.
    TgaReader(file).read(maxPixels, image.width, image.height, image.rgb);
    return image;
}

}  // namespace MapEditor

/*
 * Parses, checks and writes the fixed-size TGA header, and converts pixels between the file's
 * blue-green-red order and the program's layouts. A reader parses and checks the header, uses its
 * byte bounds to judge the data, and passes both to decodeTgaPixels with a destination already
 * sized for the whole image. For writing, header and rows both take their pixel size from
 * tgaFileComponentsFor, so they agree.
 */
#include "graphics/tga_codec.h"

#include <algorithm>
#include <cstring>

#include "graphics/graphics_error.h"
#include "graphics/pixel_conversion.h"
#include "util/byte_order.h"

using Shared::Util::PlatformByteOrder;

namespace Shared { namespace Graphics {

namespace {

const uint8_t typeTrueColour = 2;
const uint8_t typeGrey = 3;
const uint8_t typeRunLengthTrueColour = 10;
const uint8_t typeRunLengthGrey = 11;
// One run-length packet covers at most this many pixels.
const uint64_t maxPacketPixels = 128;

// Copied with memcpy because a field can lie at an odd offset, such as 5, where a direct 16-bit
// read could be misaligned.
uint16_t fieldAt(const uint8_t *data, size_t offset) {
    uint16_t value;
    std::memcpy(&value, data + offset, sizeof(value));
    return PlatformByteOrder::fromCommonEndian(value);
}

void putField(uint8_t *data, size_t offset, uint16_t value) {
    value = PlatformByteOrder::toCommonEndian(value);
    std::memcpy(data + offset, &value, sizeof(value));
}

PixelColour decodePixel(const uint8_t *pixel, int fileComponents) {
    if (fileComponents == 1) {
        return colourFromGrey(pixel[0], 255);
    }
    return colourFromBgr(pixel[0], pixel[1], pixel[2], fileComponents == 4 ? pixel[3] : 255);
}

}  // namespace

TgaHeader TgaHeader::parse(const uint8_t (&data)[bytes]) {
    TgaHeader header;
    header.idLength = data[0];
    header.colourMapType = data[1];
    header.imageType = data[2];
    header.colourMapLength = fieldAt(data, 5);
    header.colourMapEntryBits = data[7];
    header.width = fieldAt(data, 12);
    header.height = fieldAt(data, 14);
    header.bitsPerPixel = data[16];
    return header;
}

// Has to pass before the pixels are decoded: it limits them to 1, 3 or 4 whole bytes, the sizes
// decodePixel tells apart.
void TgaHeader::check(const std::string &path) const {
    // An id field would lie between the header and the colour map, and readTgaHeader skips only
    // the map.
    if (idLength != 0) {
        throwGraphicsError(false, "%s: id field is not 0", path.c_str());
    }
    if (imageType != typeTrueColour && imageType != typeGrey && imageType != typeRunLengthTrueColour &&
        imageType != typeRunLengthGrey) {
        throwGraphicsError(false, "%s: only uncompressed BW and RGB targa images are supported", path.c_str());
    }
    if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) {
        throwGraphicsError(false, "%s: only 8, 24 and 32 bit targa images are supported", path.c_str());
    }
}

// Entry bits are rounded up to whole bytes: 256 entries of 15 bits take 256 * ((15 + 7) / 8) = 512
// bytes.
uint64_t TgaHeader::colourMapBytes() const {
    return colourMapType == 0 ? 0 : static_cast<uint64_t>(colourMapLength) * ((colourMapEntryBits + 7) / 8);
}

// For run-length data this assumes full packets of one repeated value: 300 pixels of 3 bytes need
// (300 + 127) / 128 = 3 packets of 4 bytes, so 12 bytes.
uint64_t TgaHeader::minimumDataBytes() const {
    // Widened before multiplying, since 65535 * 65535 does not fit a 32-bit int.
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (!isRunLength()) {
        return pixels * fileComponents();
    }
    // Every packet is a count byte and at least one pixel value.
    return (pixels + maxPacketPixels - 1) / maxPacketPixels * (1 + fileComponents());
}

uint64_t TgaHeader::maximumDataBytes() const {
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (!isRunLength()) {
        return pixels * fileComponents();
    }
    // Worst case: one count byte for every pixel.
    return pixels * (1 + fileComponents());
}

// Fields not set below stay 0, so there is no id field and no colour map. Width and height are
// stored in 16 bits, so values up to 65535 survive unchanged.
void TgaHeader::write(int width, int height, int components, uint8_t (&data)[bytes]) {
    std::memset(data, 0, bytes);
    const int fileComponents = tgaFileComponentsFor(components);
    data[2] = fileComponents == 1 ? typeGrey : typeTrueColour;
    putField(data, 12, static_cast<uint16_t>(width));
    putField(data, 14, static_cast<uint16_t>(height));
    data[16] = static_cast<uint8_t>(8 * fileComponents);
    data[17] = fileComponents == 4 ? 8 : 0;
}

// Returns false when the data ends before the last pixel; the pixels decoded up to then are
// already in the destination.
bool decodeTgaPixels(const TgaHeader &header, const uint8_t *data, size_t size, uint8_t *destination,
                     int destinationComponents) {
    const int fileComponents = header.fileComponents();
    const uint64_t pixelCount = static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height);
    size_t position = 0;
    uint64_t done = 0;
    while (done < pixelCount) {
        // An uncompressed image is one run of all its pixels.
        uint64_t run = pixelCount - done;
        bool repeated = false;
        if (header.isRunLength()) {
            if (position >= size) {
                return false;
            }
            const uint8_t packet = data[position++];
            // The low seven bits hold the length minus one and the top bit marks a repeat: 0x83 is
            // one value used 4 times, 0x03 is 4 separate pixels. The cap stops a last packet from
            // writing past the image.
            run = std::min<uint64_t>((packet & 0x7f) + 1, pixelCount - done);
            repeated = (packet & 0x80) != 0;
        }
        const uint64_t valueBytes = (repeated ? 1 : run) * fileComponents;
        // position is never above size here, so the subtraction cannot wrap round.
        if (size - position < valueBytes) {
            return false;
        }
        if (repeated) {
            const PixelColour colour = decodePixel(data + position, fileComponents);
            for (uint64_t i = 0; i < run; ++i) {
                storePixel(colour, destination + (done + i) * destinationComponents, destinationComponents);
            }
        } else {
            convertBgrPixels(data + position, fileComponents, destination + done * destinationComponents,
                             destinationComponents, static_cast<size_t>(run));
        }
        position += valueBytes;
        done += run;
    }
    return true;
}

// Two components, grey and alpha, are widened to four, as makeTgaRow writes them.
int tgaFileComponentsFor(int components) { return components == 1 ? 1 : components == 3 ? 3 : 4; }

// out must hold width times the file's component count, which can be more than the source row
// takes.
void makeTgaRow(const uint8_t *source, int sourceComponents, uint8_t *out, int width) {
    const int fileComponents = tgaFileComponentsFor(sourceComponents);
    for (int x = 0; x < width; ++x) {
        const uint8_t *pixel = source + static_cast<size_t>(x) * sourceComponents;
        uint8_t *written = out + static_cast<size_t>(x) * fileComponents;
        if (sourceComponents == 1) {
            written[0] = pixel[0];
        } else if (sourceComponents == 2) {
            // Grey is repeated for the three colours: 200 with alpha 50 becomes 200, 200, 200, 50.
            written[0] = written[1] = written[2] = pixel[0];
            written[3] = pixel[1];
        } else {
            written[0] = pixel[2];
            written[1] = pixel[1];
            written[2] = pixel[0];
            if (fileComponents == 4) {
                written[3] = pixel[3];
            }
        }
    }
}

}}  // namespace Shared::Graphics

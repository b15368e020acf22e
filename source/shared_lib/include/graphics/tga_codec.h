#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Shared { namespace Graphics {

// The program's own codec for TGA files without image id: an 18-byte header,
// an optional colour map (skipped), then grey bytes (8 bits per pixel) or
// blue, green, red (and alpha at 32 bits) per pixel, bottom row first. The
// pixels are stored raw (image types 2 and 3) or run-length encoded (10 and
// 11). Header fields are little-endian.
struct TgaHeader {
    static constexpr size_t bytes = 18;

    uint8_t idLength;
    uint8_t colourMapType;
    uint8_t imageType;
    uint16_t colourMapLength;
    uint8_t colourMapEntryBits;
    int width;
    int height;
    uint8_t bitsPerPixel;

    static TgaHeader parse(const uint8_t (&data)[bytes]);
    // Raises path ": id field is not 0", path ": only uncompressed BW and RGB
    // targa images are supported" or path ": only 8, 24 and 32 bit targa
    // images are supported" (no stack trace).
    void check(const std::string &path) const;

    int fileComponents() const { return bitsPerPixel / 8; }
    bool isRunLength() const { return imageType >= 8; }
    // Bytes of the colour map between the header and the pixels.
    uint64_t colourMapBytes() const;
    // The fewest and the most pixel-data bytes an image of this header can have
    // (equal for raw images).
    uint64_t minimumDataBytes() const;
    uint64_t maximumDataBytes() const;

    // The header of a raw file of this size: grey for 1 component, 24-bit
    // colour for 3, 32-bit colour with alpha for 2 and 4.
    static void write(int width, int height, int components, uint8_t (&data)[bytes]);
};

// Decodes the pixel data that follows the colour map into width x height
// pixels of the given count. False when the data ends before the last pixel.
bool decodeTgaPixels(const TgaHeader &header, const uint8_t *data, size_t size, uint8_t *destination,
                     int destinationComponents);

// One row of width pixels of 1 to 4 components in the file layout that
// TgaHeader::write gives for that count.
void makeTgaRow(const uint8_t *source, int sourceComponents, uint8_t *out, int width);
int tgaFileComponentsFor(int components);

}}  // namespace Shared::Graphics

/*
 * Translates between the bitmap header and blue-first rows of a file and the pixel rows of a
 * pixmap. On reading, parse takes the fields unjudged, check refuses other formats, and
 * pixelOffset and bmpDataFits tell where the pixels start and whether enough bytes follow. Header
 * sizes and row reads share bmpRowBytes, so both count the same padding.
 */
#include "graphics/bmp_codec.h"

#include <cstring>

#include "graphics/graphics_error.h"
#include "graphics/pixel_conversion.h"
#include "util/byte_order.h"

using Shared::Util::PlatformByteOrder;

namespace Shared { namespace Graphics {

namespace {

// Copied with memcpy because offsets such as 10 or 18 need not be aligned for T.
template <typename T>
T fieldAt(const uint8_t *data, size_t offset) {
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return PlatformByteOrder::fromCommonEndian(value);
}

template <typename T>
void putField(uint8_t *data, size_t offset, T value) {
    value = PlatformByteOrder::toCommonEndian(value);
    std::memcpy(data + offset, &value, sizeof(T));
}

}  // namespace

BmpHeader BmpHeader::parse(const uint8_t (&data)[bytes]) {
    BmpHeader header;
    header.signature[0] = static_cast<char>(data[0]);
    header.signature[1] = static_cast<char>(data[1]);
    header.dataOffset = fieldAt<uint32_t>(data, 10);
    header.width = fieldAt<int32_t>(data, 18);
    header.height = fieldAt<int32_t>(data, 22);
    header.bitsPerPixel = fieldAt<uint16_t>(data, 28);
    return header;
}

void BmpHeader::check(const std::string &path) const {
    if (signature[0] != 'B' || signature[1] != 'M') {
        throwGraphicsError(false, "%s is not a bitmap", path.c_str());
    }
    if (bitsPerPixel != 24) {
        throwGraphicsError(false, "%s is not a 24 bit bitmap", path.c_str());
    }
}

// An offset pointing into the header, such as 0, is raised to the header size. The reader
// subtracts that size, and the unsigned difference would otherwise wrap around.
uint32_t BmpHeader::pixelOffset() const {
    return dataOffset < bytes ? static_cast<uint32_t>(bytes) : dataOffset;
}

void BmpHeader::write(int width, int height, uint8_t (&data)[bytes]) {
    std::memset(data, 0, bytes);
    data[0] = 'B';
    data[1] = 'M';
    const int64_t fileSize = static_cast<int64_t>(bytes) + bmpRowBytes(width) * height;
    putField<uint32_t>(data, 2, static_cast<uint32_t>(fileSize));
    putField<uint32_t>(data, 10, static_cast<uint32_t>(bytes));
    putField<uint32_t>(data, 14, 40);
    putField<int32_t>(data, 18, width);
    putField<int32_t>(data, 22, height);
    putField<uint16_t>(data, 26, 1);
    putField<uint16_t>(data, 28, 24);
}

// Rounds up to a multiple of four: width 2 gives (6 + 3) / 4 * 4 = 8, width 4 gives 15 / 4 * 4 =
// 12, unpadded.
int64_t bmpRowBytes(int64_t width) { return (3 * width + 3) / 4 * 4; }

// Width and height must be above zero, or this divides by zero or wraps height - 1. The last row
// counts unpadded: 2 by 3 needs 6 + 2 * 8 = 22 bytes.
bool bmpDataFits(int32_t width, int32_t height, uint64_t available) {
    const uint64_t lastRow = 3 * static_cast<uint64_t>(width);
    // Divided, not multiplied: the product of two header fields may not fit.
    return available >= lastRow &&
           (available - lastRow) / static_cast<uint64_t>(bmpRowBytes(width)) >= static_cast<uint64_t>(height) - 1;
}

void convertBgrRow(const uint8_t *bgr, uint8_t *destination, int destinationComponents, int width) {
    convertBgrPixels(bgr, 3, destination, destinationComponents, static_cast<size_t>(width));
}

void makeBgrRow(const uint8_t *source, int sourceComponents, uint8_t *bgr, int width) {
    for (int x = 0; x < width; ++x) {
        const uint8_t *pixel = source + static_cast<size_t>(x) * sourceComponents;
        uint8_t *out = bgr + 3 * static_cast<size_t>(x);
        // With one or two components the first is used as grey and a second is dropped.
        if (sourceComponents < 3) {
            out[0] = out[1] = out[2] = pixel[0];
        } else {
            out[0] = pixel[2];
            out[1] = pixel[1];
            out[2] = pixel[0];
        }
    }
}

}}  // namespace Shared::Graphics

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Shared { namespace Graphics {

// The program's own codec for uncompressed 24-bit BMP files: a 14-byte file
// header, a 40-byte information header (later, longer versions are read too,
// their extra fields ignored), then rows of blue, green, red triplets, bottom
// row first, each padded to a multiple of four bytes. Header fields are
// little-endian.
struct BmpHeader {
    static constexpr size_t bytes = 54;

    char signature[2];
    uint32_t dataOffset;
    int32_t width;
    int32_t height;
    uint16_t bitsPerPixel;

    static BmpHeader parse(const uint8_t (&data)[bytes]);
    // Raises path " is not a bitmap" or path " is not a 24 bit bitmap" (no
    // stack trace).
    void check(const std::string &path) const;
    // Where the rows start: the header's offset, but never inside the headers.
    uint32_t pixelOffset() const;

    // Both headers of a 24-bit file of this size.
    static void write(int width, int height, uint8_t (&data)[bytes]);
};

// 3 x width rounded up to a multiple of 4, in 64 bits.
int64_t bmpRowBytes(int64_t width);
// Whether available bytes hold the rows of an image of positive sizes (the
// last row's padding may be missing).
bool bmpDataFits(int32_t width, int32_t height, uint64_t available);

// One file row of width triplets into width pixels of the given count.
void convertBgrRow(const uint8_t *bgr, uint8_t *destination, int destinationComponents, int width);
// One row of width pixels of 1 to 4 components into triplets (grey becomes
// three equal bytes, alpha is dropped); the padding is left to the caller.
void makeBgrRow(const uint8_t *source, int sourceComponents, uint8_t *bgr, int width);

}}  // namespace Shared::Graphics

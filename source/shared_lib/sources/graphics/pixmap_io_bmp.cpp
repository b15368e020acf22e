/*
 * Reads and writes BMP files with three bytes per pixel, blue first, in rows padded to a multiple
 * of four. For reading, openRead parses the header and leaves the file at the first pixel,
 * requirePixelData checks that the rows are present, and read converts them one by one. For
 * writing, openWrite stores the sizes and the header, and write appends the rows through one
 * reused buffer. Rows keep their order in both directions, so pixmap row 0 is the first in the
 * file.
 */
#include "graphics/pixmap_io_bmp.h"

#include <vector>

#include "graphics/bmp_codec.h"
#include "graphics/graphics_error.h"

namespace Shared { namespace Graphics {

namespace {

// readNumber tells which step failed: 1 file header, 2 info header, 3 skip to the pixels, 4 check
// of the pixel data, 5 a row.
[[noreturn]] void throwShortRead(size_t bytesRead, int readNumber) {
    throwGraphicsError(true, "fread returned wrong size = %zu on line: %d.", bytesRead, readNumber);
}

}  // namespace

void PixmapIoBmp::openRead(const std::string &newPath) {
    path = newPath;
    if (!file.openForReading(newPath)) {
        throwGraphicsError(false, "Can't open BMP file: %s", newPath.c_str());
    }
    uint8_t data[BmpHeader::bytes];
    const size_t fileHeaderRead = file.read(data, 14);
    if (fileHeaderRead != 14) {
        throwShortRead(fileHeaderRead, 1);
    }
    const size_t infoHeaderRead = file.read(data + 14, BmpHeader::bytes - 14);
    if (infoHeaderRead != BmpHeader::bytes - 14) {
        throwShortRead(infoHeaderRead, 2);
    }
    const BmpHeader header = BmpHeader::parse(data);
    header.check(newPath);
    // The header bytes are already consumed, so only the gap up to the pixels is skipped.
    if (!file.skip(header.pixelOffset() - BmpHeader::bytes)) {
        throwShortRead(0, 3);
    }
    width = header.width;
    height = header.height;
    components = 3;
}

void PixmapIoBmp::requirePixelData() {
    if (width <= 0 || height <= 0) {
        throwGraphicsError(true, "Invalid bitmap size for [%s], w = %d, h = %d", path.c_str(), width, height);
    }
    if (!bmpDataFits(width, height, file.remainingBytes())) {
        throwShortRead(static_cast<size_t>(file.remainingBytes()), 4);
    }
}

void PixmapIoBmp::read(uint8_t *pixels, int destinationComponents) {
    // The whole image must be there before anything is allocated for it.
    requirePixelData();
    // A width of 5 needs 15 bytes of pixels, 16 with padding.
    const size_t rowBytes = static_cast<size_t>(bmpRowBytes(width));
    std::vector<uint8_t> row(rowBytes);
    const size_t pixelRowBytes = static_cast<size_t>(width) * destinationComponents;
    for (int y = 0; y < height; ++y) {
        // The last row's padding may be missing.
        const size_t wanted = y + 1 < height ? rowBytes : 3 * static_cast<size_t>(width);
        const size_t rowRead = file.read(row.data(), wanted);
        if (rowRead != wanted) {
            throwShortRead(rowRead, 5);
        }
        convertBgrRow(row.data(), pixels + y * pixelRowBytes, destinationComponents, width);
    }
}

void PixmapIoBmp::read(uint8_t *pixels) { read(pixels, 3); }

void PixmapIoBmp::openWrite(const std::string &newPath, int newWidth, int newHeight, int newComponents) {
    setWriteSizes(newPath, newWidth, newHeight, newComponents);
    if (!file.openForWriting(newPath)) {
        throwGraphicsError(true, "Can't open BMP file for writing: %s", newPath.c_str());
    }
    uint8_t header[BmpHeader::bytes];
    // The component count is not passed on, as the length of a file row depends on the width
    // alone.
    BmpHeader::write(width, height, header);
    file.write(header, sizeof(header));
}

void PixmapIoBmp::write(const uint8_t *pixels) {
    requireWritable(pixels);
    // Zero padding to the next multiple of four stays at the row's end.
    std::vector<uint8_t> row(static_cast<size_t>(bmpRowBytes(width)), 0);
    // Steps through the pixmap's unpadded rows, whose length differs from that of the padded file
    // row.
    const size_t pixelRowBytes = static_cast<size_t>(width) * components;
    for (int y = 0; y < height; ++y) {
        makeBgrRow(pixels + y * pixelRowBytes, components, row.data(), width);
        file.write(row.data(), row.size());
    }
}

}}  // namespace Shared::Graphics

/*
 * Reads and writes TGA files in two steps each, an open step for the header and a second step for
 * the pixels. openRead keeps the raw header bytes, and read parses them again to decode what
 * follows, so read depends on an openRead that succeeded. Failures on the reading side pass
 * through one wrapper that gives them a common message form, while the writing side throws
 * directly.
 */
#include "graphics/pixmap_io_tga.h"

#include <vector>

#include "graphics/graphics_error.h"
#include "graphics/tga_codec.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Shared { namespace Graphics {

namespace {

const char *const codecUnit = "pixmap_io_tga.cpp";

// Every reading failure is reported in one form, the caught message inside.
template <typename Operation>
void wrapReadErrors(int programErrorLine, int otherErrorLine, Operation operation) {
    // The two numbers passed in tell the failures apart in the message: openRead uses 1 and 2,
    // read uses 3 and 4, the first of each pair for a talvor_runtime_error and the second for
    // other standard exceptions.
    try {
        operation();
    } catch (const talvor_runtime_error &error) {
        throwGraphicsError(error.wantStackTrace(), "Error in [%s] on line: %d msg: %s\n", codecUnit, programErrorLine,
                           error.what());
    } catch (const std::exception &error) {
        throwGraphicsError(true, "Error in [%s] on line: %d msg: %s\n", codecUnit, otherErrorLine, error.what());
    }
}

}  // namespace

void PixmapIoTga::openRead(const std::string &newPath) {
    wrapReadErrors(1, 2, [&] { openReadUnwrapped(newPath); });
}

void PixmapIoTga::read(uint8_t *pixels, int destinationComponents) {
    wrapReadErrors(3, 4, [&] { readUnwrapped(pixels, destinationComponents); });
}

// Asks for the component count that openRead took from the file.
void PixmapIoTga::read(uint8_t *pixels) { read(pixels, components); }

void PixmapIoTga::openReadUnwrapped(const std::string &newPath) {
    path = newPath;
    if (!file.openForReading(newPath)) {
        throwGraphicsError(false, "Can't open TGA file: %s", newPath.c_str());
    }
    const size_t headerRead = file.read(headerBytes, sizeof(headerBytes));
    if (headerRead != sizeof(headerBytes)) {
        throwGraphicsError(true, "fread returned wrong size = %zu on line: %d.", headerRead, 1);
    }
    const TgaHeader header = TgaHeader::parse(headerBytes);
    header.check(newPath);
    // The colour map lies between the header and the pixels, so it has to be passed over here for
    // read to start at the first pixel byte.
    if (!file.skip(header.colourMapBytes())) {
        throwGraphicsError(true, "fread returned wrong size = %zu on line: %d.", static_cast<size_t>(0), 2);
    }
    // The sizes are set only after the skip has succeeded, so a failure there leaves the earlier
    // ones in place; path has already changed by then.
    width = header.width;
    height = header.height;
    components = header.fileComponents();
}

void PixmapIoTga::readUnwrapped(uint8_t *pixels, int destinationComponents) {
    const TgaHeader header = TgaHeader::parse(headerBytes);
    // Never more than the file holds: a header cannot make this allocate more.
    const uint64_t available = file.remainingBytes();
    // The header gives only an upper limit, so a shorter file is not yet an error: with a limit of
    // 5000 bytes and 3000 left, 3000 are read and decodeTgaPixels decides whether they are enough.
    const uint64_t wanted = header.maximumDataBytes() < available ? header.maximumDataBytes() : available;
    std::vector<uint8_t> data(static_cast<size_t>(wanted));
    const size_t dataRead = file.read(data.data(), data.size());
    if (dataRead != data.size() ||
        !decodeTgaPixels(header, data.data(), data.size(), pixels, destinationComponents)) {
        throwGraphicsError(true, "fread returned wrong size = %zu on line: %d.", dataRead, 3);
    }
}

void PixmapIoTga::openWrite(const std::string &newPath, int newWidth, int newHeight, int newComponents) {
    // The header stores each side in 16 bits, so 65535 still fits and 65536 is refused. The test
    // comes before the file is opened, so a refused size does not touch it.
    if (newWidth > 0xffff || newHeight > 0xffff) {
        throwGraphicsError(true, "Cannot write [%s]: a targa image is at most 65535 x 65535", newPath.c_str());
    }
    setWriteSizes(newPath, newWidth, newHeight, newComponents);
    if (!file.openForWriting(newPath)) {
        throwGraphicsError(false, "Can't open TGA file: %s", newPath.c_str());
    }
    uint8_t header[TgaHeader::bytes];
    TgaHeader::write(width, height, components, header);
    file.write(header, sizeof(header));
}

void PixmapIoTga::write(const uint8_t *pixels) {
    requireWritable(pixels);
    // One buffer serves all rows. Its size follows the component count used in the file, which
    // need not be that of the pixmap.
    std::vector<uint8_t> row(static_cast<size_t>(width) * tgaFileComponentsFor(components));
    const size_t pixelRowBytes = static_cast<size_t>(width) * components;
    // Rows go out in the pixmap's own order, without the reversal that PNG needs.
    for (int y = 0; y < height; ++y) {
        makeTgaRow(pixels + y * pixelRowBytes, components, row.data(), width);
        file.write(row.data(), row.size());
    }
}

}}  // namespace Shared::Graphics

#include "graphics/bmp_reader.h"

#include <cstring>

#include "graphics/bmp_codec.h"
#include "graphics/graphics_error.h"
#include "graphics/image_stream.h"

namespace Shared { namespace Graphics {

BMPReader::BMPReader() : FileReader<Pixmap2D>(getExtensions()) {}

const std::vector<std::string> &BMPReader::getExtensions() {
    static const std::vector<std::string> extensions{"bmp"};
    return extensions;
}

Pixmap2D *BMPReader::read(std::istream &in, const std::string &path, Pixmap2D *target) const {
    refuseInHeadlessMode();
    uint8_t data[BmpHeader::bytes];
    std::memset(data, 0, sizeof(data));
    const bool headerComplete = readStreamBytes(in, data, sizeof(data));
    const BmpHeader header = BmpHeader::parse(data);
    // A bitmap cut inside its header is a short file, not a file of another kind.
    if (!headerComplete && header.signature[0] == 'B' && header.signature[1] == 'M') {
        return nullptr;
    }
    header.check(path);
    if (!skipStreamBytes(in, header.pixelOffset() - BmpHeader::bytes)) {
        return nullptr;
    }
    // The sizes are tested against the bytes that are there before anything is
    // allocated (sizes the pixmap refuses pass on to its own message).
    if (header.width > 0 && header.height > 0 &&
        !bmpDataFits(header.width, header.height, remainingStreamBytes(in))) {
        return nullptr;
    }
    const int components = target->getComponents() == -1 ? 3 : target->getComponents();
    target->init(header.width, header.height, components);
    const size_t rowBytes = static_cast<size_t>(bmpRowBytes(header.width));
    const size_t pixelBytes = 3 * static_cast<size_t>(header.width);
    std::vector<uint8_t> row(rowBytes);
    uint8_t *pixels = target->getPixels();
    for (int y = 0; y < header.height; ++y) {
        // The last row's padding may be missing.
        const size_t wanted = y + 1 < header.height ? rowBytes : pixelBytes;
        if (!readStreamBytes(in, row.data(), wanted)) {
            return nullptr;
        }
        convertBgrRow(row.data(), pixels + static_cast<size_t>(y) * header.width * components, components,
                      header.width);
    }
    return target;
}

}}  // namespace Shared::Graphics

/*
 * Reads TGA images from a stream into a 2D pixmap and offers its header and data steps to other
 * readers. The stream position ties the steps together: the header step ends at the first pixel
 * byte, so the data must be read right after it. Uncompressed pixels that match the target's
 * component count go straight into the pixmap, others through a buffer. An unreadable or
 * unsupported header throws, while incomplete pixel data gives false or null.
 */
#include "graphics/tga_reader.h"

#include <algorithm>

#include "graphics/graphics_error.h"
#include "graphics/image_stream.h"
#include "graphics/pixel_conversion.h"

namespace Shared { namespace Graphics {

TGAReader::TGAReader() : FileReader<Pixmap2D>(getExtensions()) {}

const std::vector<std::string> &TGAReader::getExtensions() {
    static const std::vector<std::string> extensions{"tga"};
    return extensions;
}

bool readTgaHeader(std::istream &in, const std::string &path, TgaHeader &header) {
    uint8_t headerBytes[TgaHeader::bytes];
    if (!readStreamBytes(in, headerBytes, sizeof(headerBytes))) {
        throwGraphicsError(false, "%s could not be read", path.c_str());
    }
    header = TgaHeader::parse(headerBytes);
    header.check(path);
    return skipStreamBytes(in, header.colourMapBytes());
}

namespace {

// The pixel data after the header: all that is there, up to the most the
// header can need; false when it cannot be complete.
bool readTgaData(std::istream &in, const TgaHeader &header, std::vector<uint8_t> &data) {
    const uint64_t available = remainingStreamBytes(in);
    // Checked before the buffer is sized, so a short file with a large declared image is turned
    // down without a large allocation.
    if (available < header.minimumDataBytes()) {
        return false;
    }
    data.resize(static_cast<size_t>(std::min(available, header.maximumDataBytes())));
    return readStreamBytes(in, data.data(), data.size());
}

}  // namespace

bool readTgaStream(std::istream &in, const std::string &path, TgaHeader &header, std::vector<uint8_t> &data) {
    return readTgaHeader(in, path, header) && readTgaData(in, header, data);
}

Pixmap2D *TGAReader::read(std::istream &in, const std::string &path, Pixmap2D *target) const {
    refuseInHeadlessMode();
    TgaHeader header;
    if (!readTgaHeader(in, path, header)) {
        return nullptr;
    }
    const int fileComponents = header.fileComponents();
    // A target with -1 has no count of its own and takes the file's; otherwise the pixels are
    // converted to the target's count.
    const int components = target->getComponents() == -1 ? fileComponents : target->getComponents();
    if (!header.isRunLength() && components == fileComponents) {
        // Pixels as the file stores them: read straight into the pixmap and
        // turned into its order where they lie, without a copy of the data.
        if (remainingStreamBytes(in) < header.minimumDataBytes()) {
            return nullptr;
        }
        // Comes after the length check, so a file that is too short leaves the target as it was.
        target->init(header.width, header.height, components);
        const size_t pixelCount = static_cast<size_t>(header.width) * header.height;
        if (!readStreamBytes(in, target->getPixels(), pixelCount * fileComponents)) {
            return nullptr;
        }
        // Source and destination are the same memory, which works because a pixel has the same
        // size in both.
        convertBgrPixels(target->getPixels(), fileComponents, target->getPixels(), components, pixelCount);
        return target;
    }
    std::vector<uint8_t> data;
    if (!readTgaData(in, header, data)) {
        return nullptr;
    }
    target->init(header.width, header.height, components);
    // The target already has its new size here, so after a null result its pixels may be only
    // partly filled.
    if (!decodeTgaPixels(header, data.data(), data.size(), target->getPixels(), components)) {
        return nullptr;
    }
    return target;
}

}}  // namespace Shared::Graphics

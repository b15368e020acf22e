#include "graphics/tga_reader.h"

#include <algorithm>

#include "graphics/graphics_error.h"
#include "graphics/image_stream.h"

namespace Shared { namespace Graphics {

TGAReader::TGAReader() : FileReader<Pixmap2D>(getExtensions()) {}

const std::vector<std::string> &TGAReader::getExtensions() {
    static const std::vector<std::string> extensions{"tga"};
    return extensions;
}

bool readTgaStream(std::istream &in, const std::string &path, TgaHeader &header, std::vector<uint8_t> &data) {
    uint8_t headerBytes[TgaHeader::bytes];
    if (!readStreamBytes(in, headerBytes, sizeof(headerBytes))) {
        throwGraphicsError(false, "%s could not be read", path.c_str());
    }
    header = TgaHeader::parse(headerBytes);
    header.check(path);
    if (!skipStreamBytes(in, header.colourMapBytes())) {
        return false;
    }
    const uint64_t available = remainingStreamBytes(in);
    if (available < header.minimumDataBytes()) {
        return false;
    }
    data.resize(static_cast<size_t>(std::min(available, header.maximumDataBytes())));
    return readStreamBytes(in, data.data(), data.size());
}

Pixmap2D *TGAReader::read(std::istream &in, const std::string &path, Pixmap2D *target) const {
    refuseInHeadlessMode();
    TgaHeader header;
    std::vector<uint8_t> data;
    if (!readTgaStream(in, path, header, data)) {
        return nullptr;
    }
    const int components = target->getComponents() == -1 ? header.fileComponents() : target->getComponents();
    target->init(header.width, header.height, components);
    if (!decodeTgaPixels(header, data.data(), data.size(), target->getPixels(), components)) {
        return nullptr;
    }
    return target;
}

}}  // namespace Shared::Graphics

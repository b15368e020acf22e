/*
 * Reads one TGA image into a slice of a 3D pixmap, going through a buffer for every image type.
 */
#include "graphics/tga_reader_3d.h"

#include <vector>

#include "graphics/graphics_error.h"
#include "graphics/tga_reader.h"

namespace Shared { namespace Graphics {

TGAReader3D::TGAReader3D() : FileReader<Pixmap3D>(TGAReader::getExtensions()) {}

Pixmap3D *TGAReader3D::read(std::istream &in, const std::string &path, Pixmap3D *target) const {
    refuseInHeadlessMode();
    TgaHeader header;
    std::vector<uint8_t> data;
    if (!readTgaStream(in, path, header, data)) {
        return nullptr;
    }
    // Requested only after the data has been read, so an incomplete read prepares no slice. The
    // decoder then uses the target's component count, not the file's.
    uint8_t *slice = target->prepareSlice(header.width, header.height, header.fileComponents(), path);
    if (!decodeTgaPixels(header, data.data(), data.size(), slice, target->getComponents())) {
        return nullptr;
    }
    return target;
}

}}  // namespace Shared::Graphics

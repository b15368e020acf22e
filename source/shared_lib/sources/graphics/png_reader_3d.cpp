/*
 * Reads a PNG as one slice of a 3D pixmap, leaving the decoding to decodePng and supplying only
 * the messages and the place for the pixels.
 */
#include "graphics/png_reader_3d.h"

#include "graphics/graphics_error.h"
#include "graphics/png_reader.h"

namespace Shared { namespace Graphics {

namespace {

const PngReaderMessages messages3D = {
    " is not a png(2)",
    {" is a corrupt(5) png", " is a corrupt(6) png", " is a corrupt(7) png", " is a corrupt(8) png"}};

}  // namespace

PNGReader3D::PNGReader3D() : FileReader<Pixmap3D>(PNGReader::getExtensions()) {}

Pixmap3D *PNGReader3D::read(std::istream &in, const std::string &path, Pixmap3D *target) const {
    refuseInHeadlessMode();
    decodePng(in, path, messages3D, [target, &path](int width, int height, int fileComponents) {
        // The slice is prepared before getComponents is asked, so decodePng is told the count that
        // holds after the preparation.
        uint8_t *slice = target->prepareSlice(width, height, fileComponents, path);
        return PngDestination{slice, target->getComponents()};
    });
    return target;
}

}}  // namespace Shared::Graphics

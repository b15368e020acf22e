#pragma once

#include <string>

#include "graphics/file_reader.h"
#include "graphics/pixmap3d.h"

namespace Shared { namespace Graphics {

// Reads a PNG file (decoded as by PNGReader) into the current slice of a
// Pixmap3D; the first slice sizes the pixmap (Pixmap3D::prepareSlice).
class PNGReader3D : public FileReader<Pixmap3D> {
public:
    PNGReader3D();

    using FileReader<Pixmap3D>::read;
    Pixmap3D *read(std::istream &in, const std::string &path, Pixmap3D *target) const override;
};

}}  // namespace Shared::Graphics

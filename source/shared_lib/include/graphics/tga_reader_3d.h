#pragma once

#include <string>

#include "graphics/file_reader.h"
#include "graphics/pixmap3d.h"

namespace Shared { namespace Graphics {

// Reads a TGA file into the current slice of a Pixmap3D; the first slice sizes
// the pixmap (Pixmap3D::prepareSlice). A file that stops before its last pixel
// gives null.
class TGAReader3D : public FileReader<Pixmap3D> {
public:
    TGAReader3D();

    using FileReader<Pixmap3D>::read;
    Pixmap3D *read(std::istream &in, const std::string &path, Pixmap3D *target) const override;
};

}}  // namespace Shared::Graphics

#pragma once

#include <string>
#include <vector>

#include "graphics/file_reader.h"
#include "graphics/pixmap2d.h"

namespace Shared { namespace Graphics {

// Reads uncompressed 24-bit BMP files into a Pixmap2D (codec in bmp_codec.h).
// A file that stops before its last pixel gives null.
class BMPReader : public FileReader<Pixmap2D> {
public:
    BMPReader();

    using FileReader<Pixmap2D>::read;
    Pixmap2D *read(std::istream &in, const std::string &path, Pixmap2D *target) const override;

    // "bmp".
    static const std::vector<std::string> &getExtensions();
};

}}  // namespace Shared::Graphics

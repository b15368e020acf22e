#pragma once

#include <string>
#include <vector>

#include "graphics/file_reader.h"
#include "graphics/pixmap2d.h"

namespace Shared { namespace Graphics {

// Reads JPEG files into a Pixmap2D through libjpeg-turbo: grey files give one
// component, colour files three. The file is decoded from memory; a file that
// ends before its image does is corrupt. Files shorter than 8 bytes give null.
class JPGReader : public FileReader<Pixmap2D> {
public:
    JPGReader();

    using FileReader<Pixmap2D>::read;
    Pixmap2D *read(std::istream &in, const std::string &path, Pixmap2D *target) const override;

    // "jpg" and "jpeg".
    static const std::vector<std::string> &getExtensions();
};

}}  // namespace Shared::Graphics

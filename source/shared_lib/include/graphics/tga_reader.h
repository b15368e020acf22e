#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/file_reader.h"
#include "graphics/pixmap2d.h"
#include "graphics/tga_codec.h"

namespace Shared { namespace Graphics {

// Reads TGA files into a Pixmap2D (codec in tga_codec.h). A file that stops
// before its last pixel gives null.
class TGAReader : public FileReader<Pixmap2D> {
public:
    TGAReader();

    using FileReader<Pixmap2D>::read;
    Pixmap2D *read(std::istream &in, const std::string &path, Pixmap2D *target) const override;

    // "tga", for the 2D and the 3D reader.
    static const std::vector<std::string> &getExtensions();
};

// The header (tested) of a TGA stream, its colour map skipped; false when the
// colour map is cut short. Raises as readTgaStream does.
bool readTgaHeader(std::istream &in, const std::string &path, TgaHeader &header);

// The header (tested) and the pixel data of a TGA stream, for both TGA
// readers. Raises path " could not be read" when the header is cut short and
// the header's own messages; false when the pixel data cannot be complete. Never
// reads more than the file holds.
bool readTgaStream(std::istream &in, const std::string &path, TgaHeader &header, std::vector<uint8_t> &data);

}}  // namespace Shared::Graphics

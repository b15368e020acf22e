#pragma once

#include <cstdint>
#include <string>

#include "program/rgb_image.h"

namespace MapEditor {

// A TGA file as RGB pixels: colour-mapped, true-colour or grey, plain or
// run-length packed, stored from either corner. The toolkit's TGA decoder
// writes outside its buffers for headers a TGA can have (a colour map that
// does not start at entry 0, 16- or 32-bit pixels beside a colour map) and
// reads a colour map that is not there; this one checks every size and
// index and refuses the file instead. An alpha channel is dropped.
class TgaImage : public RgbImage {
public:
    // Throws talvor_runtime_error naming the file and what is wrong with it
    // when it cannot be read, is no TGA of a kind read here, holds more than
    // maxPixels pixels, or its data is damaged or ends before its last pixel.
    static TgaImage read(const std::string &path, uint64_t maxPixels);
};

}  // namespace MapEditor

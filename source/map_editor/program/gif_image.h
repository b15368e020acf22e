#pragma once

#include <cstdint>
#include <string>

#include "program/rgb_image.h"

namespace MapEditor {

// The first frame of a GIF file as RGB pixels. The toolkit's GIF decoder
// trusts the codes of a frame's pixel data (a code that refers to no entry
// of its table yet makes it read and write outside its buffers), which no
// header check can see: this one checks every code, size and index and
// refuses the file instead.
class GifImage : public RgbImage {
public:
    // Throws talvor_runtime_error naming the file and what is wrong with it
    // when it cannot be read, is no GIF, its first frame holds more than
    // maxPixels pixels or its data is damaged. Data that ends before the
    // frame is full leaves the rest of it the colour of index 0, as GIF
    // decoders do.
    static GifImage readFirstFrame(const std::string &path, uint64_t maxPixels);
};

}  // namespace MapEditor

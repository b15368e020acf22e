#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace MapEditor {

// The first frame of a GIF file as RGB pixels. The toolkit's GIF decoder
// trusts the codes of a frame's pixel data (a code that refers to no entry
// of its table yet makes it read and write outside its buffers), which no
// header check can see: this one checks every code, size and index and
// refuses the file instead.
class GifImage {
public:
    // Throws talvor_runtime_error naming the file and what is wrong with it
    // when it cannot be read, is no GIF, its first frame holds more than
    // maxPixels pixels or its data is damaged. Data that ends before the
    // frame is full leaves the rest of it the colour of index 0, as GIF
    // decoders do.
    static GifImage readFirstFrame(const std::string &path, uint64_t maxPixels);

    uint32_t getWidth() const { return width; }
    uint32_t getHeight() const { return height; }
    // Rows from the top, three bytes a pixel.
    const std::vector<uint8_t> &getRgb() const { return rgb; }

private:
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
};

}  // namespace MapEditor

#pragma once

#include <cstdint>
#include <vector>

namespace MapEditor {

// An image decoded by one of the import's own readers: its size and its
// pixels as RGB.
class RgbImage {
public:
    uint32_t getWidth() const { return width; }
    uint32_t getHeight() const { return height; }
    // Rows from the top, three bytes a pixel.
    const std::vector<uint8_t> &getRgb() const { return rgb; }

protected:
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
};

}  // namespace MapEditor

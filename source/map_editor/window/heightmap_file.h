#pragma once

#include <string>

namespace Shared { namespace Map {
class MapPreview;
}}  // namespace Shared::Map

namespace MapEditor {

// The map's heights as an image file of one grey pixel per cell (0 black, 20
// white), in the format the file name's extension names.
class HeightmapFile {
public:
    // The grey of a height: height * 255 / 20, rounded, in its low eight bits.
    static unsigned char greyOf(float height);

    // Writes the image through a temporary file beside the path, renamed over
    // it once complete, so a failed export leaves an existing file as it was.
    // Throws std::runtime_error, with the reason, when no format writes the
    // name's extension or the image cannot be encoded or written.
    static void write(const Shared::Map::MapPreview &map, const std::string &path);
};

}  // namespace MapEditor

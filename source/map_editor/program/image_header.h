#pragma once

#include <cstdint>
#include <string>

namespace MapEditor {

// The kinds of image the heightmap import reads.
enum class ImageFormat { png, jpeg, bmp, gif, tga, tiff };

// What an image file's header says about its size, read without decoding a
// pixel, so that an image too large to hold is refused before the decoder
// takes the memory for it.
struct ImageHeader {
    ImageFormat format = ImageFormat::png;
    // The largest width and height the decoder makes (for a GIF, of its
    // screen and every frame, each of which it decodes).
    uint32_t width = 0;
    uint32_t height = 0;
    // The pixels the decoder makes: width x height, for a GIF its frames'.
    uint64_t pixels = 0;

    // The format is told by the file's first bytes (a TGA, which has no
    // mark, by a header a TGA decoder takes), never by its name. Throws
    // talvor_runtime_error naming the file and what is wrong with it when it
    // cannot be read, is none of these formats, or its header is cut short
    // or gives no size.
    static ImageHeader read(const std::string &path);
    // The same, raising the reason when the image is wider or taller than
    // maxSide or its frames hold more pixels than one image of that side.
    static ImageHeader readWithin(const std::string &path, uint32_t maxSide);
};

// "PNG", "JPEG", ...: the format's name for a person.
const char *imageFormatName(ImageFormat format);

}  // namespace MapEditor

#pragma once

#include <cstddef>
#include <cstdint>

namespace Shared { namespace Graphics {

// The conversions of the image readers and writers between a file's pixel
// layout and a pixmap's component count.
//
// A pixel of d components receives: 1 grey; 2 grey and alpha; 3 red, green,
// blue; 4 red, green, blue, alpha; any other count grey in every byte.
struct PixelColour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;
    uint8_t grey;
};

void storePixel(const PixelColour &colour, uint8_t *destination, int destinationComponents);

// JPEG and PNG pixels of s bytes: 1 grey; 2 grey and alpha; 3 RGB; 4 RGBA.
// Grey of a colour pixel is (red + green + blue + 2) / 3, rounded.
PixelColour colourFromRgbPixel(const uint8_t *source, int sourceComponents);

// BMP and TGA pixels, stored blue first. Grey of a colour pixel is
// (red + green + blue) / 3, truncated, so white stays 255.
PixelColour colourFromBgr(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha);
PixelColour colourFromGrey(uint8_t grey, uint8_t alpha);

// One row of width pixels from the JPEG/PNG layout; copied byte for byte when
// the counts agree.
void convertRgbRow(const uint8_t *source, int sourceComponents, uint8_t *destination, int destinationComponents,
                   int width);

// count BMP/TGA pixels of sourceComponents bytes (1 grey; 3 blue, green, red;
// 4 the same and alpha) stored as storePixel stores colourFromGrey and
// colourFromBgr of them. With equal counts source may be destination.
void convertBgrPixels(const uint8_t *source, int sourceComponents, uint8_t *destination, int destinationComponents,
                      size_t count);

}}  // namespace Shared::Graphics

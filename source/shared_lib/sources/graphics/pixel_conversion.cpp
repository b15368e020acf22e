/*
 * Converts 8-bit pixels between grey, grey with alpha, RGB and RGBA layouts, and from blue-first
 * to red-first order. The colourFrom functions widen a pixel to a PixelColour, which carries the
 * colour channels as well as a grey value, and storePixel then picks the ones the destination has
 * room for. convertRgbRow and the last branch of convertBgrPixels are built on that pair, while
 * the common blue-first layouts use template loops without the intermediate struct. Nothing here
 * allocates or checks bounds, so callers size both buffers.
 */
#include "graphics/pixel_conversion.h"

#include <cstring>

namespace Shared { namespace Graphics {

// One and two component pixels take the grey value, three and four take the colour channels. A
// count above four fills the whole pixel with grey, and a count of zero or less writes nothing.
void storePixel(const PixelColour &colour, uint8_t *destination, int destinationComponents) {
    switch (destinationComponents) {
    case 1:
        destination[0] = colour.grey;
        break;
    case 2:
        destination[0] = colour.grey;
        destination[1] = colour.alpha;
        break;
    case 3:
        destination[0] = colour.red;
        destination[1] = colour.green;
        destination[2] = colour.blue;
        break;
    case 4:
        destination[0] = colour.red;
        destination[1] = colour.green;
        destination[2] = colour.blue;
        destination[3] = colour.alpha;
        break;
    default:
        for (int i = 0; i < destinationComponents; ++i) {
            destination[i] = colour.grey;
        }
        break;
    }
}

PixelColour colourFromRgbPixel(const uint8_t *source, int sourceComponents) {
    if (sourceComponents == 3 || sourceComponents == 4) {
        const uint8_t alpha = sourceComponents == 4 ? source[3] : 255;
        // Adding 2 before the division rounds the mean up: 10, 20, 31 gives 63 / 3 = 21.
        // colourFromBgr has no such term and gives 61 / 3 = 20 for the same channels.
        const uint8_t grey = static_cast<uint8_t>((source[0] + source[1] + source[2] + 2) / 3);
        return PixelColour{source[0], source[1], source[2], alpha, grey};
    }
    // A second component is alpha; a lone grey byte counts as opaque.
    return colourFromGrey(source[0], sourceComponents == 2 ? source[1] : 255);
}

PixelColour colourFromBgr(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha) {
    return PixelColour{red, green, blue, alpha, static_cast<uint8_t>((red + green + blue) / 3)};
}

PixelColour colourFromGrey(uint8_t grey, uint8_t alpha) { return PixelColour{grey, grey, grey, alpha, grey}; }

void convertRgbRow(const uint8_t *source, int sourceComponents, uint8_t *destination, int destinationComponents,
                   int width) {
    // Equal layouts need no arithmetic, so the row is copied whole. Source and destination must
    // not overlap, as memcpy requires.
    if (sourceComponents == destinationComponents) {
        std::memcpy(destination, source, static_cast<size_t>(width) * sourceComponents);
        return;
    }
    for (int x = 0; x < width; ++x) {
        storePixel(colourFromRgbPixel(source + static_cast<size_t>(x) * sourceComponents, sourceComponents),
                   destination + static_cast<size_t>(x) * destinationComponents, destinationComponents);
    }
}

namespace {

// Red and blue exchanged, pixel by pixel; safe in place (source == destination).
template <int sourceComponents, int destinationComponents>
void swapRedBlue(const uint8_t *source, uint8_t *destination, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t *in = source + i * sourceComponents;
        uint8_t *out = destination + i * destinationComponents;
        // The channels are read before the first write: with source == destination, storing red
        // into out[0] would otherwise destroy the blue byte.
        const uint8_t blue = in[0];
        const uint8_t green = in[1];
        const uint8_t red = in[2];
        const uint8_t alpha = sourceComponents == 4 ? in[3] : 255;
        out[0] = red;
        out[1] = green;
        out[2] = blue;
        if (destinationComponents == 4) {
            out[3] = alpha;
        }
    }
}

template <int destinationComponents>
void spreadGrey(const uint8_t *source, uint8_t *destination, size_t count) {
    // The source has one byte per pixel, so i indexes it directly while the output advances by
    // three or four.
    for (size_t i = 0; i < count; ++i) {
        uint8_t *out = destination + i * destinationComponents;
        out[0] = out[1] = out[2] = source[i];
        if (destinationComponents == 4) {
            out[3] = 255;
        }
    }
}

}  // namespace

void convertBgrPixels(const uint8_t *source, int sourceComponents, uint8_t *destination, int destinationComponents,
                      size_t count) {
    // The layouts textures use get loops of their own; the rest goes the general way.
    if (sourceComponents == 4 && destinationComponents == 4) {
        swapRedBlue<4, 4>(source, destination, count);
    } else if (sourceComponents == 3 && destinationComponents == 3) {
        swapRedBlue<3, 3>(source, destination, count);
    } else if (sourceComponents == 3 && destinationComponents == 4) {
        swapRedBlue<3, 4>(source, destination, count);
    } else if (sourceComponents == 4 && destinationComponents == 3) {
        swapRedBlue<4, 3>(source, destination, count);
    } else if (sourceComponents == 1 && destinationComponents == 1) {
        // memcpy is undefined for overlapping buffers, and an in-place call has nothing to change.
        if (source != destination) {
            std::memcpy(destination, source, count);
        }
    } else if (sourceComponents == 1 && destinationComponents == 3) {
        spreadGrey<3>(source, destination, count);
    } else if (sourceComponents == 1 && destinationComponents == 4) {
        spreadGrey<4>(source, destination, count);
    } else {
        // A two-component destination ends up here, for example: blue 30, green 20, red 10 is
        // stored as grey 20 and alpha 255.
        for (size_t i = 0; i < count; ++i) {
            const uint8_t *in = source + i * sourceComponents;
            const PixelColour colour = sourceComponents == 1
                                           ? colourFromGrey(in[0], 255)
                                           : colourFromBgr(in[0], in[1], in[2], sourceComponents == 4 ? in[3] : 255);
            storePixel(colour, destination + i * destinationComponents, destinationComponents);
        }
    }
}

}}  // namespace Shared::Graphics

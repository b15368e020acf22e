#include "graphics/pixel_conversion.h"

#include <cstring>

namespace Shared { namespace Graphics {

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
        const uint8_t grey = static_cast<uint8_t>((source[0] + source[1] + source[2] + 2) / 3);
        return PixelColour{source[0], source[1], source[2], alpha, grey};
    }
    return colourFromGrey(source[0], sourceComponents == 2 ? source[1] : 255);
}

PixelColour colourFromBgr(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha) {
    return PixelColour{red, green, blue, alpha, static_cast<uint8_t>((red + green + blue) / 3)};
}

PixelColour colourFromGrey(uint8_t grey, uint8_t alpha) { return PixelColour{grey, grey, grey, alpha, grey}; }

void convertRgbRow(const uint8_t *source, int sourceComponents, uint8_t *destination, int destinationComponents,
                   int width) {
    if (sourceComponents == destinationComponents) {
        std::memcpy(destination, source, static_cast<size_t>(width) * sourceComponents);
        return;
    }
    for (int x = 0; x < width; ++x) {
        storePixel(colourFromRgbPixel(source + static_cast<size_t>(x) * sourceComponents, sourceComponents),
                   destination + static_cast<size_t>(x) * destinationComponents, destinationComponents);
    }
}

}}  // namespace Shared::Graphics

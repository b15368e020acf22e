/*
 * Gives each entity a colour of its own and finds entities by reading drawn pixels back and
 * matching their colours. A pick runs from beginPicking through drawing, with applyPickColor
 * before each entity, to endPicking and then getPickedList, which must read while the frame buffer
 * still holds that picture. The colour sequence, the table of used colours, the pixel reader and
 * the last pixels are shared by all entities without a lock. Drawing and reading need a current GL
 * context.
 */
#include "graphics/base_color_pick_entity.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "graphics/pixel_buffer_wrapper.h"
#include "graphics/pixmap2d.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Graphics {

// Holds the last value produced, not the next one: assignUniqueColor multiplies before it uses the
// value.
uint32_t BaseColorPickEntity::nextColorRGB = BaseColorPickEntity::colorSeed;
bool BaseColorPickEntity::trackColorUse = true;
// One flag per 24-bit colour, indexed by colorKey; empty until a colour is first assigned with
// tracking on.
std::vector<bool> BaseColorPickEntity::usedColors;
// The number of set flags in usedColors; non-zero therefore implies that the table exists.
size_t BaseColorPickEntity::usedColorCount = 0;
// -1 means that init has set no size yet, and the constructor then makes no reader.
int BaseColorPickEntity::bufferSize = -1;

namespace {

// The shared pixel reader. Released explicitly (cleanUpPixelBuffer) while the
// context lives, never by an exit-time destructor that would run GL calls
// after the context is gone.
PixelBufferWrapper *pbo = nullptr;
// The pixels of the last pick.
std::unique_ptr<Pixmap2D> cachedPixels;

// 64007 is prime and the seed generates all its non-zero residues: 64006
// colours before the sequence repeats, none of them black.
constexpr uint32_t colorModulus = 64007;

// The fourth byte takes no part, so the alpha read back from the frame buffer does not matter.
bool sameColor(const unsigned char *a, const unsigned char *b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The last pick's scan: the colours matched and the entities taken.
std::vector<const unsigned char *> matchedColors;
std::vector<char> takenEntities;

// Into the pixels kept from the last pick when they have the size.
std::unique_ptr<Pixmap2D> readPixelsDirectly(int x, int y, int width, int height, std::unique_ptr<Pixmap2D> kept) {
    std::unique_ptr<Pixmap2D> pixels = std::move(kept);
    // Kept pixels of another size are dropped, since the scan takes its row length from the
    // requested width.
    if (pixels == nullptr || pixels->getW() != width || pixels->getH() != height ||
        pixels->getComponents() != BaseColorPickEntity::colorComponents) {
        pixels = std::make_unique<Pixmap2D>(width, height, BaseColorPickEntity::colorComponents);
    }
    GLint packAlignment = 4;
    // The scan expects rows without padding. With an alignment of 8, a row of three RGBA pixels
    // (12 bytes) would be padded to 16 and shift the rows after it. The former setting is put back
    // for other code.
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels->getPixels());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    return pixels;
}

}  // namespace

BaseColorPickEntity::BaseColorPickEntity() {
    // Brings the reader back after cleanUpPixelBuffer, which leaves bufferSize as it was.
    if (bufferSize != -1 && pbo == nullptr) {
        pbo = new PixelBufferWrapper(bufferSize);
    }
    // assignUniqueColor writes three bytes only, so the fourth keeps this zero.
    uniqueColorID[0] = uniqueColorID[1] = uniqueColorID[2] = uniqueColorID[3] = 0;
    assignUniqueColor(uniqueColorID);
}

BaseColorPickEntity::~BaseColorPickEntity() { recycleUniqueColor(); }

std::string BaseColorPickEntity::describeColor(const unsigned char *color) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d.%d.%d", color[0], color[1], color[2]);
    return text;
}

std::string BaseColorPickEntity::getColorDescription() const { return describeColor(uniqueColorID); }

// Packs red, green and blue into 0 to 0xFFFFFF: the colour 8, 4, 16 gives 0x080410.
uint32_t BaseColorPickEntity::colorKey(const unsigned char *color) {
    return (static_cast<uint32_t>(color[0]) << 16) | (static_cast<uint32_t>(color[1]) << 8) | color[2];
}

bool BaseColorPickEntity::isColorInUse(const std::string &description) {
    int red = 0;
    int green = 0;
    int blue = 0;
    char rest = 0;
    // The final %c catches anything after the third number: "1.2.3x" converts four items and is
    // refused. The ranges are checked before the casts, which would turn 256 into 0. An empty
    // table is ruled out first because the lookup below does not check its index.
    if (usedColors.empty() ||
        std::sscanf(description.c_str(), "%d.%d.%d%c", &red, &green, &blue, &rest) != 3 || red < 0 ||
        red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255) {
        return false;
    }
    const unsigned char color[3] = {static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                                    static_cast<unsigned char>(blue)};
    // The description must be the colour's own text, as the history knew it.
    return describeColor(color) == description && usedColors[colorKey(color)];
}

void BaseColorPickEntity::assignUniqueColor(unsigned char *destination) {
    if (destination == nullptr) {
        throw Shared::Platform::talvor_runtime_error("assign_to == NULL");
    }
    nextColorRGB = (nextColorRGB * colorSeed) % colorModulus;
    // Spread like a 5-6-5 colour so that neighbouring values differ visibly.
    destination[0] = static_cast<unsigned char>((nextColorRGB >> 11) << 3);
    // The value stays below 65536, so the 5, 6 and 5 bits hold all of it and different values give
    // different colours. For 5000 the parts are 2, 28 and 8, which become 16, 112 and 64.
    destination[1] = static_cast<unsigned char>(((nextColorRGB >> 5) & 63) << 2);
    destination[2] = static_cast<unsigned char>((nextColorRGB & 31) << 3);

    if (trackColorUse) {
        if (usedColors.empty()) {
            // Covers every result of colorKey, so later lookups need no range check.
            usedColors.assign(size_t(1) << 24, false);
        }
        const uint32_t key = colorKey(destination);
        // The count rises only for a flag newly set, which keeps it equal to the number of set
        // flags.
        if (usedColors[key]) {
            std::printf("Line ref: %d *WARNING* color [%s] used count: %d using_loop: %d ALREADY in history list!\n",
                        __LINE__, describeColor(destination).c_str(), static_cast<int>(usedColorCount), 0);
        } else {
            usedColors[key] = true;
            ++usedColorCount;
        }
    }
}

void BaseColorPickEntity::recycleUniqueColor() {
    // The count is tested first because the table may still be empty. The flag test makes a second
    // call for the same colour do nothing, so the count cannot drop below zero.
    if (usedColorCount != 0 && usedColors[colorKey(uniqueColorID)]) {
        usedColors[colorKey(uniqueColorID)] = false;
        --usedColorCount;
    }
}

// Restarts the sequence, so the same colours come again in the same order; the table keeps its
// memory.
void BaseColorPickEntity::resetUniqueColors() {
    nextColorRGB = colorSeed;
    if (usedColorCount != 0) {
        std::fill(usedColors.begin(), usedColors.end(), false);
        usedColorCount = 0;
    }
}

void BaseColorPickEntity::init(int newBufferSize) {
    // Repeated calls with one size keep the live reader; a new size, or a reader cleaned up
    // before, makes a new one.
    if (pbo != nullptr && newBufferSize == bufferSize) {
        return;
    }
    cleanUpPixelBuffer();
    bufferSize = newBufferSize;
    pbo = new PixelBufferWrapper(bufferSize);
}

void BaseColorPickEntity::cleanUpPixelBuffer() {
    delete pbo;
    pbo = nullptr;
}

void BaseColorPickEntity::beginPicking() {
    glClear(GL_COLOR_BUFFER_BIT);
    // Saves the enable flags changed below; endPicking pops them, so the two calls must come in
    // pairs.
    glPushAttrib(GL_ENABLE_BIT);
    // Each of these could alter a written colour or, like polygon offset, the depth result.
    // Matching is exact, so a blended, lit or dithered pixel would fit no entity or the wrong one.
    for (GLenum capability : {GL_TEXTURE_2D, GL_FOG, GL_LIGHTING, GL_BLEND, GL_MULTISAMPLE, GL_DITHER,
                              GL_POLYGON_OFFSET_FILL, GL_NORMALIZE}) {
        glDisable(capability);
    }
    // Lets nearer surfaces hide those behind them, so that a pixel carries the colour of the
    // entity seen there.
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void BaseColorPickEntity::endPicking() { glPopAttrib(); }

void BaseColorPickEntity::applyPickColor() const { glColor3ub(uniqueColorID[0], uniqueColorID[1], uniqueColorID[2]); }

bool BaseColorPickEntity::isUniquePickingColor(const unsigned char *pixel) const {
    return sameColor(uniqueColorID, pixel);
}

std::vector<int> BaseColorPickEntity::getPickedList(int x, int y, int width, int height,
                                                    const std::vector<BaseColorPickEntity *> &entities) {
    std::vector<int> picked;
    picked.reserve(entities.size());
    getPickedList(x, y, width, height, entities, picked);
    return picked;
}

void BaseColorPickEntity::getPickedList(int x, int y, int width, int height,
                                        const std::vector<BaseColorPickEntity *> &entities, std::vector<int> &picked) {
    // The result holds indexes into entities, in the order the scan meets them, not in the order
    // of the list. Empty input gives an empty result without any GL call.
    picked.clear();
    if (entities.empty() || width <= 0 || height <= 0) {
        return;
    }
    std::unique_ptr<Pixmap2D> pixels;
    if (PixelBufferWrapper::getIsPBOEnable() && pbo != nullptr) {
        pixels = pbo->getPixelBufferFor(x, y, width, height, colorComponents);
    }
    // No pixels from the buffer (it could not be mapped): the frame buffer
    // still holds the picture, so it is read straight.
    if (pixels == nullptr) {
        pixels = readPixelsDirectly(x, y, width, height, std::move(cachedPixels));
    }
    // Kept for reuse by a later direct read, and because matchedColors will point into these bytes
    // during the scan.
    cachedPixels = std::move(pixels);
    const unsigned char *bytes = cachedPixels->getPixels();

    // Room for a crowded view at once: a click that meets more colours than
    // the ones before should not grow the lists.
    const size_t room = std::max<size_t>(entities.size(), 256);
    if (matchedColors.capacity() < room) {
        matchedColors.reserve(room);
        takenEntities.reserve(room);
    }
    // The pointers left from the last pick refer to pixels that may be gone by now, so they are
    // dropped before any is read.
    matchedColors.clear();
    takenEntities.assign(entities.size(), 0);
    // Samples every fourth row and column: an area 10 wide and 6 high is read at rows 0 and 4 and
    // columns 0, 4 and 8. An entity visible only between those points is not found. The scan ends
    // early once every entity is picked.
    for (int row = 0; row < height && picked.size() < entities.size(); row += 4) {
        for (int column = 0; column < width && picked.size() < entities.size(); column += 4) {
            // The cast comes before the product, so the offset is computed in size_t; at width 10,
            // row 4 and column 8 give pixel 48.
            const unsigned char *pixel = bytes + (static_cast<size_t>(row) * width + column) * colorComponents;
            if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0) {
                continue;
            }
            // A colour already matched skips the search through all entities. One that fits no
            // entity is not remembered and is searched for again.
            bool seen = false;
            for (const unsigned char *color : matchedColors) {
                seen = seen || sameColor(color, pixel);
            }
            if (seen) {
                continue;
            }
            for (size_t i = 0; i < entities.size(); ++i) {
                // Null entries are allowed and keep their index. The search stops at the first
                // match, so of two entities with the same colour only the earlier one is picked.
                if (entities[i] != nullptr && takenEntities[i] == 0 && entities[i]->isUniquePickingColor(pixel)) {
                    picked.push_back(static_cast<int>(i));
                    takenEntities[i] = 1;
                    matchedColors.push_back(pixel);
                    break;
                }
            }
        }
    }
}

}}  // namespace Shared::Graphics

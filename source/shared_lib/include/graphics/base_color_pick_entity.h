#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Shared { namespace Graphics {

class PixelBufferWrapper;

// Everything the mouse can pick (units, map objects) owns a unique RGB colour.
// For a pick the renderer draws the candidates flat in their colours
// (beginPicking, applyPickColor per entity, endPicking), and getPickedList maps
// the colours found in the mouse rectangle back to the entities. Black never
// belongs to an entity, so it means "nothing here".
// Everything runs on the thread that owns the OpenGL context; nothing is locked.
class BaseColorPickEntity {
public:
    static constexpr int colorComponents = 4;

    BaseColorPickEntity();
    virtual ~BaseColorPickEntity();
    BaseColorPickEntity(const BaseColorPickEntity &) = delete;
    BaseColorPickEntity &operator=(const BaseColorPickEntity &) = delete;

    // A text naming the entity, for diagnostics.
    virtual std::string getPickName() const = 0;

    // Writes the next colour of the generator into the first three bytes of
    // destination (the fourth is left alone) and records it as in use; a colour
    // still in use after the generator wrapped is reported and kept.
    static void assignUniqueColor(unsigned char *destination);
    // The generator starts over and the history is emptied (match start and end).
    static void resetUniqueColors();
    // The pixel buffers for an RGBA image of the window of that many bytes;
    // replaced when the size changes.
    static void init(int bufferSize);
    // Drops the pixel buffers; the next entity made creates them again.
    static void cleanUpPixelBuffer();
    // Flat drawing: the GL enable state is pushed and everything that would
    // change a drawn colour (texturing, fog, lighting, blending, multisampling,
    // dithering) switched off; endPicking restores it.
    static void beginPicking();
    static void endPicking();
    // The indices of the entities whose colours appear in the window rectangle,
    // in the order first met scanning every fourth row from the bottom and every
    // fourth column. Null entries are allowed. When a pixel buffer cannot be
    // mapped the pixels are read straight from the frame buffer instead.
    static std::vector<int> getPickedList(int x, int y, int width, int height,
                                          const std::vector<BaseColorPickEntity *> &entities);
    // The same into picked, which is emptied first: the pixels read straight
    // and the lists of the scan keep their room from one pick to the next, so
    // that a pick (each of a player's clicks) allocates nothing once made.
    static void getPickedList(int x, int y, int width, int height,
                              const std::vector<BaseColorPickEntity *> &entities, std::vector<int> &picked);

    static size_t getUsedColorIDListSize() { return usedColorCount; }
    // description: "red.green.blue" in decimal, as getColorDescription gives.
    static bool isColorInUse(const std::string &description);

    // Sets the current GL colour to this entity's colour.
    void applyPickColor() const;
    // "red.green.blue" in decimal.
    std::string getColorDescription() const;
    const unsigned char *getUniqueColorID() const { return uniqueColorID; }
    bool isUniquePickingColor(const unsigned char *pixel) const;

private:
    void recycleUniqueColor();
    static std::string describeColor(const unsigned char *color);
    // The colour's bytes as one number, the index of its use flag.
    static uint32_t colorKey(const unsigned char *color);

    unsigned char uniqueColorID[4];

    static constexpr uint32_t colorSeed = 43067;
    static uint32_t nextColorRGB;
    static bool trackColorUse;
    // One flag per RGB colour (2 MB, made at the first use) and their count:
    // every unit and map object of a match takes and gives back a colour, and
    // a match makes tens of thousands of them.
    static std::vector<bool> usedColors;
    static size_t usedColorCount;
    static int bufferSize;
};

}}  // namespace Shared::Graphics

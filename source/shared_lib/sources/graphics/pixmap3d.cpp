/*
 * Collects equally sized image slices in one 3D pixmap, one file at a time. loadSlice stores the
 * slice number and chooses a reader by extension; prepareSlice uses that number to check the slice
 * and return the address its pixels go to. The four-argument init allocates up front, while the
 * two-argument one sets only depth and components and leaves width and height to the first slice.
 * The depth has to be set before loading.
 */
#include "graphics/pixmap3d.h"

#include "graphics/file_reader.h"
#include "graphics/graphics_error.h"
#include "graphics/image_readers.h"
#include "graphics/pixmap2d.h"
#include "graphics/pixmap_io_bmp.h"
#include "graphics/pixmap_size.h"

namespace Shared { namespace Graphics {

namespace {

// The readers must be registered before the first slice loads.
[[maybe_unused]] const bool imageReadersReady = initImageReaders();

}  // namespace

Pixmap3D::Pixmap3D() : height(-1), width(-1), depth(-1), components(-1), slice(0) { refuseInHeadlessMode(); }

Pixmap3D::~Pixmap3D() = default;

void Pixmap3D::init(int newDepth, int newComponents) {
    width = -1;
    height = -1;
    depth = newDepth;
    components = newComponents;
    // No buffer yet: the null pointer is what makes prepareSlice allocate on the first slice.
    pixels.reset();
}

void Pixmap3D::init(int newWidth, int newHeight, int newDepth, int newComponents) {
    width = newWidth;
    height = newHeight;
    depth = newDepth;
    components = newComponents;
    pixels.reset();
    const uint64_t bytes = checkedPixmapBytes(width, height, depth, components);
    if (bytes == 0) {
        throwGraphicsError(true, "Invalid pixmap dimensions for [%s], h = %d, w = %d, d = %d, components = %d\n",
                           path.c_str(), height, width, depth, components);
    }
    pixels.reset(new uint8_t[bytes]);
}

void Pixmap3D::deletePixels() { pixels.reset(); }

uint64_t Pixmap3D::getPixelByteCount() const {
    if (width <= 0 || height <= 0 || depth <= 0 || components <= 0) {
        return 0;
    }
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * static_cast<uint64_t>(depth) *
           static_cast<uint64_t>(components);
}

uint8_t *Pixmap3D::prepareSlice(int sliceWidth, int sliceHeight, int fileComponents, const std::string &filePath) {
    // The depth is still -1 on a pixmap that was not initialised, so this refuses any slice there
    // too.
    if (slice < 0 || slice >= depth) {
        throwGraphicsError(true, "Slice %d of [%s] is outside the %d slices of the 3D pixmap", slice, filePath.c_str(),
                           depth);
    }
    if (pixels == nullptr) {
        // -1 means no component count was chosen, so the first file's count is adopted for the
        // whole pixmap.
        init(sliceWidth, sliceHeight, depth, components == -1 ? fileComponents : components);
    }
    if (sliceWidth != width || sliceHeight != height) {
        throwGraphicsError(true, "Slice %d [%s] is %d x %d, but the slices of the 3D pixmap are %d x %d", slice,
                           filePath.c_str(), sliceWidth, sliceHeight, width, height);
    }
    // With 4 x 4 slices of 3 components, sliceBytes is 48 and slice 2 starts at byte 96.
    const size_t sliceBytes = static_cast<size_t>(width) * height * components;
    return pixels.get() + static_cast<size_t>(slice) * sliceBytes;
}

void Pixmap3D::loadSlice(const std::string &filePath, int newSlice) {
    // Must be set before reading, since prepareSlice takes the slice number from this field and
    // not as an argument.
    slice = newSlice;
    const std::string extension = pixmapSaveExtension(filePath);
    if (extension == "png" || extension == "tga") {
        path = filePath;
        FileReader<Pixmap3D>::readPath(filePath, this);
    } else if (extension == "bmp") {
        path = filePath;
        loadBmpSlice(filePath);
    } else {
        throwUnknownPixmapExtension(filePath);
    }
}

void Pixmap3D::loadBmpSlice(const std::string &filePath) {
    PixmapIoBmp file;
    file.openRead(filePath);
    // A header alone can declare a slice of gigabytes: the pixels must be in
    // the file before the 3D pixmap is sized for them.
    file.requirePixelData();
    uint8_t *target = prepareSlice(file.getW(), file.getH(), file.getComponents(), filePath);
    // Passes the pixmap's component count, not the file's: they differ if init asked for something
    // other than 3.
    file.read(target, components);
}

}}  // namespace Shared::Graphics

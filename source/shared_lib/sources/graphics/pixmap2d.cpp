/*
 * Keeps a 2D image as tightly packed 8-bit components, row after row, with pixel access, copying,
 * blending, scaling, loading and saving on top. init sizes and allocates the buffer; deletePixels
 * frees it but leaves the dimensions, so the pointer has to be tested as well as the size.
 * Single-pixel access goes through checkedIndex, which throws for an index outside the buffer,
 * while whole-image operations such as copy and scale call requirePixels first. Float colours are
 * meant to be 0..1 and become bytes by truncation. save picks a writer by file extension and runs
 * it through saveWith.
 */
#include "graphics/pixmap2d.h"

#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/file_reader.h"
#include "graphics/graphics_error.h"
#include "graphics/image_readers.h"
#include "graphics/pixmap_io_bmp.h"
#include "graphics/pixmap_io_jpg.h"
#include "graphics/pixmap_io_png.h"
#include "graphics/pixmap_io_tga.h"
#include "graphics/pixmap_size.h"
#include "util/random_gen.h"
#include "util/streflop_math.h"
#include "util/string_utils.h"
#include "util/system_flags.h"

namespace Shared { namespace Graphics {

namespace {

// The readers must be registered before the first image loads.
[[maybe_unused]] const bool imageReadersReady = initImageReaders();

// trunc(value * 255), low eight bits kept. Values far outside 0..1 (and NaN),
// which callers never pass, give 0 instead of an undefined conversion.
uint8_t floatToByte(float value) {
    // 1.0 gives 255, 0.5 gives 127 (127.5 truncated) and 2.0 gives 510, of which the low eight
    // bits are 254.
    const float scaled = value * 255.0f;
    // Written as a negated range test because NaN fails both comparisons and so lands here too.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) {
        return 0;
    }
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(scaled)));
}

float byteToFloat(uint8_t value) { return value / 255.0f; }

// The simulation reads minimap values, so they are cut to six decimals the same
// way on every peer: the product by 10^6 in single precision, truncated, divided
// back in double precision.
float cutToSixDecimals(float value) {
    // 128 / 255 = 0.5019608 becomes 501960 and comes back as 0.50196. Changing the precision of
    // either step could change the result and make peers disagree.
    const int64_t scaled = static_cast<int64_t>(value * 1000000.0f);
    return static_cast<float>(static_cast<double>(scaled) / 1000000.0);
}

// The splat's distance between two integer points: an octagonal blend of the
// Euclidean and the Chebyshev distance.
float splatDistance(int ax, int ay, int bx, int by) {
    const int dx = ax - bx;
    const int dy = ay - by;
    // For offsets 3 and 4 the Euclidean distance is 5 and the Chebyshev distance 4, giving (15 +
    // 4) / 4 = 4.75.
    const float euclidean = Shared::Util::streflopSqrtf(static_cast<float>(dx * dx + dy * dy));
    const float chebyshev = static_cast<float>(std::max(std::abs(dx), std::abs(dy)));
    return (3.0f * euclidean + chebyshev) * 0.25f;
}

template <typename Writer>
void saveWith(const Pixmap2D &pixmap, const std::string &path) {
    Writer writer;
    // openWrite hands over the sizes that write needs to step through the pixels, so it has to
    // come first.
    writer.openWrite(path, pixmap.getW(), pixmap.getH(), pixmap.getComponents());
    writer.write(pixmap.getPixels());
    writer.close();
}

std::string writtenExtension(const std::string &path) {
    // Without a dot the whole path is the extension, so a file named just "png" counts as one.
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

}  // namespace

std::string pixmapSaveExtension(const std::string &path) { return Shared::Util::toLowerCase(writtenExtension(path)); }

void throwUnknownPixmapExtension(const std::string &path) {
    throwGraphicsError(true, "Unknown pixmap extension [%s] file [%s]", writtenExtension(path).c_str(), path.c_str());
}

// -1 marks dimensions not yet set; getPixelByteCount turns them into 0, so checkedIndex refuses
// access.
Pixmap2D::Pixmap2D() : height(-1), width(-1), components(-1) { refuseInHeadlessMode(); }

Pixmap2D::Pixmap2D(int width, int height, int components) : Pixmap2D() { init(width, height, components); }

Pixmap2D::~Pixmap2D() = default;

void Pixmap2D::init(int newWidth, int newHeight, int newComponents) {
    width = newWidth;
    height = newHeight;
    components = newComponents;
    // The old pixels are freed before the new ones are requested, so the two buffers do not exist
    // at once. If the size is refused, the new dimensions stay in place without a buffer.
    pixels.reset();
    const uint64_t bytes = checkedPixmapBytes(width, height, 1, components);
    if (bytes == 0) {
        throwGraphicsError(true, "Invalid pixmap dimensions for [%s], h = %d, w = %d, components = %d\n", path.c_str(),
                           height, width, components);
    }
    // The bytes are not cleared; their content is undefined until written.
    pixels.reset(new uint8_t[bytes]);
}

// Fixes the component count while width and height stay unknown, so the byte count is 0 until they
// are set.
void Pixmap2D::initComponents(int newComponents) {
    width = -1;
    height = -1;
    components = newComponents;
    pixels.reset();
}

void Pixmap2D::deletePixels() { pixels.reset(); }

uint64_t Pixmap2D::getPixelByteCount() const {
    if (width <= 0 || height <= 0 || components <= 0) {
        return 0;
    }
    // Widened before multiplying: 50000 x 50000 x 4 is 10,000,000,000, beyond a 32-bit int.
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * static_cast<uint64_t>(components);
}

// The index is printed as size_t, so a negative one shows up as a huge number.
void Pixmap2D::throwBadIndex(int64_t index, int x, int y) const {
    throwGraphicsError(true, "Invalid pixmap index: %zu for [%s], h = %d, w = %d, components = %d x = %d y = %d\n",
                       static_cast<size_t>(index), path.c_str(), height, width, components, x, y);
}

// With width 10 and 3 components, component 1 of pixel (2, 1) is 3 * (2 + 1 * 10) + 1 = 37. The
// limit is the whole buffer, not the row, so keeping x below width is up to the caller.
size_t Pixmap2D::checkedIndex(int x, int y, int component) const {
    // 64-bit arithmetic: no x or y can wrap around into the buffer.
    const int64_t index = static_cast<int64_t>(components) * (x + static_cast<int64_t>(y) * width) + component;
    // The null test is needed because the byte count is still positive after deletePixels.
    if (pixels == nullptr || index < 0 || static_cast<uint64_t>(index) >= getPixelByteCount()) {
        throwBadIndex(index, x, y);
    }
    return static_cast<size_t>(index);
}

// Channels the pixmap lacks read as 0: a one-component value of 255 gives (1, 0, 0), not white.
Vec3f Pixmap2D::getPixel3f(int x, int y) const {
    float values[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < std::min(components, 3); ++i) {
        values[i] = byteToFloat(pixels[checkedIndex(x, y, i)]);
    }
    return Vec3f(values[0], values[1], values[2]);
}

// A three-component pixmap returns 0 in w, not 1, so a missing alpha reads as transparent.
Vec4f Pixmap2D::getPixel4f(int x, int y) const {
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < std::min(components, 4); ++i) {
        values[i] = byteToFloat(pixels[checkedIndex(x, y, i)]);
    }
    return Vec4f(values[0], values[1], values[2], values[3]);
}

void Pixmap2D::getPixel(int x, int y, uint8_t *out) const {
    const size_t first = checkedIndex(x, y, 0);
    // With the first and the last component inside the buffer, the bytes between them are too, so
    // one memcpy can take the whole pixel.
    checkedIndex(x, y, components - 1);
    std::memcpy(out, pixels.get() + first, static_cast<size_t>(components));
}

float Pixmap2D::getComponentf(int x, int y) const {
    return cutToSixDecimals(byteToFloat(pixels[checkedIndex(x, y, 0)]));
}

// A fourth component keeps its old value, and with fewer than three the surplus channels are
// dropped.
void Pixmap2D::setPixel(int x, int y, const Vec3f &colour) {
    const float values[3] = {colour.x, colour.y, colour.z};
    for (int i = 0; i < std::min(components, 3); ++i) {
        pixels[checkedIndex(x, y, i)] = floatToByte(values[i]);
    }
}

void Pixmap2D::setPixel(int x, int y, const Vec4f &colour) {
    const float values[4] = {colour.x, colour.y, colour.z, colour.w};
    for (int i = 0; i < std::min(components, 4); ++i) {
        pixels[checkedIndex(x, y, i)] = floatToByte(values[i]);
    }
}

void Pixmap2D::setComponentf(int x, int y, float value) { pixels[checkedIndex(x, y, 0)] = floatToByte(value); }

void Pixmap2D::setPixel(int x, int y, const uint8_t *values, int arraySize) {
    // The whole pixel is taken from the array, so it must hold exactly one pixel.
    if (arraySize != components) {
        throwGraphicsError(true, "Invalid pixmap arraySize: %d for [%s], h = %d, w = %d, components = %d x = %d y = %d\n",
                           arraySize, path.c_str(), height, width, components, x, y);
    }
    const size_t first = checkedIndex(x, y, 0);
    checkedIndex(x, y, components - 1);
    std::memcpy(pixels.get() + first, values, static_cast<size_t>(components));
}

void Pixmap2D::setPixel(int x, int y, const float *values, int arraySize) {
    // The loop below reads one float per component, so an array of another size is refused.
    if (arraySize != components) {
        throwGraphicsError(true, "Invalid pixmap arraySize: %d for [%s], h = %d, w = %d, components = %d x = %d y = %d\n",
                           arraySize, path.c_str(), height, width, components, x, y);
    }
    for (int i = 0; i < components; ++i) {
        pixels[checkedIndex(x, y, i)] = floatToByte(values[i]);
    }
}

// Fills the pixmap with one colour: the array holds a single pixel, and its size is checked by
// setPixel. An unsized pixmap is left alone, as both loops end at once.
void Pixmap2D::setPixels(const float *values, int arraySize) {
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            setPixel(x, y, values, arraySize);
        }
    }
}

void Pixmap2D::requirePixels(const char *operation) const {
    if (pixels == nullptr) {
        throwGraphicsError(true, "Pixmap2D::%s(): no pixels for [%s]", operation, path.c_str());
    }
}

void Pixmap2D::copy(const Pixmap2D &source) {
    if (&source == this) {
        return;
    }
    if (width != source.width || height != source.height) {
        throwGraphicsError(true, "Pixmap2D::copy() dimensions must agree");
    }
    // The source's bytes per pixel are copied; more of them than this buffer
    // holds would run past its end.
    if (source.components > components) {
        throwGraphicsError(true, "Pixmap2D::copy() source has %d components, more than the %d of [%s]",
                           source.components, components, path.c_str());
    }
    // Matching dimensions do not prove there are pixels: two unsized pixmaps agree at -1, and
    // freed ones keep their size.
    requirePixels("copy");
    source.requirePixels("copy");
    std::memcpy(pixels.get(), source.pixels.get(), static_cast<size_t>(source.getPixelByteCount()));
    // The path goes along with the pixels, so later error messages name the source's file.
    path = source.path;
}

void Pixmap2D::copyImagePart(int x, int y, const Pixmap2D &source) {
    // This pixmap's own size is the size of the part, which must lie wholly inside the source. The
    // sums are 64-bit so that a large x or y cannot overflow past the test.
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + width > source.width ||
        static_cast<int64_t>(y) + height > source.height) {
        throwGraphicsError(true, "Pixmap2D::copyImagePart(), bad dimensions");
    }
    if (source.components != components) {
        throwGraphicsError(true, "Pixmap2D::copyImagePart(), component counts differ: %d and %d", source.components,
                           components);
    }
    requirePixels("copyImagePart");
    source.requirePixels("copyImagePart");
    const size_t rowBytes = static_cast<size_t>(width) * components;
    for (int j = 0; j < height; ++j) {
        // In a source 8 pixels wide with 3 components, the part at (2, 1) begins at byte (1 * 8 +
        // 2) * 3 = 30.
        const size_t sourceStart = (static_cast<size_t>(y + j) * source.width + x) * components;
        std::memcpy(pixels.get() + j * rowBytes, source.pixels.get() + sourceStart, rowBytes);
    }
}

// Blends four tiles into this pixmap, each strongest near its own corner, with a random factor
// that roughens the transitions. This pixmap must already have its size and buffer, since the
// tiles are compared with it.
void Pixmap2D::splat(const Pixmap2D &corner00, const Pixmap2D &cornerW0, const Pixmap2D &corner0H,
                     const Pixmap2D &cornerWH) {
    // The order matches cornerX and cornerY below: index k means the same corner in all three
    // arrays.
    const Pixmap2D *const sources[4] = {&corner00, &cornerW0, &corner0H, &cornerWH};
    for (const Pixmap2D *source : sources) {
        if (source->width != width || source->height != height) {
            throwGraphicsError(true, "Pixmap2D::splat: pixmap dimensions don't agree");
        }
    }
    // A fresh generator: the same four inputs always give the same atlas.
    Shared::Util::RandomGen random;
    const int cornerX[4] = {0, width, 0, width};
    const int cornerY[4] = {0, 0, height, height};
    // On a 64 x 64 pixmap avg is 64. At (0, 0) the first corner weighs between 2048 and 4096, the
    // next two are 64 away and get 0, and the opposite one, about 84 away, is cut off, so that
    // pixel comes from the first tile alone.
    const float avg = (width + height) * 0.5f;
    const float avgSquared = avg * avg;
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            float weights[4];
            for (int k = 0; k < 4; ++k) {
                const float distance = splatDistance(i, j, cornerX[k], cornerY[k]);
                const float distanceSquared = distance * distance;
                // A random number is drawn only for corners in range, so this condition and the
                // loop order decide which pixel gets which number. Changing either changes the
                // atlas.
                weights[k] = distanceSquared > avgSquared
                                 ? 0.0f
                                 : random.randRange(0.5f, 1.0f) * (avgSquared - distanceSquared);
            }
            Vec4f colours[4];
            for (int k = 0; k < 4; ++k) {
                colours[k] = sources[k]->getPixel4f(i, j);
            }
            // Brings the weights to a sum of 1: 3000 and 1000 count as 0.75 and 0.25.
            const float inverse = 1.0f / (weights[0] + weights[1] + weights[2] + weights[3]);
            auto blend = [&](float Vec4f::*channel) {
                return (weights[0] * (colours[0].*channel) + weights[1] * (colours[1].*channel) +
                        weights[2] * (colours[2].*channel) + weights[3] * (colours[3].*channel)) *
                       inverse;
            };
            setPixel(i, j, Vec4f(blend(&Vec4f::x), blend(&Vec4f::y), blend(&Vec4f::z), blend(&Vec4f::w)));
        }
    }
}

// glFormat must describe as many components as the pixmap has, because both buffers are sized by
// that count.
void Pixmap2D::scale(int glFormat, int newWidth, int newHeight) {
    requirePixels("scale");
    const uint64_t bytes = checkedPixmapBytes(newWidth, newHeight, 1, components);
    if (bytes == 0) {
        throwGraphicsError(true, "Invalid pixmap dimensions for [%s], h = %d, w = %d, components = %d\n", path.c_str(),
                           newHeight, newWidth, components);
    }
    std::unique_ptr<uint8_t[]> scaled(new uint8_t[bytes]);
    // Rows have no padding on either side. GLU reads the source with the unpack
    // alignment: left at its default of 4 it would read past the end of rows
    // whose size is not a multiple of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLint error = gluScaleImage(static_cast<GLenum>(glFormat), width, height, GL_UNSIGNED_BYTE, pixels.get(),
                                      newWidth, newHeight, GL_UNSIGNED_BYTE, scaled.get());
    // A GLU failure is only printed: the call returns normally with the old size and pixels
    // intact, so a caller can tell only by looking at the dimensions.
    if (error != 0) {
        const GLubyte *text = gluErrorString(static_cast<GLenum>(error));
        std::printf("ERROR Scaling image from [%d x %d] to [%d x %d] error: %u [%s]\n", width, height, newWidth,
                    newHeight, static_cast<unsigned>(error), text != nullptr ? reinterpret_cast<const char *>(text) : "");
        return;
    }
    if (Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Scaled image from [%d x %d] to [%d x %d]\n", width, height, newWidth, newHeight);
    }
    // Size and buffer change together, after success, because checkedIndex derives its limit from
    // the size.
    width = newWidth;
    height = newHeight;
    pixels = std::move(scaled);
}

void Pixmap2D::load(const std::string &newPath) {
    FileReader<Pixmap2D>::readPath(newPath, this);
    // Set last, so a load that throws leaves the previous path.
    path = newPath;
}

void Pixmap2D::save(const std::string &savePath) const {
    // Compared in lower case, so "PNG" works too; "jpeg" is not in the list and throws.
    const std::string extension = pixmapSaveExtension(savePath);
    if (extension == "bmp") {
        saveBmp(savePath);
    } else if (extension == "tga") {
        saveTga(savePath);
    } else if (extension == "jpg") {
        saveJpg(savePath);
    } else if (extension == "png") {
        savePng(savePath);
    } else {
        throwUnknownPixmapExtension(savePath);
    }
}

void Pixmap2D::saveBmp(const std::string &savePath) const { saveWith<PixmapIoBmp>(*this, savePath); }

void Pixmap2D::saveTga(const std::string &savePath) const { saveWith<PixmapIoTga>(*this, savePath); }

// Alpha is lost here: the writer stores two components as grey and four as RGB.
void Pixmap2D::saveJpg(const std::string &savePath) const { saveWith<PixmapIoJpg>(*this, savePath); }

void Pixmap2D::savePng(const std::string &savePath) const { saveWith<PixmapIoPng>(*this, savePath); }

}}  // namespace Shared::Graphics

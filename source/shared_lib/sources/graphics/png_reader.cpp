#include "graphics/png_reader.h"

#include <png.h>

#include "graphics/graphics_error.h"
#include "graphics/image_stream.h"
#include "graphics/pixel_conversion.h"
#include "graphics/pixmap_size.h"
#include "graphics/png_errors.h"

namespace Shared { namespace Graphics {

namespace {

const PngReaderMessages messages2D = {
    " is not a png",
    {" is a corrupt(1) png", " is a corrupt(2) png", " is a corrupt(3) png", " is a corrupt(4) png"}};

const size_t signatureBytes = 8;
// Deflate turns one compressed bit into at most 516 bytes (a 258-byte match in
// two bits), so no stream of n bytes holds more than 1032 n bytes of pixels.
const uint64_t maxDeflateRatio = 1032;

// What the header phase learns; plain data, kept by the caller across the jumps.
struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
    size_t fileRowBytes;  // as stored, before any transformation
    size_t rowBytes;      // as delivered
};

void PNGCBAPI readFromStream(png_structp png, png_bytep data, size_t length) {
    std::istream *in = static_cast<std::istream *>(png_get_io_ptr(png));
    in->read(reinterpret_cast<char *>(data), static_cast<std::streamsize>(length));
    if (in->fail() || in->eof()) {
        png_error(png, "Could not read from png-file");
    }
}

// The library parts of the read; false when libpng raised an error. They hold
// no object with a destructor: see png_errors.h.
bool readPngHeader(png_structp png, png_infop info, std::istream *in, PngHeader &header) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_read_fn(png, in, readFromStream);
    png_set_sig_bytes(png, static_cast<int>(signatureBytes));
    png_read_info(png, info);
    header.fileRowBytes = png_get_rowbytes(png, info);
    const png_byte colourType = png_get_color_type(png, info);
    const png_byte bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE || (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) ||
        png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_set_expand(png);
    }
    // Grey with alpha becomes RGBA like grey becomes RGB, so that every file
    // arrives as 1 (never), 3 or 4 components that textures take.
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (bitDepth == 16) {
        png_set_scale_16(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    header.rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool readPngRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_read_image(png, rows);
    return true;
}

class PngReadStructures {
public:
    PngReadStructures(png_structp png, png_infop info) : png(png), info(info) {}
    ~PngReadStructures() { png_destroy_read_struct(&png, &info, nullptr); }
    PngReadStructures(const PngReadStructures &) = delete;
    PngReadStructures &operator=(const PngReadStructures &) = delete;

private:
    png_structp png;
    png_infop info;
};

}  // namespace

PNGReader::PNGReader() : FileReader<Pixmap2D>(getExtensions()) {}

const std::vector<std::string> &PNGReader::getExtensions() {
    static const std::vector<std::string> extensions{"png"};
    return extensions;
}

Pixmap2D *PNGReader::read(std::istream &in, const std::string &path, Pixmap2D *target) const {
    refuseInHeadlessMode();
    decodePng(in, path, messages2D, [target](int width, int height, int fileComponents) {
        const int components = target->getComponents() == -1 ? fileComponents : target->getComponents();
        target->init(width, height, components);
        return PngDestination{target->getPixels(), components};
    });
    return target;
}

void decodePng(std::istream &in, const std::string &path, const PngReaderMessages &messages,
               const PngPlacement &place) {
    const uint64_t fileBytes = remainingStreamBytes(in);
    png_byte signature[signatureBytes] = {};
    if (!readStreamBytes(in, signature, signatureBytes) || png_sig_cmp(signature, 0, signatureBytes) != 0) {
        throwGraphicsError(false, "%s%s", path.c_str(), messages.notPng);
    }
    PngErrorRecord errors{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, recordPngError, reportPngWarning);
    if (png == nullptr) {
        throwGraphicsError(false, "%s%s", path.c_str(), messages.corrupt[0]);
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throwGraphicsError(false, "%s%s", path.c_str(), messages.corrupt[1]);
    }
    const PngReadStructures structures(png, info);

    PngHeader header{};
    if (!readPngHeader(png, info, &in, header)) {
        throwGraphicsError(false, "%s%s", path.c_str(), messages.corrupt[2]);
    }
    // Sizes from the header are held against the bytes that are there before
    // anything is allocated for them.
    const uint64_t deliveredBytes = static_cast<uint64_t>(header.rowBytes) * header.height;
    const uint64_t storedBytes = static_cast<uint64_t>(header.fileRowBytes) * header.height;
    if (header.width == 0 || header.rowBytes % header.width != 0 || deliveredBytes > maxPixmapBytes ||
        (fileBytes > 0 && storedBytes / maxDeflateRatio > fileBytes)) {
        throwGraphicsError(false, "%s%s", path.c_str(), messages.corrupt[2]);
    }
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    const int fileComponents = static_cast<int>(header.rowBytes / header.width);
    const PngDestination destination = place(width, height, fileComponents);

    // Rows go straight into the pixmap when no conversion is needed; the file's
    // first row is the top of the picture, the pixmap's last row.
    const bool direct = destination.components == fileComponents;
    std::vector<png_byte> decoded(direct ? 0 : static_cast<size_t>(deliveredBytes));
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const size_t pixmapRowBytes = static_cast<size_t>(width) * destination.components;
    for (int i = 0; i < height; ++i) {
        rows[i] = direct ? destination.pixels + static_cast<size_t>(height - 1 - i) * pixmapRowBytes
                         : decoded.data() + static_cast<size_t>(i) * header.rowBytes;
    }
    if (!readPngRows(png, rows.data())) {
        throwGraphicsError(false, "%s%s", path.c_str(), messages.corrupt[3]);
    }
    if (!direct) {
        for (int i = 0; i < height; ++i) {
            convertRgbRow(rows[i], fileComponents, destination.pixels + static_cast<size_t>(height - 1 - i) * pixmapRowBytes,
                          destination.components, width);
        }
    }
}

}}  // namespace Shared::Graphics

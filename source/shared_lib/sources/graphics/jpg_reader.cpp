/*
 * Decodes a JPEG from a stream into a pixmap with libjpeg. The reader loads the rest of the stream
 * into memory, checks the first two bytes, then runs header, start and row steps on one
 * decompressor object. Each step sets its own jump point, because libjpeg reports errors by
 * jumping back, and turns a jump into false. The reader then throws, and unwinding frees the
 * decoder. Rows are stored bottom up and converted when the target wants another component count.
 */
#include "graphics/jpg_reader.h"

#include <cstdio>

#include "graphics/graphics_error.h"
#include "graphics/image_stream.h"
#include "graphics/jpeg_errors.h"

#include <jerror.h>
#include "graphics/pixel_conversion.h"
#include "graphics/pixmap_size.h"

namespace Shared { namespace Graphics {

namespace {

// Shorter input makes read return null instead of throwing, and the limit guarantees that file[0]
// and file[1] exist.
const uint64_t minimumFileBytes = 8;

// The whole file as the decoder's input. Asking for data past its end means
// the file is cut short: that is an error, not the fake end-of-image marker of
// libjpeg's own sources, so a truncated file never passes as a picture.
void initSource(j_decompress_ptr) {}

boolean failAtEnd(j_decompress_ptr codec) {
    // ERREXIT leaves through the error manager and does not come back; the return merely satisfies
    // the signature.
    ERREXIT(codec, JERR_INPUT_EOF);
    return FALSE;
}

void skipInput(j_decompress_ptr codec, long count) {
    jpeg_source_mgr *source = codec->src;
    if (count <= 0) {
        return;
    }
    // A skip beyond the end empties the buffer instead of failing here. The next request for data
    // then reaches failAtEnd. With 10 bytes left, a skip of 25 leaves 0.
    if (static_cast<size_t>(count) > source->bytes_in_buffer) {
        source->next_input_byte += source->bytes_in_buffer;
        source->bytes_in_buffer = 0;
        return;
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void termSource(j_decompress_ptr) {}

void useMemorySource(jpeg_decompress_struct &codec, jpeg_source_mgr &source, const std::vector<uint8_t> &file) {
    source.next_input_byte = file.data();
    source.bytes_in_buffer = file.size();
    source.init_source = initSource;
    source.fill_input_buffer = failAtEnd;
    source.skip_input_data = skipInput;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = termSource;
    codec.src = &source;
}

// The library parts of the read; false when libjpeg raised an error. They hold
// no object with a destructor: see jpeg_errors.h.
bool readJpegHeader(jpeg_decompress_struct &codec, JpegErrorManager &errors, jpeg_source_mgr &source,
                    const std::vector<uint8_t> &file) {
    // The jump point is valid only while this function is active, so the later steps set their
    // own.
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&codec);
    useMemorySource(codec, source, file);
    return jpeg_read_header(&codec, TRUE) == JPEG_HEADER_OK;
}

bool startJpeg(jpeg_decompress_struct &codec, JpegErrorManager &errors) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    return jpeg_start_decompress(&codec) != FALSE;
}

struct JpegRows {
    uint8_t *pixels;  // the pixmap's bottom row
    int components;   // the pixmap's count
    uint8_t *row;     // one file row, when rows need converting
};

// The file's first scanline is the top of the picture, the pixmap's last row.
bool readJpegRows(jpeg_decompress_struct &codec, JpegErrorManager &errors, const JpegRows &rows) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    // Output sizes are known only after jpeg_start_decompress, so startJpeg must have succeeded.
    const int width = static_cast<int>(codec.output_width);
    const int fileComponents = codec.output_components;
    const size_t pixmapRowBytes = static_cast<size_t>(width) * rows.components;
    while (codec.output_scanline < codec.output_height) {
        // With a height of 4, scanline 0 goes to row 3 and scanline 3 to row 0. The position is
        // taken before jpeg_read_scanlines advances output_scanline.
        uint8_t *pixmapRow = rows.pixels + (codec.output_height - 1 - codec.output_scanline) * pixmapRowBytes;
        JSAMPROW scanline = rows.row != nullptr ? rows.row : pixmapRow;
        jpeg_read_scanlines(&codec, &scanline, 1);
        if (rows.row != nullptr) {
            convertRgbRow(rows.row, fileComponents, pixmapRow, rows.components, width);
        }
    }
    jpeg_finish_decompress(&codec);
    return true;
}

class JpegDecompressor {
public:
    // Zeroing the codec leaves its memory manager null, so the destructor can run even if creation
    // failed.
    JpegDecompressor() : codec{} { codec.err = installJpegErrorManager(errors); }
    ~JpegDecompressor() { jpeg_destroy_decompress(&codec); }
    JpegDecompressor(const JpegDecompressor &) = delete;
    JpegDecompressor &operator=(const JpegDecompressor &) = delete;

    jpeg_decompress_struct codec;
    JpegErrorManager errors;
    jpeg_source_mgr source{};
};

}  // namespace

JPGReader::JPGReader() : FileReader<Pixmap2D>(getExtensions()) {}

const std::vector<std::string> &JPGReader::getExtensions() {
    static const std::vector<std::string> extensions{"jpg", "jpeg"};
    return extensions;
}

Pixmap2D *JPGReader::read(std::istream &in, const std::string &path, Pixmap2D *target) const {
    refuseInHeadlessMode();
    const uint64_t fileBytes = remainingStreamBytes(in);
    if (fileBytes < minimumFileBytes) {
        return nullptr;
    }
    if (fileBytes > maxPixmapBytes) {
        throwGraphicsError(false, "%s is a corrupt(1) jpeg", path.c_str());
    }
    std::vector<uint8_t> file(static_cast<size_t>(fileBytes));
    if (!readStreamBytes(in, file.data(), file.size())) {
        return nullptr;
    }
    if (file[0] != 0xFF || file[1] != 0xD8) {
        std::printf("0 = [%x] 1 = [%x]\n", file[0], file[1]);
        throwGraphicsError(false, "%s is not a jpeg", path.c_str());
    }
    JpegDecompressor decompressor;
    jpeg_decompress_struct &codec = decompressor.codec;
    // Order matters: the header supplies the dimensions, and they are checked before startJpeg
    // lets libjpeg allocate its working memory for them.
    if (!readJpegHeader(codec, decompressor.errors, decompressor.source, file) ||
        checkedPixmapBytes(codec.image_width, codec.image_height, 1, codec.num_components) == 0 ||
        !startJpeg(codec, decompressor.errors)) {
        throwGraphicsError(false, "%s is a corrupt(1) jpeg", path.c_str());
    }
    const int fileComponents = codec.output_components;
    // A count of -1 means the target takes whatever the file has; any other count is kept and the
    // rows are converted to it.
    const int components = target->getComponents() == -1 ? fileComponents : target->getComponents();
    target->init(static_cast<int>(codec.output_width), static_cast<int>(codec.output_height), components);
    // Empty when the counts agree, and rows are then decoded straight into the pixmap. A
    // 100-pixel-wide file with 3 components read into a 4-component target needs 300 bytes.
    std::vector<uint8_t> row(components == fileComponents ? 0 : static_cast<size_t>(codec.output_width) * fileComponents);
    const JpegRows rows{target->getPixels(), components, row.empty() ? nullptr : row.data()};
    if (!readJpegRows(codec, decompressor.errors, rows)) {
        throwGraphicsError(false, "%s is a corrupt(1) jpeg", path.c_str());
    }
    return target;
}

}}  // namespace Shared::Graphics

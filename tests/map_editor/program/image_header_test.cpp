// The sizes the heightmap import reads from image headers before it decodes
// anything: of images ImageMagick writes in every format the import reads,
// of the header forms it does not write, and the reasons a file is refused.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../shared_lib/graphics/program_run.h"
#include "program/image_header.h"
#include "temp_dir.h"

using MapEditor::ImageFormat;
using MapEditor::ImageHeader;
using ZorvanTest::runProgram;

namespace {

// The braces build a two-character string, so zero bytes stay in it where a C string would end at
// them. The masks drop bits above the sixteenth: 300, which is 0x012C, gives 2C 01.
std::string u16le(unsigned value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }
// The low half goes first, and the low byte first within each half: 0xFFFFFF00 gives 00 FF FF FF.
std::string u32le(uint32_t value) { return u16le(value & 0xFFFF) + u16le(value >> 16); }
std::string u16be(unsigned value) { return {static_cast<char>(value >> 8 & 0xFF), static_cast<char>(value & 0xFF)}; }
// The high half leads here, the mirror of u32le: 13 gives 00 00 00 0D.
std::string u32be(uint32_t value) { return u16be(value >> 16) + u16be(value & 0xFFFF); }

// The bytes stop after the 13 of IHDR's data, 29 in all, with no checksum and no pixel data, so a
// size can come from nothing but the header. The explicit length 5 keeps the four zero bytes after
// the bit depth 8.
std::string png(uint32_t width, uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + u32be(13) + "IHDR" + u32be(width) + u32be(height) +
           std::string("\x08\x00\x00\x00\x00", 5);
}

// A GIF of a 4 x 4 screen with a colour table, a comment and frames of
// these sizes, their codes of this size.
std::string gif(const std::vector<std::pair<unsigned, unsigned>> &frames, int codeSize = 2) {
    // The flag byte 0x80 announces a colour table of two entries, which are the six zero bytes.
    // The comment block that follows has to be stepped over to reach a frame.
    std::string bytes = std::string("GIF89a") + u16le(4) + u16le(4) + std::string("\x80\x00\x00", 3) +
                        std::string(6, '\0') + std::string("\x21\xfe\x03two\x00", 7);
    for (const auto &frame : frames) {
        // The zero byte after the sizes says that the frame has no colour table of its own. The
        // data is one block of two bytes, 4C 01, and a zero that ends it, whatever the frame's
        // size. At code size 2 it reads as the codes 4, 1 and 5: clear, one pixel, end. The size
        // must thus come from the frame's descriptor and not from its pixels.
        bytes += "\x2c" + u16le(0) + u16le(0) + u16le(frame.first) + u16le(frame.second) + std::string(1, '\0') +
                 static_cast<char>(codeSize) + std::string("\x02\x4c\x01\x00", 4);
    }
    // With no frames the end mark 3B follows the comment directly, which is the "holds no frame"
    // case below.
    return bytes + "\x3b";
}

// A classic TIFF whose first directory holds these entries (tag, type,
// value), its values in the entry.
std::string tiffOf(const std::vector<std::vector<uint32_t>> &entries) {
    // The directory's offset is 8 because the order mark, the 42 and the offset itself take up
    // eight bytes.
    std::string bytes = "II" + u16le(42) + u32le(8) + u16le(static_cast<unsigned>(entries.size()));
    for (const std::vector<uint32_t> &entry : entries) {
        const uint32_t type = entry[1], value = entry[2];
        // An entry's value field is four bytes wide, and a shorter value sits at its start. Types
        // 3 and 8 take two bytes and types 1 and 6 take one, the rest being zeros; other types
        // fill the field.
        const std::string field = type == 3 || type == 8 ? u16le(value) + u16le(0)
                                : type == 1 || type == 6 ? std::string(1, static_cast<char>(value)) + std::string(3, '\0')
                                                         : u32le(value);
        // A fourth number in an entry is its count, which is 1 when left out: {256, 3, 4, 2}
        // claims two widths.
        bytes += u16le(entry[0]) + u16le(type) + u32le(entry.size() > 3 ? entry[3] : 1) + field;
    }
    // A next-directory offset of 0 ends the chain of directories.
    return bytes + u32le(0);
}

// A JPEG start, a stuffed FF 00 and two bytes that read as a length when FF
// 00 is taken for a marker: the real frame of 16,384 x 16,384 comes next,
// then a second one of 1 x 1 that a reader skipping 11 bytes lands on.
std::string jpegWithStuffedZero() {
    // The length 11 counts its own two bytes, the precision, both sides and the four component
    // bytes, but not the marker, so one frame takes 13 bytes.
    const auto frame = [](unsigned side) {
        return std::string("\xff\xc0", 2) + u16be(11) + "\x08" + u16be(side) + u16be(side) + std::string("\x01\x01\x11\x00", 4);
    };
    // Taken as a length at offset 4, 00 0B leads to offset 15. That is past the real sides at
    // offsets 11 to 14, and the next FF is the 1 x 1 frame at 19, so such a reader would report 1
    // x 1.
    return std::string("\xff\xd8\xff\x00\x00\x0b", 6) + frame(16384) + frame(1);
}

// The first directory of a TIFF, with the size tags after another one.
std::string tiff(bool littleEndian, bool big, uint32_t width, uint32_t height) {
    // These helpers fix the byte order once, so that the layouts below are written a single time
    // for both orders.
    const auto u16 = [&](unsigned v) { return littleEndian ? u16le(v) : u16be(v); };
    const auto u32 = [&](uint32_t v) { return littleEndian ? u32le(v) : u32be(v); };
    // The value has 32 bits, so the zero half stands where the order puts the high half: last for
    // little-endian, first for big-endian.
    const auto u64 = [&](uint32_t v) { return littleEndian ? u32le(v) + u32le(0) : u32be(0) + u32be(v); };
    const std::string order = littleEndian ? "II" : "MM";
    if (!big) {
        // A SHORT is followed by its padding in both byte orders, since the value sits at the
        // start of the field. Width is written as a SHORT and must stay below 65536; height is a
        // LONG, which lets a case use 70000.
        const auto entry = [&](unsigned tag, unsigned type, uint32_t value) {
            return u16(tag) + u16(type) + u32(1) + (type == 3 ? u16(value) + u16(0) : u32(value));
        };
        // Tag 254 comes before the sizes, so a reader that takes the first entry for the width
        // would get 0.
        return order + u16(42) + u32(8) + u16(3) + entry(254, 4, 0) + entry(256, 3, width) + entry(257, 4, height) +
               u32(0);
    }
    // Counts and values are eight bytes wide in this form, which makes an entry 20 bytes long
    // instead of 12.
    const auto entry = [&](unsigned tag, unsigned type, uint32_t value) {
        return u16(tag) + u16(type) + u64(1) + u64(value);
    };
    // After 43 come the offset size 8, a zero and the directory's offset. They add up to 16 bytes,
    // hence u64(16), and the entry count has 64 bits too. Width has type 16, an eight-byte
    // integer, and height the four-byte type 4, so both widths of integer are read.
    return order + u16(43) + u16(8) + u16(0) + u64(16) + u64(2) + entry(256, 16, width) + entry(257, 4, height) +
           u64(0);
}

// A TGA's header: colour-map type, image type, colour map (first entry,
// length, entry bits), size and pixel depth.
std::string tgaHeader(unsigned mapType, unsigned imageType, unsigned first, unsigned length, unsigned entryBits,
                      unsigned width, unsigned height, unsigned depth = 8) {
    // The parts add up to the 18 bytes of a TGA header. The identification length, the origin and
    // the descriptor are zero, so a colour map or pixels would follow at once.
    return std::string(1, '\0') + static_cast<char>(mapType) + static_cast<char>(imageType) + u16le(first) +
           u16le(length) + static_cast<char>(entryBits) + std::string(4, '\0') + u16le(width) + u16le(height) +
           static_cast<char>(depth) + std::string(1, '\0');
}

class ImageHeaderTest : public testing::Test {
protected:
    ZorvanTest::TempDir temp;
};

}  // namespace

TEST_F(ImageHeaderTest, ImagesOfEveryFormatGiveTheirSize) {
    struct Case {
        const char *name;
        std::vector<std::string> options;  // ImageMagick's, before the file
        ImageFormat format;
    };
    // The sides 37 and 23 differ, so a reader that swaps width and height fails here.
    const Case cases[] = {
        {"a.png", {}, ImageFormat::png},
        {"a.jpg", {}, ImageFormat::jpeg},
        {"progressive.jpg", {"-interlace", "Plane"}, ImageFormat::jpeg},
        {"a.bmp", {}, ImageFormat::bmp},
        {"old.bmp", {}, ImageFormat::bmp},  // written as bmp2: below
        {"a.gif", {}, ImageFormat::gif},
        {"a.tga", {}, ImageFormat::tga},
        {"a.tif", {}, ImageFormat::tiff},
        {"msb.tif", {"-endian", "MSB"}, ImageFormat::tiff},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp.file(c.name);
        std::vector<std::string> command{"convert", "-size", "37x23", "gradient:"};
        command.insert(command.end(), c.options.begin(), c.options.end());
        // ImageMagick picks the format from the file's extension. The prefix overrides that, so
        // old.bmp gets the older header although its name ends like a.bmp's.
        command.push_back(std::string(c.name) == "old.bmp" ? "bmp2:" + path : path);
        // Without the file the checks below would mean nothing, so a failed convert ends the test.
        ASSERT_EQ(0, runProgram(command).exitStatus);
        const ImageHeader header = ImageHeader::read(path);
        EXPECT_EQ(c.format, header.format);
        EXPECT_EQ(37u, header.width);
        EXPECT_EQ(23u, header.height);
        EXPECT_EQ(37u * 23u, header.pixels);
    }
}

TEST_F(ImageHeaderTest, HeaderFormsGiveTheSizeTheDecoderMakes) {
    struct Case {
        const char *what;
        std::string bytes;
        ImageFormat format;
        uint32_t width, height;
        // The pixel count is given apart from the sides because a GIF's frames are added up.
        // Frames of 300 x 2 and 5 x 9000 give the sides 300 and 9000, each the largest of its
        // kind, but 600 + 45000 = 45600 pixels, not 300 * 9000.
        uint64_t pixels;
    };
    const std::string jpegStart = std::string("\xff\xd8\xff\xe0", 4) + u16be(6) + "JFIF" + "\x00\x7f";
    // The BMP's height 0xFFFFFF00 is -256 as a signed number: 256 rows stored from the top, so 100
    // * 256 = 25600 pixels. The JPEG comment's length 15 covers its own two bytes and the 13 of
    // the false 1 x 1 frame, so the next marker is the real FF C2. Where a TIFF tag comes twice,
    // the first one counts: a later width of 1 must not replace 16384.
    const Case cases[] = {
        {"PNG", png(16384, 16384), ImageFormat::png, 16384, 16384, 16384ull * 16384},
        {"JPEG after stray and fill bytes", jpegStart + "\xff\xff\xc2" + u16be(11) + "\x08" + u16be(700) + u16be(9000),
         ImageFormat::jpeg, 9000, 700, 9000ull * 700},
        {"BMP stored from the top", "BM" + std::string(12, '\0') + u32le(40) + u32le(100) + u32le(0xFFFFFF00u),
         ImageFormat::bmp, 100, 256, 25600},
        {"GIF: every frame counts", gif({{300, 2}, {5, 9000}}), ImageFormat::gif, 300, 9000, 300 * 2 + 5 * 9000},
        {"TIFF, little-endian", tiff(true, false, 20000, 3), ImageFormat::tiff, 20000, 3, 60000},
        {"TIFF, big-endian", tiff(false, false, 5, 70000), ImageFormat::tiff, 5, 70000, 350000},
        {"BigTIFF", tiff(true, true, 9, 65537), ImageFormat::tiff, 9, 65537, 9 * 65537ull},
        {"GIF of code size 2", gif({{7, 5}}, 2), ImageFormat::gif, 7, 5, 35},
        {"GIF of code size 8", gif({{7, 5}}, 8), ImageFormat::gif, 7, 5, 35},
        {"JPEG: a stuffed FF 00 is no marker", jpegWithStuffedZero(), ImageFormat::jpeg, 16384, 16384,
         16384ull * 16384},
        {"JPEG: a frame inside a comment is no frame",
         std::string("\xff\xd8\xff\xfe", 4) + u16be(15) + "\xff\xc0" + u16be(11) + "\x08" + u16be(1) + u16be(1) +
             std::string("\x01\x01\x11\x00\xff\xc2", 6) + u16be(11) + "\x08" + u16be(16384) + u16be(16384) +
             std::string("\x01\x01\x11\x00", 4),
         ImageFormat::jpeg, 16384, 16384, 16384ull * 16384},
        {"TIFF: an SLONG width, then a SHORT one", tiffOf({{256, 9, 16384}, {256, 3, 1}, {257, 4, 16384}}),
         ImageFormat::tiff, 16384, 16384, 16384ull * 16384},
        {"TIFF: an SSHORT width and a BYTE height", tiffOf({{256, 8, 20000}, {257, 1, 200}}), ImageFormat::tiff,
         20000, 200, 4000000},
        {"TIFF: the first of two width tags", tiffOf({{256, 3, 16384}, {256, 3, 1}, {257, 3, 16384}, {257, 3, 1}}),
         ImageFormat::tiff, 16384, 16384, 16384ull * 16384},
        {"TGA", std::string("\0\0\x02", 3) + std::string(9, '\0') + u16le(65535) + u16le(2) + std::string("\x18\x00", 2),
         ImageFormat::tga, 65535, 2, 131070},
        {"TGA with a colour map of 24-bit entries",
         std::string("\0\x01\x01", 3) + u16le(0) + u16le(2) + "\x18" + std::string(4, '\0') + u16le(4) + u16le(4) +
             std::string("\x08\x00", 2) + std::string(6 + 16, '\0'),
         ImageFormat::tga, 4, 4, 16},
        {"TGA of true colour beside a colour map",
         std::string("\0\x01\x02", 3) + u16le(3) + u16le(2) + "\x10" + std::string(4, '\0') + u16le(3) + u16le(5) +
             std::string("\x10\x00", 2),
         ImageFormat::tga, 3, 5, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the macro because ASSERT_NO_THROW runs its statement in a block of its
        // own, and the checks below need the result.
        ImageHeader header;
        ASSERT_NO_THROW(header = ImageHeader::read(temp.write("image", c.bytes)));
        EXPECT_EQ(c.format, header.format);
        EXPECT_EQ(c.width, header.width);
        EXPECT_EQ(c.height, header.height);
        EXPECT_EQ(c.pixels, header.pixels);
    }
}

TEST_F(ImageHeaderTest, AFileWithoutAReadableSizeIsRefusedWithTheReason) {
    struct Case {
        std::string bytes;
        const char *reason;
    };
    // The cut PNG ends after 20 bytes, just behind its width. The JPEG of length 60 has four bytes
    // after that length. As signed numbers the TIFF width 0xFFFFC000 is -16384 and the height
    // 0xFFFF is -1. GIF code sizes 1 and 9 lie just outside the range 2 to 8. A colour-map field
    // counts even when it is the lone one set, such as first entry 5 with length 0.
    const Case cases[] = {
        {"", "is not a PNG, JPEG, BMP, GIF, TGA or TIFF image"},
        {"these are words, not pixels", "is not a PNG, JPEG, BMP, GIF, TGA or TIFF image"},
        {png(64, 64).substr(0, 20), "is damaged: the file ends inside its PNG header"},
        {png(0, 64), "is damaged: its header gives it no pixels"},
        {std::string("\xff\xd8\xff\xe0", 4) + u16be(60) + "JFIF", "the file ends inside its JPEG markers"},
        {std::string("\xff\xd8\xff\xda", 4), "its JPEG data has no image size"},
        {"BM" + std::string(12, '\0') + u32le(40) + u32le(0x80000000u) + u32le(1), "a negative width"},
        {gif({}), "its GIF data holds no frame"},
        {tiff(true, false, 0, 4), "its header gives it no pixels"},
        {gif({{4, 4}}, 0), "a GIF frame's code size is 0, not 2 to 8"},
        {gif({{4, 4}}, 1), "a GIF frame's code size is 1, not 2 to 8"},
        {gif({{4, 4}}, 9), "a GIF frame's code size is 9, not 2 to 8"},
        {gif({{4, 4}}, 12), "a GIF frame's code size is 12, not 2 to 8"},
        {gif({{4, 4}, {4, 4}}, 59), "a GIF frame's code size is 59, not 2 to 8"},
        {std::string("\xff\xd8\xff\xd8", 4), "its JPEG data starts a second time"},
        {std::string("\xff\xd8\xff\xf0", 4) + u16be(2), "a marker no JPEG decoder reads"},
        {tiffOf({{256, 9, 0xFFFFC000u}, {257, 3, 4}}), "its TIFF width is negative"},
        {tiffOf({{256, 3, 4}, {257, 8, 0xFFFF}}), "its TIFF height is negative"},
        {tiffOf({{256, 5, 4}, {257, 3, 4}}), "its TIFF width is in a form TIFF decoders do not read"},
        {tiffOf({{256, 3, 4, 2}, {257, 3, 4}}), "its TIFF width is in a form TIFF decoders do not read"},
        // The toolkit's decoder read a colour map these files do not have.
        {tgaHeader(0, 1, 0, 1, 24, 2, 1) + std::string(2, '\0'),
         "its TGA header gives colour-mapped pixels and no colour map"},
        {std::string("\x00\x00\x01\x00\x00\x03\x04\x18\x00\x00\x00\x00\x04\x00\x04\x00\x08\x00", 18) +
             std::string(16, '\0'),
         "its TGA header gives colour-mapped pixels and no colour map"},
        {tgaHeader(0, 2, 0, 0, 24, 2, 2, 24), "its TGA header gives colour-map fields but no colour map"},
        {tgaHeader(0, 3, 5, 0, 0, 2, 2), "its TGA header gives colour-map fields but no colour map"},
        {tgaHeader(1, 1, 0, 2, 8, 2, 2), "its TGA colour map has entries of 8 bits, not 15, 16, 24 or 32"},
        {tgaHeader(1, 2, 0, 2, 0, 2, 2, 24), "its TGA colour map has entries of 0 bits, not 15, 16, 24 or 32"},
    };
    for (const Case &c : cases) {
        const std::string path = temp.write("image", c.bytes);
        try {
            ImageHeader::read(path);
            // ADD_FAILURE does not leave the loop, so one file wrongly accepted still lets the
            // later cases run.
            ADD_FAILURE() << "read: " << c.reason;
        } catch (const std::exception &error) {
            const std::string text = error.what();
            // The message must name the file as well as the reason.
            EXPECT_NE(std::string::npos, text.find(path)) << text;
            EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
        }
    }
    // A file that does not exist must throw too; the wording of that message is left open.
    EXPECT_THROW(ImageHeader::read(temp.file("missing.png")), std::exception);
}

TEST_F(ImageHeaderTest, ImagesPastTheBoundAreRefusedWithTheirSize) {
    // The bound itself is still allowed: a side of 8192 passes and 8193, below, does not.
    EXPECT_EQ(8192u, ImageHeader::readWithin(temp.write("edge.png", png(8192, 8192)), 8192).width);
    struct Case {
        std::string bytes;
        uint32_t maxSide;
        const char *reason;
    };
    // A side and the sum of the frames are limited separately. Both GIF frames are 150 on a side,
    // within 200, but together they hold 2 * 22500 = 45000 pixels, more than 200 * 200 = 40000.
    const Case cases[] = {
        {png(16384, 16384), 8192, "is 16384 x 16384 pixels: images of at most 8192 pixels on a side are imported"},
        {png(1, 8193), 8192, "is 1 x 8193 pixels"},
        {gif({{150, 150}, {150, 150}}), 200,
         "holds 45000 pixels in its frames: images of at most 200 x 200 pixels are imported"},
    };
    for (const Case &c : cases) {
        try {
            ImageHeader::readWithin(temp.write("large", c.bytes), c.maxSide);
            ADD_FAILURE() << c.reason;
        } catch (const std::exception &error) {
            EXPECT_NE(std::string::npos, std::string(error.what()).find(c.reason)) << error.what();
        }
    }
}

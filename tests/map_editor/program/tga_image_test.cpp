// The heightmap import's TGA reader: the pixels of ImageMagick's TGAs, the
// header forms the toolkit's decoder wrote outside its buffers for, and
// damaged files refused with the reason.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../shared_lib/graphics/program_run.h"
#include "program/tga_image.h"
#include "temp_dir.h"

using MapEditor::TgaImage;
using ZorvanTest::runProgram;

namespace {

std::string u16le(unsigned value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }

// The defaults describe a 2 x 2 image of 24-bit true colour without a colour map, stored from the
// bottom left, so a case sets just the fields it is about.
struct TgaHeader {
    unsigned mapType = 0, imageType = 2, first = 0, length = 0, entryBits = 0;
    unsigned width = 2, height = 2, depth = 24, descriptor = 0;
};

// The header has 18 bytes and an identification length of 0, so afterHeader begins directly with
// the colour map, if there is one, and then the pixels.
std::string tga(const TgaHeader &h, const std::string &afterHeader) {
    return std::string(1, '\0') + static_cast<char>(h.mapType) + static_cast<char>(h.imageType) + u16le(h.first) +
           u16le(h.length) + static_cast<char>(h.entryBits) + u16le(0) + u16le(0) + u16le(h.width) +
           u16le(h.height) + static_cast<char>(h.depth) + static_cast<char>(h.descriptor) + afterHeader;
}

// The values are ints so that 128 to 255 can be written plainly in a braced list, and appending
// one by one keeps zero bytes.
std::string bytes(const std::vector<int> &values) {
    std::string text;
    for (const int value : values) text += static_cast<char>(value);
    return text;
}

class TgaImageTest : public testing::Test {
protected:
    ZorvanTest::TempDir temp;
    // This bound counts pixels, not a side: 8192 * 8192 = 67,108,864.
    const uint64_t bound = 8192ull * 8192;
};

}  // namespace

// Every kind ImageMagick writes: true colour, with alpha, colour-mapped and
// grey, plain and run-length packed.
TEST_F(TgaImageTest, ImageMagickTgasReadAsImageMagickReadsThem) {
    // Each list is what stands between "convert" and the file. It begins with -size and its value,
    // so the third word names the picture, which the trace below relies on.
    const std::vector<std::vector<std::string>> images = {
        {"-size", "37x23", "gradient:red-blue"},
        {"-size", "37x23", "gradient:red-blue", "-compress", "RLE"},
        {"-size", "30x20", "plasma:", "-alpha", "on", "-channel", "A", "-evaluate", "set", "50%"},
        {"-size", "300x200", "plasma:", "-colors", "200", "-type", "Palette"},
        {"-size", "64x9", "plasma:", "-colors", "16", "-type", "Palette", "-compress", "RLE"},
        {"-size", "37x23", "gradient:", "-type", "Grayscale"},
        {"-size", "64x9", "pattern:checkerboard", "-type", "Grayscale", "-compress", "RLE"},
    };
    for (const std::vector<std::string> &options : images) {
        SCOPED_TRACE(options[2] + " " + options.back());
        // The same file name serves each picture in turn, so it is written and read back twice
        // before the next one replaces it.
        const std::string path = temp.file("a.tga");
        std::vector<std::string> make{"convert"};
        make.insert(make.end(), options.begin(), options.end());
        make.push_back(path);
        ASSERT_EQ(0, runProgram(make).exitStatus);
        // ImageMagick gives the rows in the file's order unless told to put
        // them where the header's origin says.
        const ZorvanTest::ProgramResult pixels =
            runProgram({"convert", path, "-auto-orient", "-depth", "8", "rgb:-"});
        ASSERT_EQ(0, pixels.exitStatus);
        const TgaImage image = TgaImage::read(path, bound);
        // Both sides hold three bytes a pixel, 37 * 23 * 3 = 2553 for the first picture. A wrong
        // size is reported as two numbers.
        EXPECT_EQ(pixels.output.size(), image.getRgb().size());
        // Comparing inside EXPECT_TRUE keeps the raw pixels, 180,000 bytes for the 300 x 200
        // picture, out of a failure's text.
        EXPECT_TRUE(pixels.output == std::string(image.getRgb().begin(), image.getRgb().end()));
    }
}

// Headers a TGA can have that the toolkit's decoder wrote outside its
// buffers for (a colour map from entry 3, 16- and 32-bit pixels beside a
// colour map), 16-bit indexes and 15-bit colours, and rows stored from
// either corner, each 2 x 2 pixels given from the top left.
TEST_F(TgaImageTest, HeaderFormsGiveTheirPixels) {
    // The file stores a colour as blue, green, red, so blue is FF 00 00 here but 0, 0, 255 in the
    // expected values, which are red, green, blue.
    const std::string blue = bytes({0xFF, 0, 0}), green = bytes({0, 0xFF, 0}), red = bytes({0, 0, 0xFF});
    const std::string white = bytes({0xFF, 0xFF, 0xFF});
    struct Case {
        const char *what;
        TgaHeader header;
        std::string data;
        std::vector<int> rgb;
    };
    TgaHeader mapFrom3;
    // The map holds entries 3 and 4, so index 3 means its first colour, blue, and 4 its second,
    // green. The pixels 4 3 3 4 are a bottom row of green, blue and a top row of blue, green.
    mapFrom3.mapType = 1, mapFrom3.imageType = 1, mapFrom3.first = 3, mapFrom3.length = 2, mapFrom3.entryBits = 24;
    mapFrom3.depth = 8;
    TgaHeader sixteenBeside = mapFrom3;
    // The pixels carry their own colours now, but the six bytes of the map still come first and
    // must be skipped. 00 7C is 0x7C00, five set bits of red, and a full five bits must become
    // 255.
    sixteenBeside.imageType = 2, sixteenBeside.depth = 16;
    TgaHeader thirtyTwoBeside = sixteenBeside;
    // The fourth byte of a pixel, 0x80 in the data, must leave its colour as it is.
    thirtyTwoBeside.depth = 32;
    TgaHeader wideIndexes = mapFrom3;
    // Indexes take two bytes, the low one first: 45, 1 is 45 + 256 = 301, the second colour, and
    // 44, 1 is 300, the first.
    wideIndexes.depth = 16, wideIndexes.first = 300;
    TgaHeader fromTheTopRight;
    // In 0x30, bit 0x20 puts the first row at the top and bit 0x10 the first pixel at the right.
    // Red and green, stored first, become a top row of green, red.
    fromTheTopRight.descriptor = 0x30;
    TgaHeader packed;
    // A packet byte of 0x80 or more is a run of its low seven bits plus one, and a smaller one
    // announces that many plain pixels. 0x80 gives one green; 0x01 gives red and blue, across the
    // end of the bottom row; 0x85 asks for six white where one pixel is left, and the rest must be
    // dropped.
    packed.imageType = 10;
    const Case cases[] = {
        // Stored from the bottom row unless the descriptor says otherwise.
        {"a colour map from entry 3", mapFrom3, blue + green + bytes({4, 3, 3, 4}),
         {0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 0, 255}},
        {"16-bit pixels beside a colour map", sixteenBeside, blue + green + bytes({0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}),
         {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}},
        {"32-bit pixels beside a colour map", thirtyTwoBeside,
         blue + green + red + "\x80" + green + "\x80" + blue + "\x80" + white + "\x80",
         {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}},
        {"16-bit indexes from entry 300", wideIndexes, blue + green + bytes({45, 1, 44, 1, 44, 1, 45, 1}),
         {0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 0, 255}},
        {"rows from the top, columns from the right", fromTheTopRight, red + green + blue + white,
         {0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255}},
        {"a run, then a packet of two, then a run past the last pixel", packed,
         bytes({0x80}) + green + bytes({0x01}) + red + blue + bytes({0x85}) + white,
         {0, 0, 255, 255, 255, 255, 0, 255, 0, 255, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TgaImage image = TgaImage::read(temp.write("image.tga", tga(c.header, c.data)), bound);
        // The sizes are asserted first, since the twelve expected values mean nothing for another
        // shape.
        ASSERT_EQ(2u, image.getWidth());
        ASSERT_EQ(2u, image.getHeight());
        // The bytes are widened to ints, so a mismatch prints as numbers and not as characters.
        EXPECT_EQ(c.rgb, std::vector<int>(image.getRgb().begin(), image.getRgb().end()));
    }
}

TEST_F(TgaImageTest, DamagedFilesAreRefusedWithTheReason) {
    TgaHeader mapped;
    // Two entries from 3 make 3 and 4 the valid indexes; the cases use 5 and 2, one past each end.
    mapped.mapType = 1, mapped.imageType = 1, mapped.first = 3, mapped.length = 2, mapped.entryBits = 24;
    mapped.depth = 8;
    TgaHeader packed;
    packed.imageType = 10;
    TgaHeader eightBitColour;
    eightBitColour.depth = 8;
    TgaHeader large;
    // 3000 * 3000 = 9,000,000 pixels exceed the case's bound of 8192 * 1024 = 8,388,608. The file
    // has no pixel data either, yet the reason must be the bound, so the size has to be checked
    // before the data is read.
    large.width = 3000, large.height = 3000;
    // Six bytes are exactly two 24-bit entries; the case that keeps four of them ends inside the
    // second. Likewise the plain 2 x 2 image needs 12 bytes and is given 11.
    const std::string colours(6, '\x7f');
    const struct {
        TgaHeader header;
        std::string data;
        // Apart from the large image, 64 leaves ample room for the four pixels, so the damage and
        // not the bound decides the refusal.
        uint64_t bound;
        const char *reason;
    } cases[] = {
        {mapped, colours + bytes({3, 4, 5, 3}), 64, "a pixel names colour 5, which its colour map of 2 entries from 3 does not hold"},
        {mapped, colours + bytes({3, 4, 2, 3}), 64, "a pixel names colour 2, which its colour map"},
        {mapped, colours.substr(0, 4), 64, "the file ends inside its colour map"},
        {TgaHeader(), std::string(11, '\0'), 64, "the file ends inside its pixel data"},
        {packed, bytes({0x81, 1, 2, 3, 0x01, 1, 2, 3}), 64, "the file ends inside its pixel data"},
        {eightBitColour, std::string(4, '\0'), 64, "its pixels are of 8 bits: a TGA holds true-colour pixels of 15, 16, 24 or 32 bits"},
        {large, "", 8192ull * 1024, "it holds 9000000 pixels, more than 8388608"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string path = temp.write("damaged.tga", tga(c.header, c.data));
        try {
            TgaImage::read(path, c.bound);
            ADD_FAILURE() << "read";
        } catch (const std::exception &error) {
            const std::string text = error.what();
            // The message must name the file and call it damaged, in this wording, before the
            // reason of the case is looked for.
            EXPECT_NE(std::string::npos, text.find("The image " + path + " is damaged: ")) << text;
            EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
        }
    }
}

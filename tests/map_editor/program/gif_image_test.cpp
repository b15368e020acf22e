// The heightmap import's GIF reader: the pixels ImageMagick's GIFs hold, and
// damaged pixel data (codes that stand for nothing, code sizes outside 2 to
// 8) refused with the reason, never read outside its table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../shared_lib/graphics/program_run.h"
#include "program/gif_image.h"
#include "temp_dir.h"

using MapEditor::GifImage;
using ZorvanTest::runProgram;

namespace {

std::string u16le(unsigned value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }

// Codes packed least significant bit first, each of its width, in
// sub-blocks.
std::string packed(const std::vector<std::pair<int, int>> &codes) {
    std::string data;
    uint32_t bits = 0;
    int count = 0;
    for (const auto &code : codes) {
        bits |= static_cast<uint32_t>(code.first) << count;
        count += code.second;
        for (; count >= 8; count -= 8, bits >>= 8) data += static_cast<char>(bits & 0xFF);
    }
    if (count > 0) data += static_cast<char>(bits & 0xFF);
    std::string blocks;
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        blocks += static_cast<char>(block.size()) + block;
    }
    return blocks + std::string(1, '\0');
}

// The codes, each of the width a decoder reads it at: one bit wider than
// the code size after a clear code, growing as the table fills.
std::vector<std::pair<int, int>> withWidths(int codeSize, const std::vector<int> &values) {
    const int clear = 1 << codeSize;
    int width = codeSize + 1, next = clear + 2;
    bool first = true;
    std::vector<std::pair<int, int>> codes;
    for (const int value : values) {
        codes.push_back({value, width});
        if (value == clear) {
            width = codeSize + 1;
            next = clear + 2;
            first = true;
        } else if (value != clear + 1) {
            if (!first && next < 4096 && ++next == (1 << width) && width < 12) ++width;
            first = false;
        }
    }
    return codes;
}

// The indexes as literal codes, a clear code before the table would make
// the codes wider, then the end code.
std::vector<std::pair<int, int>> literalCodes(int codeSize, const std::vector<int> &indexes) {
    const int clear = 1 << codeSize;
    const size_t group = static_cast<size_t>((1 << (codeSize + 1)) - clear - 2);
    std::vector<int> values;
    for (size_t i = 0; i < indexes.size(); ++i) {
        if (i % group == 0) values.push_back(clear);
        values.push_back(indexes[i]);
    }
    values.push_back(clear + 1);
    return withWidths(codeSize, values);
}

// A GIF of one frame with a global table of grey levels 0, 1, 2 … of
// 2^colourBits entries, its data the code size byte and the data.
std::string gifFile(unsigned width, unsigned height, int colourBits, int codeSize, const std::string &data,
                    bool interlaced = false) {
    std::string table;
    for (int i = 0; i < (1 << colourBits); ++i) table += std::string(3, static_cast<char>(i));
    return std::string("GIF89a") + u16le(width) + u16le(height) + static_cast<char>(0x80 | (colourBits - 1)) +
           std::string(2, '\0') + table + "\x2c" + u16le(0) + u16le(0) + u16le(width) + u16le(height) +
           static_cast<char>(interlaced ? 0x40 : 0) + static_cast<char>(codeSize) + data + "\x3b";
}

std::vector<int> greysOf(const GifImage &image) {
    std::vector<int> levels;
    for (size_t i = 0; i < image.getRgb().size(); i += 3) levels.push_back(image.getRgb()[i]);
    return levels;
}

class GifImageTest : public testing::Test {
protected:
    ZorvanTest::TempDir temp;
    const uint64_t bound = 8192ull * 8192;
};

}  // namespace

// ImageMagick's GIFs, their codes compressed (a table that fills, a frame
// stored interlaced, a few colours and 256), read as ImageMagick reads them.
TEST_F(GifImageTest, ImageMagickGifsReadAsImageMagickReadsThem) {
    const std::vector<std::vector<std::string>> images = {
        {"-size", "37x23", "gradient:"},
        {"-size", "300x200", "plasma:", "-colors", "256"},
        {"-size", "300x200", "xc:gray", "+noise", "Random", "-colors", "256", "-interlace", "GIF"},
        {"-size", "64x9", "pattern:checkerboard", "-colors", "2"},
    };
    for (const std::vector<std::string> &options : images) {
        SCOPED_TRACE(options[2]);
        const std::string path = temp.file("a.gif");
        std::vector<std::string> make{"convert"};
        make.insert(make.end(), options.begin(), options.end());
        make.push_back(path);
        ASSERT_EQ(0, runProgram(make).exitStatus);
        const ZorvanTest::ProgramResult pixels = runProgram({"convert", path + "[0]", "-depth", "8", "rgb:-"});
        ASSERT_EQ(0, pixels.exitStatus);
        const GifImage image = GifImage::readFirstFrame(path, bound);
        EXPECT_EQ(pixels.output.size(), image.getRgb().size());
        EXPECT_TRUE(pixels.output == std::string(image.getRgb().begin(), image.getRgb().end()));
    }
}

// Code sizes 2 and 8, the smallest and the largest, of codes that come
// with no compression; an interlaced frame's rows are put in their place;
// data that ends before the frame is full leaves the rest at index 0.
TEST_F(GifImageTest, FramesOfEveryCodeSizeGiveTheirIndexes) {
    std::vector<int> four(6 * 5), all(16 * 16);
    for (size_t i = 0; i < four.size(); ++i) four[i] = static_cast<int>(i % 4);
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    GifImage image = GifImage::readFirstFrame(temp.write("2.gif", gifFile(6, 5, 2, 2, packed(literalCodes(2, four)))), bound);
    EXPECT_EQ(6u, image.getWidth());
    EXPECT_EQ(5u, image.getHeight());
    EXPECT_EQ(four, greysOf(image));
    image = GifImage::readFirstFrame(temp.write("8.gif", gifFile(16, 16, 8, 8, packed(literalCodes(8, all)))), bound);
    EXPECT_EQ(all, greysOf(image));

    // Rows stored 0, 8 | 4 | 2, 6 | 1, 3, 5, 7, 9: each row's pixels are its number.
    std::vector<int> stored;
    for (const int row : {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}) stored.insert(stored.end(), 3, row);
    image = GifImage::readFirstFrame(temp.write("i.gif", gifFile(3, 10, 4, 4, packed(literalCodes(4, stored)), true)),
                                     bound);
    std::vector<int> rows;
    for (int row = 0; row < 10; ++row) rows.insert(rows.end(), 3, row);
    EXPECT_EQ(rows, greysOf(image));

    image = GifImage::readFirstFrame(temp.write("short.gif", gifFile(4, 2, 2, 2, packed({{4, 3}, {3, 3}, {5, 3}}))),
                                     bound);
    EXPECT_EQ(std::vector<int>({3, 0, 0, 0, 0, 0, 0, 0}), greysOf(image));
}

// Each refused with the reason naming the file, read no further than it
// is sound (the address sanitizer sees every read of the table).
TEST_F(GifImageTest, DamagedFramesAreRefusedWithTheReason) {
    const std::string fine = packed(literalCodes(2, {1, 2, 3, 0}));
    struct Case {
        const char *what;
        std::string bytes;
        const char *reason;
    };
    const Case cases[] = {
        {"code size 0", gifFile(2, 2, 2, 0, fine), "a GIF frame's code size is 0, not 2 to 8"},
        {"code size 1", gifFile(2, 2, 2, 1, fine), "a GIF frame's code size is 1, not 2 to 8"},
        {"code size 9", gifFile(2, 2, 2, 9, fine), "a GIF frame's code size is 9, not 2 to 8"},
        {"code size 12", gifFile(2, 2, 2, 12, fine), "a GIF frame's code size is 12, not 2 to 8"},
        {"code size 59", gifFile(2, 2, 2, 59, fine), "a GIF frame's code size is 59, not 2 to 8"},
        // Clear, 1, then code 7 where only 6 is next.
        {"a code past the table", gifFile(2, 2, 2, 2, packed({{4, 3}, {1, 3}, {7, 3}})),
         "a code that stands for nothing yet"},
        {"a table code before any entry", gifFile(2, 2, 2, 2, packed({{4, 3}, {6, 3}})),
         "starts with a code that stands for nothing"},
        // Literals that fill the table to its 4,096 entries, then its last
        // entry twice: read, nothing made past the table.
        {"a full table", gifFile(62, 62, 8, 8, [] {
             std::vector<int> values{256};
             for (int i = 0; i < 3839; ++i) values.push_back(i % 256);
             for (const int code : {4095, 4095, 257}) values.push_back(code);
             return packed(withWidths(8, values));
         }()),
         nullptr},
        {"no colour table", "GIF89a" + u16le(2) + u16le(2) + std::string(3, '\0') + "\x2c" + std::string(4, '\0') + u16le(2) +
                                u16le(2) + std::string("\x00\x02", 2) + fine,
         "its first GIF frame has no colour table"},
        {"a frame of no pixels", gifFile(0, 2, 2, 2, fine), "its first GIF frame holds no pixels"},
        {"cut in the data", gifFile(2, 2, 2, 2, fine).substr(0, 38), "the file ends inside its"},
        {"no frame", "GIF89a" + u16le(2) + u16le(2) + std::string(3, '\0') + "\x3b", "its GIF data holds no frame"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = temp.write("image.gif", c.bytes);
        if (c.reason == nullptr) {
            EXPECT_NO_THROW(GifImage::readFirstFrame(path, bound));
            continue;
        }
        try {
            GifImage::readFirstFrame(path, bound);
            ADD_FAILURE() << "read";
        } catch (const std::exception &error) {
            const std::string text = error.what();
            EXPECT_NE(std::string::npos, text.find("The image " + path + " is damaged: ")) << text;
            EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
        }
    }
    EXPECT_THROW(GifImage::readFirstFrame(temp.write("large.gif", gifFile(300, 300, 2, 2, fine)), 200 * 200),
                 std::exception);
}

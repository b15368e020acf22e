/*
 * Loads reference pictures through Pixmap2D and compares their sizes and pixels with what the
 * tools that made them say. SetUpTestSuite first has a python script write pictures, a manifest
 * and the expected bytes, then lets ImageMagick, if present, convert two source pictures into more
 * files. The tests share these folders through static members and skip what could not be made. For
 * the damaged files, variant edits a copy in a scratch folder, and load must then fail with a
 * fitting message.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/pixmap2d.h"
#include "image_test_tools.h"
#include "temp_dir.h"

using namespace Shared::Graphics;
using ZorvanTest::errorOf;
using ZorvanTest::flipRows;
using ZorvanTest::pixelBytes;
using ZorvanTest::readBytes;

namespace {

// One line of the manifest, read in this order. The fields are separated by white space, so a name
// cannot contain a blank.
struct ReferenceImage {
    std::string name;
    int components;
    int width;
    int height;
};

// Reference files made once for the whole suite: by our python script (without
// any image library) and by ImageMagick from the script's source pictures.
class ReferenceImages : public ::testing::Test {
protected:
    // Runs once before the first test. If a step fails, its folder string stays empty, and that is
    // what SetUp and the tests look at to decide on skipping.
    static void SetUpTestSuite() {
        const std::string script = ZorvanTest::testSourceDir() + "/shared_lib/graphics/make_reference_images.py";
        folder = ZorvanTest::sharedReferenceFolder("python", readBytes(script), [&](const std::string &into) {
            const ZorvanTest::ToolResult made = ZorvanTest::runTool({"python3", script, into});
            if (made.status != 0) {
                std::cerr << "python3 failed: " << made.output << "\n";
            }
            return made.status == 0;
        });
        if (folder.empty()) {
            // Without the python files there is nothing to convert, so images stays empty and
            // scratch null; SetUp then skips each test.
            return;
        }
        std::istringstream manifest(readBytes(folder + "manifest.txt"));
        ReferenceImage image;
        // Stops at the end of the file or at the first entry that does not parse; an incomplete
        // entry is not stored.
        while (manifest >> image.name >> image.components >> image.width >> image.height) {
            images.push_back(image);
        }
        if (ZorvanTest::toolAvailable("convert")) {
            // The recipe text names the folder "/" in place of the real one, so it does not change
            // with the place the files go to. It includes the script because the pictures to
            // convert come from it.
            const std::string recipe = readBytes(script) + commandText(imageMagickCommand("/"));
            imageMagickFolder = ZorvanTest::sharedReferenceFolder("imagemagick", recipe, [](const std::string &into) {
                // The sources are copied first because the command reads them from the folder it
                // writes to.
                return copyPythonSources(into) && makeImageMagickFiles(into);
            });
        }
        scratch = new ZorvanTest::TempDir();
    }

    static void TearDownTestSuite() {
        // Deleting null is harmless, so this also works when the setup returned early.
        delete scratch;
        scratch = nullptr;
        // The setup appends to the list, so a repeated run in the same process would otherwise
        // hold each picture twice.
        images.clear();
    }

    // Joins the arguments with blanks to give a text for the recipe. It does no quoting and is not
    // used to run the command.
    static std::string commandText(const std::vector<std::string> &command) {
        std::string text;
        for (const std::string &argument : command) {
            text += argument + " ";
        }
        return text;
    }

    static bool copyPythonSources(const std::string &into) {
        for (const char *source : {"src_rgb.png", "src_rgba.png"}) {
            ZorvanTest::writeBytes(into + source, readBytes(folder + source));
        }
        // The constant result lets the call stand before && in the setup.
        return true;
    }

    // One run: every file, and ImageMagick's own decoding of the lossy and the
    // grey ones (raw bytes, top row first). ImageMagick keeps a TGA file's
    // origin as a note beside the pixels: it writes the rows in memory order
    // (top first) under the bottom-left origin flag and reads them back the
    // same way. So its TGA files are written flipped, which stores them bottom
    // row first as the flag says, and read with -auto-orient.
    static std::vector<std::string> imageMagickCommand(const std::string &d) {
        // Each pair of parentheses works on a copy, writes it and deletes it, so the first picture
        // is still there for the next group. -respect-parentheses keeps settings such as -quality
        // inside their group. The order matters at the end: im.jpg and the grey files are decoded
        // from disk, so they must be written first. d is put straight before the file names and
        // has to end with a slash.
        return {"convert", "-respect-parentheses", d + "src_rgb.png",
            "(", "+clone", "-flip", "-write", d + "im24.tga", "+delete", ")",
            "(", "+clone", "-write", "BMP3:" + d + "im3.bmp", "+delete", ")",
            "(", "+clone", "-write", d + "im4.bmp", "+delete", ")",
            "(", "+clone", "-quality", "90", "-write", d + "im.jpg", "+delete", ")",
            "(", "+clone", "-type", "Grayscale", "-write", d + "im_grey.jpg", "+delete", ")",
            "(", "+clone", "-flip", "-type", "Grayscale", "-write", d + "im_grey8.tga", "+delete", ")",
            "(", "+clone", "-flip", "-type", "Grayscale", "-compress", "RLE",
            "-write", d + "im_rle8.tga", "+delete", ")",
            "(", "+clone", "-flip", "-compress", "RLE", "-write", d + "im_rle24.tga", "+delete", ")",
            "(", d + "src_rgba.png", "-flip", "-compress", "RLE", "-write", d + "im_rle32.tga", "+delete", ")",
            "(", d + "src_rgba.png", "-flip", "-compress", "None", "-write", d + "im32.tga", "+delete", ")",
            "(", d + "im.jpg", "-write", "rgb:" + d + "im.jpg.rgb", "+delete", ")",
            "(", d + "im_grey.jpg", "-write", "gray:" + d + "im_grey.jpg.gray", "+delete", ")",
            "(", d + "im_grey8.tga", "-auto-orient", "-write", "gray:" + d + "im_grey8.tga.gray", "+delete", ")",
            "(", d + "im_rle8.tga", "-auto-orient", "-write", "gray:" + d + "im_rle8.tga.gray", "+delete", ")",
            "null:"};
    }

    static bool makeImageMagickFiles(const std::string &into) {
        const ZorvanTest::ToolResult result = ZorvanTest::runTool(imageMagickCommand(into));
        if (result.status != 0) {
            std::cerr << "convert failed: " << result.output << "\n";
        }
        // False makes the folder count as not made, and the tests that need it skip.
        return result.status == 0;
    }

    void SetUp() override {
        if (folder.empty()) GTEST_SKIP() << "python3 could not make the reference files";
    }

    // The prefix "im" alone decides which folder a name belongs to, so a picture made by the
    // script must not start with it.
    static bool isImageMagickFile(const std::string &name) { return name.compare(0, 2, "im") == 0; }

    // Files of ImageMagick come from its folder, all others from python's.
    static std::string file(const std::string &name) {
        // With no ImageMagick folder this would give a bare file name, so callers check
        // imageMagickFolder before asking for such a file.
        return (isImageMagickFile(name) ? imageMagickFolder : folder) + name;
    }

    // A copy of a reference file changed by edit, under a new name.
    static std::string variant(const std::string &source, const std::string &name,
                               const std::function<void(std::string &)> &edit) {
        // The edit works on bytes in memory and the result goes to the scratch folder, so the
        // shared reference file stays intact. A name used twice would overwrite the earlier copy.
        std::string bytes = readBytes(file(source));
        edit(bytes);
        ZorvanTest::writeBytes(scratch->file(name), bytes);
        return scratch->file(name);
    }

    static std::string folder;
    static std::string imageMagickFolder;
    static ZorvanTest::TempDir *scratch;
    static std::vector<ReferenceImage> images;
};

std::string ReferenceImages::folder;
std::string ReferenceImages::imageMagickFolder;
ZorvanTest::TempDir *ReferenceImages::scratch = nullptr;
std::vector<ReferenceImage> ReferenceImages::images;

std::unique_ptr<Pixmap2D> load(const std::string &path, int components = -1) {
    // The component count is set before loading, because the load converts to it; -1 keeps the
    // count of the file. If load throws, the unique_ptr frees the pixmap.
    std::unique_ptr<Pixmap2D> pixmap(new Pixmap2D());
    pixmap->initComponents(components);
    pixmap->load(path);
    return pixmap;
}

TEST_F(ReferenceImages, EveryFileReadsBackWithItsExactPixels) {
    // An empty manifest would let the loop below pass without testing anything.
    ASSERT_FALSE(images.empty());
    for (const ReferenceImage &image : images) {
        if (isImageMagickFile(image.name) && imageMagickFolder.empty()) {
            continue;
        }
        SCOPED_TRACE(image.name);
        std::unique_ptr<Pixmap2D> pixmap;
        // An assertion, because pixmap would still be null after an exception and the next lines
        // use it.
        ASSERT_NO_THROW(pixmap = load(file(image.name)));
        EXPECT_EQ(image.components, pixmap->getComponents());
        EXPECT_EQ(image.width, pixmap->getW());
        EXPECT_EQ(image.height, pixmap->getH());
        // The expected bytes come from the python folder for ImageMagick's files too: those
        // conversions are lossless, so the script can know their pixels.
        EXPECT_EQ(readBytes(folder + image.name + ".expect"), pixelBytes(*pixmap));
        EXPECT_EQ(file(image.name), pixmap->getPath());
    }
}

// JPEG is lossy, and grey conversions are ImageMagick's choice: those files
// must give the pixels ImageMagick's own decoder gives.
TEST_F(ReferenceImages, ImageMagickFilesMatchItsOwnDecoding) {
    if (imageMagickFolder.empty()) GTEST_SKIP() << "no ImageMagick";
    const struct {
        const char *name;
        const char *decoded;
        int components;
    } cases[] = {{"im.jpg", "im.jpg.rgb", 3},
                 {"im_grey.jpg", "im_grey.jpg.gray", 1},
                 {"im_grey8.tga", "im_grey8.tga.gray", 1},
                 {"im_rle8.tga", "im_rle8.tga.gray", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Pixmap2D> pixmap = load(file(c.name));
        ASSERT_EQ(c.components, pixmap->getComponents());
        // The width is asserted because the row length below is built from it: 27 bytes for RGB
        // and 9 for grey.
        ASSERT_EQ(9, pixmap->getW());
        // The raw files start with the top row and the pixmap with the bottom one, so the rows are
        // turned over before comparing.
        EXPECT_EQ(flipRows(readBytes(file(c.decoded)), 9 * static_cast<size_t>(c.components)), pixelBytes(*pixmap));
    }
}

// Loading into a set component count converts every pixel.
TEST_F(ReferenceImages, PixelsAreConvertedToThePixmapsComponentCount) {
    if (imageMagickFolder.empty()) GTEST_SKIP() << "no ImageMagick";
    using Bytes = std::vector<int>;
    // Returns the components as int, so that a failure prints numbers and the sums below cannot
    // overflow a byte.
    const auto pixel = [](const Pixmap2D &pixmap, int x, int y) {
        std::vector<uint8_t> bytes(static_cast<size_t>(pixmap.getComponents()));
        pixmap.getPixel(x, y, bytes.data());
        return Bytes(bytes.begin(), bytes.end());
    };
    // Loads with the file's own component count, which gives the values that the converted ones
    // are worked out from.
    const auto original = [&](const char *name, int x, int y) { return pixel(*load(file(name)), x, y); };

    // A 2 x 2 picture, red on top of blue: row 0 of the pixmap is the bottom.
    EXPECT_EQ((Bytes{0, 0, 255}), pixel(*load(file("red_over_blue.png"), 3), 0, 0));
    // Pixel (1, 1) is in the upper row and so red; together with (0, 0) this would catch both a
    // flipped image and swapped red and blue.
    EXPECT_EQ((Bytes{255, 0, 0}), pixel(*load(file("red_over_blue.png"), 3), 1, 1));

    const Bytes grey = original("im_grey.jpg", 4, 3);
    // Grey is repeated into the three colours, and the missing alpha becomes 255, fully opaque.
    EXPECT_EQ((Bytes{grey[0], grey[0], grey[0], 255}), pixel(*load(file("im_grey.jpg"), 4), 4, 3));
    const Bytes colour = original("im.jpg", 4, 3);
    // The JPEG path rounds the average up: a sum of 100 gives 102 / 3 = 34. The TGA path below
    // cuts it off, and 100 gives 33. The two formulas are not interchangeable.
    EXPECT_EQ((Bytes{(colour[0] + colour[1] + colour[2] + 2) / 3}), pixel(*load(file("im.jpg"), 1), 4, 3));

    const Bytes rgba = original("tga32.tga", 5, 2);
    // Going from 4 to 3 components drops the alpha value and does not blend the colours with it.
    EXPECT_EQ((Bytes{rgba[0], rgba[1], rgba[2]}), pixel(*load(file("tga32.tga"), 3), 5, 2));
    EXPECT_EQ((Bytes{(rgba[0] + rgba[1] + rgba[2]) / 3}), pixel(*load(file("tga32.tga"), 1), 5, 2));
    const Bytes grey8 = original("tga8.tga", 5, 2);
    EXPECT_EQ((Bytes{grey8[0], grey8[0], grey8[0], 255}), pixel(*load(file("tga8.tga"), 4), 5, 2));
    const Bytes bmp = original("plain24.bmp", 5, 2);
    EXPECT_EQ((Bytes{bmp[0], bmp[1], bmp[2], 255}), pixel(*load(file("plain24.bmp"), 4), 5, 2));

    const Bytes greyAlpha = original("grey_alpha16.png", 5, 2);
    // Loaded as it is, the picture has 4 components, grey repeated and alpha last, so the
    // two-component form must equal its entries 0 and 3.
    EXPECT_EQ((Bytes{greyAlpha[0], greyAlpha[3]}), pixel(*load(file("grey_alpha16.png"), 2), 5, 2));
    const Bytes rgb16 = original("rgb16.png", 5, 2);
    EXPECT_EQ((Bytes{rgb16[0], rgb16[1], rgb16[2], 255}), pixel(*load(file("rgb16.png"), 4), 5, 2));
}

TEST(TgaGrey, WhiteStaysWhite) {
    ZorvanTest::TempDir dir;
    // The length is passed because the literal contains zero bytes, at which a plain conversion to
    // std::string would stop.
    const std::string header("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0", 18);
    ZorvanTest::writeBytes(dir.file("white.tga"), header + "\xFF\xFF\xFF");
    // Three components of 255 average to 765 / 3 = 255, so a conversion that loses a step through
    // rounding or overflow fails here.
    EXPECT_EQ(255, load(dir.file("white.tga"), 1)->getPixels()[0]);
}

// ---- damaged files ----

void setByte(std::string &bytes, size_t offset, int value) { bytes[offset] = static_cast<char>(value); }

void setBigEndian32(std::string &bytes, size_t offset, uint32_t value) {
    // Highest byte first, as PNG and JPEG store numbers: 8000 is written as 00 00 1F 40. The four
    // bytes must already exist, since the string is not extended.
    for (int i = 0; i < 4; ++i) {
        setByte(bytes, offset + i, static_cast<int>((value >> (24 - 8 * i)) & 0xFF));
    }
}

void setLittleEndian(std::string &bytes, size_t offset, uint32_t value, int count) {
    // Lowest byte first, as BMP and TGA store numbers. count limits how many bytes are written, so
    // a 16-bit field takes 2 and leaves its neighbour alone.
    for (int i = 0; i < count; ++i) {
        setByte(bytes, offset + i, static_cast<int>((value >> (8 * i)) & 0xFF));
    }
}

// A new IHDR width and height, with the chunk's CRC made right again, so that
// only the sizes are wrong.
std::function<void(std::string &)> pngSizes(uint32_t width, uint32_t height) {
    // IHDR is the first chunk: its type starts at byte 12, the width at 16 and the height at 20.
    // The CRC covers the 4 type bytes and 13 data bytes, 17 in all, and is stored right after them
    // at 29. It has to be computed after the sizes are written.
    return [=](std::string &bytes) {
        setBigEndian32(bytes, 16, width);
        setBigEndian32(bytes, 20, height);
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(bytes.data() + 12), 17);
        setBigEndian32(bytes, 29, static_cast<uint32_t>(crc));
    };
}

// The offset of the JPEG frame header's height field.
size_t jpegFrameSizes(const std::string &bytes) {
    // Skips the two-byte start marker, then goes from segment to segment.
    size_t i = 2;
    while (i + 9 < bytes.size()) {
        const unsigned char marker = static_cast<unsigned char>(bytes[i + 1]);
        // These markers open a baseline or a progressive frame. Marker and length take 4 bytes and
        // the sample precision 1, so the height is at i + 5 and the width follows at i + 7.
        if (marker == 0xC0 || marker == 0xC2) {
            return i + 5;
        }
        // The stored length counts its own two bytes but not the two of the marker, hence the
        // extra 2.
        i += 2 + static_cast<unsigned char>(bytes[i + 2]) * 256 + static_cast<unsigned char>(bytes[i + 3]);
    }
    // No frame header found; 0 cannot be a real result, as the search starts at byte 2.
    return 0;
}

std::function<void(std::string &)> truncateTo(long size) {
    // A size of 0 or more is the new length, a negative one is cut from the end: -2 drops the last
    // two bytes. The cut must not be longer than the file.
    return [=](std::string &bytes) { bytes.resize(size >= 0 ? size : bytes.size() + size); };
}

TEST_F(ReferenceImages, DamagedFilesFailCleanly) {
    const std::string anyError;
    // Each case names a reference file, the copy to make, the change and the expected message. Two
    // copies are left unchanged because their sources are already kinds that the reader refuses.
    // truncateTo(54 + 40) keeps the BMP header of 54 bytes and 40 bytes of pixels. The JPEG sizes
    // are written as height and width in one number, so 0x04000400 declares 1024 x 1024.
    const struct {
        const char *source;
        const char *name;
        std::function<void(std::string &)> edit;
        std::string message;  // a part of the message, or empty for any
        bool needsImageMagick;
    } cases[] = {
        {"plain24.bmp", "cut_header.bmp", truncateTo(30), anyError, false},
        {"plain24.bmp", "cut_rows.bmp", truncateTo(54 + 40), anyError, false},
        {"plain24.bmp", "cut_last.bmp", truncateTo(-2), anyError, false},
        {"plain24.bmp", "wide.bmp", [](std::string &b) { setLittleEndian(b, 18, 0x7fffffff, 4); }, anyError, false},
        {"plain24.bmp", "tall.bmp", [](std::string &b) { setLittleEndian(b, 22, 0x7fffffff, 4); }, anyError, false},
        {"plain24.bmp", "far_rows.bmp", [](std::string &b) { setLittleEndian(b, 10, 0xffffff00u, 4); }, anyError,
         false},
        {"plain24.bmp", "no_magic.bmp", [](std::string &b) { setByte(b, 0, 'X'); }, " is not a bitmap", false},
        {"bits32.bmp", "bits32_copy.bmp", [](std::string &) {}, " is not a 24 bit bitmap", false},
        {"top_down.bmp", "top_down_copy.bmp", [](std::string &) {}, "Invalid pixmap dimensions", false},
        {"tga24.tga", "cut_header.tga", truncateTo(10), " could not be read", false},
        {"tga24.tga", "cut_pixels.tga", truncateTo(-1), anyError, false},
        {"tga24_rle.tga", "cut_packets.tga", truncateTo(-1), anyError, false},
        {"tga32_rle.tga", "cut_packets32.tga", truncateTo(40), anyError, false},
        {"tga24.tga", "id.tga", [](std::string &b) { setByte(b, 0, 5); }, ": id field is not 0", false},
        {"tga24.tga", "mapped.tga", [](std::string &b) { setByte(b, 2, 1); }, ": only uncompressed BW and RGB", false},
        {"tga24.tga", "bits16.tga", [](std::string &b) { setByte(b, 16, 16); }, ": only 8, 24 and 32 bit", false},
        {"tga24.tga", "huge.tga", [](std::string &b) { setLittleEndian(b, 12, 0xffffffffu, 4); }, anyError, false},
        {"tga24_rle.tga", "huge_rle.tga", [](std::string &b) { setLittleEndian(b, 12, 0xffffffffu, 4); }, anyError,
         false},
        {"tga24.tga", "long_map.tga", [](std::string &b) { setByte(b, 1, 1), setLittleEndian(b, 5, 0xffff, 2),
                                                             setByte(b, 7, 32); }, anyError, false},
        {"rgb8.png", "cut_ihdr.png", truncateTo(20), " is a corrupt(3) png", false},
        {"rgb8.png", "cut_idat.png", truncateTo(70), " is a corrupt(4) png", false},
        {"rgb8.png", "bad_ihdr_crc.png", [](std::string &b) { setByte(b, 30, b[30] ^ 1); }, " is a corrupt(3) png",
         false},
        {"rgb8.png", "zero_wide.png", pngSizes(0, 7), " is a corrupt(3) png", false},
        {"rgb8.png", "too_wide.png", pngSizes(2000000, 7), " is a corrupt(3) png", false},
        // 8000 x 8000 would take 192 MB, more than the file could ever decompress to.
        {"rgb8.png", "bomb.png", pngSizes(8000, 8000), " is a corrupt(3) png", false},
        {"rgb8.png", "bad_idat.png", [](std::string &b) { setByte(b, 45, b[45] ^ 0x40); }, " is a corrupt(4) png",
         false},
        {"rgb8.png", "no_magic.png", [](std::string &b) { setByte(b, 1, 'Q'); }, " is not a png", false},
        {"im.jpg", "cut_scan.jpg", truncateTo(-60), " is a corrupt(1) jpeg", true},
        {"im.jpg", "cut_end.jpg", truncateTo(-1), " is a corrupt(1) jpeg", true},
        {"im.jpg", "cut_tables.jpg", truncateTo(100), " is a corrupt(1) jpeg", true},
        {"im.jpg", "no_magic.jpg", [](std::string &b) { setByte(b, 1, 0xD9); }, " is not a jpeg", true},
        {"im.jpg", "no_rows.jpg", [](std::string &b) { setByte(b, jpegFrameSizes(b), 0), setByte(b, jpegFrameSizes(b) + 1, 0); },
         " is a corrupt(1) jpeg", true},
        // Declared larger than its scan: libjpeg only warns that the data
        // ended early and would make up the missing rows.
        {"im.jpg", "grown.jpg", [](std::string &b) { setBigEndian32(b, jpegFrameSizes(b), 0x04000400u); },
         " is a corrupt(1) jpeg", true},
        // 60000 x 60000 is within the format's limit but beyond the pixmap's.
        {"im.jpg", "huge.jpg", [](std::string &b) { setBigEndian32(b, jpegFrameSizes(b), 0xEA60EA60u); },
         " is a corrupt(1) jpeg", true},
    };
    for (const auto &c : cases) {
        if (c.needsImageMagick && imageMagickFolder.empty()) {
            // Passes over one case instead of skipping the test, so the BMP, TGA and PNG cases
            // still run without ImageMagick.
            continue;
        }
        SCOPED_TRACE(c.name);
        const std::string path = variant(c.source, c.name, c.edit);
        const std::string message = errorOf([&] { load(path); });
        // Looks for the expected text anywhere in the message, so wording around it, such as a
        // path, does not matter.
        EXPECT_NE(std::string::npos, message.find(c.message)) << message;
    }
}

}  // namespace

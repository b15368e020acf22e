/*
 * Checks the image writers and readers for BMP, TGA, JPEG and PNG from three sides. Saved files
 * are decoded by outside tools and compared with bytes computed here, so that a mistake shared by
 * a writer and its reader cannot hide. Small files are compared byte for byte with headers written
 * out by hand, or read back with another component count. Damaged files, impossible sizes and a
 * file size limit must end in an error, and a failed write must leave no file. The outside
 * decoding is done once in the suite setup, which leaves its results in static members for the
 * test to read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/pixmap2d.h"
#include "graphics/pixmap_io_bmp.h"
#include "graphics/pixmap_io_jpg.h"
#include "graphics/pixmap_io_png.h"
#include "graphics/pixmap_io_tga.h"
#include "image_test_tools.h"
#include "platform/common/file_utils.h"
#include "temp_dir.h"

using namespace Shared::Graphics;
using ZorvanTest::errorOf;
using ZorvanTest::readBytes;

namespace {

// A smooth picture (JPEG keeps it close) whose channels and rows all differ.
void fillGradient(Pixmap2D &pixmap) {
    // The steps keep values within a byte for the sizes used: the largest, at 9 x 7 with 4
    // components, is 20 + 80 + 36 + 75 = 211. Larger pixmaps would wrap and no longer be smooth.
    for (int y = 0; y < pixmap.getH(); ++y) {
        for (int x = 0; x < pixmap.getW(); ++x) {
            for (int c = 0; c < pixmap.getComponents(); ++c) {
                pixmap.getPixels()[pixmap.getComponents() * (x + y * pixmap.getW()) + c] =
                    static_cast<uint8_t>(20 + x * 10 + y * 6 + c * 25);
            }
        }
    }
}

// The pixel as a file of the given channel layout shows it: grey pixmaps in
// colour files become equal red, green and blue; alpha is dropped or 255.
std::string shownAs(const uint8_t *pixel, int components, int channels) {
    const uint8_t grey = pixel[0];
    const bool colour = components >= 3;
    const uint8_t red = colour ? pixel[0] : grey;
    const uint8_t green = colour ? pixel[1] : grey;
    const uint8_t blue = colour ? pixel[2] : grey;
    // With two components the second is alpha, so the pixel 20 45 shown in four channels is 20 20
    // 20 45.
    const uint8_t alpha = components == 2 ? pixel[1] : components == 4 ? pixel[3] : 255;
    const uint8_t all[4] = {red, green, blue, alpha};
    if (channels == 1) {
        return std::string(1, static_cast<char>(grey));
    }
    if (channels == 2) {
        return std::string{static_cast<char>(grey), static_cast<char>(alpha)};
    }
    // Three channels take red, green and blue and leave the alpha behind.
    return std::string(reinterpret_cast<const char *>(all), static_cast<size_t>(channels));
}

// The whole pixmap as such a file holds it, top row first.
std::string expectedFile(const Pixmap2D &pixmap, int channels) {
    std::string bytes;
    // Row 0 of a pixmap is the bottom row, so the walk starts at the last one.
    for (int y = pixmap.getH() - 1; y >= 0; --y) {
        for (int x = 0; x < pixmap.getW(); ++x) {
            bytes += shownAs(pixmap.getPixels() + pixmap.getComponents() * (x + y * pixmap.getW()),
                             pixmap.getComponents(), channels);
        }
    }
    return bytes;
}

// One file of the suite. Its name, such as written3.png, is also the key of its report and, with
// .decoded added, the name of its raw pixels, so setup and test must both take it from here.
struct WrittenFile {
    std::string format;
    int components;
    std::string name() const { return "written" + std::to_string(components) + "." + format; }
};

// Files written by the program for every format and component count, decoded
// once for the suite by our python script (PNG, BMP, TGA) and ImageMagick (JPEG).
class WrittenImages : public ::testing::Test {
protected:
    // Width and height differ, so swapping them shows. Nine RGB pixels make 27 bytes, so BMP rows
    // need padding too.
    static constexpr int width = 9;
    static constexpr int height = 7;

    // Saves the files first, collecting the arguments for both tools on the way, and then runs
    // each tool once over the whole set.
    static void SetUpTestSuite() {
        dir = new ZorvanTest::TempDir();
        std::vector<std::string> decode = {"python3",
                                           ZorvanTest::testSourceDir() + "/shared_lib/graphics/decode_written_images.py",
                                           dir->path()};
        std::vector<std::string> convert = {"convert"};
        for (const WrittenFile &written : files()) {
            Pixmap2D pixmap(width, height, written.components);
            fillGradient(pixmap);
            pixmap.save(dir->file(written.name()));
            decode.push_back(written.name());
            if (written.format == "jpg") {
                // The prefix sets the raw layout convert writes: one byte for each pixel for grey,
                // three for colour. It has to match the channel count the test expects of that
                // JPEG.
                const std::string raw = written.components <= 2 ? "gray:" : "rgb:";
                // Each group reads one JPEG, writes its raw pixels and deletes the image again, so
                // that no picture is carried over into the next group.
                convert.insert(convert.end(), {"(", dir->file(written.name()), "-write",
                                               raw + dir->file(written.name() + ".decoded"), "+delete", ")"});
            }
        }
        // convert needs an image left to write at the end.
        convert.insert(convert.end(), {"-size", "1x1", "xc:none", "null:"});
        const ZorvanTest::ToolResult decoded = ZorvanTest::runTool(decode);
        std::istringstream lines(decoded.output);
        std::string line;
        while (std::getline(lines, line)) {
            // A line such as "written3.png 9 7 3 2 8" is split at its first space into the file
            // name and the details. A line without a space is stored whole as both, since npos + 1
            // is 0.
            reports[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
        }
        pythonReady = decoded.status == 0;
        // convert is run only if it is found. When it fails, just the JPEG pixel comparison is
        // left out; the reports on the JPEG headers come from python.
        imageMagickReady = ZorvanTest::toolAvailable("convert") && ZorvanTest::runTool(convert).status == 0;
    }

    static void TearDownTestSuite() {
        // The directory is a plain pointer owned by the suite, so it has to be deleted here.
        delete dir;
        dir = nullptr;
        reports.clear();
    }

    // Setup and test walk the same list. Components run from 1 to 4, and the test uses components
    // - 1 as an index into its table of details.
    static std::vector<WrittenFile> files() {
        std::vector<WrittenFile> all;
        for (const char *format : {"png", "bmp", "tga", "jpg"}) {
            for (int components = 1; components <= 4; ++components) {
                all.push_back({format, components});
            }
        }
        return all;
    }

    static ZorvanTest::TempDir *dir;
    static std::map<std::string, std::string> reports;
    static bool pythonReady;
    static bool imageMagickReady;
};

// Both flags start as false, so a setup that stops early counts as tools not being ready.
ZorvanTest::TempDir *WrittenImages::dir = nullptr;
std::map<std::string, std::string> WrittenImages::reports;
bool WrittenImages::pythonReady = false;
bool WrittenImages::imageMagickReady = false;

// One test, so that the tools run once: each test is a process of its own.
TEST_F(WrittenImages, IndependentDecodersSeeThePixmap) {
    if (!pythonReady) GTEST_SKIP() << "python3 could not decode";
    // Channels and header details the file of each component count must have.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"png", {"1 0 8", "2 4 8", "3 2 8", "4 6 8"}},
        {"bmp", {"3 24 250", "3 24 250", "3 24 250", "3 24 250"}},
        {"tga", {"1 3 8 0", "4 2 32 8", "3 2 24 0", "4 2 32 8"}},
        {"jpg", {"1 1", "1 1", "3 3", "3 3"}}};
    for (const WrittenFile &written : files()) {
        SCOPED_TRACE(written.name());
        const std::string details = expected.at(written.format)[written.components - 1];
        // A file missing from the reports gives an empty string here, because operator[] adds the
        // key, and so fails the comparison. The 9 7 in front is the size of the pixmap.
        ASSERT_EQ("9 7 " + details, reports[written.name()]);
        Pixmap2D pixmap(width, height, written.components);
        fillGradient(pixmap);
        // The first digit of the details is the channel count of the file: "4 2 32 8" for a
        // two-component TGA means 4, so its grey is expected as equal red, green and blue plus
        // alpha.
        const int channels = details[0] - '0';
        const std::string wanted = expectedFile(pixmap, channels);
        if (written.format != "jpg") {
            EXPECT_EQ(wanted, readBytes(dir->file(written.name() + ".decoded")));
        } else if (imageMagickReady) {
            // Lossy, but a smooth picture stays close.
            const std::string decoded = readBytes(dir->file(written.name() + ".decoded"));
            // The loop below indexes both strings by the length of the first, so it must not run
            // when the sizes differ.
            ASSERT_EQ(wanted.size(), decoded.size());
            int worst = 0;
            for (size_t i = 0; i < wanted.size(); ++i) {
                // char may be signed: without the casts 130 and 125 would be compared as -126 and
                // 125 and look 251 apart instead of 5.
                worst = std::max(worst, std::abs(static_cast<uint8_t>(wanted[i]) - static_cast<uint8_t>(decoded[i])));
            }
            // The gradient is steep enough for this tolerance: red and blue swapped would differ
            // by 50, and rows upside down by 36 at the top and bottom.
            EXPECT_LE(worst, 12);
        }
    }
}

// Unlike the suite above, the directory belongs to the fixture object, which gtest builds anew for
// each test, so file names can be reused between tests.
class PixmapIoFiles : public ::testing::Test {
protected:
    ZorvanTest::TempDir dir;
};

TEST_F(PixmapIoFiles, TheProgramReadsItsOwnLosslessFilesBack) {
    for (const char *format : {"png", "bmp", "tga"}) {
        for (int components = 1; components <= 4; ++components) {
            // Two components have no place in these formats: BMP keeps grey, TGA adds colour.
            if ((format[0] == 'b' && components != 3) || (format[0] == 't' && components == 2)) {
                continue;
            }
            const std::string name = "own" + std::to_string(components) + "." + format;
            SCOPED_TRACE(name);
            Pixmap2D original(9, 7, components);
            fillGradient(original);
            original.save(dir.file(name));
            Pixmap2D read;
            // Has to come before load, which then reads the file with the count it was saved from.
            read.initComponents(components);
            read.load(dir.file(name));
            EXPECT_EQ(ZorvanTest::pixelBytes(original), ZorvanTest::pixelBytes(read));
        }
    }
}

TEST_F(PixmapIoFiles, BmpRowsArePaddedToFourBytes) {
    Pixmap2D pixmap(2, 2, 3);
    const uint8_t pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::memcpy(pixmap.getPixels(), pixels, 12);
    pixmap.save(dir.file("two.bmp"));
    // The file size is 0x46 = 70: 54 header bytes (0x36) and two rows of 8. After the info header
    // size of 40 come width 2, height 2, one plane and 0x18 = 24 bits. The explicit length is
    // needed because the text contains zero bytes.
    const std::string header("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\2\0\0\0\2\0\0\0\1\0\x18\0", 30);
    // Pixel 1 2 3 is stored as 3 2 1, blue first. Each row has 6 bytes of colour and two zeros,
    // and row 0 of the pixmap comes first, as BMP rows run from the bottom up.
    const std::string rows("\3\2\1\6\5\4\0\0\x9\x8\x7\xc\xb\xa\0\0", 16);
    EXPECT_EQ(header + std::string(24, '\0') + rows, readBytes(dir.file("two.bmp")));

    PixmapIoBmp file;
    file.openRead(dir.file("two.bmp"));
    EXPECT_EQ(2, file.getW());
    EXPECT_EQ(3, file.getComponents());
    uint8_t read[12];
    // Only 12 bytes are provided, so the reader must skip the padding and not hand it over.
    file.read(read);
    EXPECT_EQ(0, std::memcmp(pixels, read, 12));

    Pixmap2D rgba(4, 1, 4);
    ZorvanTest::fillPattern(rgba);
    rgba.save(dir.file("rgba.bmp"));
    // Four pixels without alpha take 12 bytes, which need no padding: 54 + 12 = 66. With the alpha
    // kept it would be 70.
    EXPECT_EQ(66, Shared::PlatformCommon::getFileSizeBytes(dir.file("rgba.bmp")));
}

TEST_F(PixmapIoFiles, BmpAndTgaReadingConvertsComponents) {
    Pixmap2D rgba(3, 1, 4);
    const uint8_t pixels[12] = {10, 20, 30, 40, 255, 255, 255, 0, 1, 2, 4, 99};
    std::memcpy(rgba.getPixels(), pixels, 12);
    rgba.save(dir.file("rgba.tga"));
    rgba.save(dir.file("rgba.bmp"));
    // TGA gives back the alpha values 40, 0 and 99, while BMP has none and reads as 255. For one
    // component, 10 20 30 gives 20 and 1 2 4 gives 2. Both the rounded-down average and the green
    // byte fit these numbers, so the table does not tell the two apart.
    const struct {
        const char *file;
        int components;
        std::vector<int> bytes;
    } cases[] = {
        {"rgba.tga", 3, {10, 20, 30, 255, 255, 255, 1, 2, 4}},
        {"rgba.tga", 1, {20, 255, 2}},
        {"rgba.tga", 4, {10, 20, 30, 40, 255, 255, 255, 0, 1, 2, 4, 99}},
        {"rgba.bmp", 4, {10, 20, 30, 255, 255, 255, 255, 255, 1, 2, 4, 255}},
        {"rgba.bmp", 1, {20, 255, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " into " + std::to_string(c.components));
        std::unique_ptr<PixmapIo> file;
        if (std::string(c.file).find(".tga") != std::string::npos) {
            file.reset(new PixmapIoTga());
        } else {
            file.reset(new PixmapIoBmp());
        }
        file->openRead(dir.file(c.file));
        // The buffer is as long as the expected bytes, so a new case must list 3 pixels times its
        // components or the read will not fit.
        std::vector<uint8_t> read(c.bytes.size());
        file->read(read.data(), c.components);
        EXPECT_EQ(c.bytes, std::vector<int>(read.begin(), read.end()));
    }

    Pixmap2D grey(2, 1, 1);
    grey.getPixels()[0] = 7;
    grey.getPixels()[1] = 200;
    grey.save(dir.file("grey.tga"));
    // An 18-byte header with image type 3 (uncompressed grey), width 2, height 1 and 8 bits,
    // followed by the two pixels 7 and 200 (0xC8).
    EXPECT_EQ(std::string("\0\0\3\0\0\0\0\0\0\0\0\0\2\0\1\0\x08\0\x07\xC8", 20), readBytes(dir.file("grey.tga")));
    PixmapIoTga file;
    file.openRead(dir.file("grey.tga"));
    uint8_t read[8];
    file.read(read, 4);
    // Grey is repeated into red, green and blue, and the missing alpha becomes 255.
    EXPECT_EQ(0, std::memcmp("\7\7\7\xFF\xC8\xC8\xC8\xFF", read, 8));
}

TEST_F(PixmapIoFiles, TgaReadingErrorsComeWrapped) {
    Pixmap2D pixmap(2, 2, 3);
    ZorvanTest::fillPattern(pixmap);
    pixmap.save(dir.file("id.tga"));
    std::string bytes = readBytes(dir.file("id.tga"));
    // Byte 0 of a TGA header is the length of the id field.
    bytes[0] = 5;
    ZorvanTest::writeBytes(dir.file("id.tga"), bytes);
    PixmapIoTga file;
    const std::string wrapped =
        "Error in [pixmap_io_tga.cpp] on line: 1 msg: " + dir.file("id.tga") + ": id field is not 0\n";
    // Position 0 means that the error starts with this text; more may follow it.
    EXPECT_EQ(0u, errorOf([&] { file.openRead(dir.file("id.tga")); }).find(wrapped));

    // Puts the id length back to 0 and keeps 25 bytes: the 18 of the header and 7 of the 12 pixel
    // bytes. The header is then valid, so openRead passes and the error has to come from read.
    ZorvanTest::writeBytes(dir.file("short.tga"), readBytes(dir.file("id.tga")).replace(0, 1, 1, '\0').substr(0, 25));
    PixmapIoTga shortFile;
    shortFile.openRead(dir.file("short.tga"));
    uint8_t pixels[12];
    EXPECT_NE(std::string::npos, errorOf([&] { shortFile.read(pixels, 3); }).find("fread returned wrong size"));
    EXPECT_NE(std::string::npos, errorOf([&] { PixmapIoBmp().openRead(dir.file("missing.bmp")); })
                                     .find("Can't open BMP file: " + dir.file("missing.bmp")));
}

TEST_F(PixmapIoFiles, JpegAndPngAreNotReadThroughThisFamily) {
    PixmapIoJpg jpg;
    PixmapIoPng png;
    uint8_t pixels[4];
    const struct {
        // The lambdas hold references to the two objects and the buffer, which therefore must be
        // declared before the table and outlive it.
        std::function<void()> operation;
        const char *message;
    } cases[] = {
        {[&] { jpg.openRead("x.jpg"); }, "PixmapIoJpg::openRead not implemented!"},
        {[&] { jpg.read(pixels, 3); }, "PixmapIoJpg::read #2 not implemented!"},
        {[&] { jpg.read(pixels); }, "PixmapIoJpg::read not implemented!"},
        {[&] { png.openRead("x.png"); }, "PixmapIoPng::openRead not implemented!"},
        {[&] { png.read(pixels, 3); }, "PixmapIoPng::read #2 not implemented!"},
        {[&] { png.read(pixels); }, "PixmapIoPng::read not implemented!"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(0u, errorOf(c.operation).find(c.message));
    }
}

TEST_F(PixmapIoFiles, JpegDropsAlphaAndSaysSo) {
    Pixmap2D pixmap(4, 4, 4);
    fillGradient(pixmap);
    PixmapIoJpg file;
    file.openWrite(dir.file("alpha.jpg"), 4, 4, 4);
    file.write(pixmap.getPixels());
    file.close();
    // The file was opened with 4 components; after writing, the object reports the 3 that were
    // stored.
    EXPECT_EQ(3, file.getComponents());
    Pixmap2D read;
    // No component count is asked for here, so the pixmap takes the one of the file.
    read.load(dir.file("alpha.jpg"));
    EXPECT_EQ(3, read.getComponents());
}

TEST_F(PixmapIoFiles, WritersRefuseWhatNoFileCanHold) {
    // Too small for some of the cases, such as 4 x 4 x 5 = 80 bytes, so the refusal must come
    // before the pixels are read.
    uint8_t pixels[64] = {};
    const struct {
        int width;
        int height;
        int components;
    } cases[] = {{0, 4, 3}, {4, -1, 3}, {4, 4, 0}, {4, 4, 5}, {70000, 1, 3}};
    for (const auto &c : cases) {
        for (const char *format : {"bmp", "tga", "jpg", "png"}) {
            SCOPED_TRACE(std::string(format) + " " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                         " x " + std::to_string(c.components));
            const std::string path = dir.file(std::string("bad.") + format);
            std::unique_ptr<PixmapIo> file;
            switch (format[0]) {
            case 'b': file.reset(new PixmapIoBmp()); break;
            case 't': file.reset(new PixmapIoTga()); break;
            case 'j': file.reset(new PixmapIoJpg()); break;
            default: file.reset(new PixmapIoPng()); break;
            }
            // TGA and JPEG store width and height in 16 bits, at most 65535, so 70000 is too wide
            // only for them.
            if (c.width == 70000 && format[0] != 't' && format[0] != 'j') {
                continue;  // wide enough for these formats
            }
            // The write is reached only if openWrite accepts the size, so either of the two calls
            // may be the one that refuses.
            errorOf([&] { file->openWrite(path, c.width, c.height, c.components), file->write(pixels); });
            EXPECT_FALSE(Shared::PlatformCommon::fileExists(path));
        }
    }
}

// A disk that fills up during a save must give an error and no partial file,
// for every format: the writers check every write, the flush and the close.
TEST_F(PixmapIoFiles, AFullDiskIsAFailure) {
    for (const char *format : {"bmp", "tga", "jpg", "png"}) {
        // A limit of 10 bytes ends inside the BMP or TGA header. 300 lets those headers through
        // and ends within the 64 x 64 x 3 = 12288 pixel bytes, so a failure is met at both stages.
        for (const rlim_t limit : {rlim_t(10), rlim_t(300)}) {
            SCOPED_TRACE(std::string(format) + " limit " + std::to_string(limit));
            const std::string path = dir.file(std::string("full.") + format);
            const int result = ZorvanTest::runWithFileSizeLimit(limit, [&] {
                try {
                    Pixmap2D pixmap(64, 64, 3);
                    ZorvanTest::fillPattern(pixmap);
                    pixmap.save(path);
                } catch (const Shared::Platform::talvor_runtime_error &error) {
                    // The result tells the outcomes apart: 0 for the expected write error, 3 for
                    // an error with another message, and 2 below when save returned normally.
                    return std::string(error.what()).find("Could not write") != std::string::npos ? 0 : 3;
                }
                return 2;  // reported as written
            });
            EXPECT_EQ(0, result);
            EXPECT_FALSE(Shared::PlatformCommon::fileExists(path));
        }
    }
}

}  // namespace

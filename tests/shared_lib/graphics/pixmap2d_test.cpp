/*
 * Exercises 2D pixmaps from their byte layout through bounds, sizing, copying and blending to
 * saving and scaling. Pixels are written through one access path and read back through another or
 * straight from the buffer, so index arithmetic and float conversion are tested together. Errors
 * are provoked in lambdas given to errorOf, whose returned message is compared by prefix or
 * fragment where the wording matters. The headless tests switch a global flag that must be reset
 * after each of them, and the scaling test runs in a fixture with a GL window.
 */
#include "graphics/pixmap2d.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <functional>
#include <sstream>

#include "../platform/sdl/gl_test_window.h"
#include "graphics/file_reader.h"
#include "graphics/pixmap1d.h"
#include "graphics/pixmap3d.h"
#include "graphics/pixmap_cube.h"
#include "image_test_tools.h"
#include "platform/common/file_utils.h"
#include "temp_dir.h"
#include "util/headless_mode.h"

using namespace Shared::Graphics;
using ZorvanTest::errorOf;

namespace {

TEST(Pixmap2DLayout, PixelsAreStoredRowAfterRowWithoutGaps) {
    Pixmap2D pixmap(4, 2, 3);
    EXPECT_EQ(24u, pixmap.getPixelByteCount());
    std::memset(pixmap.getPixels(), 0, 24);
    const uint8_t pixel[3] = {1, 2, 3};
    // Pixel (1, 1) has flat index 1 * 4 + 1 = 5, so its three bytes start at 5 * 3 = 15 and end at
    // 17.
    pixmap.setPixel(1, 1, pixel, 3);
    EXPECT_EQ(3, pixmap.getPixels()[17]);
    EXPECT_EQ(1, pixmap.getPixels()[15]);
}

TEST(Pixmap2DLayout, FloatAccessUsesOnlyThePixmapsComponents) {
    Pixmap2D grey(2, 2, 1);
    grey.getPixels()[0] = 51;
    // 51 / 255 is 0.2; components the pixmap does not have read as 0.
    EXPECT_EQ(Vec3f(0.2f, 0.0f, 0.0f), grey.getPixel3f(0, 0));

    Pixmap2D rgb(2, 1, 3);
    // The 7s mark bytes that the write must leave alone.
    std::memset(rgb.getPixels(), 7, 6);
    rgb.setPixel(0, 0, Vec4f(1.0f, 0.999f, 0.0f, 1.0f));
    const uint8_t *bytes = rgb.getPixels();
    EXPECT_EQ(255, bytes[0]);
    // 0.999 * 255 is 254.745, which is cut to 254, not rounded to 255.
    EXPECT_EQ(254, bytes[1]);
    EXPECT_EQ(0, bytes[2]);
    EXPECT_EQ(7, bytes[3]);  // alpha has no place: the next pixel is untouched
    EXPECT_EQ(0.0f, rgb.getPixel4f(0, 0).w);
}

TEST(Pixmap2DLayout, ComponentFloatIsCutToSixDecimals) {
    Pixmap2D pixmap(1, 1, 1);
    pixmap.getPixels()[0] = 128;
    // 128 / 255 is 0.5019607..., cut after six decimals. In the other direction 0.5 * 255 = 127.5
    // becomes 127, so a value need not survive a round trip.
    EXPECT_EQ(0.501960f, pixmap.getComponentf(0, 0));
    pixmap.setComponentf(0, 0, 0.5f);
    EXPECT_EQ(127, pixmap.getPixels()[0]);
}

TEST(Pixmap2DLayout, SetPixelsFillsEveryPixel) {
    Pixmap2D pixmap(3, 2, 2);
    const float values[2] = {1.0f, 0.2f};
    pixmap.setPixels(values, 2);
    for (int i = 0; i < 12; i += 2) {
        EXPECT_EQ(255, pixmap.getPixels()[i]);
        EXPECT_EQ(51, pixmap.getPixels()[i + 1]);
    }
}

TEST(Pixmap2DBounds, OnlyTheFlatIndexIsTested) {
    Pixmap2D pixmap(3, 2, 1);
    std::memset(pixmap.getPixels(), 0, 6);
    pixmap.getPixels()[3] = 255;
    EXPECT_EQ(1.0f, pixmap.getPixel3f(3, 0).x);  // (width, 0) is pixel (0, 1)
    // The flat index here is -1, before the buffer. The message must give size and coordinates, so
    // that the failing access can be traced.
    const std::string message = errorOf([&] { pixmap.getPixel3f(-1, 0); });
    EXPECT_NE(std::string::npos, message.find("Invalid pixmap index: ")) << message;
    EXPECT_NE(std::string::npos, message.find("h = 2, w = 3, components = 1 x = -1 y = 0")) << message;
}

// Indexes that would wrap around in 32-bit arithmetic and land inside the
// buffer must fail all the same.
TEST(Pixmap2DBounds, LargeCoordinatesNeverWrapIntoTheBuffer) {
    Pixmap2D pixmap(2, 2, 4);
    const struct {
        int x;
        int y;
    } cases[] = {{0, 2}, {0, 0x20000000}, {0x40000000, 0}, {-0x40000000, 0}, {0x7fffffff, 0x7fffffff}};
    // In the 2 x 2 pixmap, y = 0x20000000 gives pixel index 0x40000000, and times 4 components
    // that is 2^32, which wraps to byte 0 in 32 bits. Both x values of size 0x40000000 wrap to 0
    // as well. The pair (0, 2) needs no wrapping: it is index 4, the first one past the end.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        errorOf([&] { pixmap.setPixel(c.x, c.y, Vec4f(1, 1, 1, 1)); });
        uint8_t out[4];
        errorOf([&] { pixmap.getPixel(c.x, c.y, out); });
    }
}

TEST(Pixmap2DBounds, PixelArraysMustHoldExactlyOnePixel) {
    Pixmap2D pixmap(2, 2, 4);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    const float floats[4] = {0, 0, 0, 0};
    // An array of 5 is refused too, although it holds enough data: the size must equal the
    // component count.
    for (const int arraySize : {1, 3, 5}) {
        SCOPED_TRACE(arraySize);
        const std::string message = errorOf([&] { pixmap.setPixel(0, 0, bytes, arraySize); });
        EXPECT_NE(std::string::npos, message.find("Invalid pixmap arraySize: " + std::to_string(arraySize)));
        errorOf([&] { pixmap.setPixel(0, 0, floats, arraySize); });
    }
    pixmap.setPixel(1, 1, bytes, 4);
    uint8_t out[4];
    pixmap.getPixel(1, 1, out);
    EXPECT_EQ(0, std::memcmp(bytes, out, 4));
}

TEST(Pixmap2DSizing, BadSizesAreRefusedAndLeaveNoBuffer) {
    const struct {
        int width;
        int height;
        int components;
    } cases[] = {{0, 5, 3}, {5, -1, 3}, {5, 5, 0}, {65536, 65536, 1}, {65536, 65536, 4}, {0x7fffffff, 0x7fffffff, 4},
                 {16385, 16384, 4}};
    // 65536 * 65536 is 2^32, which would become 0 in 32 bits and pass as a tiny buffer. The last
    // case needs 65536 bytes more than 1 GiB; it fits in 32 bits and is refused for its size.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " + std::to_string(c.components));
        Pixmap2D pixmap;
        const std::string message = errorOf([&] { pixmap.init(c.width, c.height, c.components); });
        EXPECT_NE(std::string::npos, message.find("Invalid pixmap dimensions for [")) << message;
        EXPECT_EQ(nullptr, pixmap.getPixels());
        // The requested width stays set after the refusal, so a positive width does not prove that
        // there are pixels.
        EXPECT_EQ(c.width, pixmap.getW());
    }
}

TEST(Pixmap2DSizing, InitComponentsEmptiesThePixmap) {
    Pixmap2D pixmap(4, 4, 3);
    pixmap.initComponents(1);
    EXPECT_EQ(-1, pixmap.getW());
    EXPECT_EQ(-1, pixmap.getH());
    EXPECT_EQ(1, pixmap.getComponents());
    EXPECT_EQ(nullptr, pixmap.getPixels());
    // Multiplying -1 by -1 by 1 would give 1 byte, so an unsized pixmap needs its own answer of 0.
    EXPECT_EQ(0u, pixmap.getPixelByteCount());
}

TEST(Pixmap2DCopy, CopyNeedsEqualSizesAndRoomForTheSourcesComponents) {
    Pixmap2D source(3, 2, 4);
    ZorvanTest::fillPattern(source);
    source.setPath("source.png");

    // 2 x 3 and 3 x 2 take the same number of bytes, so this fails only if width and height are
    // compared one by one.
    Pixmap2D otherSize(2, 3, 4);
    EXPECT_NE(std::string::npos,
              errorOf([&] { otherSize.copy(source); }).find("Pixmap2D::copy() dimensions must agree"));
    Pixmap2D fewer(3, 2, 3);
    errorOf([&] { fewer.copy(source); });

    Pixmap2D same(3, 2, 4);
    same.copy(source);
    EXPECT_EQ(ZorvanTest::pixelBytes(source), ZorvanTest::pixelBytes(same));
    EXPECT_EQ("source.png", same.getPath());
    // Copying a pixmap onto itself must leave its pixels intact.
    same.copy(same);
    EXPECT_EQ(ZorvanTest::pixelBytes(source), ZorvanTest::pixelBytes(same));
}

TEST(Pixmap2DCopy, ImagePartMustLieInsideTheSource) {
    Pixmap2D wide(128, 64, 3);
    ZorvanTest::fillPattern(wide);
    Pixmap2D part(64, 64, 3);
    // The offset is in source pixels: (5, 7) in the part comes from (69, 7) in the wide image.
    part.copyImagePart(64, 0, wide);
    uint8_t expected[3];
    uint8_t actual[3];
    wide.getPixel(64 + 5, 7, expected);
    part.getPixel(5, 7, actual);
    EXPECT_EQ(0, std::memcmp(expected, actual, 3));

    Pixmap2D narrow(96, 64, 3);
    const std::string bad = "Pixmap2D::copyImagePart(), bad dimensions";
    // The part would need columns 64 to 127, but the source ends at 95.
    EXPECT_EQ(bad, errorOf([&] { part.copyImagePart(64, 0, narrow); }).substr(0, bad.size()));
    EXPECT_EQ(bad, errorOf([&] { part.copyImagePart(-1, 0, wide); }).substr(0, bad.size()));
    Pixmap2D grey(128, 64, 1);
    errorOf([&] { part.copyImagePart(0, 0, grey); });
}

class Pixmap2DSplat : public ::testing::Test {
protected:
    void SetUp() override {
        // Each source has one uniform colour, so any mixture in the result shows the weights of
        // the blend. The order is (0, 0), (W, 0), (0, H), (W, H).
        const float colours[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}};
        for (int k = 0; k < 4; ++k) {
            corners[k].init(16, 8, 4);
            corners[k].setPixels(colours[k], 4);
        }
    }
    std::string splat() {
        // Each call writes to a new pixmap, so equal bytes cannot be left over from an earlier
        // result.
        Pixmap2D result(16, 8, 4);
        result.splat(corners[0], corners[1], corners[2], corners[3]);
        return ZorvanTest::pixelBytes(result);
    }
    Pixmap2D corners[4];
};

TEST_F(Pixmap2DSplat, SameInputsGiveTheSameBytesAndCornersDominate) {
    const std::string first = splat();
    EXPECT_EQ(first, splat());
    // Each corner pixel takes most of its colour from the source of its corner.
    const auto at = [&](int x, int y, int c) { return static_cast<uint8_t>(first[4 * (x + y * 16) + c]); };
    EXPECT_GT(at(0, 0, 0), at(0, 0, 2));    // red (0, 0) over blue (0, H)
    EXPECT_EQ(0, at(0, 0, 1));              // green (W, 0) is out of reach
    EXPECT_GT(at(15, 0, 1), at(15, 0, 0));  // green (W, 0)
    EXPECT_GT(at(0, 7, 2), at(0, 7, 0));    // blue (0, H)
    // The source of this corner has alpha 0 and the others 1, so an alpha below half shows that it
    // has the largest share.
    EXPECT_LT(at(15, 7, 3), 128);           // transparent (W, H)
}

TEST_F(Pixmap2DSplat, SourcesOfAnotherSizeAreRefused) {
    corners[2].init(16, 9, 4);
    Pixmap2D result(16, 8, 4);
    EXPECT_NE(std::string::npos,
              errorOf([&] { result.splat(corners[0], corners[1], corners[2], corners[3]); })
                  .find("Pixmap2D::splat: pixmap dimensions don't agree"));
}

class HeadlessPixmaps : public ::testing::Test {
protected:
    void SetUp() override { Shared::Util::headlessMode = true; }
    // The flag is global; left on, it would make later tests fail as soon as they create a pixmap.
    void TearDown() override { Shared::Util::headlessMode = false; }
};

TEST_F(HeadlessPixmaps, NoKindOfPixmapCanBeMade) {
    const std::string refusal = "Loading graphics in headless server mode not allowed!";
    const std::function<void()> makers[] = {
        [] { Pixmap1D p; }, [] { Pixmap2D p; }, [] { Pixmap2D p(2, 2, 3); }, [] { Pixmap3D p; }, [] { PixmapCube p; }};
    for (const auto &make : makers) {
        EXPECT_EQ(refusal, errorOf(make).substr(0, refusal.size()));
    }
}

TEST_F(HeadlessPixmaps, NoReaderRuns) {
    // Pixmaps cannot be constructed in headless mode, so it is off while the targets are made. The
    // refusal below then comes from the reader, not from a constructor.
    Shared::Util::headlessMode = false;
    Pixmap2D pixmap;
    Pixmap3D stack;
    Shared::Util::headlessMode = true;
    const std::string refusal = "Loading graphics in headless server mode not allowed!";
    for (const FileReader<Pixmap2D> *reader : FileReader<Pixmap2D>::getFileReaders()) {
        // Two bytes are no complete image, so a reader that parsed before checking the mode would
        // report a different error.
        std::istringstream in("BM");
        EXPECT_EQ(refusal, errorOf([&] { reader->read(in, "x", &pixmap); }).substr(0, refusal.size()));
    }
    for (const FileReader<Pixmap3D> *reader : FileReader<Pixmap3D>::getFileReaders()) {
        std::istringstream in("BM");
        EXPECT_EQ(refusal, errorOf([&] { reader->read(in, "x", &stack); }).substr(0, refusal.size()));
    }
}

class Pixmap2DSave : public ::testing::Test {
protected:
    ZorvanTest::TempDir dir;
};

TEST_F(Pixmap2DSave, TheExtensionChoosesTheFormatInAnyCase) {
    Pixmap2D pixmap(3, 2, 3);
    ZorvanTest::fillPattern(pixmap);
    const struct {
        // The TGA entry gives its length explicitly, because its first byte is 0 and a plain
        // literal would become an empty string that matches every file.
        const char *name;
        std::string magic;
    } cases[] = {{"a.PNG", "\x89PNG"}, {"b.Bmp", "BM"}, {"c.jpg", "\xFF\xD8"}, {"d.tga", std::string("\0\0\2", 3)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pixmap.save(dir.file(c.name));
        EXPECT_EQ(c.magic, ZorvanTest::readBytes(dir.file(c.name)).substr(0, c.magic.size()));
    }
}

TEST_F(Pixmap2DSave, UnknownExtensionsAreNamedAsWritten) {
    Pixmap2D pixmap(3, 2, 3);
    ZorvanTest::fillPattern(pixmap);
    const std::string jpeg = dir.file("x.JPEG");
    EXPECT_NE(std::string::npos,
              errorOf([&] { pixmap.save(jpeg); }).find("Unknown pixmap extension [JPEG] file [" + jpeg + "]"));
    // Without a dot the whole name counts as the extension.
    EXPECT_NE(std::string::npos, errorOf([&] { pixmap.save("nodot"); }).find("[nodot] file [nodot]"));
}

TEST_F(Pixmap2DSave, APixmapWithoutPixelsIsNotSaved) {
    Pixmap2D pixmap(3, 2, 3);
    pixmap.deletePixels();
    errorOf([&] { pixmap.save(dir.file("empty.png")); });
    // The missing pixels must be noticed before the file is created, or an empty file would
    // remain.
    EXPECT_FALSE(Shared::PlatformCommon::fileExists(dir.file("empty.png")));
    Pixmap2D unsized;
    errorOf([&] { unsized.save(dir.file("unsized.bmp")); });
}

class Pixmap2DScale : public ZorvanTest::GlWindowFixture {};

TEST_F(Pixmap2DScale, GluRescalesToTheNewSize) {
    Pixmap2D pixmap(2, 2, 3);
    // Any interpolation between equal values gives 200 again, so the check does not depend on the
    // filter. Rows of 6 bytes also test the alignment: at GL's default of 4, the second row would
    // be read from bytes 8 to 13 of a 12-byte buffer.
    std::memset(pixmap.getPixels(), 200, 12);
    pixmap.scale(GL_RGB, 4, 3);
    ASSERT_EQ(4, pixmap.getW());
    ASSERT_EQ(3, pixmap.getH());
    for (uint64_t i = 0; i < pixmap.getPixelByteCount(); ++i) {
        EXPECT_EQ(200, pixmap.getPixels()[i]);
    }
}

}  // namespace

/*
 * Checks pixmaps built from several images: slices stacked into one 3D buffer, the six faces of a
 * cube, and a one-row pixmap. Files are made by filling and saving a Pixmap2D, loaded back through
 * the class under test, and judged by bytes at offsets worked out by hand. Refused loads are run
 * through errorOf, whose text is searched for the expected message. Several tests then look at the
 * pixmap again, to see that a refusal left it as it was.
 */
#include "graphics/pixmap3d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/file_reader.h"
#include "graphics/pixmap1d.h"
#include "graphics/pixmap2d.h"
#include "graphics/pixmap_cube.h"
#include "image_test_tools.h"
#include "temp_dir.h"

using namespace Shared::Graphics;
using ZorvanTest::errorOf;

namespace {

class Pixmap3DSlices : public ::testing::Test {
protected:
    // A 4 x 3 slice file whose every byte is value.
    std::string slice(const std::string &name, uint8_t value, int width = 4, int height = 3, int components = 3) {
        // With equal bytes throughout, row order and channel order cannot affect a check; only the
        // slice offset and the component count can.
        Pixmap2D pixmap(width, height, components);
        std::memset(pixmap.getPixels(), value, static_cast<size_t>(pixmap.getPixelByteCount()));
        // The extension in name picks the file format.
        pixmap.save(dir.file(name));
        return dir.file(name);
    }

    ZorvanTest::TempDir dir;
};

TEST_F(Pixmap3DSlices, EachFormatFillsItsOwnSlice) {
    Pixmap3D pixmap;
    pixmap.init(3, 4);
    pixmap.loadSlice(slice("a.png", 10), 0);
    pixmap.loadSlice(slice("b.tga", 20), 1);
    pixmap.loadSlice(slice("c.bmp", 30), 2);
    ASSERT_EQ(4, pixmap.getW());
    ASSERT_EQ(3, pixmap.getH());
    ASSERT_EQ(4, pixmap.getComponents());
    ASSERT_EQ(3u * 4 * 3 * 4, pixmap.getPixelByteCount());
    const uint8_t expected[3] = {10, 20, 30};
    for (int s = 0; s < 3; ++s) {
        // One slice is 4 x 3 pixels of 4 components, 48 bytes. Byte 46 is the blue of its last
        // pixel and byte 47 the alpha, so both ends of the slice are checked.
        const uint8_t *first = pixmap.getPixels() + s * 48;
        EXPECT_EQ(expected[s], first[0]);
        EXPECT_EQ(expected[s], first[46]);
        EXPECT_EQ(255, first[47]);  // alpha added to the RGB files
    }
    EXPECT_EQ(dir.file("c.bmp"), pixmap.getPath());
}

TEST_F(Pixmap3DSlices, TheFirstSliceDecidesAnOpenComponentCount) {
    Pixmap3D pixmap;
    // A count of -1 leaves the components open until a slice is loaded.
    pixmap.init(2, -1);
    pixmap.loadSlice(slice("grey.tga", 77, 4, 3, 1), 1);
    EXPECT_EQ(1, pixmap.getComponents());
    // Slice 1 is loaded first and still lands in second place: with one component a slice takes 4
    // x 3 = 12 bytes, so it starts at byte 12.
    EXPECT_EQ(77, pixmap.getPixels()[12]);
}

// A later slice of another size, or a slice number outside the depth, would
// write outside the buffer: each is refused, whatever the format.
TEST_F(Pixmap3DSlices, SlicesMustFitTheFirst) {
    for (const char *extension : {"png", "tga", "bmp"}) {
        SCOPED_TRACE(extension);
        const std::string ext(extension);
        Pixmap3D pixmap;
        pixmap.init(2, 3);
        pixmap.loadSlice(slice("first." + ext, 1), 0);
        const std::string wider = slice("wider." + ext, 2, 5, 3);
        EXPECT_NE(std::string::npos, errorOf([&] { pixmap.loadSlice(wider, 1); }).find("is 5 x 3, but the slices"));
        const std::string same = slice("same." + ext, 3);
        EXPECT_NE(std::string::npos, errorOf([&] { pixmap.loadSlice(same, 2); }).find("outside the 2 slices"));
        errorOf([&] { pixmap.loadSlice(same, -1); });
        pixmap.loadSlice(same, 1);
        // The refusals above must leave the pixmap usable. Slice 1 starts at 4 x 3 x 3 = 36 and
        // holds the 3 of the file that fits.
        EXPECT_EQ(3, pixmap.getPixels()[36]);
    }
}

TEST_F(Pixmap3DSlices, DirectReadersCheckTheSliceToo) {
    Pixmap3D pixmap;
    pixmap.init(1, 3);
    pixmap.loadSlice(slice("one.png", 5), 0);
    // Loading a slice number twice is allowed: the 6 replaces the 5.
    pixmap.loadSlice(slice("two.png", 6), 0);
    const FileReader<Pixmap3D> *tgaReader = FileReader<Pixmap3D>::getReaderRegistry().at("tga")->front();
    // loadSlice was never asked for slice 1: the reader itself refuses it.
    const std::string tga = slice("three.tga", 7);
    errorOf([&] { pixmap.loadSlice(tga, 1); });
    errorOf([&] { tgaReader->read(tga, &pixmap); });
    // Still the 6 of the last good load, so no byte of the refused file, all 7, reached the slice.
    EXPECT_EQ(6, pixmap.getPixels()[0]);
}

TEST_F(Pixmap3DSlices, ShortOrUnknownFilesAreRefused) {
    Pixmap3D pixmap;
    pixmap.init(2, 3);
    const std::string good = slice("good.tga", 9);
    // 30 bytes are the 18 of the TGA header and 12 of the 36 pixel bytes, one row of four. The
    // header is whole, so only the pixels can give the file away.
    ZorvanTest::writeBytes(dir.file("short.tga"), ZorvanTest::readBytes(good).substr(0, 30));
    // The slice reader finds the file too short; no missing pixel is made up.
    errorOf([&] { pixmap.loadSlice(dir.file("short.tga"), 0); });
    EXPECT_EQ(nullptr, pixmap.getPixels());
    // No x.jpg was written, yet the message must name the extension and not a missing file.
    EXPECT_NE(std::string::npos,
              errorOf([&] { pixmap.loadSlice(dir.file("x.jpg"), 0); }).find("Unknown pixmap extension [jpg]"));
}

// A BMP header that declares a large slice, with no pixels behind it: refused
// before the 3D pixmap is sized for it.
TEST_F(Pixmap3DSlices, BmpHeaderWithoutItsPixelsSizesNothing) {
    // A BMP header is 54 bytes, with the width at byte 18 and the height at byte 22, both
    // little-endian. The side of 1000 is 0x3E8, stored as E8 03 00 00.
    std::string header = ZorvanTest::readBytes(slice("full.bmp", 5)).substr(0, 54);
    const uint32_t side = 1000;  // 48 MB for the 16 slices: within the limit of a pixmap
    for (int i = 0; i < 4; ++i) {
        header[18 + i] = static_cast<char>((side >> (8 * i)) & 0xFF);
        header[22 + i] = static_cast<char>((side >> (8 * i)) & 0xFF);
    }
    ZorvanTest::writeBytes(dir.file("bare.bmp"), header);
    Pixmap3D pixmap;
    pixmap.init(16, 3);
    EXPECT_NE(std::string::npos, errorOf([&] { pixmap.loadSlice(dir.file("bare.bmp"), 0); }).find("fread returned wrong size"));
    EXPECT_EQ(nullptr, pixmap.getPixels());
    // The width is still unset, so a later slice may decide the size.
    EXPECT_EQ(-1, pixmap.getW());
}

TEST(Pixmap3DSizing, SizesAreCheckedInSixtyFourBits) {
    Pixmap3D pixmap;
    // 4096 x 4096 x 64 x 4 is 2 to the power of 32, which would wrap to 0 in 32 bits and pass for
    // a tiny buffer.
    errorOf([&] { pixmap.init(4096, 4096, 64, 4); });
    EXPECT_EQ(nullptr, pixmap.getPixels());
    pixmap.init(4, 4, 2, 3);
    EXPECT_EQ(96u, pixmap.getPixelByteCount());
    // Setting only depth and components drops the 96 bytes held so far and unsets the width.
    pixmap.init(2, 3);
    EXPECT_EQ(nullptr, pixmap.getPixels());
    EXPECT_EQ(-1, pixmap.getW());
}

TEST(Pixmap1DAndCube, ByteCountsCoverEveryFaceAndRow) {
    Pixmap1D row;
    EXPECT_EQ(0u, row.getPixelByteCount());
    row.init(16, 4);
    EXPECT_EQ(64u, row.getPixelByteCount());
    errorOf([&] { row.init(0, 4); });

    PixmapCube cube;
    cube.init(8, 8, 3);
    EXPECT_EQ(6u * 8 * 8 * 3, cube.getPixelByteCount());
    EXPECT_EQ(8, cube.getFace(PixmapCube::fNegativeZ)->getW());
    // Faces are numbered from 0 to 5, so 6 is the first number outside.
    errorOf([&] { cube.getFace(6); });
    // Frees the pixels but keeps the face objects, which the loop still reaches through getFace.
    cube.deletePixels();
    for (int face = 0; face < PixmapCube::faceCount; ++face) {
        EXPECT_EQ(nullptr, cube.getFace(face)->getPixels());
    }
}

TEST(Pixmap1DAndCube, FacesLoadFromFiles) {
    ZorvanTest::TempDir dir;
    Pixmap2D source(2, 2, 3);
    ZorvanTest::fillPattern(source);
    source.save(dir.file("face.bmp"));
    PixmapCube cube;
    // The cube was not sized beforehand: the face takes its size from the file. Its rows of 6
    // bytes are padded to 8 in the BMP, so equal bytes also show that the padding was left out.
    cube.loadFace(dir.file("face.bmp"), PixmapCube::fPositiveY);
    EXPECT_EQ(dir.file("face.bmp"), cube.getFacePath(PixmapCube::fPositiveY));
    EXPECT_EQ(ZorvanTest::pixelBytes(source), ZorvanTest::pixelBytes(*cube.getFace(PixmapCube::fPositiveY)));
    errorOf([&] { cube.loadFace(dir.file("face.bmp"), -1); });
}

}  // namespace

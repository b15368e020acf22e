/*
 * Checks the parts of the texture classes that work on the CPU: defaults, sizes, paths, checksums
 * and loading from disk. CpuTexture replaces the init and end of each kind with versions that only
 * track the initialised flag and free pixels on request. The loading tests write small TGA files
 * made by tgaRow into a temporary folder and read them back through load or loadFromContent.
 * Content names must stay inside the folders given to the call, and the last tests pin down both
 * what is found and what is refused.
 */
#include "graphics/texture.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/texture1d.h"
#include "graphics/texture2d.h"
#include "graphics/texture3d.h"
#include "graphics/texture_cube.h"
#include "temp_dir.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Graphics;
using Shared::Platform::talvor_runtime_error;

namespace {

// The CPU side alone: init and end only record that they ran.
template <typename Kind>
class CpuTexture : public Kind {
public:
    void init(Texture::FilterType, int) override { this->initialised = true; }
    // Without a preceding init this returns at once and keeps the pixels, even when asked to
    // delete them.
    void end(bool deletePixelBuffer) override {
        if (!this->initialised) return;
        this->initialised = false;
        if (deletePixelBuffer) this->deletePixels();
    }
};

// An uncompressed 24-bit TGA of width x 1 pixels, bottom-up, stored BGR.
std::string tgaRow(const std::string &bgrPixels) {
    // Three bytes make one pixel, so 9 bytes give a width of 3. Only the low byte of the width
    // field is written below, which limits a row to 255 pixels.
    const int width = static_cast<int>(bgrPixels.size() / 3);
    std::string header(18, '\0');
    header[2] = 2;  // uncompressed true colour
    header[12] = static_cast<char>(width);
    header[14] = 1;
    header[16] = 24;
    return header + bgrPixels;
}

}  // namespace

TEST(Texture, StartsWithTheUploadDefaults) {
    CpuTexture<Texture2D> texture;
    EXPECT_TRUE(texture.getMipmap());
    EXPECT_EQ(texture.getWrapMode(), Texture::repeat);
    EXPECT_TRUE(texture.getUploadPixels());
    EXPECT_EQ(texture.getFormat(), Texture::automatic);
    EXPECT_FALSE(texture.getInitialised());
    EXPECT_FALSE(texture.isCompressionDisabled());
    EXPECT_EQ(texture.getTextureSystemId(), 0);
    // The numbers are stored by saved games and mapped by the back end.
    EXPECT_EQ(Texture::clampToEdge, 2);
    EXPECT_EQ(Texture::trilinear, 1);
    EXPECT_EQ(Texture::rgba, 4);
}

TEST(Texture, IsRefusedInAHeadlessServer) {
    Shared::Util::headlessMode = true;
    EXPECT_THROW(CpuTexture<Texture2D>(), talvor_runtime_error);
    EXPECT_THROW(CpuTexture<TextureCube>(), talvor_runtime_error);
    // Restores the process-wide flag, since the tests after this one build textures again.
    Shared::Util::headlessMode = false;
}

TEST(Texture, SizesAndByteCountsFollowTheKind) {
    CpuTexture<Texture1D> row;
    // One row of 7 pixels with 3 components each makes the 21 bytes expected below. The height
    // reads -1 because this kind has none.
    row.getPixmap()->init(7, 3);
    EXPECT_EQ(row.getTextureWidth(), 7);
    EXPECT_EQ(row.getTextureHeight(), -1);
    EXPECT_EQ(row.getPixelByteCount(), 21u);

    CpuTexture<Texture2D> flat;
    // 5 x 3 pixels with 4 components make 60 bytes.
    flat.getPixmap()->init(5, 3, 4);
    EXPECT_EQ(flat.getTextureWidth(), 5);
    EXPECT_EQ(flat.getTextureHeight(), 3);
    EXPECT_EQ(flat.getPixelByteCount(), 60u);

    CpuTexture<Texture3D> stack;
    // Width 4, height 2, depth 3 and one component make 24 bytes; the depth shows only in the byte
    // count.
    stack.getPixmap()->init(4, 2, 3, 1);
    EXPECT_EQ(stack.getTextureWidth(), 4);
    EXPECT_EQ(stack.getTextureHeight(), 2);
    EXPECT_EQ(stack.getPixelByteCount(), 24u);

    CpuTexture<TextureCube> cube;
    cube.getPixmap()->init(2, 2, 3);
    EXPECT_EQ(cube.getTextureWidth(), -1);
    EXPECT_EQ(cube.getTextureHeight(), -1);
    // Six faces of 2 x 2 x 3 = 12 bytes each, 72 in all. A cube reports -1 for both width and
    // height.
    EXPECT_EQ(cube.getPixelByteCount(), 6u * 12u);
}

TEST(Texture, PathIsThePixmapsUnlessItHasNone) {
    CpuTexture<Texture2D> texture;
    texture.setPath("stored.png");
    EXPECT_EQ(texture.getPath(), "stored.png");
    // Once the pixmap has a path of its own, it wins over the one stored in the texture.
    texture.getPixmap()->setPath("pixmap.png");
    EXPECT_EQ(texture.getPath(), "pixmap.png");
}

TEST(Texture, EndOfATextureWithoutGpuCopyKeepsThePixels) {
    CpuTexture<Texture2D> texture;
    texture.getPixmap()->init(2, 2, 4);
    texture.end(true);
    EXPECT_NE(texture.getPixmap()->getPixels(), nullptr);
    texture.init(Texture::bilinear, 1);
    // Clears the flag without going through end, so the pixels remain for a later init.
    texture.markUninitialised();
    EXPECT_FALSE(texture.getInitialised());
    EXPECT_NE(texture.getPixmap()->getPixels(), nullptr);
}

TEST(Texture, CrcIsThePixmapChecksum) {
    CpuTexture<Texture2D> texture;
    // With nothing added to the checksum the result is 0.
    EXPECT_EQ(texture.getCRC(), 0u);
    texture.getPixmap()->getChecksum().addString("abc");
    EXPECT_EQ(texture.getCRC(), 0x352441c2u);  // CRC-32 of "abc"
}

// Gives each test its own temporary folder and a three-pixel image. The explicit length of 9 is
// needed because the literal contains zero bytes, where a plain C string would end.
class Texture2DLoad : public ::testing::Test {
protected:
    ZorvanTest::TempDir dir;
    // Blue, green, red pixels as the file stores them (BGR).
    const std::string row = tgaRow(std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff", 9));
};

TEST_F(Texture2DLoad, LoadsAsRgbaUnlessAComponentCountWasSet) {
    const std::string file = dir.write("row.tga", row);
    CpuTexture<Texture2D> rgba;
    rgba.load(file);
    ASSERT_EQ(rgba.getPixmap()->getComponents(), 4);
    EXPECT_EQ(rgba.getPixmap()->getW(), 3);
    // The file stores the first pixel as ff 00 00 in BGR order. After loading, the blue value sits
    // at index 2 and the missing alpha is filled with 255.
    uint8_t pixel[4];
    rgba.getPixmap()->getPixel(0, 0, pixel);
    EXPECT_EQ(pixel[2], 255);  // blue
    EXPECT_EQ(pixel[3], 255);  // opaque

    CpuTexture<Texture2D> rgb;
    // Set before load, this count takes the place of the default of 4.
    rgb.getPixmap()->initComponents(3);
    rgb.load(file);
    EXPECT_EQ(rgb.getPixmap()->getComponents(), 3);
    EXPECT_EQ(rgb.getPath(), file);
}

TEST_F(Texture2DLoad, KeepsThePathWhenTheReaderFails) {
    // Keeps the 18 header bytes and 2 of the 9 pixel bytes, so the header promises more data than
    // the file holds.
    const std::string file = dir.write("broken.tga", row.substr(0, 20));
    CpuTexture<Texture2D> texture;
    EXPECT_THROW(texture.load(file), talvor_runtime_error);
    EXPECT_EQ(texture.getPath(), file);
}

TEST_F(Texture2DLoad, ContentNamesResolveBelowTheContentFolderOrTheDataRoots) {
    dir.write("unit/row.tga", row);
    dir.write("data/shared.tga", row);
    CpuTexture<Texture2D> own;
    // row.tga lies in the content folder itself, while shared.tga further down exists only in the
    // data root, so the two loads cover both places.
    own.loadFromContent(dir.file("unit"), "row.tga", {dir.file("data")});
    EXPECT_EQ(own.getPixmap()->getW(), 3);
    CpuTexture<Texture2D> shared;
    shared.loadFromContent(dir.file("unit"), "shared.tga", {dir.file("data")});
    EXPECT_EQ(shared.getPixmap()->getW(), 3);
}

TEST_F(Texture2DLoad, ContentNamesThatLeaveTheirFoldersAreRefused) {
    dir.write("secret.tga", row);
    // The names climb out directly, climb out after first entering a folder, give the file's own
    // path, and climb with a backslash.
    for (const std::string &name : {std::string("../secret.tga"), std::string("a/../../secret.tga"),
                                    dir.file("secret.tga"), std::string("..\\secret.tga")}) {
        SCOPED_TRACE(name);
        CpuTexture<Texture2D> texture;
        EXPECT_THROW(texture.loadFromContent(dir.file("unit"), name, {dir.file("data")}), talvor_runtime_error);
        // A refused name must leave the pixmap without pixels.
        EXPECT_EQ(texture.getPixmap()->getPixels(), nullptr);
    }
}

TEST_F(Texture2DLoad, ACubeIsKnownByItsFacePathsJoined) {
    CpuTexture<TextureCube> cube;
    cube.setPath("cube");
    EXPECT_EQ(cube.getPath(), "cube");
    const std::string first = dir.write("first.tga", row);
    const std::string third = dir.write("third.tga", row);
    cube.getPixmap()->loadFace(first, 0);
    cube.getPixmap()->loadFace(third, 2);
    // Only faces 0 and 2 are loaded. The joined path lists them in face order, adds no empty entry
    // for the others and replaces the stored name.
    EXPECT_EQ(cube.getPath(), first + "," + third);
}

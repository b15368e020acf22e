/*
 * Uploads pixmaps to a live OpenGL driver, reads them back level by level or from a drawn window,
 * and compares them with the source bytes. Most tests follow one path: fill the pixmap, call init,
 * bind the handle, then query the texture that is bound. TextureGlTest supplies the window and
 * puts two static switches back after each test; TextureManagerGlTest adds a factory so that a
 * TextureManager makes OpenGL textures. The format helpers are tested without a context, and the
 * test of frame-buffer support runs in a child process because that decision lasts as long as the
 * process.
 */
#include "graphics/gl/texture_gl.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../platform/sdl/gl_test_window.h"
#include "graphics/gl/opengl.h"
#include "graphics/gl/texture1d_gl.h"
#include "graphics/gl/texture2d_gl.h"
#include "graphics/gl/texture3d_gl.h"
#include "graphics/gl/texture_cube_gl.h"
#include "graphics/graphics_factory.h"
#include "graphics/graphics_interface.h"
#include "graphics/texture_manager.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Graphics;
using namespace Shared::Graphics::Gl;
using Shared::Platform::talvor_runtime_error;

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes that differ from texel to texel and component to component, so that
// a skewed row or a swapped channel shows.
void fillPattern(uint8_t *bytes, size_t count, unsigned seed) {
    // With seed 1 the bytes start 101, 138, 175; byte 7 is 259 + 101 + 13 = 373, kept as 117. The
    // i / 7 term breaks the constant step of 37, and another seed shifts the whole pattern, so two
    // images filled with different seeds can be told apart.
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>((i * 37u + seed * 101u + (i / 7u) * 13u) & 0xff);
    }
}

// Copies the pixels into a vector so that EXPECT_EQ compares contents and not addresses. The
// pixmap must still hold at least count bytes.
Bytes pixmapBytes(const uint8_t *pixels, uint64_t count) { return Bytes(pixels, pixels + count); }

// A mip level of the bound texture as the driver holds it, in the given
// pixel format, rows packed.
Bytes readLevel(GLenum target, GLint level, GLenum pixelFormat, int components) {
    // The target serves both the size queries and the read, so a cube map has to be asked for by
    // one of its faces and not by GL_TEXTURE_CUBE_MAP.
    const GLenum sizeTarget = target;
    // Height and depth start at 1 so that the product below also holds for 1D and 2D textures,
    // whose missing sizes are not queried. A level without an image gives width 0 and so an empty
    // vector.
    GLint width = 0, height = 1, depth = 1;
    glGetTexLevelParameteriv(sizeTarget, level, GL_TEXTURE_WIDTH, &width);
    if (target != GL_TEXTURE_1D) glGetTexLevelParameteriv(sizeTarget, level, GL_TEXTURE_HEIGHT, &height);
    if (target == GL_TEXTURE_3D) glGetTexLevelParameteriv(sizeTarget, level, GL_TEXTURE_DEPTH, &depth);
    Bytes bytes(static_cast<size_t>(width) * height * depth * components);
    // The default pack alignment of 4 would pad the rows: a row of 5 RGB texels takes 15 bytes but
    // would be written 16 apart, and the third row would run past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, level, pixelFormat, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

// Asks about the texture bound to the target, so the caller binds first. The value starts at 0,
// which is what comes back if the driver rejects the query.
GLint levelParameter(GLenum target, GLint level, GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(target, level, name, &value);
    return value;
}

// Sets a whole quadrant-coloured RGB image: four uniform blocks, so that each
// mip level down to 2x2 holds the block colours exactly.
void fillQuadrants(Pixmap2D &pixmap, const uint8_t colors[4][3]) {
    // Three bytes are written per pixel, so the pixmap must have been initialised with 3
    // components.
    const int w = pixmap.getW();
    const int h = pixmap.getH();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The block number is 2 for the upper half of the rows plus 1 for the right half of
            // the columns. In an 8 x 8 image, x = 5, y = 2 gives block 1 and x = 1, y = 6 gives
            // block 2.
            const int block = (y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0);
            uint8_t *pixel = pixmap.getPixels() + 3 * (x + y * w);
            std::memcpy(pixel, colors[block], 3);
        }
    }
}

// The first two colours go to the low rows, left then right, and the last two to the high rows. A
// 2 x 2 mip level therefore holds these 12 bytes in exactly this order, which the mipmap test
// relies on.
const uint8_t quadrantColors[4][3] = {{200, 10, 30}, {20, 220, 40}, {30, 40, 240}, {250, 250, 0}};

class TextureGlTest : public ZorvanTest::GlWindowFixture {
protected:
    // Both switches are static and would carry over into the next test. Resetting them here and
    // not in the tests also covers a test that stops early at a failed ASSERT or a skip.
    void TearDown() override {
        Texture::useTextureCompression = false;
        TextureGl::setEnableATIHacks(false);
        ZorvanTest::GlWindowFixture::TearDown();
    }

    // Draws the 2D texture over the whole window, texel for pixel, and reads
    // the window back as RGB.
    Bytes drawOverWindow(GLuint handle) {
        // The viewport covers the window and the projection maps the unit square onto it, so the
        // quad from (0, 0) to (1, 1) fills it. A texture of the window's size then has each texel
        // centre on a pixel centre, and filtering blends nothing.
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Dithering may change colours on their way into the frame buffer, which would spoil an
        // exact comparison.
        glDisable(GL_DITHER);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, handle);
        // GL_REPLACE takes the texel's colour as it is; the default mode would multiply it by the
        // current colour.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBegin(GL_QUADS);
        // Texture coordinate (0, 0) sits at the lower left corner, so row 0 of the pixmap lands on
        // the bottom row of the window. glReadPixels also starts at the bottom, so the two byte
        // orders agree without a flip.
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(1, 0);
        glVertex2f(1, 0);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(0, 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        Bytes window(static_cast<size_t>(width) * height * 3);
        // RGB rows are width * 3 bytes, which need not be a multiple of 4; packed rows keep the
        // read within the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, window.data());
        return window;
    }
};

}  // namespace

TEST_F(TextureGlTest, A2DTextureDrawsItsTexels) {
    Texture2DGl texture;
    // The pixmap gets the size of the window, which drawOverWindow needs to show texels one to
    // one.
    texture.getPixmap()->init(width, height, 3);
    Pixmap2D &pixmap = *texture.getPixmap();
    fillPattern(pixmap.getPixels(), pixmap.getPixelByteCount(), 1);
    texture.setMipmap(false);
    texture.init();
    // These are assertions and not expectations because drawing with a missing handle would only
    // add a confusing second failure.
    ASSERT_TRUE(texture.getInitialised());
    ASSERT_NE(texture.getHandle(), 0u);
    EXPECT_TRUE(glIsTexture(texture.getHandle()));
    const Bytes window = drawOverWindow(texture.getHandle());
    EXPECT_EQ(window, pixmapBytes(pixmap.getPixels(), pixmap.getPixelByteCount()));
}

TEST_F(TextureGlTest, EveryFormatUploadsItsBytes) {
    // Each case pairs a format and component count with the pixel format to read back in. The
    // automatic cases leave the choice to the component count: 1, 3 and 4 must act as luminance,
    // RGB and RGBA.
    struct Case {
        Texture::Format format;
        int components;
        GLenum readFormat;
        int readComponents;
    } cases[] = {
        {Texture::automatic, 1, GL_LUMINANCE, 1}, {Texture::automatic, 3, GL_RGB, 3},
        {Texture::automatic, 4, GL_RGBA, 4},      {Texture::alpha, 1, GL_ALPHA, 1},
        {Texture::luminance, 1, GL_LUMINANCE, 1}, {Texture::rgb, 3, GL_RGB, 3},
        {Texture::rgba, 4, GL_RGBA, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " components " << c.components);
        // An odd width: rows of 1 or 3 bytes per texel are not 4-byte aligned.
        Texture2DGl texture;
        texture.setFormat(c.format);
        texture.setMipmap(false);
        // With 3 components a row is 15 bytes. An upload that assumed 4-byte alignment would look
        // for the second row at byte 16 and skew the image, which the pattern makes visible.
        texture.getPixmap()->init(5, 3, c.components);
        fillPattern(texture.getPixmap()->getPixels(), texture.getPixmap()->getPixelByteCount(), c.components);
        texture.init();
        glBindTexture(GL_TEXTURE_2D, texture.getHandle());
        // The expected value comes from toInternalFormatGl itself, so this shows that upload and
        // mapping agree; it relies on texture compression being off, as TearDown leaves it.
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT),
                  toInternalFormatGl(c.format, c.components));
        EXPECT_EQ(readLevel(GL_TEXTURE_2D, 0, c.readFormat, c.readComponents),
                  pixmapBytes(texture.getPixmap()->getPixels(), texture.getPixmap()->getPixelByteCount()));
    }
}

TEST_F(TextureGlTest, MipmapsAreBuiltFromTheImage) {
    Texture2DGl texture;
    texture.getPixmap()->init(8, 8, 3);
    fillQuadrants(*texture.getPixmap(), quadrantColors);
    // Mipmapping is not switched on here, so the test also depends on it being the default. The
    // levels are 8, 4, 2 and 1 texels wide.
    texture.init(Texture::trilinear, 1);
    glBindTexture(GL_TEXTURE_2D, texture.getHandle());
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    ASSERT_EQ(levelParameter(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH), 2);
    const Bytes level2 = readLevel(GL_TEXTURE_2D, 2, GL_RGB, 3);
    // Each texel of level 2 averages a 4 x 4 block of one colour, so the result is exact: 4 texels
    // of 3 bytes, equal to the 12 bytes of the colour table.
    EXPECT_EQ(level2, Bytes(&quadrantColors[0][0], &quadrantColors[0][0] + 12));
    // The last level mixes the four colours, and its rounding is up to whoever builds it, so its
    // width is checked and not its pixels.
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH), 1);
}

TEST_F(TextureGlTest, BilinearMipmapsUseTheNearestLevel) {
    Texture2DGl texture;
    texture.getPixmap()->init(4, 4, 4);
    // 64 bytes are 4 x 4 texels of 4 components.
    fillPattern(texture.getPixmap()->getPixels(), 64, 3);
    texture.setWrapMode(Texture::clampToEdge);
    texture.init(Texture::bilinear, 1);
    glBindTexture(GL_TEXTURE_2D, texture.getHandle());
    GLint minFilter = 0, wrapS = 0, wrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    // Bilinear filtering blends texels within one level but picks a single level, unlike the
    // trilinear filter in the test above, which also blends between two levels.
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);
}

TEST_F(TextureGlTest, A1DTextureUploadsWithAndWithoutMipmaps) {
    for (bool mipmap : {false, true}) {
        SCOPED_TRACE(mipmap ? "mipmaps" : "no mipmaps");
        Texture1DGl texture;
        texture.setMipmap(mipmap);
        texture.getPixmap()->init(4, 3);
        // The four texels form two equal pairs, so halving the row gives (10, 20, 30) and (90, 80,
        // 70) without any rounding. Unequal neighbours would tie the test to one way of averaging.
        const uint8_t row[12] = {10, 20, 30, 10, 20, 30, 90, 80, 70, 90, 80, 70};
        std::memcpy(texture.getPixmap()->getPixels(), row, sizeof(row));
        texture.init();
        glBindTexture(GL_TEXTURE_1D, texture.getHandle());
        EXPECT_EQ(readLevel(GL_TEXTURE_1D, 0, GL_RGB, 3), Bytes(row, row + 12));
        if (mipmap) {
            const uint8_t halved[6] = {10, 20, 30, 90, 80, 70};
            EXPECT_EQ(readLevel(GL_TEXTURE_1D, 1, GL_RGB, 3), Bytes(halved, halved + 6));
        }
    }
}

TEST_F(TextureGlTest, A3DTextureHoldsEverySlice) {
    if (!GLEW_VERSION_1_2 && !GLEW_EXT_texture3D) GTEST_SKIP() << "no 3D textures";
    Texture3DGl texture;
    // Width 5, height 3, depth 4 and 3 components make 180 bytes. The sizes all differ, so mixing
    // up two of them would show.
    texture.getPixmap()->init(5, 3, 4, 3);
    fillPattern(texture.getPixmap()->getPixels(), texture.getPixmap()->getPixelByteCount(), 5);
    texture.setWrapMode(Texture::clamp);
    // The trilinear filter is asked for on purpose: the check below expects plain GL_LINEAR all
    // the same, since a mipmap filter on a texture with a single level would leave it incomplete.
    texture.init(Texture::trilinear, 8);
    glBindTexture(GL_TEXTURE_3D, texture.getHandle());
    EXPECT_EQ(levelParameter(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH), 4);
    EXPECT_EQ(readLevel(GL_TEXTURE_3D, 0, GL_RGB, 3),
              pixmapBytes(texture.getPixmap()->getPixels(), texture.getPixmap()->getPixelByteCount()));
    GLint minFilter = 0, wrapR = 0;
    glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, &wrapR);
    EXPECT_EQ(minFilter, GL_LINEAR);  // never mipmapped
    EXPECT_EQ(wrapR, GL_CLAMP);
}

TEST_F(TextureGlTest, ACubeTextureHoldsItsSixFaces) {
    if (!GLEW_ARB_texture_cube_map && !GLEW_VERSION_1_3) GTEST_SKIP() << "no cube maps";
    for (bool mipmap : {false, true}) {
        SCOPED_TRACE(mipmap ? "mipmaps" : "no mipmaps");
        TextureCubeGl texture;
        texture.setMipmap(mipmap);
        texture.getPixmap()->init(4, 4, 4);
        for (int face = 0; face < PixmapCube::faceCount; ++face) {
            // The seeds run from 10 to 15, so each face holds different bytes and two swapped
            // faces would be noticed.
            fillPattern(texture.getPixmap()->getFace(face)->getPixels(), 64, 10 + face);
        }
        texture.init();
        ASSERT_TRUE(texture.getInitialised());
        glBindTexture(GL_TEXTURE_CUBE_MAP, texture.getHandle());
        for (int face = 0; face < PixmapCube::faceCount; ++face) {
            const Pixmap2D &pixmap = *texture.getPixmap()->getFace(face);
            // The six face targets have consecutive values from GL_TEXTURE_CUBE_MAP_POSITIVE_X, so
            // adding the index reaches them in turn; face 5 is the negative Z side.
            EXPECT_EQ(readLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, 4),
                      pixmapBytes(pixmap.getPixels(), 64))
                << "face " << face;
        }
        if (mipmap) {
            // Looks at the last face: its level 2 is 1 texel wide (4, 2, 1), so the chain of
            // levels reached the end there too.
            EXPECT_EQ(levelParameter(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 2, GL_TEXTURE_WIDTH), 1);
        }
    }
}

TEST_F(TextureGlTest, EndReleasesTheNameAndOnRequestThePixels) {
    Texture2DGl texture;
    texture.getPixmap()->init(2, 2, 4);
    texture.init();
    // The name is saved first because end sets the handle back to 0.
    const GLuint name = texture.getHandle();
    // With false the pixels stay in the pixmap, which is what lets the init further down upload
    // the same texture again.
    texture.end(false);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(texture.getHandle(), 0u);
    EXPECT_FALSE(texture.getInitialised());
    EXPECT_NE(texture.getPixmap()->getPixels(), nullptr);

    texture.init();
    texture.end(true);
    EXPECT_EQ(texture.getPixmap()->getPixels(), nullptr);
    // Without a GPU copy end touches nothing, not even the pixels.
    texture.getPixmap()->init(2, 2, 4);
    texture.end(true);
    EXPECT_NE(texture.getPixmap()->getPixels(), nullptr);
}

TEST_F(TextureGlTest, AnUploadTheDriverRejectsEverywhereFailsWithTheFirstError) {
    // One texel past the reported limit is the smallest width the driver has to refuse, and it
    // keeps the pixmap small: one row of 3 bytes per texel.
    const int tooWide = getGlMaxTextureSize() + 1;
    Texture2DGl texture;
    texture.setPath("wide.png");
    // Without mipmaps the upload has no way out and must throw. The next test leaves mipmaps on
    // with the same size and expects success.
    texture.setMipmap(false);
    texture.getPixmap()->init(tooWide, 1, 3);
    std::memset(texture.getPixmap()->getPixels(), 7, texture.getPixmap()->getPixelByteCount());
    try {
        texture.init();
        FAIL() << "accepted a texture wider than the driver's limit";
    } catch (const talvor_runtime_error &error) {
        // GL_INVALID_VALUE is 0x0501, so the message has to go on with "returned: 1281 [". What
        // follows the bracket is not pinned down, apart from the sizes checked below.
        const std::string expected = "Error creating texture 2D path [wide.png], returned: " +
                                     std::to_string(GL_INVALID_VALUE) + " [";
        // rfind with position 0 can match at the very start alone, so this is a test for a prefix.
        EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
        EXPECT_NE(std::string(error.what()).find("w = " + std::to_string(tooWide) + ", h = 1"), std::string::npos);
    }
    EXPECT_FALSE(texture.getInitialised());
}

TEST_F(TextureGlTest, MipmappedUploadsTooLargeForTheDriverFallBackToGlu) {
    const int tooWide = getGlMaxTextureSize() + 1;
    Texture2DGl texture;
    texture.getPixmap()->init(tooWide, 1, 3);
    // A uniform image is enough here, as no pixels are compared after the scaling.
    std::memset(texture.getPixmap()->getPixels(), 99, texture.getPixmap()->getPixelByteCount());
    texture.init();
    EXPECT_TRUE(texture.getInitialised());
    glBindTexture(GL_TEXTURE_2D, texture.getHandle());
    // The scaled width is not predicted; it has to lie between 1 and the limit. A width of 0 would
    // mean that level 0 holds no image.
    const GLint storedWidth = levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH);
    EXPECT_GT(storedWidth, 0);
    EXPECT_LE(storedWidth, getGlMaxTextureSize());
}

TEST_F(TextureGlTest, AtiHacksResizeToPowersOfTwo) {
    // A static switch, so it affects each texture made from here on until TearDown turns it off.
    TextureGl::setEnableATIHacks(true);
    Texture2DGl texture;
    texture.setMipmap(false);
    texture.getPixmap()->init(3, 5, 3);
    // Resizing an image of one value leaves that value everywhere, so the result does not depend
    // on how the resize samples.
    std::memset(texture.getPixmap()->getPixels(), 128, texture.getPixmap()->getPixelByteCount());
    texture.init();
    // The pixmap itself is enlarged and not just the copy sent to the driver: 3 becomes 4 and 5
    // becomes 8. Code that keeps the old sizes across init would be wrong afterwards.
    EXPECT_EQ(texture.getPixmap()->getW(), 4);
    EXPECT_EQ(texture.getPixmap()->getH(), 8);
    glBindTexture(GL_TEXTURE_2D, texture.getHandle());
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 8);
    const Bytes uniform(4 * 8 * 3, 128);
    EXPECT_EQ(readLevel(GL_TEXTURE_2D, 0, GL_RGB, 3), uniform);
}

TEST_F(TextureGlTest, CompressionUsesTheDriversFormatsButNeverForTinyTextures) {
    // This must come before the switch is set below, as it shows that the mapping returns its
    // argument while compression is off.
    EXPECT_EQ(toCompressedTextureFormat(GL_RGB8), GL_RGB8);  // off by default
    const std::vector<GLint> &offered = getSupportCompressedTextureFormats();
    const bool dxt1 = std::find(offered.begin(), offered.end(), GL_COMPRESSED_RGB_S3TC_DXT1_EXT) != offered.end();
    if (!dxt1) GTEST_SKIP() << "the driver offers no DXT1";
    Texture::useTextureCompression = true;
    // With the switch on, a format that has a compressed partner is replaced, while GL_RGB5 comes
    // back unchanged.
    EXPECT_EQ(toCompressedTextureFormat(GL_RGB8), GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
    EXPECT_EQ(toCompressedTextureFormat(GL_LUMINANCE8), GL_COMPRESSED_LUMINANCE);
    EXPECT_EQ(toCompressedTextureFormat(GL_RGB5), GL_RGB5);

    Texture2DGl large;
    large.setMipmap(false);
    // 8 x 8 texels of 3 bytes make 192 bytes, enough to be compressed; the second case of the loop
    // below uses the same size with compression disabled.
    large.getPixmap()->init(8, 8, 3);
    fillPattern(large.getPixmap()->getPixels(), 192, 4);
    large.init();
    glBindTexture(GL_TEXTURE_2D, large.getHandle());
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED), GL_TRUE);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RGB_S3TC_DXT1_EXT);

    // Two ways out of compression while the switch stays on: too few bytes, and the texture's own
    // flag. The second texture has the size of the compressed one above, so the flag alone
    // explains the difference.
    for (int setting = 0; setting < 2; ++setting) {
        Texture2DGl plain;
        plain.setMipmap(false);
        if (setting == 0) {
            plain.getPixmap()->init(1, 1, 4);  // 4 bytes: too small to compress
        } else {
            plain.getPixmap()->init(8, 8, 3);
            plain.setCompressionDisabled(true);
        }
        std::memset(plain.getPixmap()->getPixels(), 50, plain.getPixmap()->getPixelByteCount());
        plain.init();
        glBindTexture(GL_TEXTURE_2D, plain.getHandle());
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED), GL_FALSE) << setting;
    }
}

TEST(TextureGlFormats, NamesAndMappings) {
    EXPECT_EQ(getCompressionFormatString(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT), "GL_COMPRESSED_RGBA_S3TC_DXT5_EXT");
    EXPECT_EQ(getCompressionFormatString(GL_COMPRESSED_RGB_FXT1_3DFX), "GL_COMPRESSED_RGB_FXT1_3DFX");
    // An unknown value is given in decimal, then in hexadecimal within brackets: 0x1234 is 4660.
    EXPECT_EQ(getCompressionFormatString(0x1234), "4660[1234]");
    EXPECT_EQ(toWrapModeGl(Texture::repeat), GL_REPEAT);
    EXPECT_EQ(toWrapModeGl(Texture::clamp), GL_CLAMP);
    EXPECT_EQ(toWrapModeGl(Texture::clampToEdge), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(toFormatGl(Texture::automatic, 2), GL_RGBA);  // reported, then RGBA
    EXPECT_EQ(toInternalFormatGl(Texture::automatic, 2), GL_RGBA8);
    // 9 is no Format value. The fallback is RGB even though 4 components are given, unlike the
    // automatic case with an odd count, which falls back to RGBA.
    EXPECT_EQ(toFormatGl(static_cast<Texture::Format>(9), 4), GL_RGB);
    EXPECT_EQ(toInternalFormatGl(static_cast<Texture::Format>(9), 4), GL_RGB8);
    // Exact powers stay as they are and other values go up, so 65 becomes 128. Zero stays 0,
    // although isPowerOfTwo does not count it as a power.
    const int powers[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {65, 128}};
    for (const auto &p : powers) EXPECT_EQ(nextPowerOfTwo(p[0]), p[1]) << p[0];
    EXPECT_TRUE(isPowerOfTwo(64));
    EXPECT_FALSE(isPowerOfTwo(0));
    EXPECT_FALSE(isPowerOfTwo(48));
}

TEST_F(TextureGlTest, ARenderTargetTakesWhatIsDrawnIntoIt) {
    Texture2DGl target;  // the first construction looks for framebuffer objects
    if (!TextureGl::isFrameBufferSupported()) GTEST_SKIP() << "no framebuffer objects";
    target.setMipmap(false);
    target.setUploadPixels(false);
    target.setWrapMode(Texture::clampToEdge);
    // The pixmap supplies the size, 16 x 8; its pixels are not uploaded, as set above.
    target.getPixmap()->init(16, 8, 4);
    target.init();
    // The test neither binds the frame buffer nor clears it before drawing, so setupFrameBuffer
    // must leave it bound and the texture at zero. It comes after init, when the texture has its
    // storage.
    target.setupFrameBuffer();
    EXPECT_NE(target.getFrameBufferId(), 0u);
    EXPECT_NE(target.getRenderBufferId(), 0u);
    EXPECT_TRUE(target.checkFrameBufferStatus());
    // Cleared to transparent black, then a green rectangle over the left half.
    glViewport(0, 0, 16, 8);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one texel, so the rectangle from (0, 0) to (8, 8) covers columns 0 to 7 of 16.
    glOrtho(0, 16, 0, 8, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4ub(0, 255, 0, 255);
    glRecti(0, 0, 8, 8);
    // Drawing has to leave the texture before it is read back, and the window becomes the target
    // again.
    target.unbindFrameBuffer();
    glBindTexture(GL_TEXTURE_2D, target.getHandle());
    const Bytes texels = readLevel(GL_TEXTURE_2D, 0, GL_RGBA, 4);
    // Both samples lie in row 3, well away from the edge at column 8: column 2 starts at byte (48
    // + 2) * 4 = 200 and column 12 at byte 240.
    const uint8_t *left = &texels[(3 * 16 + 2) * 4];
    const uint8_t *right = &texels[(3 * 16 + 12) * 4];
    EXPECT_EQ(Bytes(left, left + 4), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(Bytes(right, right + 4), (Bytes{0, 0, 0, 0}));
}

TEST_F(TextureGlTest, OnlySizedTexturesBecomeRenderTargets) {
    // The cube gets neither a pixmap size nor an init, so the exception has to come from
    // setupFrameBuffer itself.
    TextureCubeGl cube;
    EXPECT_THROW(cube.setupFrameBuffer(), talvor_runtime_error);
}

namespace {

// Makes the OpenGL kinds, as the OpenGL back end's factory does.
class GlTextureFactory : public GraphicsFactory {
public:
    // Hands out a plain new object; the manager that asked for it becomes its owner and deletes
    // it. Kinds not overridden here keep the base factory's null.
    Texture2D *newTexture2D() override { return new Texture2DGl(); }
    Texture3D *newTexture3D() override { return new Texture3DGl(); }
};

class TextureManagerGlTest : public TextureGlTest {
protected:
    // The base runs first so that the context exists. The interface keeps the address of the
    // member factory, which outlives the managers, as those are locals of the test bodies.
    void SetUp() override {
        TextureGlTest::SetUp();
        GraphicsInterface::getInstance().setFactory(&factory);
    }
    void TearDown() override {
        // The interface lives on after the fixture, so its pointer is cleared before the factory
        // is destroyed with it.
        GraphicsInterface::getInstance().setFactory(nullptr);
        TextureGlTest::TearDown();
    }

    // Returns a texture that the manager owns and that has no handle until manager.init runs. The
    // path is set on the pixmap, and getTexture finds the texture by it.
    Texture2D *newFilled(TextureManager &manager, const std::string &path) {
        Texture2D *texture = manager.newTexture2D();
        texture->getPixmap()->init(4, 4, 4);
        fillPattern(texture->getPixmap()->getPixels(), 64, 2);
        texture->getPixmap()->setPath(path);
        return texture;
    }

    GlTextureFactory factory;
};

// The cast to a reference throws std::bad_cast for a texture of another back end, where a pointer
// cast would give null. The texture itself must not be null.
GLuint handleOf(Texture *texture) { return dynamic_cast<TextureGl &>(*texture).getHandle(); }

}  // namespace

TEST_F(TextureManagerGlTest, CreatesInitialisesAndEndsTexturesOfItsScope) {
    // Declared outside the block so that the name can still be checked once the manager is gone.
    GLuint ended = 0;
    {
        TextureManager manager;
        // Set before init, which applies it: the minification filter checked below must be the
        // trilinear one.
        manager.setFilter(Texture::trilinear);
        Texture2D *first = newFilled(manager, "first.png");
        Texture2D *second = newFilled(manager, "second.png");
        Texture3D *water = manager.newTexture3D();
        water->getPixmap()->init(2, 2, 2, 3);
        manager.init();
        for (Texture *texture : manager.getTextures()) {
            EXPECT_TRUE(texture->getInitialised());
            EXPECT_TRUE(glIsTexture(handleOf(texture)));
        }
        glBindTexture(GL_TEXTURE_2D, handleOf(first));
        GLint minFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);

        EXPECT_EQ(manager.getTexture("second.png"), second);
        EXPECT_EQ(manager.getTexture("Second.png"), nullptr);  // exact match only
        // The name is read before endTexture, because that call deletes the texture and second
        // must not be used as an object afterwards.
        ended = handleOf(second);
        manager.endTexture(second, true);
        EXPECT_FALSE(glIsTexture(ended));
        // Three textures were made and one was ended, so first and water remain.
        EXPECT_EQ(manager.getTextures().size(), 2u);
        EXPECT_EQ(manager.getTexture("second.png"), nullptr);
        ended = handleOf(first);
    }
    EXPECT_FALSE(glIsTexture(ended));  // the manager's end went with it
}

TEST_F(TextureManagerGlTest, ForcedInitRebuildsTheTexturesAndReleasesTheOldNames) {
    TextureManager manager;
    Texture2D *first = newFilled(manager, "kept.png");
    Texture2D *second = newFilled(manager, "also_kept.png");
    manager.init();
    // Keeps the names for comparison, since the textures hold new ones after the forced init.
    const GLuint oldNames[2] = {handleOf(first), handleOf(second)};
    manager.init();  // already initialised: nothing new
    EXPECT_EQ(handleOf(first), oldNames[0]);
    manager.init(true);
    EXPECT_TRUE(first->getInitialised());
    EXPECT_TRUE(second->getInitialised());
    const std::set<GLuint> live = {handleOf(first), handleOf(second)};
    // A set drops duplicates, so size 2 proves that the two textures do not share a name.
    EXPECT_EQ(live.size(), 2u);
    EXPECT_TRUE(glIsTexture(handleOf(first)) && glIsTexture(handleOf(second)));
    // The context lives on: a name the rebuild did not take again is released,
    // not leaked.
    for (const GLuint old : oldNames) {
        // The driver may hand out a freed name again. If names 1 and 2 are rebuilt as 1 and 3,
        // then 1 passes as live and 2 must no longer be a texture.
        EXPECT_TRUE(live.count(old) == 1 || !glIsTexture(old)) << old;
    }
}

TEST_F(TextureManagerGlTest, EndingATextureOutsideTheList) {
    TextureManager manager;
    Texture2D *listed = newFilled(manager, "listed.png");
    // Made with new and not by the manager, so it is missing from the manager's list.
    auto *stray = new Texture2DGl();
    stray->getPixmap()->init(2, 2, 4);
    stray->init();
    // With true the texture has to be in the list. The call throws before it ends or deletes
    // anything, so stray stays usable.
    EXPECT_THROW(manager.endTexture(stray, true), std::runtime_error);
    EXPECT_TRUE(stray->getInitialised());  // left alone
    const GLuint strayName = stray->getHandle();
    // With false the list is not required. The call deletes stray, which is why the test does not,
    // and why its name was read beforehand.
    manager.endTexture(stray, false);  // ended and deleted all the same
    EXPECT_FALSE(glIsTexture(strayName));
    // Null is ignored even with true, where an unknown texture throws.
    manager.endTexture(nullptr, true);
    EXPECT_EQ(manager.getTextures().size(), 1u);
    EXPECT_EQ(manager.getTextures()[0], listed);
}

// The frame-buffer support is decided once per process, so the check runs in
// a fresh process of its own: no earlier test, in this program or a run of all
// of them, has made a context there. Returns the failures, one per line.
std::string earlyTextureLeavesFrameBuffersToALaterContext() {
    // Failures are gathered as text because this runs in a child process, which reports through
    // its error output and exit code.
    std::string failures;
    { Texture2DGl early; }
    // No context exists yet, so the answer has to be no; the early texture must not fix that
    // answer for good.
    if (TextureGl::isFrameBufferSupported()) {
        failures += "decided without a context\n";
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return failures + "no video: " + SDL_GetError() + "\n";
    }
    {
        // The block makes the texture go first, then the window with its context, and both before
        // SDL_Quit.
        Shared::Platform::WindowGl window;
        window.setSize(32, 32);
        window.initContext(32, 24, 0, false, false, 0.0f);
        window.makeContextCurrent();
        ZorvanTest::pinGlDriverModules();
        Texture2DGl late;
        // Compared with GLEW's own flag and not with true, so the check also holds on a driver
        // that lacks the extension.
        if (TextureGl::isFrameBufferSupported() != (GLEW_EXT_framebuffer_object != GL_FALSE)) {
            failures += "not decided by the later context\n";
        }
    }
    SDL_Quit();
    return failures;
}

TEST(TextureGlFrameBuffers, ATextureMadeBeforeTheContextLeavesThemToALaterOne) {
    if (!ZorvanTest::hasDisplay()) GTEST_SKIP() << "no display";
    // "threadsafe" starts the test program again for the check, where
    // "fast" would fork this process with its state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child and must end it: exit code 0 stands for no failures. The
    // texts go to stderr, the stream that a death test captures and shows when it fails.
    EXPECT_EXIT(
        {
            const std::string failures = earlyTextureLeavesFrameBuffersToALaterContext();
            std::fputs(failures.c_str(), stderr);
            std::exit(failures.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>

#include "graphics/texture.h"

namespace Shared { namespace Graphics {
class Pixmap2D;
}}  // namespace Shared::Graphics

namespace Shared { namespace Graphics { namespace Gl {

// The steps the OpenGL texture kinds share while they upload a pixmap.

// The three formats of one upload: the pixel format of the data, the plain
// internal format, and the format tried first (compressed when allowed).
struct UploadFormats {
    GLint pixelFormat;
    GLint internalFormat;
    GLint compressionFormat;
};

// Tiny textures (1 to 12 bytes) and textures with compression disabled are
// never compressed.
UploadFormats chooseUploadFormats(const Texture &texture, int components, uint64_t byteCount);

// Forgets errors left by earlier calls, so that the next glGetError speaks of
// the upload alone.
void clearGlErrors();
// gluErrorString as text ("" when GLU knows no text).
const char *glErrorText(GLenum error);

void applyWrap(GLenum target, Texture::WrapMode wrap, int dimensions);
// Mipmap filters (trilinear or not) with mipmaps, plain linear without.
void applyFilters(GLenum target, bool mipmap, Texture::FilterType filter);
// Only where the driver offers anisotropic filtering.
void applyAnisotropy(GLenum target, int maxAnisotropy);

// Pixmap rows are packed without padding; GL's default row alignment of 4
// would skew every row of a 1- or 3-component image whose width is not a
// multiple of 4. Holds alignment 1 for its lifetime and restores the old one.
class UnpackAlignmentOne {
public:
    UnpackAlignmentOne();
    ~UnpackAlignmentOne();
    UnpackAlignmentOne(const UnpackAlignmentOne &) = delete;
    UnpackAlignmentOne &operator=(const UnpackAlignmentOne &) = delete;

private:
    GLint previous = 4;
};

// The outcome of an upload sequence: firstError is that of the first failed
// call (GL_NO_ERROR when the first call worked).
struct UploadResult {
    bool uploaded;
    GLenum firstError;
};

// glTexImage2D in the compression format, then in the internal format, then
// gluBuild2DMipmaps in each (only with pixel data: GLU reads its source).
UploadResult upload2DWithMipmaps(GLenum target, const UploadFormats &formats, int width, int height,
                                 const uint8_t *pixels);
// Storage of the power-of-two size at or above the image, without data, and
// the image as its lower-left part. True when GL reported no error.
bool upload2DInPowerOfTwo(GLenum target, const UploadFormats &formats, int width, int height,
                          const uint8_t *pixels);

// The ATI power-of-two resizing of a pixmap, when the flag asks for it.
void resizeForAtiWhenNeeded(Pixmap2D &pixmap, GLint pixelFormat);

// The compression report of a finished upload (only with compression on).
void logTextureStatistics(GLenum target, const std::string &path, int format, int components, GLint pixelFormat,
                          uint64_t byteCount);

}}}  // namespace Shared::Graphics::Gl

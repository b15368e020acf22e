/*
 * Uploads a volume pixmap to an OpenGL 3D texture as a single level with fixed bilinear filtering.
 * init tries the chosen format first and then takes one fallback, which depends on whether that
 * format differs from the plain internal one. The power-of-two fallback reserves larger storage
 * and copies the image into its corner. end and the destructor hand the texture to endGpuCopy.
 */
#include "graphics/gl/texture3d_gl.h"

#include <algorithm>

#include "graphics/gl/texture_gl_upload.h"
#include "graphics/graphics_error.h"

namespace Shared { namespace Graphics { namespace Gl {

namespace {

void texImage3D(GLint format, int width, int height, int depth, GLint pixelFormat, const uint8_t *pixels) {
    glTexImage3D(GL_TEXTURE_3D, 0, format, width, height, depth, 0, pixelFormat, GL_UNSIGNED_BYTE, pixels);
}

// Storage of the power-of-two size at or above the image, the image as its
// corner; true when GL reported no error.
bool upload3DInPowerOfTwo(const UploadFormats &formats, int width, int height, int depth, const uint8_t *pixels) {
    // An image of 100 x 60 x 5 gets storage of 128 x 64 x 8. The lower bound of 1 keeps a zero
    // dimension from reaching nextPowerOfTwo. Null pixels reserve the storage without filling it,
    // so texels outside the image stay undefined.
    texImage3D(formats.internalFormat, nextPowerOfTwo(std::max(width, 1)), nextPowerOfTwo(std::max(height, 1)),
               nextPowerOfTwo(std::max(depth, 1)), formats.pixelFormat, nullptr);
    if (pixels != nullptr) {
        glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, width, height, depth, formats.pixelFormat, GL_UNSIGNED_BYTE,
                        pixels);
    }
    // An error flag stays set until it is read, so this one check covers both the allocation and
    // the copy.
    return glGetError() == GL_NO_ERROR;
}

}  // namespace

Texture3DGl::~Texture3DGl() { endGpuCopy(*this, true); }

void Texture3DGl::init(Texture::FilterType /*filter*/, int /*maxAnisotropy*/) {
    if (initialised) {
        return;
    }
    UploadFormats formats = chooseUploadFormats(*this, pixmap.getComponents(), pixmap.getPixelByteCount());
    if (formats.compressionFormat == GL_COMPRESSED_RGBA_FXT1_3DFX) {
        // Makes the two formats equal, which also steers a failed upload to the power-of-two
        // fallback instead of the format retry.
        formats.compressionFormat = formats.internalFormat;
    }

    glGenTextures(1, &handle);
    glBindTexture(GL_TEXTURE_3D, handle);
    applyWrap(GL_TEXTURE_3D, getWrapMode(), 3);
    // The caller's filter and anisotropy are ignored, and no mipmap filter is set because only
    // level 0 is uploaded.
    applyFilters(GL_TEXTURE_3D, false, Texture::bilinear);

    const int width = pixmap.getW();
    const int height = pixmap.getH();
    const int depth = pixmap.getD();
    const uint8_t *pixels = uploadPixels ? pixmap.getPixels() : nullptr;
    UnpackAlignmentOne alignment;
    clearGlErrors();
    texImage3D(formats.compressionFormat, width, height, depth, formats.pixelFormat, pixels);
    const GLenum firstError = glGetError();
    if (firstError != GL_NO_ERROR) {
        bool uploaded = false;
        // The fallbacks exclude each other: equal formats leave the size as the thing to change,
        // while different formats get one retry at the original size and no power-of-two attempt
        // after it.
        if (formats.compressionFormat == formats.internalFormat) {
            uploaded = upload3DInPowerOfTwo(formats, width, height, depth, pixels);
        } else {
            texImage3D(formats.internalFormat, width, height, depth, formats.pixelFormat, pixels);
            uploaded = glGetError() == GL_NO_ERROR;
        }
        // firstError still holds the error of the first upload, so the message pairs it with the
        // compression format that was tried then.
        if (!uploaded) {
            throwGraphicsError(true,
                               "Error creating texture 3D, returned: %d [%s] (%X) [%s] w = %d, h = %d, d = %d, "
                               "glCompressionFormat = %d",
                               static_cast<int>(firstError), glErrorText(firstError),
                               static_cast<unsigned>(firstError), pixmap.getPath().c_str(), width, height, depth,
                               formats.compressionFormat);
        }
    }
    initialised = true;
    logTextureStatistics(GL_TEXTURE_3D, getPath(), format, pixmap.getComponents(), formats.pixelFormat,
                         pixmap.getPixelByteCount());
}

void Texture3DGl::end(bool deletePixelBuffer) { endGpuCopy(*this, deletePixelBuffer); }

}}}  // namespace Shared::Graphics::Gl

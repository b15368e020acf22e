/*
 * Sends pixel data to OpenGL and falls back to simpler ways when the driver refuses.
 * chooseUploadFormats fixes the formats that the upload functions then use, with the uncompressed
 * one kept as a reserve. The functions act on whatever texture is bound to the target, so binding
 * comes first. GL's error flags are shared state here: uploads drain them beforehand so that an
 * error they read is their own.
 */
#include "graphics/gl/texture_gl_upload.h"

#include <GL/glu.h>

#include <algorithm>
#include <cstdio>

#include "graphics/gl/opengl.h"
#include "graphics/gl/texture_gl.h"
#include "graphics/pixmap2d.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Shared { namespace Graphics { namespace Gl {

// Images of 1 to 12 bytes are never compressed: 2 x 2 pixels in RGB make 12 bytes and stay plain,
// while the same size in RGBA makes 16 and may be compressed. When compression is ruled out,
// compressionFormat equals internalFormat, which upload2DWithMipmaps uses to skip a pointless
// retry.
UploadFormats chooseUploadFormats(const Texture &texture, int components, uint64_t byteCount) {
    UploadFormats formats;
    formats.pixelFormat = toFormatGl(texture.getFormat(), components);
    formats.internalFormat = toInternalFormatGl(texture.getFormat(), components);
    const bool tiny = byteCount >= 1 && byteCount <= 12;
    formats.compressionFormat = texture.isCompressionDisabled() || tiny
                                    ? formats.internalFormat
                                    : toCompressedTextureFormat(formats.internalFormat);
    return formats;
}

void clearGlErrors() {
    // A bounded drain: a lost context can report errors without end.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// GLU returns null for a code it does not know; the empty text lets callers print the result
// directly.
const char *glErrorText(GLenum error) {
    const GLubyte *text = gluErrorString(error);
    return text != nullptr ? reinterpret_cast<const char *>(text) : "";
}

void applyWrap(GLenum target, Texture::WrapMode wrap, int dimensions) {
    const GLint wrapGl = toWrapModeGl(wrap);
    const GLenum axes[] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
    for (int axis = 0; axis < dimensions && axis < 3; ++axis) {
        glTexParameteri(target, axes[axis], wrapGl);
    }
}

// The filter choice matters only with mipmaps, and only for shrinking: GL accepts no mipmap mode
// for magnification.
void applyFilters(GLenum target, bool mipmap, Texture::FilterType filter) {
    if (mipmap) {
        const GLint minFilter = filter == Texture::trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
}

void applyAnisotropy(GLenum target, int maxAnisotropy) {
    // Without the extension this parameter is an invalid enum, and the error would surface in a
    // later glGetError.
    if (isGlExtension("GL_EXT_texture_filter_anisotropic")) {
        glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAnisotropy);
    }
}

// Lets GL read tightly packed rows for as long as the object lives, so it must outlast the upload.
// With GL's default alignment of 4, a row of three RGB pixels, 9 bytes long, would be read as 12
// and the following rows would shift.
UnpackAlignmentOne::UnpackAlignmentOne() {
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previous);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

UnpackAlignmentOne::~UnpackAlignmentOne() { glPixelStorei(GL_UNPACK_ALIGNMENT, previous); }

// Tries the preferred format, then the uncompressed one, then GLU with both. A success after a
// fallback still carries the first error, so the caller can tell that the preferred upload was
// refused.
UploadResult upload2DWithMipmaps(GLenum target, const UploadFormats &formats, int width, int height,
                                 const uint8_t *pixels) {
    clearGlErrors();
    glTexImage2D(target, 0, formats.compressionFormat, width, height, 0, formats.pixelFormat, GL_UNSIGNED_BYTE,
                 pixels);
    const GLenum firstError = glGetError();
    if (firstError == GL_NO_ERROR) {
        return {true, GL_NO_ERROR};
    }
    if (formats.compressionFormat != formats.internalFormat) {
        glTexImage2D(target, 0, formats.internalFormat, width, height, 0, formats.pixelFormat, GL_UNSIGNED_BYTE,
                     pixels);
        if (glGetError() == GL_NO_ERROR) {
            return {true, firstError};
        }
    }
    // GLU reads the image to scale it, so it cannot stand in for an upload
    // without data.
    if (pixels == nullptr) {
        return {false, firstError};
    }
    for (GLint format : {formats.compressionFormat, formats.internalFormat}) {
        // GLU returns 0 on success. Errors left by the failed attempts are then drained so that
        // they are not blamed on later calls.
        if (gluBuild2DMipmaps(target, format, width, height, formats.pixelFormat, GL_UNSIGNED_BYTE, pixels) == 0) {
            clearGlErrors();
            return {true, firstError};
        }
    }
    return {false, firstError};
}

// Reserves uncompressed storage of rounded-up size and puts the image in its corner unscaled: 300
// x 200 lands in 512 x 256, so texture coordinates must end at 300/512 and 200/256. The rest of
// the storage is left undefined. Null pixels only reserve the storage.
bool upload2DInPowerOfTwo(GLenum target, const UploadFormats &formats, int width, int height,
                          const uint8_t *pixels) {
    clearGlErrors();
    glTexImage2D(target, 0, formats.internalFormat, nextPowerOfTwo(std::max(width, 1)),
                 nextPowerOfTwo(std::max(height, 1)), 0, formats.pixelFormat, GL_UNSIGNED_BYTE, nullptr);
    if (pixels != nullptr) {
        glTexSubImage2D(target, 0, 0, 0, width, height, formats.pixelFormat, GL_UNSIGNED_BYTE, pixels);
    }
    return glGetError() == GL_NO_ERROR;
}

// Scales the pixmap itself, so its size and pixels change for later users too; this has to happen
// before the upload reads them.
void resizeForAtiWhenNeeded(Pixmap2D &pixmap, GLint pixelFormat) {
    if (!TextureGl::getEnableATIHacks() || (isPowerOfTwo(pixmap.getW()) && isPowerOfTwo(pixmap.getH()))) {
        return;
    }
    const int newWidth = nextPowerOfTwo(pixmap.getW());
    const int newHeight = nextPowerOfTwo(pixmap.getH());
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("\n\n\n**WARNING** Enabling ATI video card hacks, resizing texture to power of two [%d x %d] "
                    "to [%d x %d] components [%d] path [%s]\n",
                    pixmap.getW(), pixmap.getH(), newWidth, newHeight, pixmap.getComponents(),
                    pixmap.getPath().c_str());
    }
    pixmap.scale(pixelFormat, newWidth, newHeight);
}

// Reads back level 0 of the bound texture, so it belongs after the upload. The queries run even
// when logging is off.
void logTextureStatistics(GLenum target, const std::string &path, int format, int components, GLint pixelFormat,
                          uint64_t byteCount) {
    if (!Texture::useTextureCompression) {
        return;
    }
    const bool logging = SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled;
    if (logging) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "**** Texture filename: [%s] format = %d components = %d, glFormat = %d, "
                                 "rawSize = %llu\n",
                                 path.c_str(), format, components, pixelFormat,
                                 static_cast<unsigned long long>(byteCount));
    }
    GLint compressed = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_COMPRESSED, &compressed);
    GLenum error = glGetError();
    if (logging) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "**** Texture compressed status: %d, error [%d] (%X)\n",
                                 compressed, static_cast<int>(error), static_cast<unsigned>(error));
    }
    GLint imageSize = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &imageSize);
    // Asking for the compressed size of an uncompressed image is itself a GL error; reading it
    // here keeps it from the next check.
    error = glGetError();
    if (logging) {
        // A 512 x 512 RGBA image has 1048576 bytes; stored in 262144 it shows as 25%. Uncompressed
        // images show 0, and the byteCount test avoids dividing by zero.
        const double percent = compressed == 1 && byteCount > 0 ? imageSize * 100.0 / byteCount : 0.0;
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "**** Texture image size in video RAM: %d [%.2f%%], error [%d] (%X)\n", imageSize,
                                 percent, static_cast<int>(error), static_cast<unsigned>(error));
    }
    GLint usedFormat = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_COMPONENTS, &usedFormat);
    error = glGetError();
    if (logging) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "**** Texture image compression format used: %d, error [%d] (%X)\n", usedFormat,
                                 static_cast<int>(error), static_cast<unsigned>(error));
    }
}

}}}  // namespace Shared::Graphics::Gl

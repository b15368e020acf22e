/*
 * Uploads a one-dimensional pixmap to an OpenGL texture. init picks the formats, creates and
 * configures the texture object, then uploads either through GLU's mipmap builder or as a single
 * level. Each way tries the compression format first and falls back to the plain internal format
 * when the two differ. Destruction and end both go through endGpuCopy, and the initialised flag
 * keeps a repeated init from creating a second texture.
 */
#include "graphics/gl/texture1d_gl.h"

#include <GL/glu.h>

#include "graphics/gl/texture_gl_upload.h"
#include "graphics/graphics_error.h"

namespace Shared { namespace Graphics { namespace Gl {

namespace {

// GLU's result code (0 on success). GLU reads the image to scale it, so
// without one the build counts as failed.
GLint build1DMipmaps(GLint format, int width, GLint pixelFormat, const uint8_t *pixels) {
    if (pixels == nullptr) {
        return GLU_INVALID_VALUE;
    }
    const GLint result = gluBuild1DMipmaps(GL_TEXTURE_1D, format, width, pixelFormat, GL_UNSIGNED_BYTE, pixels);
    // The outcome is already in result, so GL errors left by this attempt are cleared before they
    // can be taken for those of a later call.
    clearGlErrors();
    return result;
}

}  // namespace

Texture1DGl::~Texture1DGl() { endGpuCopy(*this, true); }

void Texture1DGl::init(Texture::FilterType filter, int maxAnisotropy) {
    if (initialised) {
        return;
    }
    const UploadFormats formats =
        chooseUploadFormats(*this, pixmap.getComponents(), pixmap.getPixelByteCount());

    glGenTextures(1, &handle);
    glBindTexture(GL_TEXTURE_1D, handle);
    applyWrap(GL_TEXTURE_1D, getWrapMode(), 1);
    applyAnisotropy(GL_TEXTURE_1D, maxAnisotropy);
    applyFilters(GL_TEXTURE_1D, mipmap, filter);

    const int width = pixmap.getW();
    // Without pixels, the single-level upload still reserves storage of the given width, whereas
    // the mipmap branch ends in the error, because build1DMipmaps rejects null.
    const uint8_t *pixels = uploadPixels ? pixmap.getPixels() : nullptr;
    UnpackAlignmentOne alignment;
    // glGetError reports errors from earlier calls too; clearing them first ties the check below
    // to this upload.
    clearGlErrors();
    if (mipmap) {
        const GLint firstError = build1DMipmaps(formats.compressionFormat, width, formats.pixelFormat, pixels);
        // The second build runs when the first failed and a different format is left to try. If
        // both formats are equal, the first failure is final.
        const bool built = firstError == 0 || (formats.compressionFormat != formats.internalFormat &&
                                               build1DMipmaps(formats.internalFormat, width, formats.pixelFormat,
                                                              pixels) == 0);
        if (!built) {
            throwGraphicsError(true,
                               "Error building texture 1D mipmaps, returned: %d [%s] for [%s] w = %d, "
                               "glCompressionFormat = %d",
                               firstError, glErrorText(static_cast<GLenum>(firstError)), pixmap.getPath().c_str(),
                               width, formats.compressionFormat);
        }
    } else {
        glTexImage1D(GL_TEXTURE_1D, 0, formats.compressionFormat, width, 0, formats.pixelFormat, GL_UNSIGNED_BYTE,
                     pixels);
        // Kept for the message: if the retry fails as well, the error reported is the one from the
        // first attempt.
        const GLenum firstError = glGetError();
        bool uploaded = firstError == GL_NO_ERROR;
        if (!uploaded && formats.compressionFormat != formats.internalFormat) {
            glTexImage1D(GL_TEXTURE_1D, 0, formats.internalFormat, width, 0, formats.pixelFormat, GL_UNSIGNED_BYTE,
                         pixels);
            uploaded = glGetError() == GL_NO_ERROR;
        }
        if (!uploaded) {
            throwGraphicsError(true,
                               "Error creating texture 1D, returned: %d [%s] (%X) [%s] w = %d, "
                               "glCompressionFormat = %d",
                               static_cast<int>(firstError), glErrorText(firstError),
                               static_cast<unsigned>(firstError), pixmap.getPath().c_str(), width,
                               formats.compressionFormat);
        }
    }
    // Set after the upload, so a failure that throws leaves the texture marked as not initialised.
    initialised = true;
    logTextureStatistics(GL_TEXTURE_1D, getPath(), format, pixmap.getComponents(), formats.pixelFormat,
                         pixmap.getPixelByteCount());
}

void Texture1DGl::end(bool deletePixelBuffer) { endGpuCopy(*this, deletePixelBuffer); }

}}}  // namespace Shared::Graphics::Gl

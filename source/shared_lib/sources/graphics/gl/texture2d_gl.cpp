/*
 * Uploads a two-dimensional pixmap to an OpenGL texture, with or without mipmaps. init sets the
 * texture parameters, lets the pixmap be resized where the driver calls for it, and only then
 * reads the size and pixels to upload. The mipmap branch leaves its fallbacks to
 * upload2DWithMipmaps, while the plain branch goes through its own here. Both report the first
 * error they met, and end and the destructor release through endGpuCopy.
 */
#include "graphics/gl/texture2d_gl.h"

#include "graphics/gl/texture_gl_upload.h"
#include "graphics/graphics_error.h"

namespace Shared { namespace Graphics { namespace Gl {

Texture2DGl::~Texture2DGl() { endGpuCopy(*this, true); }

void Texture2DGl::init(Texture::FilterType filter, int maxAnisotropy) {
    if (initialised) {
        return;
    }
    const UploadFormats formats =
        chooseUploadFormats(*this, pixmap.getComponents(), pixmap.getPixelByteCount());

    glGenTextures(1, &handle);
    glBindTexture(GL_TEXTURE_2D, handle);
    applyWrap(GL_TEXTURE_2D, getWrapMode(), 2);
    applyAnisotropy(GL_TEXTURE_2D, maxAnisotropy);
    applyFilters(GL_TEXTURE_2D, mipmap, filter);
    if (mipmap) {
        // Has to be set before the upload, since GL builds the smaller levels when the base level
        // is specified.
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
    }
    // Works on the pixmap itself, so width, height and pixels are fetched after it; values read
    // earlier could describe the image before resizing.
    resizeForAtiWhenNeeded(pixmap, formats.pixelFormat);

    const int width = pixmap.getW();
    const int height = pixmap.getH();
    const uint8_t *pixels = uploadPixels ? pixmap.getPixels() : nullptr;
    // GL assumes rows padded to 4 bytes by default: a row of 5 RGB pixels takes 15 bytes but would
    // be read as 16, skewing the image. The object stays in scope through every upload attempt
    // below.
    UnpackAlignmentOne alignment;
    if (mipmap) {
        const UploadResult result = upload2DWithMipmaps(GL_TEXTURE_2D, formats, width, height, pixels);
        if (!result.uploaded) {
            // A pixmap without a path of its own is named by the texture's path in the message.
            const std::string &pixmapPath = pixmap.getPath().empty() ? path : pixmap.getPath();
            throwGraphicsError(true,
                               "Error building texture 2D mipmaps [%s], returned: %d [%s] for [%s] w = %d, h = %d, "
                               "glCompressionFormat = %d",
                               path.c_str(), static_cast<int>(result.firstError), glErrorText(result.firstError),
                               pixmapPath.c_str(), width, height, formats.compressionFormat);
        }
    } else {
        clearGlErrors();
        glTexImage2D(GL_TEXTURE_2D, 0, formats.compressionFormat, width, height, 0, formats.pixelFormat,
                     GL_UNSIGNED_BYTE, pixels);
        const GLenum firstError = glGetError();
        bool uploaded = firstError == GL_NO_ERROR;
        // Retrying with the same format would repeat the failure, so this step is skipped when
        // both formats are equal.
        if (!uploaded && formats.compressionFormat != formats.internalFormat) {
            glTexImage2D(GL_TEXTURE_2D, 0, formats.internalFormat, width, height, 0, formats.pixelFormat,
                         GL_UNSIGNED_BYTE, pixels);
            uploaded = glGetError() == GL_NO_ERROR;
        }
        // Last resort, reached whether or not the format retry ran. The && keeps it from replacing
        // an upload that already succeeded.
        if (!uploaded && !upload2DInPowerOfTwo(GL_TEXTURE_2D, formats, width, height, pixels)) {
            throwGraphicsError(true,
                               "Error creating texture 2D path [%s], returned: %d [%s] (%X) [%s] w = %d, h = %d, "
                               "glInternalFormat = %d, glFormat = %d, glCompressionFormat = %d",
                               path.c_str(), static_cast<int>(firstError), glErrorText(firstError),
                               static_cast<unsigned>(firstError), pixmap.getPath().c_str(), width, height,
                               formats.internalFormat, formats.pixelFormat, formats.compressionFormat);
        }
    }
    initialised = true;
    logTextureStatistics(GL_TEXTURE_2D, getPath(), format, pixmap.getComponents(), formats.pixelFormat,
                         pixmap.getPixelByteCount());
}

void Texture2DGl::end(bool deletePixelBuffer) { endGpuCopy(*this, deletePixelBuffer); }

}}}  // namespace Shared::Graphics::Gl

/*
 * Uploads the faces of a cube pixmap into one OpenGL cube map texture. init creates and configures
 * the texture once, then loops over the faces, choosing formats, resizing and uploading for each
 * on its own. A face that cannot be uploaded raises an error for the whole texture, and the
 * initialised flag is set after the last face. end and the destructor pass the texture to
 * endGpuCopy.
 */
#include "graphics/gl/texture_cube_gl.h"

#include "graphics/gl/texture_gl_upload.h"
#include "graphics/graphics_error.h"

namespace Shared { namespace Graphics { namespace Gl {

TextureCubeGl::~TextureCubeGl() { endGpuCopy(*this, true); }

void TextureCubeGl::init(Texture::FilterType filter, int /*maxAnisotropy*/) {
    if (initialised) {
        return;
    }
    glGenTextures(1, &handle);
    glBindTexture(GL_TEXTURE_CUBE_MAP, handle);
    applyWrap(GL_TEXTURE_CUBE_MAP, getWrapMode(), 2);
    applyFilters(GL_TEXTURE_CUBE_MAP, mipmap, filter);

    // Declared outside the loop so that one setting covers the uploads of all faces.
    UnpackAlignmentOne alignment;
    for (int face = 0; face < PixmapCube::faceCount; ++face) {
        Pixmap2D &facePixmap = *pixmap.getFace(face);
        // The six face targets are consecutive values in the order +X, -X, +Y, -Y, +Z, -Z, so face
        // 3 uploads to -Y. The pixmap's faces have to be stored in that same order.
        const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
        // Chosen per face, because component count and byte size come from the face's own pixmap.
        const UploadFormats formats =
            chooseUploadFormats(*this, facePixmap.getComponents(), facePixmap.getPixelByteCount());
        if (mipmap) {
            // Texture parameters belong to the cube map as a whole, so this names
            // GL_TEXTURE_CUBE_MAP, not the face target; setting it again for later faces changes
            // nothing.
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP, 1);
        }
        // Comes before the size and pixels are read, as it may change the face's pixmap.
        resizeForAtiWhenNeeded(facePixmap, formats.pixelFormat);

        const int width = facePixmap.getW();
        const int height = facePixmap.getH();
        const uint8_t *pixels = uploadPixels ? facePixmap.getPixels() : nullptr;
        if (mipmap) {
            const UploadResult result = upload2DWithMipmaps(target, formats, width, height, pixels);
            if (!result.uploaded) {
                throwGraphicsError(true,
                                   "Error building texture cube mipmaps, returned: %d [%s] for [%s] w = %d, h = %d, "
                                   "glCompressionFormat = %d",
                                   static_cast<int>(result.firstError), glErrorText(result.firstError),
                                   facePixmap.getPath().c_str(), width, height, formats.compressionFormat);
            }
        } else {
            // Cleared for every face, so that an error left over from the previous one is not
            // blamed on this upload.
            clearGlErrors();
            glTexImage2D(target, 0, formats.compressionFormat, width, height, 0, formats.pixelFormat,
                         GL_UNSIGNED_BYTE, pixels);
            const GLenum firstError = glGetError();
            bool uploaded = firstError == GL_NO_ERROR;
            // Unlike a 2D texture, a face with nothing to fall back on fails at once.
            if (!uploaded && formats.compressionFormat != formats.internalFormat) {
                glTexImage2D(target, 0, formats.internalFormat, width, height, 0, formats.pixelFormat,
                             GL_UNSIGNED_BYTE, pixels);
                // The || tries power-of-two storage only once the plain format has failed too.
                // firstError keeps the code of the initial attempt for the message.
                uploaded = glGetError() == GL_NO_ERROR ||
                           upload2DInPowerOfTwo(target, formats, width, height, pixels);
            }
            if (!uploaded) {
                throwGraphicsError(true,
                                   "Error creating texture cube, returned: %d [%s] (%X) [%s] w = %d, h = %d, "
                                   "glCompressionFormat = %d",
                                   static_cast<int>(firstError), glErrorText(firstError),
                                   static_cast<unsigned>(firstError), facePixmap.getPath().c_str(), width, height,
                                   formats.compressionFormat);
            }
        }
        logTextureStatistics(target, getPath(), format, facePixmap.getComponents(), formats.pixelFormat,
                             facePixmap.getPixelByteCount());
    }
    // A failure on any face that throws skips this, even when earlier faces were already uploaded.
    initialised = true;
}

void TextureCubeGl::end(bool deletePixelBuffer) { endGpuCopy(*this, deletePixelBuffer); }

}}}  // namespace Shared::Graphics::Gl

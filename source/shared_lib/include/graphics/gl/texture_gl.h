#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

#include "graphics/texture.h"

namespace Shared { namespace Graphics { namespace Gl {

// The OpenGL half of every OpenGL texture kind: the texture name the renderers
// bind and, for 2D render targets (shadow maps, map previews), a framebuffer
// with a depth renderbuffer. Only the thread that owns the context uses it.
class TextureGl {
public:
    virtual ~TextureGl();
    TextureGl(const TextureGl &) = delete;
    TextureGl &operator=(const TextureGl &) = delete;

    virtual int getTextureWidth() const = 0;
    virtual int getTextureHeight() const = 0;

    GLuint getHandle() const { return handle; }
    GLuint getFrameBufferId() const { return frameBufferId; }
    GLuint getRenderBufferId() const { return renderBufferId; }

    // Whether all framebuffer-object entry points were found. Decided at the
    // first construction of an OpenGL texture under a context.
    static bool isFrameBufferSupported();
    // After init: makes the texture the colour target of a new framebuffer with
    // a 24-bit depth buffer of its size, leaves that framebuffer bound and clears
    // it to transparent black. Raises talvor_runtime_error for a texture without
    // a size (a cube); does nothing without framebuffer support.
    void setupFrameBuffer();
    // Whether the bound framebuffer is complete (false without support).
    bool checkFrameBufferStatus() const;
    // Back to drawing into the window.
    void unbindFrameBuffer() const;

    // Power-of-two resizing for drivers that need it; set once at start-up.
    static void setEnableATIHacks(bool enable) { enableATIHacks = enable; }
    static bool getEnableATIHacks() { return enableATIHacks; }

protected:
    TextureGl();
    // Deletes the texture name, if any, and forgets it.
    void releaseHandle();
    // What ending means for every kind: texture is this object's other half.
    // Without a GPU copy nothing happens, not even to the pixels.
    void endGpuCopy(Texture &texture, bool deletePixelBuffer);

    GLuint handle = 0;
    GLuint renderBufferId = 0;
    GLuint frameBufferId = 0;

private:
    static bool enableATIHacks;
};

// The pixel format of a texture format; automatic follows the component count.
GLint toFormatGl(Texture::Format format, int components);
// The uncompressed internal format for the same choice.
GLint toInternalFormatGl(Texture::Format format, int components);
GLint toWrapModeGl(Texture::WrapMode wrap);
// The compressed counterpart the driver offers for an internal format; the
// format itself when compression is off or nothing fits.
GLint toCompressedTextureFormat(GLint internalFormat);
// The driver's compressed formats, read once per process (the first call needs
// a context).
const std::vector<GLint> &getSupportCompressedTextureFormats();
// The enumerant's name, or "<decimal>[<hex>]" for other values.
std::string getCompressionFormatString(GLint format);
// The smallest power of two not below value (0 stays 0).
int nextPowerOfTwo(int value);
bool isPowerOfTwo(int value);

}}}  // namespace Shared::Graphics::Gl

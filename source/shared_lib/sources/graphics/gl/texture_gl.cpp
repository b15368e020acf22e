/*
 * Creates and frees the OpenGL objects behind a texture and translates Texture settings into GL
 * constants. The first TextureGl built under a context fills a process-wide table of framebuffer
 * calls, and isFrameBufferSupported guards later use of it. A render target goes through
 * setupFrameBuffer, then checkFrameBufferStatus while still bound, then unbindFrameBuffer. For
 * uploads, toFormatGl and toInternalFormatGl pick plain formats, and toCompressedTextureFormat may
 * swap the internal one for a compressed format. The GL calls need a current context.
 */
#include "graphics/gl/texture_gl.h"

#include <cstdio>

#include "graphics/gl/opengl.h"
#include "util/conversion.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Util::SystemFlags;

namespace Shared { namespace Graphics { namespace Gl {

namespace {

// The framebuffer-object entry points, taken from GLEW at the first
// construction of a texture under a context. A null genFramebuffers means
// render to texture is off for the process.
struct FrameBufferEntryPoints {
    PFNGLBINDRENDERBUFFEREXTPROC bindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSEXTPROC deleteRenderbuffers = nullptr;
    PFNGLGENRENDERBUFFERSEXTPROC genRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEEXTPROC renderbufferStorage = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC deleteFramebuffers = nullptr;
    PFNGLGENFRAMEBUFFERSEXTPROC genFramebuffers = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC checkFramebufferStatus = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC framebufferTexture2D = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC framebufferRenderbuffer = nullptr;
};

FrameBufferEntryPoints frameBuffer;
bool frameBufferCheckPending = true;

void resolveFrameBufferEntryPoints() {
    if (!frameBufferCheckPending) {
        return;
    }
    // Without a context there is nothing to ask; the next texture made under
    // one decides instead of leaving render to texture off for the whole run.
    if (getGlExtensions() == nullptr) {
        return;
    }
    // Cleared before the extension test, so a driver without the extension is a final answer too
    // and is not asked again.
    frameBufferCheckPending = false;
    if (!isGlExtension("GL_EXT_framebuffer_object")) {
        return;
    }
    frameBuffer.bindRenderbuffer = glBindRenderbufferEXT;
    frameBuffer.deleteRenderbuffers = glDeleteRenderbuffersEXT;
    frameBuffer.genRenderbuffers = glGenRenderbuffersEXT;
    frameBuffer.renderbufferStorage = glRenderbufferStorageEXT;
    frameBuffer.bindFramebuffer = glBindFramebufferEXT;
    frameBuffer.deleteFramebuffers = glDeleteFramebuffersEXT;
    frameBuffer.genFramebuffers = glGenFramebuffersEXT;
    frameBuffer.checkFramebufferStatus = glCheckFramebufferStatusEXT;
    frameBuffer.framebufferTexture2D = glFramebufferTexture2DEXT;
    frameBuffer.framebufferRenderbuffer = glFramebufferRenderbufferEXT;
    // One missing pointer turns the whole feature off. genFramebuffers doubles as the support
    // flag, so from here on a non-null value vouches for all ten calls.
    const bool allFound = frameBuffer.bindRenderbuffer && frameBuffer.deleteRenderbuffers &&
                          frameBuffer.genRenderbuffers && frameBuffer.renderbufferStorage &&
                          frameBuffer.bindFramebuffer && frameBuffer.deleteFramebuffers &&
                          frameBuffer.genFramebuffers && frameBuffer.checkFramebufferStatus &&
                          frameBuffer.framebufferTexture2D && frameBuffer.framebufferRenderbuffer;
    if (!allFound) {
        frameBuffer.genFramebuffers = nullptr;
    }
}

}  // namespace

bool TextureGl::enableATIHacks = false;

TextureGl::TextureGl() { resolveFrameBufferEntryPoints(); }

// Deletes the frame buffer and its depth buffer; the texture object itself goes through
// releaseHandle. Without support setupFrameBuffer generates no ids and the delete pointers may be
// null, hence the early return.
TextureGl::~TextureGl() {
    if (!isFrameBufferSupported()) {
        return;
    }
    if (renderBufferId != 0) {
        frameBuffer.deleteRenderbuffers(1, &renderBufferId);
        renderBufferId = 0;
    }
    if (frameBufferId != 0) {
        frameBuffer.deleteFramebuffers(1, &frameBufferId);
        frameBufferId = 0;
    }
}

// Zero means no texture object. Resetting the handle keeps a stale name, which GL may hand out
// again, from being deleted by a second call.
void TextureGl::releaseHandle() {
    if (handle != 0) {
        glDeleteTextures(1, &handle);
        handle = 0;
    }
}

// The handle freed is this object's, while the mark and the pixels are the argument's, so the two
// have to belong together. A texture that is not initialised is left untouched: its pixels stay
// even when deletePixelBuffer is true.
void TextureGl::endGpuCopy(Texture &texture, bool deletePixelBuffer) {
    if (!texture.getInitialised()) {
        return;
    }
    releaseHandle();
    texture.markUninitialised();
    if (deletePixelBuffer) {
        texture.deletePixels();
    }
}

bool TextureGl::isFrameBufferSupported() { return frameBuffer.genFramebuffers != nullptr; }

// Builds a frame buffer that draws colour into this texture and depth into a renderbuffer of its
// own. It returns with the frame buffer bound, so later draws land in the texture until
// unbindFrameBuffer is called. Negative sizes throw even where frame buffers are unsupported;
// otherwise lack of support makes this a silent no-op.
void TextureGl::setupFrameBuffer() {
    if (getTextureWidth() < 0 || getTextureHeight() < 0) {
        throw Shared::Platform::talvor_runtime_error("getTextureWidth() < 0 || getTextureHeight() < 0");
    }
    if (!isFrameBufferSupported()) {
        return;
    }
    frameBuffer.genFramebuffers(1, &frameBufferId);
    frameBuffer.bindFramebuffer(GL_FRAMEBUFFER_EXT, frameBufferId);
    // The handle must already name a 2D texture, since attaching 0 detaches the colour image
    // instead.
    frameBuffer.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, handle, 0);

    frameBuffer.genRenderbuffers(1, &renderBufferId);
    frameBuffer.bindRenderbuffer(GL_RENDERBUFFER_EXT, renderBufferId);
    // The EXT extension wants all attachments to share one size, so the depth storage takes the
    // texture's width and height.
    frameBuffer.renderbufferStorage(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, getTextureWidth(),
                                    getTextureHeight());
    frameBuffer.framebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                        renderBufferId);
    frameBuffer.checkFramebufferStatus(GL_FRAMEBUFFER_EXT);

    frameBuffer.bindFramebuffer(GL_FRAMEBUFFER_EXT, frameBufferId);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Asks about whichever frame buffer is bound now, not about frameBufferId, so call it before
// unbindFrameBuffer. An incomplete status is logged in decimal and hex, for example 36054 [8CD6]
// for an incomplete attachment.
bool TextureGl::checkFrameBufferStatus() const {
    if (!isFrameBufferSupported()) {
        return false;
    }
    const GLenum status = frameBuffer.checkFramebufferStatus(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT) {
        return true;
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "checkFrameBufferStatus() status = %d [%X]\n",
                                 static_cast<int>(status), static_cast<unsigned>(status));
    }
    return false;
}

void TextureGl::unbindFrameBuffer() const {
    if (isFrameBufferSupported()) {
        frameBuffer.bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    }
}

// Gives the layout of the pixel data in memory. The component count matters only for the automatic
// format: 3 becomes GL_RGB, while a count such as 2 is printed and treated as GL_RGBA.
GLint toFormatGl(Texture::Format format, int components) {
    switch (format) {
        case Texture::automatic:
            switch (components) {
                case 1:
                    return GL_LUMINANCE;
                case 3:
                    return GL_RGB;
                case 4:
                    return GL_RGBA;
                default:
                    std::printf("Components = %d\n", components);
                    return GL_RGBA;
            }
        case Texture::alpha:
            return GL_ALPHA;
        case Texture::luminance:
            return GL_LUMINANCE;
        case Texture::rgb:
            return GL_RGB;
        case Texture::rgba:
            return GL_RGBA;
    }
    return GL_RGB;
}

// Gives the sized storage format, eight bits a channel, and must make the same choices as
// toFormatGl so that data and storage agree.
GLint toInternalFormatGl(Texture::Format format, int components) {
    switch (format) {
        case Texture::automatic:
            switch (components) {
                case 1:
                    return GL_LUMINANCE8;
                case 3:
                    return GL_RGB8;
                default:
                    return GL_RGBA8;
            }
        case Texture::alpha:
            return GL_ALPHA8;
        case Texture::luminance:
            return GL_LUMINANCE8;
        case Texture::rgb:
            return GL_RGB8;
        case Texture::rgba:
            return GL_RGBA8;
    }
    return GL_RGB8;
}

GLint toWrapModeGl(Texture::WrapMode wrap) {
    switch (wrap) {
        case Texture::repeat:
            return GL_REPEAT;
        case Texture::clampToEdge:
            return GL_CLAMP_TO_EDGE;
        default:
            return GL_CLAMP;
    }
}

// The lambda runs on the first call only, so that call needs a current context: an empty answer
// would be kept for the rest of the process and toCompressedTextureFormat would then change
// nothing.
const std::vector<GLint> &getSupportCompressedTextureFormats() {
    static const std::vector<GLint> formats = [] {
        std::vector<GLint> result;
        GLint count = 0;
        glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
        if (count > 0) {
            // GL writes count values without knowing the buffer's size, so the vector must have
            // that many elements first.
            result.resize(static_cast<size_t>(count));
            glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, result.data());
        }
        if (Texture::useTextureCompression && SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "------------------------------------------------\n");
            SystemFlags::handleDebug(SystemFlags::debugSystem,
                                     "**** getSupportCompressedTextureFormats() result.size() = %d, count = %d\n",
                                     static_cast<int>(result.size()), count);
            for (size_t i = 0; i < result.size(); ++i) {
                SystemFlags::handleDebug(SystemFlags::debugSystem, "Texture Compression #i = %d, result[i] = %d [%s]\n",
                                         static_cast<int>(i), result[i],
                                         getCompressionFormatString(result[i]).c_str());
            }
            SystemFlags::handleDebug(SystemFlags::debugSystem, "------------------------------------------------\n");
        }
        return result;
    }();
    return formats;
}

namespace {

bool driverOffers(const std::vector<GLint> &formats, GLint format) {
    for (GLint offered : formats) {
        if (offered == format) {
            return true;
        }
    }
    return false;
}

// The first of the candidates the driver offers, else the format itself.
GLint firstOffered(const std::vector<GLint> &formats, GLint format, GLint first, GLint second, GLint third) {
    for (GLint candidate : {first, second, third}) {
        if (driverOffers(formats, candidate)) {
            return candidate;
        }
    }
    return format;
}

}  // namespace

// Alpha and luminance map to generic compressed formats without a look at the list's contents,
// whereas colour formats take the first candidate offered: GL_RGBA8 tries DXT5, then the generic
// format, then FXT1, and stays GL_RGBA8 if none is listed. Other values, such as an already
// compressed format, pass unchanged.
GLint toCompressedTextureFormat(GLint internalFormat) {
    if (!Texture::useTextureCompression) {
        return internalFormat;
    }
    const std::vector<GLint> &formats = getSupportCompressedTextureFormats();
    if (formats.empty()) {
        return internalFormat;
    }
    switch (internalFormat) {
        case GL_ALPHA:
        case GL_ALPHA8:
            return GL_COMPRESSED_ALPHA;
        case GL_LUMINANCE:
        case GL_LUMINANCE8:
            return GL_COMPRESSED_LUMINANCE;
        case GL_RGB:
        case GL_RGB8:
            return firstOffered(formats, internalFormat, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB,
                                GL_COMPRESSED_RGB_FXT1_3DFX);
        case GL_RGBA:
        case GL_RGBA8:
            return firstOffered(formats, internalFormat, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA,
                                GL_COMPRESSED_RGBA_FXT1_3DFX);
        default:
            return internalFormat;
    }
}

std::string getCompressionFormatString(GLint format) {
    switch (format) {
        case GL_COMPRESSED_ALPHA:
            return "GL_COMPRESSED_ALPHA";
        case GL_COMPRESSED_LUMINANCE:
            return "GL_COMPRESSED_LUMINANCE";
        case GL_COMPRESSED_LUMINANCE_ALPHA:
            return "GL_COMPRESSED_LUMINANCE_ALPHA";
        case GL_COMPRESSED_INTENSITY:
            return "GL_COMPRESSED_INTENSITY";
        case GL_COMPRESSED_RGB:
            return "GL_COMPRESSED_RGB";
        case GL_COMPRESSED_RGBA:
            return "GL_COMPRESSED_RGBA";
        case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
            return "GL_COMPRESSED_RGB_S3TC_DXT1_EXT";
        case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
            return "GL_COMPRESSED_RGBA_S3TC_DXT1_EXT";
        case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
            return "GL_COMPRESSED_RGBA_S3TC_DXT3_EXT";
        case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
            return "GL_COMPRESSED_RGBA_S3TC_DXT5_EXT";
        case GL_COMPRESSED_RGB_FXT1_3DFX:
            return "GL_COMPRESSED_RGB_FXT1_3DFX";
        case GL_COMPRESSED_RGBA_FXT1_3DFX:
            return "GL_COMPRESSED_RGBA_FXT1_3DFX";
        default:
            return std::to_string(format) + "[" + Shared::Util::formatHex(static_cast<uint32_t>(format)) + "]";
    }
}

// Rounds up to a power of two: 300 gives 512 and 256 stays 256, while zero and negative values
// give 0. The result stops at 1 << 30, so a larger value gets a power below itself.
int nextPowerOfTwo(int value) {
    if (value <= 0) {
        return 0;
    }
    int power = 1;
    // The second test permits a last shift from 1 << 29; shifting 1 << 30 again would overflow a
    // signed int.
    while (power < value && power <= (1 << 29)) {
        power <<= 1;
    }
    return power;
}

// A power of two has a single set bit, which the mask clears: 8 & 7 is 0, but 12 & 11 is 8. Zero
// would pass the bit test, so it is ruled out first.
bool isPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

}}}  // namespace Shared::Graphics::Gl

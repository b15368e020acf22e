#pragma once

#include <GL/glew.h>

#include <memory>
#include <vector>

namespace Shared { namespace Graphics {

class Pixmap2D;

// Reads window pixels through a pair of OpenGL pixel-pack buffers, used in
// turn, where the driver offers them (GL_ARB_pixel_buffer_object). Colour
// picking uses it. Only the thread that owns the context uses it.
class PixelBufferWrapper {
public:
    // bufferSize: bytes of each buffer (an RGBA image of the window).
    explicit PixelBufferWrapper(int bufferSize);
    ~PixelBufferWrapper();
    PixelBufferWrapper(const PixelBufferWrapper &) = delete;
    PixelBufferWrapper &operator=(const PixelBufferWrapper &) = delete;

    // The pixels of the window rectangle as a new pixmap of colorComponents
    // bytes per pixel (RGBA read), or null when pixel buffers are off, the
    // rectangle does not fit a buffer or the buffer cannot be mapped. Errors come out as talvor_runtime_error naming
    // the step reached.
    std::unique_ptr<Pixmap2D> getPixelBufferFor(int x, int y, int width, int height, int colorComponents);

    // Whether the driver's pixel buffers are in use.
    static bool getIsPBOEnable() { return isPBOEnabled; }
    int getBufferSize() const { return bufferSize; }
    static size_t getBufferCount() { return pboIds.size(); }

private:
    void addBuffers(int count);
    static void cleanup();

    int bufferSize;

    static bool isPBOEnabled;
    static int index;
    static std::vector<GLuint> pboIds;
};

}}  // namespace Shared::Graphics

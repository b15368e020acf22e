/*
 * Draws into a framebuffer object and reads the pixels back, so that two drawings can be compared
 * byte for byte or measured by the box around their ink. A paint call clears the surface, runs the
 * caller's drawing code and copies the result into an image that owns its pixels and needs no
 * OpenGL afterwards. Reading takes whatever framebuffer is bound, so clearing, which binds the
 * canvas again, has to come first. Building, painting and destroying a canvas all need a current
 * OpenGL context.
 */
#pragma once

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// An off-screen RGB drawing surface for text tests, larger than the test
// window, with a projection of one unit per pixel and (0, 0) at the lower left.
namespace ZorvanTest {

struct InkBox {
    int left = 0, bottom = 0, right = -1, top = -1;  // inclusive; right < left when empty
    bool empty() const { return right < left; }
    float centerX() const { return (left + right) * 0.5f; }
};

struct CanvasImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows bottom first

    const uint8_t *pixel(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * width + x)]; }
    bool inked(int x, int y) const {
        const uint8_t *p = pixel(x, y);
        // The brightest channel decides, so pure red text at (255, 0, 0) counts as ink as much as
        // white text does, while faint smoothed edges up to 64 do not.
        return std::max({p[0], p[1], p[2]}) > 64;
    }
    InkBox ink() const {
        // Starts inside out, so the first inked pixel sets all four edges: a lone pixel at (5, 7)
        // gives 5, 7, 5, 7.
        InkBox box{width, height, -1, -1};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (!inked(x, y)) continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.bottom = std::min(box.bottom, y);
                box.top = std::max(box.top, y);
            }
        }
        // Without ink, left would still be the image width; the default box gives blank images of
        // every size the same empty result.
        if (box.right < 0) return InkBox{};
        return box;
    }
    int inkedCount() const {
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) count += inked(x, y) ? 1 : 0;
        return count;
    }
    // Compares bytes alone, not width and height, which is enough for images of one canvas size.
    bool operator==(const CanvasImage &other) const { return rgb == other.rgb; }
};

class TextCanvas {
public:
    static constexpr int width = 256;
    static constexpr int height = 128;

    TextCanvas() {
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~TextCanvas() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &colorBuffer);
        glDeleteFramebuffers(1, &framebuffer);
    }
    TextCanvas(const TextCanvas &) = delete;
    TextCanvas &operator=(const TextCanvas &) = delete;

    bool isComplete() const { return complete; }

    // Black, white pen, pixel projection, identity model-view.
    void clear() {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }

    CanvasImage read() const {
        CanvasImage image;
        image.width = width;
        image.height = height;
        image.rgb.resize(static_cast<size_t>(width) * height * 3);
        glFinish();
        // Rows are stored without padding, as pixel() expects. A row of 256 * 3 = 768 bytes is a
        // multiple of four anyway, but other widths would be padded under the default alignment.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
        return image;
    }

    // Clears, lets draw() paint and reads the result.
    template <typename Draw>
    CanvasImage paint(Draw draw) {
        clear();
        draw();
        return read();
    }

private:
    GLuint framebuffer = 0;
    GLuint colorBuffer = 0;
    bool complete = false;
};

}  // namespace ZorvanTest

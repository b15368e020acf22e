/*
 * Reads a rectangle of the frame buffer into a new Pixmap2D by way of OpenGL pixel pack buffers.
 * The constructor looks for the extension and makes two buffers, and getPixelBufferFor() takes
 * them in turn, filling and mapping the same one within a call. The enabled flag, the turn and the
 * buffer names are static and so shared by all wrappers, while bufferSize belongs to each. The GL
 * calls need a current context, also in the destructor.
 */
#include "graphics/pixel_buffer_wrapper.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "graphics/pixmap2d.h"
#include "platform/sdl/trace.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Platform::traceFileName;
using Shared::Util::SystemFlags;

namespace Shared { namespace Graphics {

bool PixelBufferWrapper::isPBOEnabled = false;
int PixelBufferWrapper::index = 0;
std::vector<GLuint> PixelBufferWrapper::pboIds;

namespace {

void traceStep(const char *function, int line) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d]\n", traceFileName(__FILE__), function, line);
    }
}

void logReadError(const char *function, int line, const char *codeSection, const char *what) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] codeSection [%s] Error [%s]\n",
                             traceFileName(__FILE__), function, line, codeSection, what);
}

}  // namespace

PixelBufferWrapper::PixelBufferWrapper(int bufferSize) : bufferSize(bufferSize) {
    // Asked each time, so a wrapper made for a driver without the extension
    // never tries the buffers of an earlier one.
    isPBOEnabled = GLEW_ARB_pixel_buffer_object != GL_FALSE;
    if (isPBOEnabled) {
        // The names are shared, so without this the new buffers would be appended behind older
        // ones, and indexes 0 and 1 would still refer to buffers of the former size.
        cleanup();
        addBuffers(2);
    }
}

PixelBufferWrapper::~PixelBufferWrapper() { cleanup(); }

void PixelBufferWrapper::addBuffers(int count) {
    for (int i = 0; i < count; ++i) {
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("PBO Gen i = %d\n", i);
        }
        GLuint id = 0;
        glGenBuffersARB(1, &id);
        pboIds.push_back(id);
        glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, id);
        // The null pointer reserves bufferSize bytes without filling them.
        glBufferDataARB(GL_PIXEL_PACK_BUFFER_ARB, bufferSize, nullptr, GL_STREAM_READ_ARB);
    }
    // While a pack buffer stays bound, glReadPixels takes its pointer as an offset into that
    // buffer, which would break ordinary reads elsewhere.
    glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
}

void PixelBufferWrapper::cleanup() {
    if (!isPBOEnabled || pboIds.empty()) {
        return;
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("PBO Delete size = %d\n", static_cast<int>(pboIds.size()));
    }
    glDeleteBuffersARB(static_cast<GLsizei>(pboIds.size()), pboIds.data());
    pboIds.clear();
    glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
}

// Returns null when the extension is absent, the rectangle or component count is refused, or the
// mapping fails. The caller then has to read the pixels another way.
std::unique_ptr<Pixmap2D> PixelBufferWrapper::getPixelBufferFor(int x, int y, int width, int height,
                                                                 int colorComponents) {
    static const char *const function = "getPixelBufferFor";
    traceStep(function, __LINE__);
    if (!isPBOEnabled) {
        return nullptr;
    }
    // A rectangle larger than the buffers would be copied from past the end of
    // the mapped memory; it is read straight instead.
    const int64_t wanted = static_cast<int64_t>(width) * height * 4;
    // Four bytes are counted per pixel because the read below asks for RGBA bytes, whatever
    // colorComponents says. A 1920 by 1080 rectangle needs 8294400 bytes. The product is formed in
    // 64 bits, so large sides cannot wrap round and pass the test.
    if (width <= 0 || height <= 0 || colorComponents <= 0 || colorComponents > 4 || wanted > bufferSize) {
        return nullptr;
    }
    // Holds the letter of the step in progress; the handlers put it into the log and the new
    // exception to show how far the call came.
    const char *codeSection = "A";
    try {
        // Alternates between 0 and 1. The static index starts at 0, so the first read uses buffer
        // 1.
        index = (index + 1) % 2;
        codeSection = "B";
        if (index >= static_cast<int>(pboIds.size())) {
            SystemFlags::handleDebug(SystemFlags::debugError,
                                     "Error / Warning in [%s::%s] on line: %d pixel buffer out of range, index: %d "
                                     "size: %d, attempting to expand buffer...\n",
                                     traceFileName(__FILE__), function, __LINE__, index,
                                     static_cast<int>(pboIds.size()));
            codeSection = "C";
            // Adds just enough for index to be valid: with no buffers and index 1 it adds 2, with
            // one buffer it adds 1.
            addBuffers(index - static_cast<int>(pboIds.size()) + 1);
        }
        codeSection = "D";
        glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, pboIds[index]);
        codeSection = "E";
        // With a pack buffer bound, the null pointer means offset 0 in it, so the pixels go there
        // and not to client memory.
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        codeSection = "F";
        glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, pboIds[index]);
        codeSection = "G";
        // Mapping the buffer that was just filled waits for the transfer to finish, so the pixels
        // belong to this call and not to the previous one.
        const void *mapped = glMapBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB);
        traceStep(function, __LINE__);

        std::unique_ptr<Pixmap2D> pixels;
        if (mapped != nullptr) {
            codeSection = "H";
            pixels = std::make_unique<Pixmap2D>(width, height, colorComponents);
            codeSection = "I";
            std::memcpy(pixels->getPixels(), mapped, static_cast<size_t>(pixels->getPixelByteCount()));
            codeSection = "J";
            // The mapped pointer is invalid from here on, so the copy has to come first. The
            // buffer must also be unmapped before GL can read into it again.
            glUnmapBufferARB(GL_PIXEL_PACK_BUFFER_ARB);
        }
        codeSection = "K";
        glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
        traceStep(function, __LINE__);
        return pixels;
    } catch (const talvor_runtime_error &error) {
        logReadError(function, __LINE__, codeSection, error.what());
        throw talvor_runtime_error(std::string("Exception caught in getPixelBufferFor codeSection: ") + codeSection +
                                       "\n" + error.what(),
                                   !error.wantStackTrace());
    } catch (const std::exception &error) {
        // Other standard exceptions leave as talvor_runtime_error too, so callers have one type to
        // catch.
        logReadError(function, __LINE__, codeSection, error.what());
        throw talvor_runtime_error(std::string("Exception caught in getPixelBufferFor codeSection: ") + codeSection +
                                   "\n" + error.what());
    } catch (...) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] codeSection [%s] UNKNOWN Error!\n",
                                 traceFileName(__FILE__), function, __LINE__, codeSection);
        throw talvor_runtime_error(std::string("UNKNOWN Exception caught in getPixelBufferFor codeSection: ") +
                                   codeSection + "\n");
    }
}

}}  // namespace Shared::Graphics

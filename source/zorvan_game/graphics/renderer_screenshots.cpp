/*
 * Copies the finished frame on the calling thread and leaves the slow writing of the file to a
 * worker thread. saveScreen puts the picture in a queue, and each run of simpleTask takes the
 * oldest one out and writes it. The queue and the writer function are shared between the threads
 * and guarded by saveScreenQueueMutex, which is not held while a frame is read or a file is
 * written. At the end cleanupScreenshotThread stops the worker first and then writes what is left,
 * within a time limit.
 */
#include <GL/glew.h>

#include <exception>

#include "global/metrics.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "platform/common/chrono.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Pixmap2D;
using Shared::Platform::MutexLocker;
using Shared::Util::SystemFlags;

namespace {
void savePixmap(const Pixmap2D &pixmap, const std::string &path) { pixmap.save(path); }
}  // namespace

// The new writer counts from the next shot that is started; one being written keeps the copy it
// took. An empty writer brings back the plain save of the pixmap.
void Renderer::setScreenshotWriter(ScreenshotWriter writer) {
    MutexLocker lock(&saveScreenQueueMutex, CODE_AT_LINE);
    screenshotWriter = std::move(writer);
}

// Must run on the thread that owns the OpenGL context. The picture is read at full screen size and
// scaled afterwards, so a thumbnail shows the whole frame and not a corner of it.
std::unique_ptr<Pixmap2D> Renderer::captureFrame(int w, int h) const {
    const Metrics &metrics = Metrics::getInstance();
    auto pixmap = std::make_unique<Pixmap2D>(metrics.getScreenW(), metrics.getScreenH(), 3);
    glFinish();
    // The pixmap's rows lie close together, three bytes to a pixel. With the default alignment of
    // 4, a row of 1366 pixels would be padded from 4098 to 4100 bytes, which would skew the
    // picture and write past the end of the pixmap.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pixmap->getW(), pixmap->getH(), GL_RGB, GL_UNSIGNED_BYTE, pixmap->getPixels());
    // Scaling needs both sizes; a failed scale keeps the frame's own size.
    if (w != 0 && h != 0) pixmap->scale(GL_RGB, w, h);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return pixmap;
}

// True means that the shot was queued, not that its file exists; a later write error is only
// logged.
bool Renderer::saveScreen(const std::string &path, int w, int h) {
    // A headless host has no frame to copy (its save still asks for a
    // thumbnail).
    if (Shared::Util::headlessMode || saveScreenShotThread == nullptr) return false;
    {
        // The checks come before the capture, so a refused shot costs no read of the frame. The
        // lock ends with this block, so the worker can go on taking shots while the frame is
        // copied.
        MutexLocker lock(&saveScreenQueueMutex, CODE_AT_LINE);
        for (const QueuedScreenshot &queued : saveScreenQueue) {
            if (queued.path == path) {
                SystemFlags::handleDebug(SystemFlags::debugError,
                                         "In [%s::%s Line: %d] screenshot [%s] is already queued, not taken\n",
                                         __FILE__, __FUNCTION__, __LINE__, path.c_str());
                return false;
            }
        }
        // Scaled shots are saved-game thumbnails: few and small, never refused.
        const bool fullSize = w == 0 || h == 0;
        // Each waiting shot holds a whole uncompressed frame, so the limit bounds the memory used
        // when shots come faster than they are written. Thumbnails count towards the size although
        // they are not refused.
        if (fullSize && saveScreenQueue.size() >= maxQueuedScreenshots) {
            SystemFlags::handleDebug(SystemFlags::debugError,
                                     "In [%s::%s Line: %d] %zu screenshots still wait to be written, [%s] not "
                                     "taken\n",
                                     __FILE__, __FUNCTION__, __LINE__, saveScreenQueue.size(), path.c_str());
            return false;
        }
    }
    std::unique_ptr<Pixmap2D> pixmap = captureFrame(w, h);
    MutexLocker lock(&saveScreenQueueMutex, CODE_AT_LINE);
    saveScreenQueue.push_back(QueuedScreenshot{path, std::move(pixmap)});
    return true;
}

// A shot being written has already left the queue, so 0 does not mean that every file is finished.
// The same holds for isSaveScreenQueued.
int Renderer::getSaveScreenQueueSize() {
    MutexLocker lock(&saveScreenQueueMutex, CODE_AT_LINE);
    return static_cast<int>(saveScreenQueue.size());
}

bool Renderer::isSaveScreenQueued(const std::string &path) {
    MutexLocker lock(&saveScreenQueueMutex, CODE_AT_LINE);
    for (const QueuedScreenshot &queued : saveScreenQueue) {
        if (queued.path == path) return true;
    }
    return false;
}

// Moves the oldest shot out under the lock and hands its pixmap to the caller, who can then write
// it without holding up saveScreen. On an empty queue the argument is left as it was.
bool Renderer::takeQueuedScreenshot(QueuedScreenshot &taken) {
    MutexLocker lock(&saveScreenQueueMutex, CODE_AT_LINE);
    if (saveScreenQueue.empty()) return false;
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line %d] saveScreenQueue.size() = %zu\n",
                             __FILE__, __FUNCTION__, __LINE__, saveScreenQueue.size());
    taken = std::move(saveScreenQueue.front());
    saveScreenQueue.pop_front();
    return true;
}

void Renderer::writeScreenshot(const QueuedScreenshot &shot) {
    // The writer is copied under the lock and called after its release, so a slow write blocks
    // neither new shots nor a change of the writer.
    ScreenshotWriter writer;
    {
        MutexLocker lock(&saveScreenQueueMutex, CODE_AT_LINE);
        writer = screenshotWriter;
    }
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line %d] about to save [%s]\n", __FILE__,
                             __FUNCTION__, __LINE__, shot.path.c_str());
    // A shot that cannot be written (an unknown extension, a full disk) is
    // logged and dropped; the writer goes on with the next.
    try {
        if (writer) {
            writer(*shot.pixmap, shot.path);
        } else {
            savePixmap(*shot.pixmap, shot.path);
        }
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] screenshot [%s] not saved: %s\n",
                                 __FILE__, __FUNCTION__, __LINE__, shot.path.c_str(), error.what());
    }
}

// Writes at most one shot in each run, so a request to quit is not held up by a long queue.
void Renderer::simpleTask(Shared::PlatformCommon::BaseThread * /*callingThread*/, void * /*userdata*/) {
    QueuedScreenshot shot;
    if (takeQueuedScreenshot(shot)) writeScreenshot(shot);
}

void Renderer::drainScreenshotQueue() {
    // The time is checked before a shot is taken, so none is removed from the queue and then left
    // unwritten. A write that has begun is not cut short, so the last one may pass the limit.
    Shared::PlatformCommon::Chrono clock(true);
    QueuedScreenshot shot;
    while (clock.getMillis() < screenshotCleanupMillis && takeQueuedScreenshot(shot)) writeScreenshot(shot);
    const int left = getSaveScreenQueueSize();
    if (left == 0) return;
    SystemFlags::handleDebug(SystemFlags::debugSystem,
                             "In [%s::%s Line %d] FORCING MEMORY CLEANUP and NOT SAVING screenshots, "
                             "saveScreenQueue.size() = %d\n",
                             __FILE__, __FUNCTION__, __LINE__, left);
    MutexLocker lock(&saveScreenQueueMutex, CODE_AT_LINE);
    // Clearing the queue frees the pixmaps of the shots that found no time.
    saveScreenQueue.clear();
}

void Renderer::cleanupScreenshotThread() {
    if (saveScreenShotThread == nullptr) return;
    saveScreenShotThread->signalQuit();
    saveScreenShotThread->shutdownAndWait();
    // Deleting waits for a run still writing a file, so the queue and its
    // lock outlive every use the thread makes of them.
    delete saveScreenShotThread;
    // The null pointer makes saveScreen refuse new shots and a second cleanup return at once. The
    // drain comes after the worker is gone and runs on the calling thread, so no two threads write
    // shots at the same time.
    saveScreenShotThread = nullptr;
    drainScreenshotQueue();
}

}}  // namespace Zorvan::Game

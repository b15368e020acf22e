#pragma once

#include <functional>
#include <string>

namespace Zorvan { namespace Game {

// The screenshots that are queued but not yet written, as the renderer's
// screenshot task keeps them. Until the game renderer takes screenshots the
// queue is empty and nothing is saved.
class ScreenshotQueue {
public:
    virtual ~ScreenshotQueue() = default;
    virtual int queueSize() const = 0;
    // True while a screenshot of that path waits to be written.
    virtual bool isQueued(const std::string &path) const = 0;
    // Captures the back buffer at full size and queues it under path.
    virtual void save(const std::string &path) = 0;

    static ScreenshotQueue *getCurrent();
    static void setCurrent(ScreenshotQueue *queue);
};

// The first free screenshot path: folder + "screen" + number + "." + type, the
// numbers counted from the queue size; a name counts as taken when its file
// exists or a queued screenshot holds it. Empty when 5000 names are taken.
std::string chooseScreenshotPath(const std::string &folder, const std::string &type, int queueSize,
                                 const std::function<bool(const std::string &)> &isQueued);

}}  // namespace Zorvan::Game

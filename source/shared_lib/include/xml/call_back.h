#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/sdl/mutex.h"

namespace Shared { namespace Xml {

// The shared result of XmlTree::loadAsync, held by the caller and by the
// loading thread. The thread runs the task (the load) and then the completion;
// both run there, and every exception either raises is kept as the error text
// instead of leaving the thread.
//
// The completion may be set at any time, also after the load has ended: each
// function given to setCompletion runs exactly once after the load (at once, on
// the setting thread, when the load has already ended), unless another one
// replaces it before it ran. It runs under the object's lock, so it never runs
// beside another completion or a change of state; it may call this object's
// getters (the lock is recursive).
class CallBack {
public:
    typedef std::function<void()> Function;

    explicit CallBack(Function task);
    CallBack(const CallBack &) = delete;
    CallBack &operator=(const CallBack &) = delete;

    void setCompletion(Function completion);

    // Whether the load and the completion given so far have both run.
    bool isFinished();
    // Whether the load (or a completion) raised an error; its text.
    bool hasFailed();
    std::string getErrorText();

    // Waits at most limitMillis for isFinished; true when it came.
    bool waitUntilFinished(int64_t limitMillis);

    // The loading thread's body: the task, then the completion.
    void run();

private:
    // Runs function, keeping the text of an exception as the first error.
    void runCaught(const Function &function);

    Shared::Platform::Mutex mutex{CODE_AT_LINE};
    Function completion;
    Function task;
    bool loadEnded = false;
    bool failed = false;
    std::string errorText;
};

}}  // namespace Shared::Xml

#pragma once

#include <mutex>

#include "platform/posix/irc_callback_interface.h"

namespace Zorvan { namespace Game {

// The one callback every lobby-chat IRC thread is given. The thread outlives
// the browser screens that borrow it, so it never holds a screen itself: the
// relay passes its events to the screen attached now, or drops them. A
// screen attaches and detaches here, never through the thread, so it never
// waits for the lock the thread holds while it delivers an event. Only the
// thread kept for the next browser has the relay: one that is replaced is
// told to quit, which drops its callback.
class LobbyChatRelay : public Shared::Platform::IRCCallbackInterface {
public:
    // The process's relay; it lives as long as any IRC thread may.
    static LobbyChatRelay &instance();

    void attach(Shared::Platform::IRCCallbackInterface *screen);
    // Waits for an event being delivered to the screen to end.
    void detach(Shared::Platform::IRCCallbackInterface *screen);

    // The thread given the relay last is new: it has not ended.
    void watchNewThread();
    // Whether that thread said it is ending: it then deletes itself, and no
    // screen may take it over.
    bool hasThreadEnded();
    // Runs take unless that thread has ended, and returns whether it ran. An
    // ending thread reports here before it goes, so it cannot go while take
    // runs: a take that locks what the attached screen's ending handler
    // locks keeps the thread there for as long as it holds that lock.
    template <typename Take>
    bool whileThreadLasts(Take take) {
        std::lock_guard<std::mutex> lock(screenMutex);
        if (threadEnded) return false;
        take();
        return true;
    }

    void handleIRCEvent(Shared::Platform::IRCEventKind kind, const char *origin, const char **params,
                        unsigned int count) override;

private:
    LobbyChatRelay() = default;

    std::mutex screenMutex;
    Shared::Platform::IRCCallbackInterface *screen = nullptr;
    bool threadEnded = false;
};

}}  // namespace Zorvan::Game

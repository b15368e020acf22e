/*
 * Hands IRC events from the lobby-chat threads to whichever screen is attached, with one mutex
 * over the screen pointer and the ended flag. handleIRCEvent holds that mutex while it delivers,
 * so once detach returns no delivery to that screen is running.
 */
#include "menu/browser/lobby_chat_relay.h"

namespace Zorvan { namespace Game {

LobbyChatRelay &LobbyChatRelay::instance() {
    // Never destroyed: an IRC thread may still deliver while the process ends.
    static LobbyChatRelay *relay = new LobbyChatRelay();
    return *relay;
}

void LobbyChatRelay::attach(Shared::Platform::IRCCallbackInterface *value) {
    std::lock_guard<std::mutex> lock(screenMutex);
    screen = value;
}

void LobbyChatRelay::detach(Shared::Platform::IRCCallbackInterface *value) {
    std::lock_guard<std::mutex> lock(screenMutex);
    // A screen that detaches after its successor has attached leaves the successor in place.
    if (screen == value) screen = nullptr;
}

void LobbyChatRelay::watchNewThread() {
    std::lock_guard<std::mutex> lock(screenMutex);
    threadEnded = false;
}

bool LobbyChatRelay::hasThreadEnded() {
    std::lock_guard<std::mutex> lock(screenMutex);
    return threadEnded;
}

void LobbyChatRelay::handleIRCEvent(Shared::Platform::IRCEventKind kind, const char *origin, const char **params,
                                    unsigned int count) {
    std::lock_guard<std::mutex> lock(screenMutex);
    if (kind == Shared::Platform::threadEnding) threadEnded = true;
    // The mutex is not recursive: a screen's handler must not call back into the relay from here.
    if (screen != nullptr) screen->handleIRCEvent(kind, origin, params, count);
}

}}  // namespace Zorvan::Game

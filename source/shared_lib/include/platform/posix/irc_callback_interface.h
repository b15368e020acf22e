#pragma once

namespace Shared { namespace Platform {

enum IRCEventKind {
    // origin: the sender's nick; params: the channel and the text
    channelMessage = 0,
    // no origin, no params: the thread is ending and must be forgotten
    threadEnding = 1,
    // no origin, no params: the server refused the nick and every shorter or
    // numbered form of it; the connection is given up
    nickRefused = 2
};

// Receives the lobby chat's events, on the IRC thread.
class IRCCallbackInterface {
public:
    virtual void handleIRCEvent(IRCEventKind kind, const char *origin, const char **params, unsigned int count) = 0;
    virtual ~IRCCallbackInterface() = default;
};

}}  // namespace Shared::Platform

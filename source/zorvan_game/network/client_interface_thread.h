#pragma once

#include <atomic>

#include "platform/common/base_thread.h"

namespace Zorvan { namespace Game {

class ClientInterface;

// The client's receiver during a match: it reads everything the host sends
// (ClientInterface::updateFrame, pass after pass) and caches the command list
// of every key frame for the match's thread, which only waits on the cache.
// However it ends, it leaves the interface's quit flag set, so that a key
// frame never waits for a list that no one reads any more.
class ClientInterfaceThread : public Shared::PlatformCommon::BaseThread {
public:
    explicit ClientInterfaceThread(ClientInterface *clientInterface);
    ~ClientInterfaceThread() override;

    void execute() override;
    void setQuitStatus(bool value) override;

    // True when called on this thread's own body.
    bool isCallingThread() const;

private:
    void runPasses();

    ClientInterface *clientInterface;
    std::atomic<bool> bodyThreadKnown{false};
    std::atomic<unsigned long> bodyThreadId{0};
};

}}  // namespace Zorvan::Game

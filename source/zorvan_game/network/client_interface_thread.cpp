/*
 * Runs a receive loop on a thread of its own. The body first records its thread id, then calls
 * updateFrame on the interface until the quit status is set or there is no interface. An exception
 * from a pass is logged and ends the loop, and every way out leads to the same final step.
 */
#include "network/client_interface_thread.h"

#include <pthread.h>

#include <exception>

#include "global/config.h"
#include "network/client_interface.h"
#include "platform/common/chrono.h"
#include "util/system_flags.h"

using Shared::PlatformCommon::currentTime;
using Shared::PlatformCommon::sleepMillis;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

ClientInterfaceThread::ClientInterfaceThread(ClientInterface *clientInterface) : clientInterface(clientInterface) {
    setThreadName("ClientInterfaceThread");
}

ClientInterfaceThread::~ClientInterfaceThread() {
    endBodyBeforeDestruction();
    clientInterface = nullptr;
}

void ClientInterfaceThread::setQuitStatus(bool value) {
    logTrace(__FILE__, __FUNCTION__, __LINE__, value ? " quit" : " go on");
    BaseThread::setQuitStatus(value);
}

bool ClientInterfaceThread::isCallingThread() const {
    // Before the body has started the stored id is only its initial 0, so the flag is tested
    // first. execute stores the id before the flag, so a caller that sees the flag also sees the
    // real id.
    return bodyThreadKnown.load() && bodyThreadId.load() == static_cast<unsigned long>(pthread_self());
}

void ClientInterfaceThread::execute() {
    bodyThreadId = static_cast<unsigned long>(pthread_self());
    bodyThreadKnown = true;
    setRunningStatus(true);
    Shared::PlatformCommon::ThreadRunningGuard running(this);
    try {
        runPasses();
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
    } catch (...) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s %d] UNKNOWN error\n", __FILE__,
                                 "Zorvan::Game::ClientInterfaceThread::execute", __LINE__);
    }
    // Whatever ended the receiver, the key-frame wait must not go on waiting
    // for lists that nobody reads.
    if (clientInterface != nullptr) {
        clientInterface->setQuitRequested(true);
    }
}

void ClientInterfaceThread::runPasses() {
    // Read once: a slow client is a test set-up, and the pass must not look
    // the keys up again and again.
    const Config &config = Config::getInstance();
    // With a lag of 200 and a duration of 10, each pass sleeps 200 ms first while the clock is at
    // most 10 past the first pass; at 11 the sleeping stops. A lag of 0 skips all of this.
    const int lagMillis = config.getInt("SimulateClientLag", "0");
    const int64_t lagSeconds = config.getInt("SimulateClientLagDurationSeconds", "0");
    int64_t lagStart = 0;
    while (clientInterface != nullptr && !getQuitStatus()) {
        setExecutingTask(true);
        Shared::PlatformCommon::ThreadTaskGuard task(this);
        while (!getQuitStatus() && clientInterface != nullptr) {
            if (lagMillis > 0) {
                if (lagStart == 0) {
                    lagStart = currentTime();
                }
                if (currentTime() - lagStart <= lagSeconds) {
                    sleepMillis(static_cast<unsigned int>(lagMillis));
                }
            }
            clientInterface->updateFrame();
        }
    }
}

}}  // namespace Zorvan::Game

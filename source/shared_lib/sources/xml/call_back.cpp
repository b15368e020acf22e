#include "xml/call_back.h"

#include <exception>
#include <utility>

#include "platform/common/chrono.h"

namespace Shared { namespace Xml {

using Shared::Platform::MutexLocker;

CallBack::CallBack(Function task) : task(std::move(task)) {}

void CallBack::runCaught(const Function &function) {
    if (!function) {
        return;
    }
    std::string error;
    try {
        function();
        return;
    } catch (const std::exception &ex) {
        error = ex.what();
    } catch (...) {
        error = "unknown error";
    }
    MutexLocker locker(&mutex, CODE_AT_LINE);
    if (!failed) {
        failed = true;
        errorText = error;
    }
}

void CallBack::run() {
    Function load;
    {
        MutexLocker locker(&mutex, CODE_AT_LINE);
        load.swap(task);
    }
    runCaught(load);
    {
        MutexLocker locker(&mutex, CODE_AT_LINE);
        loadEnded = true;
        Function finish;
        finish.swap(completion);
        runCaught(finish);
    }
    // The task holds what the load needs, the tree among it: kept until the
    // completion has run, so that the completion always finds the tree, and
    // dropped here, outside the lock, so that the thread keeps nothing alive
    // after it.
    load = nullptr;
}

void CallBack::setCompletion(Function newCompletion) {
    MutexLocker locker(&mutex, CODE_AT_LINE);
    if (!loadEnded) {
        completion = std::move(newCompletion);
        return;
    }
    runCaught(newCompletion);
}

bool CallBack::isFinished() {
    MutexLocker locker(&mutex, CODE_AT_LINE);
    return loadEnded;
}

bool CallBack::hasFailed() {
    MutexLocker locker(&mutex, CODE_AT_LINE);
    return failed;
}

std::string CallBack::getErrorText() {
    MutexLocker locker(&mutex, CODE_AT_LINE);
    return errorText;
}

bool CallBack::waitUntilFinished(int64_t limitMillis) {
    Shared::PlatformCommon::Chrono chrono(true);
    while (!isFinished()) {
        if (chrono.getMillis() >= limitMillis) {
            return false;
        }
        Shared::PlatformCommon::sleepMillis(1);
    }
    return true;
}

}}  // namespace Shared::Xml

#include "platform/common/cache_manager.h"

namespace Shared { namespace PlatformCommon {

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;

namespace {

struct ItemMutexRegistry {
    Mutex lock{CODE_AT_LINE};
    std::map<std::string, Mutex *> mutexes;
};

// Never destroyed: item mutexes may be asked for by destructors run at exit.
ItemMutexRegistry &itemMutexRegistry() {
    static ItemMutexRegistry *const registry = new ItemMutexRegistry();
    return *registry;
}

}  // namespace

Mutex *CacheManager::itemMutex(const std::string &key) {
    ItemMutexRegistry &registry = itemMutexRegistry();
    MutexLocker registryLock(&registry.lock);
    Mutex *&mutex = registry.mutexes[key];
    if (mutex == nullptr) {
        mutex = new Mutex(CODE_AT_LINE);
    }
    return mutex;
}

void CacheManager::cleanupMutexes() {
    ItemMutexRegistry &registry = itemMutexRegistry();
    MutexLocker registryLock(&registry.lock);
    for (auto &entry : registry.mutexes) {
        delete entry.second;
    }
    registry.mutexes.clear();
}

}}  // namespace Shared::PlatformCommon

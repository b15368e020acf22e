#pragma once

#include <exception>
#include <map>
#include <string>

#include "platform/sdl/mutex.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace PlatformCommon {

// Process-wide objects that must outlive the screens, states and threads that
// make them, filed under a text key: one map per value type, one mutex per key
// (whatever the value type) that users also take while they work on an entry.
//
// Returned references stay valid until the key is written with a null value;
// the code that owns an entry must not change a container entry while another
// thread reads it.
class CacheManager {
public:
    static const int cacheItemGet = 0;
    static const int cacheItemSet = 1;

    // The mutex of a key, made on first use. The same for every value type.
    template <typename T>
    static Shared::Platform::Mutex *getMutexForItem(const std::string &key) {
        return itemMutex(key);
    }

    // With cacheItemSet: stores a copy of *value under the key, or removes the
    // key when value is null. Either way then returns the key's entry, made
    // default-constructed (empty container, null pointer) when missing.
    template <typename T>
    static T &manageCachedItem(const std::string &key, T *value = nullptr, int action = cacheItemGet) {
        ItemCache<T> &cache = itemCache<T>();
        Shared::Platform::Mutex *keyMutex = itemMutex(key);
        if (action == cacheItemSet) {
            try {
                Shared::Platform::MutexLocker keyLock(keyMutex);
                Shared::Platform::MutexLocker mapLock(&cache.mutex);
                storeItem(cache, key, value);
            } catch (const Shared::Platform::talvor_runtime_error &) {
                throw;
            } catch (const std::exception &error) {
                throw Shared::Platform::talvor_runtime_error(error.what());
            }
        }
        Shared::Platform::MutexLocker keyLock(keyMutex);
        Shared::Platform::MutexLocker mapLock(&cache.mutex);
        return cache.items[key];
    }

    template <typename T>
    static T &getCachedItem(const std::string &key) {
        return manageCachedItem<T>(key, nullptr, cacheItemGet);
    }

    // Destroys every item mutex and empties the registry; run late at shutdown,
    // once the threads that use cached items have stopped. A later access makes
    // a new mutex.
    static void cleanupMutexes();

private:
    // Each value type's map has its own lock: the per-key mutexes alone would
    // let two keys of one type change the same map at the same time.
    template <typename T>
    struct ItemCache {
        Shared::Platform::Mutex mutex{CODE_AT_LINE};
        std::map<std::string, T> items;
    };

    // Made on first use and never destroyed, so that objects which clear their
    // entry in a destructor run at exit still find the map.
    template <typename T>
    static ItemCache<T> &itemCache() {
        static ItemCache<T> *const cache = new ItemCache<T>();
        return *cache;
    }

    template <typename T>
    static void storeItem(ItemCache<T> &cache, const std::string &key, T *value) {
        if (value == nullptr) {
            cache.items.erase(key);
            return;
        }
        T &entry = cache.items[key];
        if (&entry != value) {
            entry = *value;
        }
    }

    static Shared::Platform::Mutex *itemMutex(const std::string &key);
};

}}  // namespace Shared::PlatformCommon

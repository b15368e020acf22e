#include "platform/sdl/mutex.h"

#include <SDL_mutex.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "util/talvor_runtime_error.h"

namespace Shared { namespace Platform {

namespace {

// The list of live mutexes and the lock that guards it. Made during static
// initialisation and never freed: threads still ending while the process exits
// create and destroy mutexes after every static object has gone. Mutexes built
// before it exists (only the list lock itself, in practice) are not listed.
struct MutexRegistry {
    Mutex *lock = nullptr;
    std::vector<Mutex *> mutexes;
};

MutexRegistry *registry = nullptr;

MutexRegistry *createRegistry() {
    Mutex *listLock = new Mutex(CODE_AT_LINE);
    MutexRegistry *created = new MutexRegistry();
    // Units have a lock each: room for the mutexes of a large match, so that
    // a unit made in it grows no list.
    created->mutexes.reserve(4096);
    created->lock = listLock;
    return created;
}

const bool registryCreated = (registry = createRegistry(), true);

std::string formatMessage(const char *format, const char *function, int line, int refCount, const std::string &owner,
                          const std::string &deleteOwner) {
    char text[8096];
    std::snprintf(text, sizeof(text), format, __FILE_NAME__, function, line, refCount, owner.c_str(), deleteOwner.c_str());
    return text;
}

std::string formatShortMessage(const char *format, const char *function, int line) {
    char text[8096];
    std::snprintf(text, sizeof(text), format, __FILE_NAME__, function, line);
    return text;
}

// A destructor must not throw; its complaint goes to the error stream instead.
void reportDestructionFault(const std::string &message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
}

const char *const destructorName = "Shared::Platform::Mutex::~Mutex";

}  // namespace

Mutex::Mutex(const std::string &ownerId) : ownerId(ownerId) { create(); }

Mutex::Mutex(const char *ownerSite) : ownerSite(ownerSite) { create(); }

void Mutex::create() {
    mutexAccessor = SDL_CreateMutex();
    if (mutexAccessor != nullptr) {
        SDL_LockMutex(mutexAccessor);
    }
    mutex = SDL_CreateMutex();
    if (mutex == nullptr) {
        if (mutexAccessor != nullptr) {
            SDL_UnlockMutex(mutexAccessor);
            SDL_DestroyMutex(mutexAccessor);
        }
        throw talvor_runtime_error(
            formatShortMessage("In [%s::%s Line: %d] mutex == NULL", "Shared::Platform::Mutex::Mutex", __LINE__));
    }
    deleteownerId.clear();
    registerInList();
    if (mutexAccessor != nullptr) {
        SDL_UnlockMutex(mutexAccessor);
    }
}

Mutex::~Mutex() {
    unregisterFromList();
    if (mutexAccessor != nullptr) {
        SDL_LockMutex(mutexAccessor);
    }
    if (mutex == nullptr) {
        reportDestructionFault(formatMessage("In [%s::%s Line: %d] mutex == NULL refCount = %d owner [%s] deleteownerId [%s]",
                                             destructorName, __LINE__, refCount, getOwnerId(), getDeleteOwnerId()));
    } else if (refCount >= 1) {
        // Tearing down a lock that another thread holds would be undefined; the
        // lock is left to the process instead.
        reportDestructionFault(
            formatMessage("In [%s::%s Line: %d] about to destroy mutex refCount = %d owner [%s] deleteownerId [%s]",
                          destructorName, __LINE__, refCount, getOwnerId(), getDeleteOwnerId()));
    } else {
        if (ownerSite != nullptr) {
            deleteOwnerSite = ownerSite;
        } else {
            deleteownerId = ownerId;
        }
        SDL_DestroyMutex(mutex);
        mutex = nullptr;
    }
    if (mutexAccessor != nullptr) {
        SDL_UnlockMutex(mutexAccessor);
        SDL_DestroyMutex(mutexAccessor);
        mutexAccessor = nullptr;
    }
}

void Mutex::registerInList() {
    if (registry == nullptr) {
        notInList = true;
        return;
    }
    MutexLocker locker(registry->lock);
    registry->mutexes.push_back(this);
}

void Mutex::unregisterFromList() {
    if (notInList || registry == nullptr) {
        return;
    }
    MutexLocker locker(registry->lock);
    std::vector<Mutex *> &mutexes = registry->mutexes;
    const auto found = std::find(mutexes.begin(), mutexes.end(), this);
    if (found == mutexes.end()) {
        reportDestructionFault(
            formatShortMessage("In [%s::%s Line: %d] iterFind == Mutex::mutexList.end()", destructorName, __LINE__));
        return;
    }
    mutexes.erase(found);
}

bool Mutex::isRegistered(const Mutex *mutex) {
    if (registry == nullptr) {
        return false;
    }
    MutexLocker locker(registry->lock);
    const std::vector<Mutex *> &mutexes = registry->mutexes;
    return std::find(mutexes.begin(), mutexes.end(), mutex) != mutexes.end();
}

std::size_t Mutex::registeredCount() {
    if (registry == nullptr) {
        return 0;
    }
    MutexLocker locker(registry->lock);
    return registry->mutexes.size();
}

void Mutex::lock() {
    SDL_LockMutex(mutex);
    ++refCount;
}

bool Mutex::tryLock() {
    if (SDL_TryLockMutex(mutex) != 0) {
        return false;
    }
    ++refCount;
    return true;
}

void Mutex::unlock() {
    --refCount;
    SDL_UnlockMutex(mutex);
}

void Mutex::setOwnerId(const std::string &newOwnerId) {
    ownerSite = nullptr;
    if (ownerId != newOwnerId) {
        ownerId = newOwnerId;
    }
}

void Mutex::setOwnerId(const char *newOwnerId) {
    if (newOwnerId == nullptr) {
        setOwnerId(std::string());
        return;
    }
    ownerSite = newOwnerId;
}

MutexLocker::MutexLocker(Mutex *mutex, const char *ownerId) : mutex(mutex), ownerSite(ownerId) {
    relock();
}

MutexLocker::MutexLocker(Mutex *mutex, const std::string &ownerId) : mutex(mutex), ownerText(ownerId) {
    relock();
}

MutexLocker::~MutexLocker() {
    // Only a hold this locker still has is given back: after releaseLock with
    // keepMutex the pointer is kept but the mutex is no longer ours.
    if (mutex != nullptr && held) {
        mutex->unlock();
    }
    mutex = nullptr;
}

void MutexLocker::releaseLock(bool keepMutex, bool deleteMutex) {
    if (mutex == nullptr) {
        return;
    }
    if (held) {
        mutex->unlock();
        held = false;
    }
    if (deleteMutex) {
        delete mutex;
        mutex = nullptr;
    }
    if (!keepMutex) {
        mutex = nullptr;
    }
}

void MutexLocker::relock() {
    if (mutex == nullptr || held) {
        return;
    }
    mutex->lock();
    held = true;
    if (ownerSite != nullptr) {
        mutex->setOwnerId(ownerSite);
    } else {
        mutex->setOwnerId(ownerText);
    }
}

void MutexLocker::setMutex(Mutex *newMutex, const char *newOwnerId) {
    // A hold on a previous mutex would otherwise be lost for good.
    releaseLock();
    mutex = newMutex;
    ownerSite = newOwnerId;
    relock();
}

void MutexLocker::setMutex(Mutex *newMutex, const std::string &newOwnerId) {
    releaseLock();
    mutex = newMutex;
    ownerSite = nullptr;
    if (ownerText != newOwnerId) {
        ownerText = newOwnerId;
    }
    relock();
}

}}  // namespace Shared::Platform

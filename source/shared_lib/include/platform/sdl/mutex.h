#pragma once

#include <cstddef>
#include <string>

struct SDL_mutex;

#define ZORVAN_STRINGIFY_TEXT(x) #x
#define ZORVAN_STRINGIFY(x) ZORVAN_STRINGIFY_TEXT(x)

// The owner text of a creation or locking site: "source-file:line", as a string
// literal so that naming a site costs nothing at run time. Only stored and shown
// in diagnostics, never compared.
#define CODE_AT_LINE (__FILE__ ":" ZORVAN_STRINGIFY(__LINE__))

namespace Shared { namespace Platform {

// A recursive lock that remembers the owner text of its last locker, so that a
// stuck or misused lock can be traced to the code that took it. Every mutex but
// the list lock itself is registered in a process-wide list while it lives.
// Code takes and releases it through MutexLocker.
class Mutex {
public:
    explicit Mutex(const std::string &ownerId = "");
    // A site literal such as CODE_AT_LINE: only its pointer is kept, so that
    // objects made all match long with a lock of their own (units) allocate
    // no text for it.
    explicit Mutex(const char *ownerSite);
    // Never throws: destroying a held mutex is reported on the error stream and
    // the held lock is left alive instead of being torn down under its holder.
    ~Mutex();
    Mutex(const Mutex &) = delete;
    Mutex &operator=(const Mutex &) = delete;

    void lock();
    // Takes the lock when it is free or already this thread's, without
    // waiting; true when taken (give it back with unlock).
    bool tryLock();
    void unlock();

    // Called by the holder only. A C-string owner is a site literal (see
    // MutexLocker) and only its pointer is kept: locks are taken thousands of
    // times a frame, and the text is read only when something goes wrong.
    void setOwnerId(const std::string &ownerId);
    void setOwnerId(const char *ownerId);

    std::string getOwnerId() const { return ownerSite != nullptr ? std::string(ownerSite) : ownerId; }
    // Number of nested holds of the current holder; 0 when free. Exact for the
    // holder, a hint for anybody else.
    int getRefCount() const { return refCount; }

    // Whether the process-wide list currently holds this mutex.
    static bool isRegistered(const Mutex *mutex);
    static std::size_t registeredCount();

private:
    void create();
    std::string getDeleteOwnerId() const {
        return deleteOwnerSite != nullptr ? std::string(deleteOwnerSite) : deleteownerId;
    }
    void registerInList();
    void unregisterFromList();

    SDL_mutex *mutex = nullptr;
    int refCount = 0;
    // The owner: the site literal, or when that is null the owner text.
    const char *ownerSite = nullptr;
    std::string ownerId;
    std::string deleteownerId;
    // The owner at destruction when it was a site literal.
    const char *deleteOwnerSite = nullptr;
    SDL_mutex *mutexAccessor = nullptr;
    bool notInList = false;
};

// Scoped hold of a Mutex. A null mutex is allowed and holds nothing, which lets
// owners of worker threads lock a mutex that may already be gone. An owner text
// given as a C string is kept as a pointer, by the locker and by the mutex
// after it, so that taking a lock allocates and compares nothing; it must be a
// literal such as CODE_AT_LINE, which lives as long as the program.
class MutexLocker {
public:
    explicit MutexLocker(Mutex *mutex, const char *ownerId = "");
    MutexLocker(Mutex *mutex, const std::string &ownerId);
    ~MutexLocker();
    MutexLocker(const MutexLocker &) = delete;
    MutexLocker &operator=(const MutexLocker &) = delete;

    // Unlocks; with deleteMutex the mutex is also destroyed; unless keepMutex the
    // locker forgets it (relock then does nothing).
    void releaseLock(bool keepMutex = false, bool deleteMutex = false);
    void relock();
    // Gives back any hold on the current mutex, then takes the new one.
    void setMutex(Mutex *mutex, const char *ownerId = "");
    void setMutex(Mutex *mutex, const std::string &ownerId);
    bool isValidMutex() const { return mutex != nullptr; }

private:
    Mutex *mutex;
    // The owner text: ownerSite when it was given as a literal, else ownerText.
    const char *ownerSite = nullptr;
    std::string ownerText;
    bool held = false;
};

}}  // namespace Shared::Platform

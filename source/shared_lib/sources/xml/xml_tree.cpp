/*
 * Holds one parsed XML document, fills it through XmlIoRapid and writes it back. Trees loaded with
 * the stack check are listed in a vector shared through CacheManager, and a path that a listed
 * tree already has is refused, which stops a file that includes itself. A tree joins the list
 * before parsing and leaves it when its content is cleared, its load fails or it is destroyed. An
 * asynchronous load runs the ordinary load on a thread of its own.
 */
#include "xml/xml_tree.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/common/cache_manager.h"
#include "platform/sdl/mutex.h"
#include "platform/sdl/thread.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_io_rapid.h"

namespace Shared { namespace Xml {

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::CacheManager;
using Shared::Util::SystemFlags;

namespace {

const char *const loadFunction = "Shared::Xml::XmlTree::load";

// The trees that hold a file loaded with the stack check; not owned.
typedef std::vector<XmlTree *> LoadStack;

// Runs one asynchronous load. Handed to the thread collector when its body
// ends, so nobody waits for it; it keeps the CallBack (and through its task the
// tree) alive until then.
class XmlLoadThread : public Shared::Platform::Thread {
public:
    explicit XmlLoadThread(std::shared_ptr<CallBack> callBack) : callBack(std::move(callBack)) {}

    void execute() override {
        callBack->run();
        // If the caller has dropped both the CallBack and the tree, this is the last reference,
        // and the tree's destructor runs on this thread.
        callBack.reset();
    }

private:
    std::shared_ptr<CallBack> callBack;
};

}  // namespace

XmlTree::XmlTree(int engineType) : engineType(engineType) {
    if (engineType != rapidXmlEngine) {
        throw talvor_runtime_error("Invalid XML parser engine: " + std::to_string(engineType));
    }
}

// The list holds bare pointers, so a listed tree has to take itself out before its memory goes.
XmlTree::~XmlTree() { clearRootNode(); }

const std::string &XmlTree::loadStackCacheName() {
    static const std::string name = std::string(__FILE__) + "_loadStackCacheName";
    return name;
}

// The path is recorded under the stack's lock, so that a tree is never listed
// without the path other loads compare against.
void XmlTree::joinLoadStack(const std::string &path) {
    // One lock spans the search and the insertion; otherwise two threads could both find the path
    // free and both join.
    Mutex *mutex = CacheManager::getMutexForItem<LoadStack>(loadStackCacheName());
    MutexLocker locker(mutex, CODE_AT_LINE);
    LoadStack &stack = CacheManager::getCachedItem<LoadStack>(loadStackCacheName());
    for (const XmlTree *tree : stack) {
        // Paths are compared as plain text. A tree stays listed after its load, so a second
        // checked load of "a.xml" throws for as long as the first tree holds that file.
        if (tree->loadPath == path) {
            throw talvor_runtime_error(path + " recursively included");
        }
    }
    loadPath = path;
    stack.push_back(this);
}

void XmlTree::leaveLoadStack() {
    Mutex *mutex = CacheManager::getMutexForItem<LoadStack>(loadStackCacheName());
    MutexLocker locker(mutex, CODE_AT_LINE);
    LoadStack &stack = CacheManager::getCachedItem<LoadStack>(loadStackCacheName());
    // Removes nothing when the tree is not listed, so callers need not know whether it joined.
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

void XmlTree::clearRootNode() {
    if (!skipStackCheck) {
        leaveLoadStack();
    }
    document.reset();
}

void XmlTree::init(const std::string &rootName) {
    clearRootNode();
    document = std::make_unique<XmlDocument>(rootName);
}

void XmlTree::load(const std::string &path, PathTagMap tagMap, bool skipValidation, bool skipStackCheck,
                   bool errorsWithoutStackTrace) {
    loadWithSharedTags(path, tagMap.empty() ? nullptr : std::make_shared<const PathTagMap>(std::move(tagMap)),
                       skipValidation, skipStackCheck, errorsWithoutStackTrace);
}

void XmlTree::loadWithSharedTags(const std::string &path, std::shared_ptr<const PathTagMap> sharedTagMap,
                                 bool skipValidation, bool skipStackCheck, bool errorsWithoutStackTrace) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] about to load [%s] skipStackCheck = %d\n", __FILE_NAME__, loadFunction,
                    __LINE__, path.c_str(), skipStackCheck);
    }
    // Has to come before the new flag is stored, because clearing goes by the flag of the previous
    // load. With the flag already changed from false to true, the tree would stay listed.
    clearRootNode();
    this->skipStackCheck = skipStackCheck;
    if (skipStackCheck) {
        // Needs no lock: joinLoadStack reads the paths of listed trees only, and this tree is not
        // listed now.
        loadPath = path;
    } else {
        joinLoadStack(path);
    }
    try {
        document = XmlIoRapid::getInstance().loadWithSharedTags(path, std::move(sharedTagMap), skipValidation,
                                                                errorsWithoutStackTrace, keepRelativePathParts);
    } catch (...) {
        // A tree without content must not keep others from loading the file.
        if (!skipStackCheck) {
            leaveLoadStack();
        }
        throw;
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] about to load [%s]\n", __FILE_NAME__, loadFunction, __LINE__, path.c_str());
    }
}

std::shared_ptr<CallBack> XmlTree::loadAsync(const std::string &path, const PathTagMap &tagMap, bool skipValidation,
                                             bool skipStackCheck, bool errorsWithoutStackTrace) {
    // Empty when no shared pointer owns the tree, for example when it is a local variable.
    std::shared_ptr<XmlTree> self = weak_from_this().lock();
    if (self == nullptr) {
        throw talvor_runtime_error("Loading [" + path + "] in the background needs a tree held by a shared pointer");
    }
    // Everything is captured by value, since the caller's arguments may be gone when the thread
    // runs; self keeps the tree alive.
    auto callBack = std::make_shared<CallBack>([self, path, tagMap, skipValidation, skipStackCheck,
                                                errorsWithoutStackTrace]() {
        self->load(path, tagMap, skipValidation, skipStackCheck, errorsWithoutStackTrace);
    });
    XmlLoadThread *thread = new XmlLoadThread(callBack);
    // Set before the start, as a short load could end before a later call.
    thread->setDeleteAfterExecute(true);
    try {
        thread->start();
    } catch (...) {
        // A thread that did not start never reaches its own deletion, so it is freed here.
        delete thread;
        throw;
    }
    return callBack;
}

void XmlTree::save(const std::string &path) const { XmlIoRapid::getInstance().save(path, getRootNode()); }

}}  // namespace Shared::Xml

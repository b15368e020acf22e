#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xml/call_back.h"
#include "xml/xml_document.h"
#include "xml/xml_node.h"

namespace Shared { namespace Xml {

// One XML document: the owned root node and where it was loaded from.
//
// Trees loaded with the stack check are listed in a process-wide load stack
// until they are cleared, so that no two live trees hold the same file: a chain
// of files that include one another fails instead of looping.
//
// A tree is used by one thread at a time. loadAsync needs the tree to be owned
// by a std::shared_ptr: the loading thread shares that ownership, so the tree
// cannot go while it is being filled.
class XmlTree : public std::enable_shared_from_this<XmlTree> {
public:
    // The one engine: rapidxml.
    static constexpr int rapidXmlEngine = 1;

    // Raises talvor_runtime_error "Invalid XML parser engine: N" for any other id.
    explicit XmlTree(int engineType = rapidXmlEngine);
    ~XmlTree();
    XmlTree(const XmlTree &) = delete;
    XmlTree &operator=(const XmlTree &) = delete;

    // Clears the tree and gives it an empty root of that name, to build a
    // document to save.
    void init(const std::string &rootName);

    // Replaces the content with the file's (UTF-8 path), attribute values and
    // leaf texts expanded with tagMap. Unless skipStackCheck, raises
    // talvor_runtime_error "<path> recursively included" while another live tree
    // holds the same path, and otherwise joins the load stack. A failed load
    // leaves no root and leaves the load stack as it was before the call.
    // skipValidation changes nothing (only well-formedness is checked);
    // errorsWithoutStackTrace gives unexpected errors the short text.
    // The map is taken by value: a map built for the call moves into the
    // document instead of being copied once more.
    void load(const std::string &path, PathTagMap tagMap = PathTagMap(), bool skipValidation = false,
              bool skipStackCheck = false, bool errorsWithoutStackTrace = false);
    // The same with a map that is shared and never changed (null or empty:
    // none): the many files of a content load share one.
    void loadWithSharedTags(const std::string &path, std::shared_ptr<const PathTagMap> sharedTagMap,
                            bool skipValidation = false, bool skipStackCheck = false,
                            bool errorsWithoutStackTrace = false);

    // The same load on a thread of its own; returns at once. The thread shares
    // the ownership of this tree (which must be held by a std::shared_ptr, else
    // talvor_runtime_error is raised) until the load is over. Errors of the load
    // are kept in the CallBack. Until CallBack::isFinished, only the loading
    // thread and the completion touch the tree.
    std::shared_ptr<CallBack> loadAsync(const std::string &path, const PathTagMap &tagMap = PathTagMap(),
                                        bool skipValidation = false, bool skipStackCheck = false,
                                        bool errorsWithoutStackTrace = false);

    // Writes the tree through XmlIoRapid::save.
    void save(const std::string &path) const;

    // Leaves the load stack (unless the last load skipped it) and deletes the
    // root.
    void clearRootNode();

    XmlNode *getRootNode() const { return document != nullptr ? document->getRoot() : nullptr; }
    const std::string &getLoadPath() const { return loadPath; }
    int getEngineType() const { return engineType; }
    bool getSkipStackCheck() const { return skipStackCheck; }

    // Node texts of later loads keep "." and ".." steps when set (attribute
    // values never do).
    void setKeepRelativePathParts(bool value) { keepRelativePathParts = value; }
    bool getKeepRelativePathParts() const { return keepRelativePathParts; }

private:
    // The key of the load stack in the cache manager.
    static const std::string &loadStackCacheName();
    void joinLoadStack(const std::string &path);
    void leaveLoadStack();

    std::unique_ptr<XmlDocument> document;
    std::string loadPath;
    int engineType;
    bool skipStackCheck = false;
    bool keepRelativePathParts = false;
};

}}  // namespace Shared::Xml

#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "util/talvor_runtime_error.h"
#include "xml/xml_document.h"
#include "xml/xml_node.h"

namespace Shared { namespace Xml {

// A file the XML engine could not write: its text is the log's whole story,
// the path and the reason apart are what a player is told.
class XmlSaveError : public Shared::Platform::talvor_runtime_error {
public:
    XmlSaveError(const std::string &message, const std::string &path, const std::string &reason)
        : talvor_runtime_error(message), path(path), reason(reason) {}

    const std::string &getPath() const { return path; }
    // The system's reason (a full disk, a missing right), else what the
    // writer found wrong with the tree.
    const std::string &getReason() const { return reason; }

private:
    std::string path;
    std::string reason;
};

// The XML engine: reads a file into a new document (XmlReader) and writes a
// tree back as a file (XmlWriter, rapidxml's printed form). One instance per process,
// made on first use.
class XmlIoRapid {
public:
    // Files nested deeper than this many elements are refused: trees are
    // destroyed, printed and compared by recursion, one call per level. Real
    // content stays far below it.
    static const std::size_t maxNestingDepth = 256;

    static XmlIoRapid &getInstance();

    XmlIoRapid(const XmlIoRapid &) = delete;
    XmlIoRapid &operator=(const XmlIoRapid &) = delete;

    // Marks the engine ready; nothing can fail.
    void init() { initialized = true; }
    bool isInitialized() const { return initialized; }

    // The first element of the file with its descendants, attribute values and
    // leaf texts expanded with tagMap (texts with keepRelativeParts). Comments
    // are removed and a UTF-8 byte-order mark skipped first. Every failure is a
    // talvor_runtime_error beginning "Error loading XML: " and the path (or the
    // text of an unexpected error).
    std::unique_ptr<XmlDocument> load(const std::string &path, PathTagMap tagMap, bool skipValidation,
                                      bool errorsWithoutStackTrace, bool keepRelativeParts);
    // The same with a map that is shared and never changed (null or empty:
    // none), so that the files of one content load share one map instead of
    // each making its own copy.
    std::unique_ptr<XmlDocument> loadWithSharedTags(const std::string &path,
                                                    std::shared_ptr<const PathTagMap> sharedTagMap,
                                                    bool skipValidation, bool errorsWithoutStackTrace,
                                                    bool keepRelativeParts);

    // Writes the declaration and root (tab-indented, one element per line,
    // leaves self-closed, LF line ends; node texts are not written). The text
    // goes to a temporary file next to path that then replaces path, so a failed
    // save leaves the old file whole and no temporary file behind. Failures are
    // XmlSaveError "Exception while saving [path] msg: ...".
    void save(const std::string &path, const XmlNode *root);

private:
    XmlIoRapid() = default;

    std::atomic<bool> initialized{false};
};

}}  // namespace Shared::Xml

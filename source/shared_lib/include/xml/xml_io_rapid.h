#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "xml/xml_document.h"
#include "xml/xml_node.h"

namespace Shared { namespace Xml {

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
    // talvor_runtime_error "Exception while saving [path] msg: ...".
    void save(const std::string &path, const XmlNode *root);

private:
    XmlIoRapid() = default;

    std::atomic<bool> initialized{false};
};

}}  // namespace Shared::Xml

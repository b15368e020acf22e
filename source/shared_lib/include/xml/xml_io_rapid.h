#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "xml/xml_node.h"

namespace Shared { namespace Xml {

// The XML engine over rapidxml: reads a file into a new XmlNode tree and writes
// a tree back as a file. One instance per process, made on first use.
class XmlIoRapid {
public:
    // Files nested deeper than this many elements are refused, before parsing:
    // the parser and the conversion recurse once per level. Real content stays
    // far below it.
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
    std::unique_ptr<XmlNode> load(const std::string &path, const PathTagMap &tagMap, bool skipValidation,
                                  bool errorsWithoutStackTrace, bool keepRelativeParts);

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

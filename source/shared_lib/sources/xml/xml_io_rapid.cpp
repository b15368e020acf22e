/*
 * Loads XML files into documents and saves node trees to files, rethrowing failures with the path
 * in the message. A load opens the text, lets a reader fill a new document from it and hands that
 * document to the caller. A save checks the tree, builds the whole text in memory and only then
 * replaces the file, so a tree that can't be written leaves the old file as it was. Both
 * directions use the same nesting limit.
 */
#include "xml/xml_io_rapid.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/common/chrono.h"
#include "platform/common/file_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/text_search.h"
#include "xml/xml_file_text.h"
#include "xml/xml_reader.h"
#include "xml/xml_writer.h"

namespace Shared { namespace Xml {

using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::Chrono;
using Shared::Util::SystemFlags;

namespace {

const char *const loadFunction = "Shared::Xml::XmlIoRapid::load";
const char *const saveFunction = "Shared::Xml::XmlIoRapid::save";

// The load starts the clock once and it is not reset between steps, so figures add up: 3 ms to
// open and 5 ms to read print as 3 and 8.
void printTiming(int line, Chrono &chrono) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] took msecs: %" PRId64 "\n", __FILE_NAME__, loadFunction, line,
                    chrono.getMillis());
    }
}

void logError(const char *text) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
        // The text goes in as an argument, not as the format, so a percent sign in a path or
        // message is printed as it is.
        SystemFlags::handleDebug(SystemFlags::debugError, "%s\n", text);
    }
}

std::unique_ptr<XmlDocument> loadFile(const std::string &path, std::shared_ptr<const PathTagMap> sharedTagMap,
                                      bool keepRelativeParts, Chrono &chrono) {
    // The text refuses a folder itself, from the open file's status.
    XmlFileText file(path);
    // Covers opening and the first window of text; for a larger file the reader pulls in the rest,
    // so read errors can still come from the step below.
    printTiming(__LINE__, chrono);
    // The document and the reader share one copy of the map; an empty one
    // counts as none.
    if (sharedTagMap != nullptr && sharedTagMap->empty()) {
        sharedTagMap.reset();
    }
    auto document = std::make_unique<XmlDocument>(sharedTagMap);
    {
        // The block ends the reader before the document it fills is handed on. If reading throws,
        // the unique_ptr frees the partly filled document.
        XmlReader reader(*document, sharedTagMap, keepRelativeParts, XmlIoRapid::maxNestingDepth);
        reader.read(file);
    }
    printTiming(__LINE__, chrono);
    if (document->getRoot() == nullptr) {
        throw talvor_runtime_error("XML structure seems to be corrupt!", true);
    }
    return document;
}

// ---- Saving ----

// A write the system refused, with its reason apart.
class WriteRefused : public std::runtime_error {
public:
    // The message repeats the path, so the bare reason is kept as a field for save to pass on.
    WriteRefused(const std::string &path, const std::string &reason)
        : std::runtime_error("Can not write file: [" + path + "] " + reason), reason(reason) {}
    const std::string reason;
};

// The old file at path stays whole until the complete new one replaces it.
void writeFileReplacing(const std::string &path, const std::string &text) {
    if (!Shared::PlatformCommon::replaceFileContents(path, text)) {
        // errno is read straight after the failed call, since another call in between could
        // overwrite it.
        throw WriteRefused(path, std::strerror(errno));
    }
}

}  // namespace

XmlIoRapid &XmlIoRapid::getInstance() {
    // A function-local static: made once, also when several threads ask first.
    static XmlIoRapid instance;
    if (!instance.isInitialized()) {
        instance.init();
    }
    return instance;
}

std::unique_ptr<XmlDocument> XmlIoRapid::load(const std::string &path, PathTagMap tagMap, bool skipValidation,
                                          bool errorsWithoutStackTrace, bool keepRelativeParts) {
    return loadWithSharedTags(path, tagMap.empty() ? nullptr : std::make_shared<const PathTagMap>(std::move(tagMap)),
                              skipValidation, errorsWithoutStackTrace, keepRelativeParts);
}

std::unique_ptr<XmlDocument> XmlIoRapid::loadWithSharedTags(const std::string &path,
                                                        std::shared_ptr<const PathTagMap> sharedTagMap,
                                                        bool skipValidation, bool errorsWithoutStackTrace,
                                                        bool keepRelativeParts) {
    // The parser only checks that the file is well formed: nothing to skip.
    (void)skipValidation;
    Chrono chrono(true);
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Using the XML reader to load file [%s]\n", path.c_str());
    }
    try {
        return loadFile(path, std::move(sharedTagMap), keepRelativeParts, chrono);
    } catch (const talvor_runtime_error &error) {
        // The constructor's flag turns the stack trace off, hence the negation: the new error
        // keeps the choice of the one it wraps, and errorsWithoutStackTrace has no say here.
        throw talvor_runtime_error("Error loading XML: " + path + "\nMessage: " + error.what(), !error.wantStackTrace());
    } catch (const std::exception &error) {
        // snprintf cuts what does not fit, so a very long path or message is shortened both in the
        // log and in the exception.
        char text[SystemFlags::LOG_LINE_BUFFER_SIZE];
        if (errorsWithoutStackTrace) {
            std::snprintf(text, sizeof(text), "Error loading: [%s], msg:\n%s", path.c_str(), error.what());
        } else {
            std::snprintf(text, sizeof(text), "In [%s::%s Line: %d] Exception while loading: [%s], msg:\n%s",
                          __FILE_NAME__, loadFunction, __LINE__, path.c_str(), error.what());
        }
        logError(text);
        throw talvor_runtime_error(text, errorsWithoutStackTrace);
    }
}

void XmlIoRapid::save(const std::string &path, const XmlNode *root) {
    // The checks throw inside the try on purpose: the handler below turns them into XmlSaveError
    // too, so callers have one type to catch.
    try {
        if (root == nullptr) {
            throw std::runtime_error("node == NULL during save!");
        }
        // A file that the loader would refuse is not worth writing.
        if (root->isDeeperThan(maxNestingDepth)) {
            throw std::runtime_error("XML elements are nested deeper than " + std::to_string(maxNestingDepth) +
                                     " levels");
        }
        writeFileReplacing(path, XmlWriter::write(*root));
    } catch (const std::exception &error) {
        if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Exception while saving: [%s], %s\n",
                                     __FILE_NAME__, saveFunction, __LINE__, path.c_str(), error.what());
        }
        // Tells a refused write from other failures. For a.xml on a full disk the message holds
        // the path twice, while the last argument is just "No space left on device"; other errors
        // pass their whole text there.
        const auto *refused = dynamic_cast<const WriteRefused *>(&error);
        throw XmlSaveError("Exception while saving [" + path + "] msg: " + error.what(), path,
                           refused != nullptr ? refused->reason : std::string(error.what()));
    }
}

}}  // namespace Shared::Xml

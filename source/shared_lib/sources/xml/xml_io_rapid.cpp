#include "xml/xml_io_rapid.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>

#include "platform/common/chrono.h"
#include "platform/common/file_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/text_search.h"
#include "xml/xml_nesting_scan.h"

namespace Shared { namespace Xml {

using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::Chrono;
using Shared::Util::SystemFlags;

namespace {

const char *const loadFunction = "Shared::Xml::XmlIoRapid::load";
const char *const saveFunction = "Shared::Xml::XmlIoRapid::save";

// Zero bytes after the text: the parser reads a zero-terminated buffer.
const std::size_t bufferPadding = 100;

const int parseFlags = rapidxml::parse_no_data_nodes | rapidxml::parse_validate_closing_tags;

typedef rapidxml::xml_node<char> RapidNode;
typedef rapidxml::xml_attribute<char> RapidAttribute;

void printTiming(int line, Chrono &chrono) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] took msecs: %" PRId64 "\n", __FILE_NAME__, loadFunction, line,
                    chrono.getMillis());
    }
}

void logError(const char *text) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugError, "%s\n", text);
    }
}

// The whole file in one read, followed by at least bufferPadding zero bytes.
std::vector<char> readWholeFile(const std::string &path, Chrono &chrono) {
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        throw talvor_runtime_error("Can not open file: [" + path + "]", true);
    }
    printTiming(__LINE__, chrono);
    const std::streampos begin = file.tellg();
    file.seekg(0, std::ios::end);
    const std::streampos end = file.tellg();
    file.seekg(0, std::ios::beg);
    const int64_t size = (begin == std::streampos(-1) || end == std::streampos(-1))
                             ? -1
                             : static_cast<int64_t>(end - begin);
    if (size <= 0) {
        throw talvor_runtime_error("Invalid file size for file: [" + path + "] size = " + std::to_string(size));
    }
    printTiming(__LINE__, chrono);
    std::vector<char> buffer(static_cast<std::size_t>(size) + bufferPadding, '\0');
    file.read(buffer.data(), size);
    buffer[static_cast<std::size_t>(file.gcount())] = '\0';
    printTiming(__LINE__, chrono);
    return buffer;
}

void removeComments(std::vector<char> &buffer) {
    // Most files, and every file this program writes, hold no comment: they are
    // spared the copy the removal makes.
    if (std::strstr(buffer.data(), "<!--") != nullptr) {
        Shared::Util::replaceMarkedSpans(buffer, "<!--", "-->", "", true);
    }
}

char *skipByteOrderMark(char *text) {
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text);
    return (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ? text + 3 : text;
}

void checkNesting(const char *text) {
    if (scanXmlNestingDepth(text, XmlIoRapid::maxNestingDepth) > XmlIoRapid::maxNestingDepth) {
        throw talvor_runtime_error(
            "XML elements are nested deeper than " + std::to_string(XmlIoRapid::maxNestingDepth) + " levels", true);
    }
}

// What every node of one load shares.
struct Conversion {
    const PathTagMap *tagMap;
    std::shared_ptr<const PathTagMap> sharedTagMap;
    bool keepRelativeParts;
};

void fillNode(XmlNode &node, const RapidNode &element, const Conversion &conversion) {
    std::size_t childCount = 0;
    for (const RapidNode *child = element.first_node(); child != nullptr; child = child->next_sibling()) {
        childCount += child->type() == rapidxml::node_element ? 1 : 0;
    }
    std::size_t attributeCount = 0;
    for (const RapidAttribute *attribute = element.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute()) {
        ++attributeCount;
    }
    node.reserve(childCount, attributeCount);
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Found XML Node\nName [%s]\nValue [%s]\n", element.name(), element.value());
    }
    for (const RapidNode *child = element.first_node(); child != nullptr; child = child->next_sibling()) {
        if (child->type() == rapidxml::node_element) {
            fillNode(*node.addChild(std::string(child->name(), child->name_size())), *child, conversion);
        }
    }
    for (const RapidAttribute *attribute = element.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute()) {
        node.addAttribute(std::string(attribute->name(), attribute->name_size()),
                          std::string(attribute->value(), attribute->value_size()), conversion.sharedTagMap);
    }
    if (childCount == 0) {
        std::string text(element.value(), element.value_size());
        Shared::Util::Properties::expandPathTags(text, conversion.tagMap, conversion.keepRelativeParts);
        node.setText(std::move(text));
    }
}

std::unique_ptr<XmlNode> convertFirstElement(const rapidxml::xml_document<char> &document,
                                             const Conversion &conversion) {
    for (const RapidNode *top = document.first_node(); top != nullptr; top = top->next_sibling()) {
        if (top->type() == rapidxml::node_element) {
            auto root = std::make_unique<XmlNode>(std::string(top->name(), top->name_size()));
            fillNode(*root, *top, conversion);
            return root;
        }
    }
    throw talvor_runtime_error("XML structure seems to be corrupt!", true);
}

std::unique_ptr<XmlNode> loadFile(const std::string &path, const PathTagMap &tagMap, bool keepRelativeParts,
                                  Chrono &chrono) {
    if (Shared::PlatformCommon::isdir(path)) {
        throw talvor_runtime_error("Can not open file: [" + path + "] as it is a folder!", true);
    }
    std::vector<char> buffer = readWholeFile(path, chrono);
    removeComments(buffer);
    printTiming(__LINE__, chrono);
    char *text = skipByteOrderMark(buffer.data());
    checkNesting(text);
    // Holds a 64 KiB pool of its own: kept off the stack of loading threads.
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    document->parse<parseFlags>(text);
    printTiming(__LINE__, chrono);
    const Conversion conversion{&tagMap, tagMap.empty() ? nullptr : std::make_shared<const PathTagMap>(tagMap),
                                keepRelativeParts};
    std::unique_ptr<XmlNode> root = convertFirstElement(*document, conversion);
    printTiming(__LINE__, chrono);
    return root;
}

// ---- Saving ----

std::string printDocument(const XmlNode &root) {
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    RapidNode *declaration = document->allocate_node(rapidxml::node_declaration);
    declaration->append_attribute(document->allocate_attribute("version", "1.0"));
    declaration->append_attribute(document->allocate_attribute("encoding", "utf-8"));
    declaration->append_attribute(document->allocate_attribute("standalone", "no"));
    document->append_node(declaration);
    document->append_node(root.buildRapidXmlNode(document.get()));
    std::string text;
    rapidxml::print(std::back_inserter(text), *document, 0);
    return text;
}

// The old file at path stays whole until the complete new one replaces it.
void writeFileReplacing(const std::string &path, const std::string &text) {
    if (!Shared::PlatformCommon::replaceFileContents(path, text)) {
        throw std::runtime_error("Can not write file: [" + path + "] " + std::strerror(errno));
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

std::unique_ptr<XmlNode> XmlIoRapid::load(const std::string &path, const PathTagMap &tagMap, bool skipValidation,
                                          bool errorsWithoutStackTrace, bool keepRelativeParts) {
    // The parser only checks that the file is well formed: nothing to skip.
    (void)skipValidation;
    Chrono chrono(true);
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Using RapidXml to load file [%s]\n", path.c_str());
    }
    try {
        return loadFile(path, tagMap, keepRelativeParts, chrono);
    } catch (const rapidxml::parse_error &error) {
        throw talvor_runtime_error("Error loading XML: " + path + "\nMessage: " + error.what(), true);
    } catch (const talvor_runtime_error &error) {
        throw talvor_runtime_error("Error loading XML: " + path + "\nMessage: " + error.what(), !error.wantStackTrace());
    } catch (const std::exception &error) {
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
    try {
        if (root == nullptr) {
            throw std::runtime_error("node == NULL during save!");
        }
        // A file that the loader would refuse is not worth writing.
        if (root->isDeeperThan(maxNestingDepth)) {
            throw std::runtime_error("XML elements are nested deeper than " + std::to_string(maxNestingDepth) +
                                     " levels");
        }
        writeFileReplacing(path, printDocument(*root));
    } catch (const std::exception &error) {
        if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Exception while saving: [%s], %s\n",
                                     __FILE_NAME__, saveFunction, __LINE__, path.c_str(), error.what());
        }
        throw talvor_runtime_error("Exception while saving [" + path + "] msg: " + error.what());
    }
}

}}  // namespace Shared::Xml

#include "xml/xml_document.h"

#include <utility>

namespace Shared { namespace Xml {

XmlDocument::XmlDocument(std::shared_ptr<const PathTagMap> tagMap) : names(arena, std::move(tagMap)) {}

XmlDocument::XmlDocument(std::string rootName) : names(arena, nullptr), root(new XmlNode(std::move(rootName))) {}

XmlDocument::~XmlDocument() {
    // The nodes go before the names they share and the arena they live in.
    if (root != nullptr) {
        XmlNode::release(root);
    }
}

}}  // namespace Shared::Xml

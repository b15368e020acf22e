#include "xml/xml_document.h"

#include <utility>

namespace Shared { namespace Xml {

XmlDocument::XmlDocument(std::shared_ptr<const PathTagMap> tagMap) : names(arena, std::move(tagMap), &treeChanged) {}

XmlDocument::XmlDocument(std::string rootName)
    : names(arena, nullptr, &treeChanged),
      root(new (arena.allocate(sizeof(XmlNode))) XmlNode(names.intern(rootName), nullptr)) {}

XmlDocument::~XmlDocument() {
    if (root == nullptr) {
        return;
    }
    // The nodes go before the names they share and the arena they live in.
    if (treeChanged || (root->nameBits & XmlNode::ownsName) != 0) {
        XmlNode::release(root);
        return;
    }
    // Everything else of an unchanged loaded tree lives in the arena.
    for (XmlAttribute *attribute : heapValues) {
        attribute->~XmlAttribute();
    }
    // Leaf texts are arena strings; only those too long for the string's own
    // room are listed, for the heap block they hold.
    for (XmlNode *node : textNodes) {
        node->text->~basic_string();
    }
}

void XmlDocument::forgetHeapPartsAfter(HeapPartCount count) {
    heapValues.resize(count.values);
    textNodes.resize(count.texts);
}

}}  // namespace Shared::Xml

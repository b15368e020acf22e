#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "xml/xml_arena.h"
#include "xml/xml_name_table.h"
#include "xml/xml_node.h"

namespace Shared { namespace Xml {

// The root element of a tree with the storage of what was read from a file or
// built by code: the arena its nodes and attributes live in and its shared
// names. Children and attributes that code adds to its nodes come from there
// too (attributes with a tag map of their own from the heap); the room of
// removed ones stays in the arena until the document goes.
class XmlDocument {
public:
    // An empty document for the reader; names made later share tagMap.
    explicit XmlDocument(std::shared_ptr<const PathTagMap> tagMap);
    // A document of one new root of that name, to build a tree by code; the
    // tree counts as changed once code adds to it.
    explicit XmlDocument(std::string rootName);
    ~XmlDocument();
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    XmlNode *getRoot() const { return root; }
    // Gives the document its root (made in its arena or with new).
    void setRoot(XmlNode *newRoot) { root = newRoot; }

    XmlArena &getArena() { return arena; }
    XmlNameTable &getNames() { return names; }

    // The reader's record of what its nodes and attributes hold on the heap:
    // the values too long for a short string and the leaf texts. A tree that
    // no code changed since frees just those, without a walk over every node.
    struct HeapPartCount {
        std::size_t values;
        std::size_t texts;
    };
    void keepHeapValue(XmlAttribute *attribute) { heapValues.push_back(attribute); }
    void keepText(XmlNode *node) { textNodes.push_back(node); }
    HeapPartCount countHeapParts() const { return HeapPartCount{heapValues.size(), textNodes.size()}; }
    // Forgets the parts recorded after that count (their nodes went).
    void forgetHeapPartsAfter(HeapPartCount count);
    // The tree is destroyed node by node, as one changed by code.
    void markTreeChanged() { treeChanged = true; }

private:
    bool treeChanged = false;
    XmlArena arena;
    XmlNameTable names;
    XmlNode *root = nullptr;
    std::vector<XmlAttribute *> heapValues;
    std::vector<XmlNode *> textNodes;
};

}}  // namespace Shared::Xml

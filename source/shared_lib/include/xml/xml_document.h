#pragma once

#include <memory>
#include <string>

#include "xml/xml_arena.h"
#include "xml/xml_name_table.h"
#include "xml/xml_node.h"

namespace Shared { namespace Xml {

// The root element of a tree with the storage of what was read from a file:
// the arena its nodes and attributes live in and its shared names. Nodes that
// code adds later come from the heap and belong to their parent as usual.
class XmlDocument {
public:
    // An empty document for the reader; names made later share tagMap.
    explicit XmlDocument(std::shared_ptr<const PathTagMap> tagMap);
    // A document of one new root of that name, to build a tree by code.
    explicit XmlDocument(std::string rootName);
    ~XmlDocument();
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    XmlNode *getRoot() const { return root; }
    // Gives the document its root (made in its arena or with new).
    void setRoot(XmlNode *newRoot) { root = newRoot; }

    XmlArena &getArena() { return arena; }
    XmlNameTable &getNames() { return names; }

private:
    XmlArena arena;
    XmlNameTable names;
    XmlNode *root = nullptr;
};

}}  // namespace Shared::Xml

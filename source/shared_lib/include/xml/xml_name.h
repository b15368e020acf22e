#pragma once

#include <memory>
#include <string>
#include <vector>

#include "util/properties.h"

namespace Shared { namespace Xml {

using Shared::Util::PathTagMap;

class XmlNameTable;

// The name of an element or attribute and the tag map its attribute values are
// expanded with. A document (a loaded tree, or one begun by XmlTree::init)
// holds one per distinct name and shares it among every node and attribute of
// that name; a node made by code outside a document, or an attribute with a
// tag map of its own, owns one of its own.
struct XmlName {
    std::string text;
    // Null when the map was empty.
    std::shared_ptr<const PathTagMap> tagMap;
    // The reader's guesses, tried before the name table: elements of one kind
    // name their attributes and children in the same order every time. What
    // followed this name last time as the next attribute (after an element's
    // name: its first one), the first child of an element of this name, and
    // the next sibling of one.
    XmlName *nextAttributeHint = nullptr;
    XmlName *firstChildHint = nullptr;
    XmlName *nextSiblingHint = nullptr;
    // A loaded tree's mark that code changed one of its nodes or attributes
    // (null for a name made by code): until then the tree is destroyed without
    // a walk over every node.
    bool *treeChanged = nullptr;
    // Whether every key of tagMap begins with a byte that begins a built-in
    // placeholder too ('~', '$', '%', '{'), as the content loaders' maps do:
    // a value without such a byte then holds no key either, and is not looked
    // through for each of them.
    bool tagsNeedPlaceholderByte = false;
    // Names of other trees or made by code, given to attributes of this
    // tree by assignment: such an attribute lives in the tree's arena and
    // is released with it, its name goes with the tree's own names.
    mutable std::vector<std::unique_ptr<XmlName>> adopted{};
    // On an adopted name: the tree's own name that holds it.
    const XmlName *keeper = nullptr;
    // The table of the tree whose own name this is (null for the others):
    // children and attributes that code adds to a node of that tree take
    // their names from it and their room from the tree's arena, as the
    // reader's do, instead of a name and an allocation each.
    XmlNameTable *table = nullptr;
};

// Marks the tree of a loaded node or attribute of that name as changed.
inline void noteTreeChanged(const XmlName &name) {
    if (name.treeChanged != nullptr) {
        *name.treeChanged = true;
    }
}

// Nodes and attributes keep flags in the low bits of their name's address.
static_assert(alignof(XmlName) >= 8, "an XmlName leaves three low address bits free");

}}  // namespace Shared::Xml

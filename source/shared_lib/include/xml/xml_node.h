#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml_attribute.h"

namespace Shared { namespace Xml {

// One element: a name, the character data of a leaf element, and owned children
// and attributes in document order. Several children or attributes may share a
// name. Pointers handed out by the lookups stay valid until the node that owns
// them is deleted; adding children or attributes never moves existing ones.
// Each child knows the element that encloses it, so that content XML can take
// an optional child from an enclosing element.
class XmlNode {
public:
    explicit XmlNode(std::string name);
    ~XmlNode();
    XmlNode(const XmlNode &) = delete;
    XmlNode &operator=(const XmlNode &) = delete;

    const std::string &getName() const { return nameOf().text; }
    // The element that encloses this one; null for a root.
    const XmlNode *getParent() const { return parent; }
    const std::string &getText() const;
    void setText(std::string newText);
    std::size_t getChildCount() const { return childCount; }
    std::size_t getAttributeCount() const;

    // Room for exactly this many children and attributes, so that a node read
    // from a file holds no more than it needs.
    void reserve(std::size_t childCount, std::size_t attributeCount);

    XmlNode *addChild(std::string childName, std::string childText = std::string());
    XmlAttribute *addAttribute(const std::string &attributeName, const std::string &value,
                               const PathTagMap &tagMap = PathTagMap());
    XmlAttribute *addAttribute(std::string attributeName, std::string value,
                               std::shared_ptr<const PathTagMap> sharedTagMap);

    // The first attribute of that name. Without one: raises talvor_runtime_error
    // when mustExist, else gives null.
    XmlAttribute *getAttribute(std::string_view attributeName, bool mustExist = true) const;
    bool hasAttribute(std::string_view attributeName) const;
    XmlAttribute *getAttributeAt(unsigned int index) const;

    // The index-th child (from 0) of that name; raises talvor_runtime_error with
    // the tree of this node when there is none.
    XmlNode *getChild(std::string_view childName, unsigned int index = 0) const;
    // The index-th child named by the first name of names that has one.
    XmlNode *getChildWithAliases(const std::vector<std::string> &names, unsigned int index = 0) const;
    XmlNode *getChildAt(unsigned int index) const;
    // Every child of that name, in order; the nodes stay owned by this node.
    std::vector<XmlNode *> getChildList(std::string_view childName) const;

    bool hasChild(std::string_view childName) const;
    // Whether this element or one that encloses it has a direct child of that
    // name: content XML takes an optional child an element lacks from there.
    bool hasChildInChain(std::string_view childName) const { return findChildInChain(childName) != nullptr; }
    // The first direct child of that name of the nearest element, from this one
    // outwards, that has one; null when none has.
    XmlNode *findChildInChain(std::string_view childName) const;
    bool hasChildAtIndex(std::string_view childName, unsigned int index) const;
    bool hasChildWithAliases(const std::vector<std::string> &names) const;

    // Deletes every child of that name; returns how many went.
    int removeChildren(std::string_view childName);

    // "name (child child ) " for error messages: each child's own tree text
    // followed by a blank, inside parentheses.
    std::string getTreeString() const;

    // Whether the elements from this node down to its deepest descendant span
    // more than levels levels (a leaf spans one). Looks no deeper than that.
    bool isDeeperThan(std::size_t levels) const;

private:
    friend class XmlReader;
    friend class XmlDocument;
    friend class XmlWriter;

    // Flags kept in the low bits of nameBits (an XmlName is 8-byte aligned),
    // so that the many nodes of a large tree stay small. A node that does not
    // own its name lives in the arena of a document, shares the document's name
    // and is destroyed in place; one that owns its name came from new.
    static const std::uintptr_t ownsName = 1;
    static const std::uintptr_t childArrayInArena = 2;
    // The text string itself sits in the arena (a loaded leaf): destroyed in
    // place, never deleted.
    static const std::uintptr_t textInArena = 4;
    static const std::uintptr_t flagBits = 7;

    // A node in a document's arena, with the document's name; the reader or
    // the code that adds it gives it its children and attributes.
    XmlNode(const XmlName &sharedName, const XmlNode *parent)
        : nameBits(reinterpret_cast<std::uintptr_t>(&sharedName)), parent(parent) {}

    // Deletes a node made with new, destroys one of an arena in place.
    static void release(XmlNode *node);
    const XmlName &nameOf() const { return *reinterpret_cast<const XmlName *>(nameBits & ~flagBits); }
    void growChildArray(std::size_t capacity);
    void appendAttribute(XmlAttribute *attribute);
    // Whether attributes without a map of their own that code adds here
    // take their name and room from the tree (see XmlName::table).
    bool addsTreeAttributes() const;
    XmlAttribute *addTreeAttribute(const std::string &attributeName, const std::string &value);
    XmlNode *appendChild(XmlNode *child);
    static void releaseAttribute(XmlAttribute *attribute);

    // The index-th child of that name, or null; n counts up to the match.
    XmlNode *findChild(std::string_view childName, unsigned int index) const;
    // The same for a node of a tree, whose children all bear names of the
    // tree's table: one name, one text, so the names' addresses are compared.
    XmlNode *findChildNamed(const XmlName &childName, unsigned int index) const;
    std::string missingChildText(std::string_view childName, unsigned int index) const;
    std::string indexBeyondChildrenText(std::string_view childName, unsigned int index) const;
    void appendTreeString(std::string &out) const;

    std::uintptr_t nameBits;
    const XmlNode *parent = nullptr;
    // Null while the text is empty.
    std::string *text = nullptr;
    XmlNode **children = nullptr;
    uint32_t childCount = 0;
    uint32_t childCapacity = 0;
    // A singly linked list in document order: elements have few attributes.
    XmlAttribute *firstAttribute = nullptr;
};

}}  // namespace Shared::Xml

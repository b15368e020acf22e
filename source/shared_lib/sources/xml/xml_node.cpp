/*
 * Builds, searches, edits and frees the elements of an XML tree whose parts may live on the heap
 * or in the tree's arena. Flag bits packed into nameBits beside the name pointer record where the
 * child array and the text live and whether the node owns its name, and freeing follows those
 * bits. Lookups take one of two paths: a node whose name came from a name table compares name
 * addresses, a standalone node compares text. Every edit calls noteTreeChanged before it touches
 * the node.
 */
#include "xml/xml_node.h"

#include <algorithm>
#include <utility>

#include "util/talvor_runtime_error.h"
#include "xml/xml_name_table.h"

namespace Shared { namespace Xml {

using Shared::Platform::talvor_runtime_error;

namespace {

std::string quoted(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    result += text;
    result += '"';
    return result;
}

}  // namespace

// Makes a standalone node. Its name never passes through XmlNameTable::intern, so it has no table,
// and ownsName makes this node responsible for deleting it. The flag fits in the pointer's low
// bits, which alignment leaves zero.
XmlNode::XmlNode(std::string name)
    : nameBits(reinterpret_cast<std::uintptr_t>(new XmlName{std::move(name), nullptr}) | ownsName) {}

XmlNode::~XmlNode() {
    // Each child's destructor releases its own children in turn, so the call depth follows the
    // depth of the tree.
    for (uint32_t i = 0; i < childCount; ++i) {
        release(children[i]);
    }
    if ((nameBits & childArrayInArena) == 0) {
        delete[] children;
    }
    for (XmlAttribute *attribute = firstAttribute; attribute != nullptr;) {
        // Read before the release, which ends the attribute's life.
        XmlAttribute *next = attribute->next;
        releaseAttribute(attribute);
        attribute = next;
    }
    // A string in the arena still needs its destructor, because a long text keeps its characters
    // in a heap block. Only the string object's own room is left to the arena.
    if ((nameBits & textInArena) != 0) {
        text->~basic_string();
    } else {
        delete text;
    }
    // An interned name is shared by other nodes and is destroyed by its table.
    if ((nameBits & ownsName) != 0) {
        delete &nameOf();
    }
}

// ownsName also tells where the node itself lives: addChild uses plain new for nodes that own
// their name and arena memory for those with an interned one. Using delete on the latter would
// hand arena memory to the heap.
void XmlNode::release(XmlNode *node) {
    if ((node->nameBits & ownsName) != 0) {
        delete node;
    } else {
        node->~XmlNode();
    }
}

void XmlNode::releaseAttribute(XmlAttribute *attribute) {
    if (attribute->ownsItsName()) {
        delete attribute;
    } else {
        attribute->~XmlAttribute();
    }
}

const std::string &XmlNode::getText() const {
    // One shared empty string lets a node without text return a reference without allocating.
    static const std::string noText;
    return text != nullptr ? *text : noText;
}

void XmlNode::setText(std::string newText) {
    noteTreeChanged(nameOf());
    // Overwriting in place, even with an empty text, keeps the string object where it was, so
    // textInArena stays true to it. A string made below is on the heap and leaves that bit unset.
    if (text != nullptr) {
        *text = std::move(newText);
    } else if (!newText.empty()) {
        text = new std::string(std::move(newText));
    }
}

std::size_t XmlNode::getAttributeCount() const {
    std::size_t count = 0;
    for (const XmlAttribute *attribute = firstAttribute; attribute != nullptr; attribute = attribute->next) {
        ++count;
    }
    return count;
}

// Moves the child pointers to a larger heap array. The capacity must be at least childCount, or
// the copy would run past the new array.
void XmlNode::growChildArray(std::size_t capacity) {
    if (capacity > UINT32_MAX) {
        throw talvor_runtime_error(quoted(getName()) + " node cannot hold " + std::to_string(capacity) + " children");
    }
    noteTreeChanged(nameOf());
    XmlNode **grown = new XmlNode *[capacity];
    std::copy(children, children + childCount, grown);
    // The bit describes the old array, so it is tested before it is cleared; the other order would
    // call delete[] on arena memory.
    if ((nameBits & childArrayInArena) == 0) {
        delete[] children;
    }
    nameBits &= ~childArrayInArena;
    children = grown;
    childCapacity = static_cast<uint32_t>(capacity);
}

void XmlNode::reserve(std::size_t childCount, std::size_t attributeCount) {
    // Attributes are linked one by one: nothing to reserve for them.
    (void)attributeCount;
    // Here childCount is the parameter, which hides the field. A request within the present
    // capacity changes nothing.
    if (childCount > childCapacity) {
        growChildArray(childCount);
    }
}

// Takes ownership of the child even when it throws. The child's parent pointer must be set by the
// caller.
XmlNode *XmlNode::appendChild(XmlNode *child) {
    noteTreeChanged(nameOf());
    if (childCount == childCapacity) {
        try {
            // Capacity goes 0, 4, 8, 16; an element read with exactly 5 children goes from 5 to
            // 10. The product is computed as size_t so that, where that is 64 bits wide, doubling
            // 2^31 reaches the limit check in growChildArray instead of wrapping to 0.
            growChildArray(childCapacity < 4 ? 4 : std::size_t(childCapacity) * 2);
        } catch (...) {
            // The child is not in the array yet, so the destructor of this node would not free it.
            release(child);
            throw;
        }
    }
    children[childCount++] = child;
    return child;
}

XmlNode *XmlNode::addChild(std::string childName, std::string childText) {
    XmlNode *child = nullptr;
    if (XmlNameTable *table = nameOf().table) {
        // Interning gives the child the tree's one XmlName for this text, which findChildNamed
        // relies on.
        child = new (table->getArena().allocate(sizeof(XmlNode))) XmlNode(table->intern(childName), this);
    } else {
        child = new XmlNode(std::move(childName));
        child->parent = this;
    }
    // Appended before its text is set: if setText throws, the child already belongs to this node.
    appendChild(child);
    child->setText(std::move(childText));
    return child;
}

void XmlNode::appendAttribute(XmlAttribute *attribute) {
    noteTreeChanged(nameOf());
    // link addresses the pointer to be filled, either firstAttribute or the last attribute's next,
    // so an empty list needs no special case. Appending at the end keeps the attributes in order.
    XmlAttribute **link = &firstAttribute;
    while (*link != nullptr) {
        link = &(*link)->next;
    }
    *link = attribute;
}

// Call only when addsTreeAttributes() is true, since the table is dereferenced unchecked. The
// final true says that the value may hold a placeholder.
XmlAttribute *XmlNode::addTreeAttribute(const std::string &attributeName, const std::string &value) {
    XmlNameTable &table = *nameOf().table;
    // Expanded as an attribute with no map of its own: the tree's map is
    // empty, or the attribute would have had to take it.
    XmlAttribute *attribute = new (table.getArena().allocate(sizeof(XmlAttribute)))
        XmlAttribute(table.intern(attributeName), value, true);
    appendAttribute(attribute);
    return attribute;
}

bool XmlNode::addsTreeAttributes() const {
    const XmlNameTable *table = nameOf().table;
    return table != nullptr && table->getTagMap() == nullptr;
}

XmlAttribute *XmlNode::addAttribute(const std::string &attributeName, const std::string &value,
                                    const PathTagMap &tagMap) {
    if (tagMap.empty() && addsTreeAttributes()) {
        return addTreeAttribute(attributeName, value);
    }
    // A map with entries must stay with the attribute, so it is made on the heap with its own copy
    // of the name.
    XmlAttribute *attribute = new XmlAttribute(attributeName, value, tagMap);
    appendAttribute(attribute);
    return attribute;
}

XmlAttribute *XmlNode::addAttribute(std::string attributeName, std::string value,
                                    std::shared_ptr<const PathTagMap> sharedTagMap) {
    if ((sharedTagMap == nullptr || sharedTagMap->empty()) && addsTreeAttributes()) {
        return addTreeAttribute(attributeName, value);
    }
    XmlAttribute *attribute = new XmlAttribute(std::move(attributeName), std::move(value), std::move(sharedTagMap));
    appendAttribute(attribute);
    return attribute;
}

// With duplicate names the first attribute wins. mustExist chooses between an exception and null
// for a missing one.
XmlAttribute *XmlNode::getAttribute(std::string_view attributeName, bool mustExist) const {
    for (XmlAttribute *attribute = firstAttribute; attribute != nullptr; attribute = attribute->next) {
        if (XmlNameTable::sameText(attribute->getName(), attributeName)) {
            return attribute;
        }
    }
    if (mustExist) {
        throw talvor_runtime_error(quoted(getName()) + " node doesn't have a attribute named " + quoted(attributeName),
                                   true);
    }
    return nullptr;
}

bool XmlNode::hasAttribute(std::string_view attributeName) const {
    return getAttribute(attributeName, false) != nullptr;
}

XmlAttribute *XmlNode::getAttributeAt(unsigned int index) const {
    XmlAttribute *attribute = firstAttribute;
    for (unsigned int i = 0; attribute != nullptr && i < index; ++i) {
        attribute = attribute->next;
    }
    if (attribute == nullptr) {
        throw talvor_runtime_error(getName() + " node doesn't have " + std::to_string(index) + " attributes", true);
    }
    return attribute;
}

XmlNode *XmlNode::findChild(std::string_view childName, unsigned int index) const {
    if (const XmlNameTable *table = nameOf().table) {
        // A name unknown to the table is borne by no element of the tree, so the children need not
        // be looked at.
        const XmlName *wanted = table->find(childName);
        return wanted == nullptr ? nullptr : findChildNamed(*wanted, index);
    }
    unsigned int seen = 0;
    for (uint32_t i = 0; i < childCount; ++i) {
        if (XmlNameTable::sameText(children[i]->getName(), childName)) {
            // index counts only the children with this name: among a, b, a, index 1 of "a" is the
            // third child.
            if (seen == index) {
                return children[i];
            }
            ++seen;
        }
    }
    return nullptr;
}

XmlNode *XmlNode::findChildNamed(const XmlName &childName, unsigned int index) const {
    unsigned int seen = 0;
    for (uint32_t i = 0; i < childCount; ++i) {
        // A table holds one XmlName per distinct text, so equal addresses mean equal names. This
        // holds only for a childName from this tree's own table.
        if (&children[i]->nameOf() == &childName) {
            if (seen == index) {
                return children[i];
            }
            ++seen;
        }
    }
    return nullptr;
}

std::string XmlNode::missingChildText(std::string_view childName, unsigned int index) const {
    // The message counts from one. Adding 1ull widens the sum, so the largest index does not wrap
    // to 0.
    return "Node " + quoted(getName()) + " doesn't have " + std::to_string(index + 1ull) + " children named  " +
           quoted(childName) + "\n\nTree: " + getTreeString();
}

std::string XmlNode::indexBeyondChildrenText(std::string_view childName, unsigned int index) const {
    return quoted(getName()) + " node doesn't have " + std::to_string(index + 1ull) + " children named " +
           quoted(childName) + "\n\nTree: " + getTreeString();
}

XmlNode *XmlNode::getChild(std::string_view childName, unsigned int index) const {
    // No name can have more matches than there are children, so such an index fails without a
    // search.
    if (index >= childCount) {
        throw talvor_runtime_error(indexBeyondChildrenText(childName, index), true);
    }
    XmlNode *child = findChild(childName, index);
    if (child == nullptr) {
        throw talvor_runtime_error(missingChildText(childName, index), true);
    }
    return child;
}

// Aliases are tried in order and index applies to each one separately: one "a" and one "b" do not
// satisfy index 1. An empty list skips the loop and reaches the throw at the end.
XmlNode *XmlNode::getChildWithAliases(const std::vector<std::string> &names, unsigned int index) const {
    for (const std::string &alias : names) {
        if (index >= childCount) {
            throw talvor_runtime_error(indexBeyondChildrenText(alias, index), true);
        }
        if (XmlNode *child = findChild(alias, index)) {
            return child;
        }
    }
    throw talvor_runtime_error(missingChildText(names.empty() ? std::string("???") : names.front(), index), true);
}

XmlNode *XmlNode::getChildAt(unsigned int index) const {
    if (index >= childCount) {
        throw talvor_runtime_error(quoted(getName()) + " node doesn't have " + std::to_string(index + 1ull) +
                                       " children",
                                   true);
    }
    return children[index];
}

std::vector<XmlNode *> XmlNode::getChildList(std::string_view childName) const {
    std::vector<XmlNode *> list;
    for (uint32_t i = 0; i < childCount; ++i) {
        if (XmlNameTable::sameText(children[i]->getName(), childName)) {
            list.push_back(children[i]);
        }
    }
    return list;
}

bool XmlNode::hasChild(std::string_view childName) const { return findChild(childName, 0) != nullptr; }

XmlNode *XmlNode::findChildInChain(std::string_view childName) const {
    // The enclosing elements belong to the same tree: its name table tells
    // at once whether any element bears the name (content asks mostly for
    // optional children that no element has), and names the children by
    // their one shared name.
    if (const XmlNameTable *table = nameOf().table) {
        const XmlName *wanted = table->find(childName);
        // Walks outwards from this node to the root, so the nearest enclosing element that has
        // such a child wins. A null wanted ends the loop before its first step.
        for (const XmlNode *node = this; wanted != nullptr && node != nullptr; node = node->parent) {
            if (XmlNode *child = node->findChildNamed(*wanted, 0)) {
                return child;
            }
        }
        return nullptr;
    }
    for (const XmlNode *node = this; node != nullptr; node = node->parent) {
        if (XmlNode *child = node->findChild(childName, 0)) {
            return child;
        }
    }
    return nullptr;
}

bool XmlNode::hasChildAtIndex(std::string_view childName, unsigned int index) const {
    return findChild(childName, index) != nullptr;
}

bool XmlNode::hasChildWithAliases(const std::vector<std::string> &names) const {
    return std::any_of(names.begin(), names.end(), [this](const std::string &alias) { return hasChild(alias); });
}

int XmlNode::removeChildren(std::string_view childName) {
    noteTreeChanged(nameOf());
    uint32_t kept = 0;
    for (uint32_t i = 0; i < childCount; ++i) {
        if (XmlNameTable::sameText(children[i]->getName(), childName)) {
            release(children[i]);
        } else {
            // Closes the gaps in place. kept never exceeds i, so no unread pointer is overwritten:
            // removing "a" from a, b, a leaves b with kept at 1 and returns 2.
            children[kept++] = children[i];
        }
    }
    const int removed = static_cast<int>(childCount - kept);
    childCount = kept;
    return removed;
}

std::string XmlNode::getTreeString() const {
    std::string out;
    appendTreeString(out);
    return out;
}

// Appends to one shared string through the recursion. A root with leaves a and b gives "root (a b
// ) ", trailing space included.
void XmlNode::appendTreeString(std::string &out) const {
    out += getName();
    if (childCount == 0) {
        return;
    }
    out += " (";
    for (uint32_t i = 0; i < childCount; ++i) {
        children[i]->appendTreeString(out);
        out += ' ';
    }
    out += ") ";
}

bool XmlNode::isDeeperThan(std::size_t levels) const {
    // The node itself counts as one level, so a leaf is deeper than 0 but not than 1. The
    // recursion stops after the given number of levels, however deep the tree is.
    if (levels == 0) {
        return true;
    }
    return std::any_of(children, children + childCount,
                       [levels](const XmlNode *child) { return child->isDeeperThan(levels - 1); });
}

}}  // namespace Shared::Xml

#include "xml/xml_node.h"

#include <algorithm>
#include <utility>

#include <rapidxml/rapidxml.hpp>

#include "util/talvor_runtime_error.h"

namespace Shared { namespace Xml {

using Shared::Platform::talvor_runtime_error;

namespace {

std::string quoted(const std::string &text) { return "\"" + text + "\""; }

// A copy of the text in the document's pool, so that the document owns every
// string it prints.
char *poolCopy(rapidxml::xml_document<char> *document, const std::string &text) {
    return document->allocate_string(text.c_str(), text.size() + 1);
}

}  // namespace

XmlNode::XmlNode(std::string name) : name(std::move(name)) {}

void XmlNode::reserve(std::size_t childCount, std::size_t attributeCount) {
    children.reserve(childCount);
    attributes.reserve(attributeCount);
}

XmlNode *XmlNode::addChild(std::string childName, std::string childText) {
    children.push_back(std::make_unique<XmlNode>(std::move(childName)));
    XmlNode *child = children.back().get();
    child->text = std::move(childText);
    child->parent = this;
    return child;
}

XmlAttribute *XmlNode::addAttribute(const std::string &attributeName, const std::string &value,
                                    const PathTagMap &tagMap) {
    attributes.push_back(std::make_unique<XmlAttribute>(attributeName, value, tagMap));
    return attributes.back().get();
}

XmlAttribute *XmlNode::addAttribute(std::string attributeName, std::string value,
                                    std::shared_ptr<const PathTagMap> sharedTagMap) {
    attributes.push_back(
        std::make_unique<XmlAttribute>(std::move(attributeName), std::move(value), std::move(sharedTagMap)));
    return attributes.back().get();
}

XmlAttribute *XmlNode::getAttribute(const std::string &attributeName, bool mustExist) const {
    for (const auto &attribute : attributes) {
        if (attribute->getName() == attributeName) {
            return attribute.get();
        }
    }
    if (mustExist) {
        throw talvor_runtime_error(quoted(name) + " node doesn't have a attribute named " + quoted(attributeName), true);
    }
    return nullptr;
}

bool XmlNode::hasAttribute(const std::string &attributeName) const {
    return getAttribute(attributeName, false) != nullptr;
}

XmlAttribute *XmlNode::getAttributeAt(unsigned int index) const {
    if (index >= attributes.size()) {
        throw talvor_runtime_error(name + " node doesn't have " + std::to_string(index) + " attributes", true);
    }
    return attributes[index].get();
}

XmlNode *XmlNode::findChild(const std::string &childName, unsigned int index) const {
    unsigned int seen = 0;
    for (const auto &child : children) {
        if (child->name == childName) {
            if (seen == index) {
                return child.get();
            }
            ++seen;
        }
    }
    return nullptr;
}

std::string XmlNode::missingChildText(const std::string &childName, unsigned int index) const {
    return "Node " + quoted(name) + " doesn't have " + std::to_string(index + 1ull) + " children named  " +
           quoted(childName) + "\n\nTree: " + getTreeString();
}

std::string XmlNode::indexBeyondChildrenText(const std::string &childName, unsigned int index) const {
    return quoted(name) + " node doesn't have " + std::to_string(index + 1ull) + " children named " +
           quoted(childName) + "\n\nTree: " + getTreeString();
}

XmlNode *XmlNode::getChild(const std::string &childName, unsigned int index) const {
    if (index >= children.size()) {
        throw talvor_runtime_error(indexBeyondChildrenText(childName, index), true);
    }
    XmlNode *child = findChild(childName, index);
    if (child == nullptr) {
        throw talvor_runtime_error(missingChildText(childName, index), true);
    }
    return child;
}

XmlNode *XmlNode::getChildWithAliases(const std::vector<std::string> &names, unsigned int index) const {
    for (const std::string &alias : names) {
        if (index >= children.size()) {
            throw talvor_runtime_error(indexBeyondChildrenText(alias, index), true);
        }
        if (XmlNode *child = findChild(alias, index)) {
            return child;
        }
    }
    throw talvor_runtime_error(missingChildText(names.empty() ? std::string("???") : names.front(), index), true);
}

XmlNode *XmlNode::getChildAt(unsigned int index) const {
    if (index >= children.size()) {
        throw talvor_runtime_error(quoted(name) + " node doesn't have " + std::to_string(index + 1ull) + " children",
                                   true);
    }
    return children[index].get();
}

std::vector<XmlNode *> XmlNode::getChildList(const std::string &childName) const {
    std::vector<XmlNode *> list;
    for (const auto &child : children) {
        if (child->name == childName) {
            list.push_back(child.get());
        }
    }
    return list;
}

bool XmlNode::hasChild(const std::string &childName) const { return findChild(childName, 0) != nullptr; }

XmlNode *XmlNode::findChildInChain(const std::string &childName) const {
    for (const XmlNode *node = this; node != nullptr; node = node->parent) {
        if (XmlNode *child = node->findChild(childName, 0)) {
            return child;
        }
    }
    return nullptr;
}

bool XmlNode::hasChildAtIndex(const std::string &childName, unsigned int index) const {
    return findChild(childName, index) != nullptr;
}

bool XmlNode::hasChildWithAliases(const std::vector<std::string> &names) const {
    return std::any_of(names.begin(), names.end(), [this](const std::string &alias) { return hasChild(alias); });
}

int XmlNode::removeChildren(const std::string &childName) {
    const auto kept = std::remove_if(children.begin(), children.end(),
                                     [&childName](const std::unique_ptr<XmlNode> &child) {
                                         return child->name == childName;
                                     });
    const int removed = static_cast<int>(children.end() - kept);
    children.erase(kept, children.end());
    return removed;
}

std::string XmlNode::getTreeString() const {
    std::string out;
    appendTreeString(out);
    return out;
}

void XmlNode::appendTreeString(std::string &out) const {
    out += name;
    if (children.empty()) {
        return;
    }
    out += " (";
    for (const auto &child : children) {
        child->appendTreeString(out);
        out += ' ';
    }
    out += ") ";
}

rapidxml::xml_node<char> *XmlNode::buildRapidXmlNode(rapidxml::xml_document<char> *document) const {
    rapidxml::xml_node<char> *element =
        document->allocate_node(rapidxml::node_element, poolCopy(document, name), nullptr, name.size());
    for (const auto &attribute : attributes) {
        const std::string value = attribute->getPrefixedValue();
        element->append_attribute(document->allocate_attribute(poolCopy(document, attribute->getName()),
                                                               poolCopy(document, value),
                                                               attribute->getName().size(), value.size()));
    }
    for (const auto &child : children) {
        element->append_node(child->buildRapidXmlNode(document));
    }
    return element;
}

bool XmlNode::isDeeperThan(std::size_t levels) const {
    if (levels == 0) {
        return true;
    }
    return std::any_of(children.begin(), children.end(),
                       [levels](const std::unique_ptr<XmlNode> &child) { return child->isDeeperThan(levels - 1); });
}

}}  // namespace Shared::Xml

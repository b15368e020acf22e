#pragma once

#include <string>

#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

namespace ZorvanTest {

// The whole node as text: name, attributes in order, then the children, so
// that two trees compare equal exactly when they hold the same items.
inline std::string xmlNodeText(const Shared::Xml::XmlNode *node) {
    std::string text = "<" + node->getName();
    for (unsigned int i = 0; i < node->getAttributeCount(); ++i) {
        text += " " + node->getAttributeAt(i)->getName() + "=\"" + node->getAttributeAt(i)->getValue() + "\"";
    }
    text += ">";
    for (unsigned int i = 0; i < node->getChildCount(); ++i) {
        text += xmlNodeText(node->getChildAt(i));
    }
    return text + "</" + node->getName() + ">";
}

}  // namespace ZorvanTest

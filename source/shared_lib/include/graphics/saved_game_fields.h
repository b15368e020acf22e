#pragma once

#include <string>

#include "graphics/vec.h"
#include "util/conversion.h"
#include "xml/xml_node.h"

namespace Shared { namespace Graphics {

// The attribute forms of the game effects' saved elements: floats with six
// decimals, integers in decimal, flags 0 or 1, vectors in their text form.
// The readers require the attribute (the XML layer raises a missing one).

inline void addFloatAttribute(Shared::Xml::XmlNode *node, const char *name, float value) {
    node->addAttribute(name, Shared::Util::formatFloat(value, 6));
}
inline void addIntAttribute(Shared::Xml::XmlNode *node, const char *name, int value) {
    node->addAttribute(name, std::to_string(value));
}
inline void addFlagAttribute(Shared::Xml::XmlNode *node, const char *name, bool value) {
    node->addAttribute(name, Shared::Util::boolToText(value));
}
inline void addVectorAttribute(Shared::Xml::XmlNode *node, const char *name, const Vec3f &value) {
    node->addAttribute(name, value.getString());
}

inline float readFloatAttribute(const Shared::Xml::XmlNode *node, const char *name) {
    return node->getAttribute(name)->getFloatValue();
}
inline int readIntAttribute(const Shared::Xml::XmlNode *node, const char *name) {
    return node->getAttribute(name)->getIntValue();
}
inline bool readFlagAttribute(const Shared::Xml::XmlNode *node, const char *name) {
    return readIntAttribute(node, name) != 0;
}
inline Vec3f readVectorAttribute(const Shared::Xml::XmlNode *node, const char *name) {
    return Vec3f::strToVec3(node->getAttribute(name)->getValue());
}

}}  // namespace Shared::Graphics

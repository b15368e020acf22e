#pragma once

#include <cstdint>
#include <string>

#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

// A particle element as the particle readers see it. Content that names a
// particle file may write elements of its own inside the naming element: those
// replace the file's elements of the same name, each as a whole (attributes are
// never merged). The lookups therefore search the element first and then the
// file's root element.
class ParticleElement {
public:
    // fallback may be null: then only element is searched.
    explicit ParticleElement(const Shared::Xml::XmlNode *element, const Shared::Xml::XmlNode *fallback = nullptr);

    bool hasChild(const std::string &childName) const;
    // Raises the XML layer's missing-child error (of the file's root, where the
    // search ended) when neither element has one.
    const Shared::Xml::XmlNode *getChild(const std::string &childName) const;

    // The "value" attribute of a required child, as a bool, float or int.
    bool getBoolValue(const std::string &childName) const;
    float getFloatValue(const std::string &childName) const;
    int getIntValue(const std::string &childName) const;

private:
    const Shared::Xml::XmlNode *element;
    const Shared::Xml::XmlNode *fallback;
};

// The saved-game texts of numbers: floats with six decimals, ints and flags
// as decimal integers.
std::string savedFloat(float value);
std::string savedInt(int64_t value);

}}  // namespace Zorvan::Game

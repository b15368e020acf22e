/*
 * Looks up particle settings in an overriding element first and in the fallback second, then reads
 * the typed value; two free functions turn numbers into saved-game text.
 */
#include "graphics/particle_element.h"

#include "util/conversion.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlAttribute;
using Shared::Xml::XmlNode;

ParticleElement::ParticleElement(const XmlNode *element, const XmlNode *fallback)
    : element(element), fallback(fallback) {}

bool ParticleElement::hasChild(const std::string &childName) const {
    return element->hasChild(childName) || (fallback != nullptr && fallback->hasChild(childName));
}

const XmlNode *ParticleElement::getChild(const std::string &childName) const {
    // Without a fallback the element is asked even when it lacks the child, so that the XML layer
    // raises the error for it. If the element holds size and the fallback holds size and speed,
    // size comes from the element and speed from the fallback.
    if (fallback == nullptr || element->hasChild(childName)) {
        return element->getChild(childName);
    }
    return fallback->getChild(childName);
}

bool ParticleElement::getBoolValue(const std::string &childName) const {
    return getChild(childName)->getAttribute("value")->getBoolValue();
}

float ParticleElement::getFloatValue(const std::string &childName) const {
    return getChild(childName)->getAttribute("value")->getFloatValue();
}

int ParticleElement::getIntValue(const std::string &childName) const {
    return getChild(childName)->getAttribute("value")->getIntValue();
}

std::string savedFloat(float value) { return Shared::Util::formatFloat(value, 6); }

std::string savedInt(int64_t value) { return Shared::Util::formatInt64(value); }

}}  // namespace Zorvan::Game

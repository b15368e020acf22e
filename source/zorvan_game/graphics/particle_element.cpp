#include "graphics/particle_element.h"

#include "graphics/content_path.h"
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

namespace {

// Whether the path holds a ".." step (split at '/' and '\\').
bool hasParentStep(const std::string &path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string particleContentPath(const XmlAttribute &pathAttribute, const std::string &folder) {
    const std::string written = pathAttribute.getPortableValue();
    if (pathAttribute.getChangedByExpansion() || pathAttribute.getUsesCommonDataPath()) {
        if (hasParentStep(written)) {
            throw talvor_runtime_error("Refused content file name [" + written + "] given in [" + folder +
                                       "]: it may not leave the content folders");
        }
        return written;
    }
    // Raises for absolute names and ".." steps; gives the path below folder.
    return Shared::Graphics::resolveContentPath(folder, written);
}

std::string savedFloat(float value) { return Shared::Util::formatFloat(value, 6); }

std::string savedInt(int64_t value) { return Shared::Util::formatInt64(value); }

}}  // namespace Zorvan::Game

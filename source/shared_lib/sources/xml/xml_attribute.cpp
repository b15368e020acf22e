#include "xml/xml_attribute.h"

#include <cstring>
#include <utility>

#include "util/conversion.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Xml {

using Shared::Platform::talvor_runtime_error;

namespace {

// The content loaders replace these with the common data folder of the tech
// tree themselves; a value holding one is never a plain relative name.
const char *const commonDataPathTags[] = {"$COMMONDATAPATH", "%%COMMONDATAPATH%%"};

// Characters of names that mean the same file on every file system.
constexpr char portableCharacters[] = "abcdefghijklmnopqrstuvwxyz1234567890._-/";

const PathTagMap emptyTagMap;

// The position of the first character of value outside portableCharacters,
// npos when there is none. One table look-up a byte: every file name a tech
// tree gives is checked, where searching the set for each byte cost more than
// the rest of the check.
size_t firstNonPortable(const std::string &value) {
    struct PortableBytes {
        bool of[256];
        constexpr PortableBytes() : of() {
            for (const char *c = portableCharacters; *c != '\0'; ++c) {
                of[static_cast<unsigned char>(*c)] = true;
            }
        }
    };
    static constexpr PortableBytes portableBytes;
    for (size_t i = 0; i < value.size(); ++i) {
        if (!portableBytes.of[static_cast<unsigned char>(value[i])]) {
            return i;
        }
    }
    return std::string::npos;
}

// Whether the value holds a character that begins a path placeholder or a
// common data folder tag; without one, and without a map of its own, the value
// cannot change.
bool mayHoldPlaceholder(const std::string &value) {
    // One table look-up a byte: every attribute a save makes is looked through.
    struct PlaceholderBytes {
        bool of[256];
        constexpr PlaceholderBytes() : of() {
            of[static_cast<unsigned char>('~')] = true;
            of[static_cast<unsigned char>('$')] = true;
            of[static_cast<unsigned char>('%')] = true;
            of[static_cast<unsigned char>('{')] = true;
        }
    };
    static constexpr PlaceholderBytes placeholderBytes;
    for (const char c : value) {
        if (placeholderBytes.of[static_cast<unsigned char>(c)]) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<const PathTagMap> shareIfNotEmpty(const PathTagMap &tagMap) {
    return tagMap.empty() ? nullptr : std::make_shared<const PathTagMap>(tagMap);
}

std::uintptr_t ownedName(std::string name, std::shared_ptr<const PathTagMap> tagMap) {
    return reinterpret_cast<std::uintptr_t>(new XmlName{std::move(name), std::move(tagMap)});
}

// The name an attribute of a loaded tree (whose name is treeName) takes from
// source: source itself when it belongs to the same tree, else a copy that
// the tree's name keeps.
const XmlName &nameForTreeAttribute(const XmlName &treeName, const XmlName &source) {
    if (source.treeChanged != nullptr && source.treeChanged == treeName.treeChanged) {
        return source;
    }
    // Held by the tree's own name, never by an adopted one: names of
    // attributes assigned again and again do not nest.
    const XmlName &holder = treeName.keeper != nullptr ? *treeName.keeper : treeName;
    std::unique_ptr<XmlName> copy(new XmlName{source.text, source.tagMap});
    copy->treeChanged = treeName.treeChanged;
    copy->tagsNeedPlaceholderByte = source.tagsNeedPlaceholderByte;
    copy->keeper = &holder;
    holder.adopted.push_back(std::move(copy));
    return *holder.adopted.back();
}

}  // namespace

XmlAttribute::XmlAttribute(const std::string &name, const std::string &value, const PathTagMap &tagMap)
    : value(value), nameBits(ownedName(name, shareIfNotEmpty(tagMap)) | ownsName) {
    expandValue();
}

XmlAttribute::XmlAttribute(std::string name, std::string value, std::shared_ptr<const PathTagMap> sharedTagMap)
    : value(std::move(value)) {
    if (sharedTagMap != nullptr && sharedTagMap->empty()) {
        sharedTagMap.reset();
    }
    nameBits = ownedName(std::move(name), std::move(sharedTagMap)) | ownsName;
    expandValue();
}

XmlAttribute::XmlAttribute(const XmlAttribute &other)
    : value(other.value),
      nameBits(ownedName(other.nameOf().text, other.nameOf().tagMap) | ownsName | (other.nameBits & flagBits)) {}

XmlAttribute &XmlAttribute::operator=(const XmlAttribute &other) {
    if (this != &other) {
        noteTreeChanged(nameOf());
        const std::uintptr_t flags = other.nameBits & (changedByExpansion | usesCommonDataPath);
        if (ownsItsName()) {
            const std::uintptr_t copied = ownedName(other.nameOf().text, other.nameOf().tagMap) | ownsName | flags;
            delete &nameOf();
            nameBits = copied;
        } else {
            // An attribute of a loaded tree is released with the tree, never
            // deleted, so it may not own its name.
            nameBits = reinterpret_cast<std::uintptr_t>(&nameForTreeAttribute(nameOf(), other.nameOf())) | flags;
        }
        value = other.value;
    }
    return *this;
}

XmlAttribute::~XmlAttribute() {
    if (ownsItsName()) {
        delete &nameOf();
    }
}

void XmlAttribute::expandValue() {
    const PathTagMap *tagMap = getTagMap();
    // Nearly every value holds none of the characters that start a
    // placeholder, and the attribute has no map of its own or one whose keys
    // all start with such a character: nothing to look for.
    if ((tagMap == nullptr || nameOf().tagsNeedPlaceholderByte) && !mayHoldPlaceholder(value)) {
        return;
    }
    for (const char *tag : commonDataPathTags) {
        if (value.find(tag) != std::string::npos) {
            nameBits |= usesCommonDataPath;
        }
    }
    // Always the attribute's own map, never the built-in placeholders: with an
    // empty map nothing is replaced, but a value with a path placeholder still
    // gets its separators normalised.
    if (Shared::Util::Properties::expandPathTags(value, tagMap != nullptr ? tagMap : &emptyTagMap, false)) {
        nameBits |= changedByExpansion;
    }
}

std::size_t XmlAttribute::strippedLength(bool stripLeadingSlash) const {
    const bool leadingSlash = !value.empty() && (value[0] == '/' || value[0] == '\\');
    return stripLeadingSlash && leadingSlash ? 1 : 0;
}

std::string XmlAttribute::getPrefixedValue(const std::string &prefix, bool stripLeadingSlash) const {
    if (!isRelativeValue()) {
        return value;
    }
    const std::size_t skipped = strippedLength(stripLeadingSlash);
    // The loaders ask mostly for the value alone: a plain copy then.
    if (prefix.empty() && skipped == 0) {
        return value;
    }
    // Made in one piece: the loaders ask this of every name and number they read.
    std::string result;
    result.reserve(prefix.size() + value.size() - skipped);
    result += prefix;
    result.append(value, skipped, std::string::npos);
    return result;
}

void XmlAttribute::checkPortable() const {
    if (!isRelativeValue()) {
        return;
    }
    const size_t bad = firstNonPortable(value);
    if (bad != std::string::npos) {
        throw talvor_runtime_error("The string \"" + value + "\" contains a character that is not allowed: \"" +
                                       value[bad] +
                                       "\"\nFor portability reasons the only allowed characters in this "
                                       "field are: " +
                                       portableCharacters,
                                   true);
    }
}

std::string XmlAttribute::getPortableValue(const std::string &prefix, bool stripLeadingSlash) const {
    checkPortable();
    return getPrefixedValue(prefix, stripLeadingSlash);
}

std::string_view XmlAttribute::getPortableView(bool stripLeadingSlash) const {
    checkPortable();
    std::string_view view(value);
    if (isRelativeValue()) {
        view.remove_prefix(strippedLength(stripLeadingSlash));
    }
    return view;
}

bool XmlAttribute::getBoolValue() const {
    if (value == "true") {
        return true;
    }
    if (value == "false") {
        return false;
    }
    throw talvor_runtime_error("Not a valid bool value (true or false): " + getName() + ": " + value, true);
}

int XmlAttribute::getIntValue() const { return Shared::Util::parseInt(value); }

uint32_t XmlAttribute::getUintValue() const { return Shared::Util::parseUint(value); }

float XmlAttribute::getFloatValue() const { return Shared::Util::parseFloat(value); }

int XmlAttribute::getIntValueInRange(int min, int max) const {
    const int number = getIntValue();
    if (number < min || number > max) {
        throw talvor_runtime_error("Xml Attribute int out of range: " + getName() + ": " + value, true);
    }
    return number;
}

float XmlAttribute::getFloatValueInRange(float min, float max) const {
    const float number = getFloatValue();
    // Written so that any NaN (the number or a bound) fails the check: every
    // comparison with NaN is false.
    if (!(number >= min && number <= max)) {
        throw talvor_runtime_error("Xml attribute float out of range: " + getName() + ": " + value, true);
    }
    return number;
}

}}  // namespace Shared::Xml

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "xml/xml_name.h"

namespace Shared { namespace Xml {

class XmlNode;
class XmlReader;

// One name="value" pair of an element. The value is stored expanded: path
// placeholders are replaced with the attribute's own tag map when it is made,
// and the two flags remember whether that changed anything, so that the readers
// below can tell a file name relative to a definition's folder from one that a
// placeholder already made absolute.
class XmlAttribute {
public:
    // Copies tagMap (only when it is not empty) and expands value with it.
    XmlAttribute(const std::string &name, const std::string &value, const PathTagMap &tagMap);
    // The same, sharing one read-only map among every attribute of a document, so
    // that a large file does not hold a copy of the map per attribute. A null map
    // counts as empty.
    XmlAttribute(std::string name, std::string value, std::shared_ptr<const PathTagMap> sharedTagMap);
    // A copy owns its name (and shares the map), whatever the original shared.
    XmlAttribute(const XmlAttribute &other);
    XmlAttribute &operator=(const XmlAttribute &other);
    ~XmlAttribute();

    const std::string &getName() const { return nameOf().text; }
    // The stored value, as expanded when the attribute was made.
    const std::string &getValue() const { return value; }
    bool getChangedByExpansion() const { return (nameBits & changedByExpansion) != 0; }
    bool getUsesCommonDataPath() const { return (nameBits & usesCommonDataPath) != 0; }
    // The map the attribute was made with; null when that map was empty.
    const PathTagMap *getTagMap() const { return nameOf().tagMap.get(); }

    // A relative value made absolute: unless expansion changed the value or it
    // names the common data folder, one leading '/' or '\\' is dropped when
    // stripLeadingSlash is set and prefix is put in front. Otherwise the value
    // as stored.
    std::string getPrefixedValue(const std::string &prefix = "", bool stripLeadingSlash = false) const;
    // getPrefixedValue after checking that a relative value holds only
    // lower-case letters, digits and "._-/" (names that behave alike on every
    // file system); raises talvor_runtime_error naming the first other one.
    std::string getPortableValue(const std::string &prefix = "", bool stripLeadingSlash = false) const;
    // getPortableValue("", stripLeadingSlash) without a copy: a view of the
    // stored value, valid while the attribute is unchanged.
    std::string_view getPortableView(bool stripLeadingSlash = false) const;

    // Exactly "true" or "false"; anything else raises talvor_runtime_error.
    bool getBoolValue() const;
    // The C-locale number conversions; the whole value must be the number.
    int getIntValue() const;
    uint32_t getUintValue() const;
    float getFloatValue() const;
    // The same, raising talvor_runtime_error unless min <= value <= max.
    int getIntValueInRange(int min, int max) const;
    float getFloatValueInRange(float min, float max) const;

    // Replaces the value exactly as given (no expansion); the flags stay.
    void setValue(const std::string &newValue) {
        noteTreeChanged(nameOf());
        value = newValue;
    }

private:
    friend class XmlNode;
    friend class XmlReader;
    friend class XmlWriter;

    // Flags kept in the low bits of nameBits (an XmlName is 8-byte aligned),
    // so that the many attributes of a large tree stay small.
    static const std::uintptr_t ownsName = 1;
    static const std::uintptr_t changedByExpansion = 2;
    static const std::uintptr_t usesCommonDataPath = 4;
    static const std::uintptr_t flagBits = 7;

    // Shares a name that outlives the attribute (a document's) and expands
    // value with the name's map; the reader and XmlNode place such attributes
    // in the document's arena.
    // A value without a placeholder character (the reader saw it) is expanded
    // only by a map with a key that starts otherwise.
    // Made in place from the text, once per attribute of a file.
    XmlAttribute(const XmlName &sharedName, std::string_view text, bool mayHoldPlaceholder)
        : value(text), nameBits(reinterpret_cast<std::uintptr_t>(&sharedName)) {
        if (mayHoldPlaceholder || (sharedName.tagMap != nullptr && !sharedName.tagsNeedPlaceholderByte)) {
            expandValue();
        }
    }

    const XmlName &nameOf() const { return *reinterpret_cast<const XmlName *>(nameBits & ~flagBits); }
    bool ownsItsName() const { return (nameBits & ownsName) != 0; }
    void expandValue();
    bool isRelativeValue() const { return (nameBits & (changedByExpansion | usesCommonDataPath)) == 0; }
    // How many leading characters a relative value loses to stripLeadingSlash.
    std::size_t strippedLength(bool stripLeadingSlash) const;
    // Raises talvor_runtime_error unless a relative value is portable.
    void checkPortable() const;

    std::string value;
    std::uintptr_t nameBits;
    // The next attribute of the same element.
    XmlAttribute *next = nullptr;
};

}}  // namespace Shared::Xml

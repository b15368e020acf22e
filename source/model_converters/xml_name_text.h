#pragma once

#include <string>

namespace Shared { namespace Graphics {

// Names in a binary model are raw bytes, read as Latin-1. In the XML form they
// become attribute texts of an ASCII document: '&', '<', '>' and '"' as entity
// references, bytes from 0x7F and tab, line feed and carriage return as
// character references (attribute normalisation would turn the last three into
// blanks), and the other control bytes, which XML cannot carry, as '?'. So any
// model gives a well-formed document.
std::string xmlAttributeText(const std::string &name);

// The bytes of a name from the UTF-8 attribute value the XML parser gives:
// Latin-1 when every character is below 256 (the inverse of
// xmlAttributeText), else the UTF-8 bytes unchanged.
std::string modelNameFromXml(const std::string &value);

}}  // namespace Shared::Graphics

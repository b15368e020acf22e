#pragma once

#include <string>

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Shared { namespace Lua {

// A script's text as an attribute of a saved game. A script may hold any
// bytes in a text, and XML carries neither a zero byte nor the control
// characters other than tab and line ends nor bytes that are no UTF-8: such
// a text is written as the hex
// digits of its bytes, with the attribute name + "_encoding" set to "hex",
// and read back to the same bytes. Every other text goes in unchanged, as
// older saved games have it. The text is data: no path placeholder in it is
// expanded.
class LuaSavedText {
public:
    static void write(Shared::Xml::XmlNode *node, const std::string &name, const std::string &value);
    // Raises talvor_runtime_error for a missing attribute, an unknown
    // encoding or hex digits that do not make bytes.
    static std::string read(const Shared::Xml::XmlNode &node, const std::string &name);
    // Whether XML carries the text as it is.
    static bool isPlainText(const std::string &text);
};

}}  // namespace Shared::Lua

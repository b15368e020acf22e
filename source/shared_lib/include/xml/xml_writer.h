#pragma once

#include <cstddef>
#include <string>

#include "xml/xml_node.h"

namespace Shared { namespace Xml {

// The text of a saved tree, byte for byte as rapidxml's printer gives it for
// the same elements (saved files written before this writer must stay what a
// save writes now): the declaration, then one element per line indented with
// tabs, leaves self-closed, LF line ends and one more at the end, node texts
// left out. Attribute values are quoted with '"' unless they hold one, then
// with '\''; '<', '>', '&' and the quote in use are written as references.
//
// Written straight from the tree into one string, without a parse tree of the
// printer's beside it.
class XmlWriter {
public:
    static std::string write(const XmlNode &root);

private:
    XmlWriter() = default;

    // The length of the text when no value needs a reference (about that
    // of a saved game, which has few).
    static std::size_t textSizeWithoutReferences(const XmlNode &root);
    void writeDeclaration();
    // Iterative: the tree may be as deep as the loader takes.
    void writeTree(const XmlNode &root);
    void writeStartTag(const XmlNode &node, std::size_t depth);
    void writeAttributes(const XmlNode &node);
    void writeValue(const std::string &value, char quote);
    void writeIndent(std::size_t depth) { out.append(depth, '\t'); }

    std::string out;
};

}}  // namespace Shared::Xml

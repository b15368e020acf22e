#include "xml/xml_writer.h"

#include <utility>
#include <vector>

namespace Shared { namespace Xml {

namespace {

// The reference a byte of an attribute value is written as, or null. The
// quote that does not enclose the value is written as it is.
const char *referenceOf(char c, char quote) {
    switch (c) {
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '&':
            return "&amp;";
        case '"':
            return quote == '"' ? "&quot;" : nullptr;
        case '\'':
            return quote == '\'' ? "&apos;" : nullptr;
        default:
            return nullptr;
    }
}

}  // namespace

std::string XmlWriter::write(const XmlNode &root) {
    XmlWriter writer;
    writer.writeDeclaration();
    writer.writeTree(root);
    // The printer ends the document as it ends each of its lines.
    writer.out += '\n';
    return std::move(writer.out);
}

void XmlWriter::writeDeclaration() { out += "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"; }

void XmlWriter::writeTree(const XmlNode &root) {
    // The elements whose children are being written, with the next child's
    // index.
    std::vector<std::pair<const XmlNode *, uint32_t>> open;
    const XmlNode *node = &root;
    for (;;) {
        writeStartTag(*node, open.size());
        if (node->childCount == 0) {
            out += "/>\n";
        } else {
            out += ">\n";
            open.emplace_back(node, 0);
        }
        node = nullptr;
        while (!open.empty()) {
            auto &top = open.back();
            if (top.second < top.first->childCount) {
                node = top.first->children[top.second++];
                break;
            }
            const std::string &name = top.first->getName();
            open.pop_back();
            writeIndent(open.size());
            out += "</";
            out += name;
            out += ">\n";
        }
        if (node == nullptr) {
            return;
        }
    }
}

void XmlWriter::writeStartTag(const XmlNode &node, std::size_t depth) {
    writeIndent(depth);
    out += '<';
    out += node.getName();
    writeAttributes(node);
}

void XmlWriter::writeAttributes(const XmlNode &node) {
    for (const XmlAttribute *attribute = node.firstAttribute; attribute != nullptr; attribute = attribute->next) {
        const std::string &value = attribute->getValue();
        const char quote = value.find('"') == std::string::npos ? '"' : '\'';
        out += ' ';
        out += attribute->getName();
        out += '=';
        out += quote;
        writeValue(value, quote);
        out += quote;
    }
}

void XmlWriter::writeValue(const std::string &value, char quote) {
    const char *run = value.data();
    const char *const end = run + value.size();
    for (const char *at = run; at != end; ++at) {
        if (const char *reference = referenceOf(*at, quote)) {
            out.append(run, static_cast<std::size_t>(at - run));
            out += reference;
            run = at + 1;
        }
    }
    out.append(run, static_cast<std::size_t>(end - run));
}

}}  // namespace Shared::Xml

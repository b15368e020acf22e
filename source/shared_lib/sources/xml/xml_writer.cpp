#include "xml/xml_writer.h"

#include <utility>
#include <vector>

namespace Shared { namespace Xml {

namespace {

// The bytes that may need a reference, one flag each.
struct ReferencedBytes {
    bool of[256];

    constexpr ReferencedBytes() : of() {
        of[static_cast<unsigned char>('<')] = true;
        of[static_cast<unsigned char>('>')] = true;
        of[static_cast<unsigned char>('&')] = true;
        of[static_cast<unsigned char>('"')] = true;
        of[static_cast<unsigned char>('\'')] = true;
    }
};

constexpr ReferencedBytes referencedBytes;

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
    // A saved game is several megabytes: one allocation of about the right
    // size instead of a string that doubles and copies itself as it grows.
    writer.out.reserve(textSizeWithoutReferences(root));
    writer.writeDeclaration();
    writer.writeTree(root);
    // The printer ends the document as it ends each of its lines.
    writer.out += '\n';
    return std::move(writer.out);
}

std::size_t XmlWriter::textSizeWithoutReferences(const XmlNode &root) {
    std::size_t size = 64;
    std::vector<std::pair<const XmlNode *, std::size_t>> nodes{{&root, 0}};
    while (!nodes.empty()) {
        const XmlNode &node = *nodes.back().first;
        const std::size_t depth = nodes.back().second;
        nodes.pop_back();
        // Indent, "<name" and "/>\n"; with children ">\n" instead, and the
        // indent and "</name>\n".
        size += depth + node.getName().size() + 4;
        if (node.childCount != 0) {
            size += depth + node.getName().size() + 4;
        }
        for (const XmlAttribute *attribute = node.firstAttribute; attribute != nullptr; attribute = attribute->next) {
            size += attribute->getName().size() + attribute->getValue().size() + 4;
        }
        for (uint32_t i = 0; i < node.childCount; ++i) {
            nodes.emplace_back(node.children[i], depth + 1);
        }
    }
    return size;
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
        if (!referencedBytes.of[static_cast<unsigned char>(*at)]) {
            continue;
        }
        if (const char *reference = referenceOf(*at, quote)) {
            out.append(run, static_cast<std::size_t>(at - run));
            out += reference;
            run = at + 1;
        }
    }
    out.append(run, static_cast<std::size_t>(end - run));
}

}}  // namespace Shared::Xml

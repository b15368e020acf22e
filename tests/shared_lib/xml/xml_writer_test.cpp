#include "xml/xml_writer.h"

#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>

#include "temp_dir.h"
#include "xml/xml_tree.h"

using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;
using Shared::Xml::XmlWriter;
using ZorvanTest::TempDir;

namespace {

// rapidxml's own printer, which wrote every saved file before the writer:
// the tree copied into a rapidxml document through the node's public calls.
rapidxml::xml_node<char> *rapidCopy(rapidxml::xml_document<char> &document, const XmlNode &node) {
    const auto text = [&document](const std::string &value) {
        return document.allocate_string(value.c_str(), value.size() + 1);
    };
    rapidxml::xml_node<char> *element =
        document.allocate_node(rapidxml::node_element, text(node.getName()), nullptr, node.getName().size());
    for (unsigned int i = 0; i < node.getAttributeCount(); ++i) {
        const auto *attribute = node.getAttributeAt(i);
        element->append_attribute(document.allocate_attribute(text(attribute->getName()),
                                                              text(attribute->getValue()),
                                                              attribute->getName().size(),
                                                              attribute->getValue().size()));
    }
    for (unsigned int i = 0; i < node.getChildCount(); ++i) {
        element->append_node(rapidCopy(document, *node.getChildAt(i)));
    }
    return element;
}

std::string printedByRapidXml(const XmlNode &root) {
    // On the heap: the document is large, and the compiler takes its pool on
    // the stack for uninitialised.
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    rapidxml::xml_node<char> *declaration = document->allocate_node(rapidxml::node_declaration);
    declaration->append_attribute(document->allocate_attribute("version", "1.0"));
    declaration->append_attribute(document->allocate_attribute("encoding", "utf-8"));
    declaration->append_attribute(document->allocate_attribute("standalone", "no"));
    document->append_node(declaration);
    document->append_node(rapidCopy(*document, root));
    std::string text;
    rapidxml::print(std::back_inserter(text), *document, 0);
    return text;
}

// Values that take either quote, every reference, none, bytes above 0x7F and
// control bytes; the quote kept as it is in the other quotes.
const char *const values[] = {"",        "plain",          "\"",       "'",          "both \" and '",
                              "<&>",     "a&amp;b",        "\t\n\r x", "\xC3\xA9\xE2\x82\xAC", "'\"'\"<>&&",
                              " spaced ", "[1.5, -2.25]", "%%COMMONDATAPATH%%/x", "$HOME"};

// A tree of several shapes: leaves, elements with children only, attributes
// only, both, a text that is never written, and a chain deeper than a few
// levels.
void fill(XmlNode *root) {
    int next = 0;
    for (int unit = 0; unit < 6; ++unit) {
        XmlNode *node = root->addChild(unit % 2 == 0 ? "Unit" : "odd-name_2.x");
        for (int attribute = 0; attribute < unit; ++attribute) {
            node->addAttribute("a" + std::to_string(attribute), values[next++ % std::size(values)]);
        }
        if (unit == 3) {
            node->setText("never written");
        }
        XmlNode *chain = node;
        for (int depth = 0; depth < unit; ++depth) {
            chain = chain->addChild("level" + std::to_string(depth));
            chain->addAttribute("v", values[next++ % std::size(values)]);
        }
    }
    root->addChild("empty");
}

TEST(XmlWriterTest, WritesWhatRapidXmlsPrinterWrites) {
    XmlTree tree;
    tree.init("talvor-saved-game");
    EXPECT_EQ(XmlWriter::write(*tree.getRootNode()), printedByRapidXml(*tree.getRootNode()));
    tree.getRootNode()->addAttribute("version", "v1.0");
    fill(tree.getRootNode());
    EXPECT_EQ(XmlWriter::write(*tree.getRootNode()), printedByRapidXml(*tree.getRootNode()));

    // A loaded tree (its nodes in the reader's arena) writes the same again.
    TempDir folder;
    const std::string path = folder.file("saved.xml");
    tree.save(path);
    XmlTree loaded;
    loaded.load(path);
    EXPECT_EQ(XmlWriter::write(*loaded.getRootNode()), printedByRapidXml(*tree.getRootNode()));
}

}  // namespace

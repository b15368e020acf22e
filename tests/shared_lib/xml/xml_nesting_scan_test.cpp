#include "xml/xml_nesting_scan.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

using Shared::Xml::scanXmlNestingDepth;

namespace {

typedef rapidxml::xml_node<char> RapidNode;

std::size_t elementDepth(const RapidNode *node) {
    std::size_t deepest = 0;
    for (const RapidNode *child = node->first_node(); child != nullptr; child = child->next_sibling()) {
        if (child->type() == rapidxml::node_element) {
            deepest = std::max(deepest, 1 + elementDepth(child));
        }
    }
    return deepest;
}

// The depth of the parsed document, as the loader parses it.
std::size_t parsedDepth(const std::string &text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> document;
    document.parse<rapidxml::parse_no_data_nodes | rapidxml::parse_validate_closing_tags>(buffer.data());
    return elementDepth(&document);
}

// Constructs whose content looks like tags: the scan must skip exactly what the
// parser skips, or a file could hide its real nesting from the check.
TEST(XmlNestingScanTest, CountsAsTheParserNests) {
    const char *const documents[] = {
        "<a/>",
        "<a><b><c/></b><b/></a>",
        "<?xml version=\"1.0\"?><a><b/></a>",
        "<a x=\"/>\" y='</a>'><b z=\"<c>\"/></a>",
        "<a><![CDATA[</a><b><c><d>]]><b/></a>",
        "<a><!-- </a><b><c> --><b/></a>",
        "<!DOCTYPE a [<!ENTITY e \"<b><c>\"> <!ELEMENT a ANY>]><a><b/></a>",
        "<a><?pi <b><c> ?><b/></a>",
        "<a><!other <b> ><b/></a>",
        "<a  \n x = \"1\"\t><b\n/></a >",
        "<a>text<b>more &lt;c&gt;</b>tail</a>",
        "<a\"b><c'd/></a\"b>",
        // A quote may be part of an attribute name; it opens no value.
        "<a x\"=\"1\"><b y\"=\"/>\"><c/></b></a>",
        "<first><x/></first><second><x><y/></x></second>",
    };
    for (const char *document : documents) {
        EXPECT_EQ(scanXmlNestingDepth(document, 1000), parsedDepth(document)) << document;
    }
}

TEST(XmlNestingScanTest, StopsOnceTheLimitIsPassed) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) {
        deep += "<d x='1'>";
    }
    EXPECT_EQ(scanXmlNestingDepth(deep.c_str(), 256), 257u);
    EXPECT_EQ(scanXmlNestingDepth("<a><b><c/></b></a>", 2), 3u);
    EXPECT_EQ(scanXmlNestingDepth("<a><b><c/></b></a>", 3), 3u);
    EXPECT_EQ(scanXmlNestingDepth("", 3), 0u);
}

// Where the parser fails, the scan ends too: nothing behind that point is
// parsed, so nothing there may count.
TEST(XmlNestingScanTest, EndsWhereTheParserFails) {
    const char *const documents[] = {
        "<a x=1><b><c><d/></c></b></a>",
        "<a x=\"1\"<b><c><d/></c></b></a>",
        "<a><!-- never closed <b><c><d/></c></b></a>",
        "<a></a x><b><c><d/></c></b>",
        "</a><b><c><d/></c></b>",
        "<a>< b><c><d/></c></b></a>",
    };
    for (const char *document : documents) {
        EXPECT_LE(scanXmlNestingDepth(document, 1000), 1u) << document;
    }
}

}  // namespace

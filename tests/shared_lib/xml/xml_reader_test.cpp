#include "xml/xml_reader.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include "temp_dir.h"
#include "util/talvor_runtime_error.h"
#include "util/text_search.h"
#include "xml/xml_document.h"
#include "xml/xml_file_text.h"

// The reader against rapidxml on the same bytes, the way files were loaded
// before the reader existed: comments removed from the whole text, a
// byte-order mark skipped, a rapidxml parse, and the first element converted
// node by node. Both sides must give the same tree or the same error text,
// whatever the size of the reader's window (down to one byte, which cuts every
// construct at every place).
namespace {

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::PathTagMap;
using Shared::Xml::XmlDocument;
using Shared::Xml::XmlFileText;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlReader;

typedef rapidxml::xml_node<char> RapidNode;

const std::size_t depthLimit = 256;

// Everything a tree holds, as text.
void describe(const XmlNode &node, std::string &out) {
    out += "<" + node.getName();
    for (std::size_t i = 0; i < node.getAttributeCount(); ++i) {
        const auto *attribute = node.getAttributeAt(static_cast<unsigned int>(i));
        out += " " + attribute->getName() + "=[" + attribute->getValue() + "]";
        out += attribute->getChangedByExpansion() ? "c" : "";
        out += attribute->getUsesCommonDataPath() ? "d" : "";
    }
    out += " text=[" + node.getText() + "]>";
    for (std::size_t i = 0; i < node.getChildCount(); ++i) {
        describe(*node.getChildAt(static_cast<unsigned int>(i)), out);
    }
    out += "</>";
}

void convert(const RapidNode &element, XmlNode &node) {
    std::size_t childCount = 0;
    for (const RapidNode *child = element.first_node(); child != nullptr; child = child->next_sibling()) {
        if (child->type() == rapidxml::node_element) {
            ++childCount;
            convert(*child, *node.addChild(std::string(child->name(), child->name_size())));
        }
    }
    for (const auto *attribute = element.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute()) {
        node.addAttribute(std::string(attribute->name(), attribute->name_size()),
                          std::string(attribute->value(), attribute->value_size()), nullptr);
    }
    if (childCount == 0) {
        std::string text(element.value(), element.value_size());
        const PathTagMap noTags;
        Shared::Util::Properties::expandPathTags(text, &noTags, false);
        node.setText(std::move(text));
    }
}

// The tree text, or "error: " and the reason.
std::string readByRapidXml(const std::string &bytes) {
    std::vector<char> buffer(bytes.begin(), bytes.end());
    buffer.resize(buffer.size() + 100, '\0');
    if (std::strstr(buffer.data(), "<!--") != nullptr) {
        Shared::Util::replaceMarkedSpans(buffer, "<!--", "-->", "", true);
    }
    char *text = buffer.data();
    const unsigned char *start = reinterpret_cast<const unsigned char *>(text);
    if (start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF) {
        text += 3;
    }
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    try {
        document->parse<rapidxml::parse_no_data_nodes | rapidxml::parse_validate_closing_tags>(text);
    } catch (const rapidxml::parse_error &error) {
        return std::string("error: ") + error.what();
    }
    for (const RapidNode *top = document->first_node(); top != nullptr; top = top->next_sibling()) {
        if (top->type() == rapidxml::node_element) {
            XmlNode root(std::string(top->name(), top->name_size()));
            convert(*top, root);
            std::string out;
            describe(root, out);
            return out;
        }
    }
    return "error: XML structure seems to be corrupt!";
}

class XmlReaderTest : public ::testing::Test {
protected:
    std::string readByReader(const std::string &bytes, std::size_t windowBytes) {
        const std::string path = folder.write("case.xml", bytes);
        try {
            XmlFileText text(path, windowBytes);
            XmlDocument document{std::shared_ptr<const PathTagMap>()};
            {
                XmlReader reader(document, PathTagMap(), false, depthLimit);
                reader.read(text);
            }
            if (document.getRoot() == nullptr) {
                return "error: XML structure seems to be corrupt!";
            }
            std::string out;
            describe(*document.getRoot(), out);
            return out;
        } catch (const talvor_runtime_error &error) {
            return std::string("error: ") + error.what();
        }
    }

    // Compares both sides for several windows; returns the reference result.
    std::string expectSameAsRapidXml(const std::string &bytes, const std::string &label) {
        const std::string expected = readByRapidXml(bytes);
        for (const std::size_t window : {std::size_t(1), std::size_t(2), std::size_t(5), std::size_t(64 * 1024)}) {
            EXPECT_EQ(readByReader(bytes, window), expected) << label << " (window " << window << ")";
        }
        return expected;
    }

    ZorvanTest::TempDir folder;
};

// A literal with its zero bytes.
template <std::size_t size>
std::string withZeros(const char (&text)[size]) {
    return std::string(text, size - 1);
}

const std::string cases[] = {
    "<a/>",
    "\xEF\xBB\xBF<a b='1'/>",
    "\xEF\xBB\xBF\xEF\xBB\xBF<a/>",
    "<?xml version=\"1.0\"?>\n<r x=\"&lt;&gt;&amp;&apos;&quot;\" y='&#65;&#x42;&#1a;' z=\"&bogus; & &am\"/>",
    "<r a=\"&#x10FFFF;&#x110000;\"/>",
    "<r a=\"&#12\"/>",
    "<r a=\"&#233;&#x800;&#x10000;\">t&#1;u<b/>v</r>",
    "<r><l>  leaf text &amp; more  </l><m>\n\t</m><n>a<![CDATA[b]]>c</n><o><![CDATA[x]]></o></r>",
    "<r><l>first<?pi?>second</l></r>",
    "<r>x<!-- c -->y<s a=\"<!--v-->w\"/></r>",
    "<!-- head --><r/><!-- tail",
    "<r><!-- never closed </r>",
    "<r a=<!--x-->\"1\"/>",
    "<!--a--><!----><r>x<!-->y--><!--<!-- z -->w</r><!---->",
    "<r>!<!-!-->-<!--x-->></r><!--",
    "<!DOCTYPE r [<!ENTITY e \"[]\"> [nested]]>\n<r/>",
    "<!DOCTYPEr><r/>",
    "<!x><r/><!y>",
    "<r/><s><t></s>",
    "<r/><s a=1/>",
    "<r/>text",
    "<?xml?>",
    "   \n",
    "<r a = \"1\"\tb\n=\n'2'c='3'/>",
    "<r a></r>",
    "<r a=\"1/>",
    "<r></R>",
    "<r></r x>",
    "<r></r\n>",
    "<r/ >",
    "<>",
    "</r>",
    "<r><",
    "<r>text",
    "<r>text<",
    "<a<b>c</a<b>",
    withZeros("<r>\0<x/></r>"),
    withZeros("<r/>\0garbage"),
    withZeros("<r>\0<!-- c --></r>"),
    "<a><b><c><d/></c></b><e/></a>",
    // Kinds of elements whose names, attribute names and their order change
    // from one to the next, names that begin others, names shared by an
    // element and an attribute.
    "<r><u a='1' ab='2'/><u ab='3' a='4'/><u a='5' ab='6' abc='7'/><u abc='8'/><u a='9'b='0'/>"
    "<ab a='x'><a/><ab/><a a='y'/><abc/></ab><u/><u a='1'/><a=b a='2'/><a=b a='3'/><a a='4'/></r>",
    // Values and texts too long for a short string, in a whole file and in
    // files that fail after them.
    "<r v='a value longer than a short string'><l w=\"another long value &amp; more\">a leaf text that is long</l>"
    "<m>short</m></r>",
    "<r v='a value longer than a short string'><l>a leaf text that is long</l><m w='one more long value here'>",
    "<r><l>a leaf text that is long</l><m w='one more long value here'/></r><s a='long after the root element'>",
};

TEST_F(XmlReaderTest, GivesTheTreesAndErrorsOfRapidXml) {
    for (const std::string &bytes : cases) {
        expectSameAsRapidXml(bytes, bytes);
    }
}

// The reader keeps the record of an element it closed for the next one at
// that depth: a text an element held before its first child must not reach a
// later leaf at the same depth, nor an element whose child comes first.
TEST_F(XmlReaderTest, ElementsAtTheDepthOfAMixedOneStartWithoutItsText) {
    for (const std::string bytes : {"<r><a>held text<b/></a><c></c><d><e/>after</d><f>own</f></r>",
                                    "<r><a>a text too long for a short string<b/>x</a><c/><d></d></r>",
                                    "<r><a><b>inner<x/></b></a><a><b></b></a></r>"}) {
        expectSameAsRapidXml(bytes, bytes);
    }
}

TEST_F(XmlReaderTest, CutAndGarbledFilesFailAsRapidXmlDoes) {
    const std::string seed =
        "<?xml version=\"1.0\"?><!DOCTYPE g [<!ELEMENT g ANY>]>\n<g v=\"1\" w='&lt;x&#x41;'>\n"
        "\t<u id=\"7\" name=\"a&amp;b\"><hp value=\"10\"/><![CDATA[raw]]><t>text &#233;</t></u>\n"
        "\t<?pi data?><u id=\"8\"/>\n</g>\n";
    const char garbage[] = {'<', '>', '/', '"', '\'', '&', ';', '#', '!', '?', '[', ']', '=', ' ', '-', 'x', '\0'};
    std::mt19937 random(29);
    int failures = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = seed;
        if (round % 3 == 0) {
            bytes.resize(random() % bytes.size());
        } else {
            for (int change = 0; change <= round % 4; ++change) {
                bytes[random() % bytes.size()] = garbage[random() % sizeof(garbage)];
            }
        }
        if (bytes.empty()) {
            continue;
        }
        const std::string expected = readByRapidXml(bytes);
        failures += expected.rfind("error: ", 0) == 0 ? 1 : 0;
        for (const std::size_t window : {std::size_t(3), std::size_t(64 * 1024)}) {
            ASSERT_EQ(readByReader(bytes, window), expected) << "round " << round << " window " << window;
        }
    }
    // The garbling must reach the error paths, not only harmless bytes.
    EXPECT_GT(failures, 100);
}

// A reference to character zero, or to no number at all, is malformed: read
// as a zero byte it would cut the text short, and a file written with it
// would no longer load.
TEST_F(XmlReaderTest, RefusesReferencesToCharacterZeroOrToNoNumber) {
    for (const char *reference : {"&#;", "&#0;", "&#x0;", "&#x;", "&#00000;", "&#x10000000000000000;"}) {
        for (const std::string &bytes :
             {std::string("<r a='x") + reference + "y'/>", std::string("<r><l>x") + reference + "y</l></r>"}) {
            for (const std::size_t window : {std::size_t(1), std::size_t(64 * 1024)}) {
                EXPECT_EQ(readByReader(bytes, window), "error: invalid numeric character entity")
                    << bytes << " (window " << window << ")";
            }
        }
    }
    EXPECT_EQ(readByReader("<r a='&#1;&#x41;'/>", 64 * 1024), readByRapidXml("<r a='&#1;&#x41;'/>"));
}

TEST_F(XmlReaderTest, RefusesNestingBeyondTheLimitWithoutRecursing) {
    std::string deep;
    for (std::size_t level = 0; level <= depthLimit; ++level) {
        deep += "<d>";
    }
    EXPECT_EQ(readByReader(deep, 64 * 1024),
              "error: XML elements are nested deeper than " + std::to_string(depthLimit) + " levels");
    std::string far;
    for (int level = 0; level < 100000; ++level) {
        far += "<d>";
    }
    EXPECT_EQ(readByReader(far, 64 * 1024),
              "error: XML elements are nested deeper than " + std::to_string(depthLimit) + " levels");
}

}  // namespace

/*
 * Drives the XML tree through real files: each fixture test writes bytes into its own temporary
 * folder or saves a tree there, then checks what loads, what is refused and what ends up on disk.
 * The nodes and attributes a test reads belong to an XmlTree, so their pointers are good only
 * while that tree lives and keeps them. Trees also affect one another, because a path held by one
 * live tree is refused to another, which is why the loops build a fresh tree on each pass. Several
 * ownership tests compare little by themselves and count on a sanitizer build to notice a leak or
 * a double free.
 */
#include "xml/xml_tree.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "error_text.h"
#include "file_size_limit.h"
#include "platform/common/shell_commands.h"
#include "temp_dir.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_io_rapid.h"

using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::runShellCommand;
using Shared::Util::PathTagMap;
using Shared::Xml::XmlAttribute;
using Shared::Xml::XmlIoRapid;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;
using ZorvanTest::readFileBytes;
using ZorvanTest::TempDir;
using ZorvanXmlTest::errorText;

namespace {

// Expected byte for byte, line feed included, at the start of a saved file. It also serves as
// input: with a root element after it the document loads, alone it is refused.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";

// Builds depth elements inside one another, the root being the first level: nested(2) gives
// <d><d></d></d>. Two plain loops rather than recursion let a test ask for a million levels
// without using up its own stack.
std::string nested(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += "<d>";
    }
    for (std::size_t i = 0; i < depth; ++i) {
        text += "</d>";
    }
    return text;
}

// Asks xmllint, a parser independent of the one under test, so a mistake that the writer and the
// reader share cannot pass unnoticed. With --noout it only checks the file and does not print the
// document.
bool xmllintAccepts(const std::string &path) { return runShellCommand({"xmllint", "--noout", path}, 0, nullptr); }

// GoogleTest constructs a new fixture object for each test, so each test has a folder to itself
// and names such as a.xml can be used again in another test.
class XmlTreeTest : public ::testing::Test {
protected:
    // The caller supplies the tree, because some tests configure it before the load and because
    // its lifetime decides when the path becomes free again. An exception from the load passes
    // through and the path is then not returned, so tests of failing loads write their file
    // themselves.
    std::string load(XmlTree &tree, const std::string &name, const std::string &bytes,
                     const PathTagMap &tagMap = PathTagMap()) {
        const std::string path = folder.write(name, bytes);
        tree.load(path, tagMap);
        return path;
    }

    // Being a fixture member, it outlives the trees that are local to a test body.
    TempDir folder;
};

// ---- Reading ----

// A loaded tree goes without a walk over its nodes until code changes it;
// every kind of change must still free what it made (the sanitizer build
// finds any leak or double free).
TEST_F(XmlTreeTest, ALoadedTreeChangedByCodeFreesEverythingItHolds) {
    // At 40 characters it does not fit the inline buffer of the common std::string
    // implementations, so a copy held in a std::string owns a heap block. A short value would
    // leave nothing for the sanitizer to miss.
    const std::string longValue = "a value longer than a short string holds";
    const std::string bytes = "<r a='" + longValue + "'><u b='" + longValue + "'>" + longValue + "</u><v/><v/></r>";
    // The first entry changes nothing, which covers destroying a loaded tree untouched. The others
    // reach for u, its attribute b and a second v, so the document above must keep those.
    const std::function<void(XmlNode &)> changes[] = {
        [](XmlNode &) {},
        [&](XmlNode &root) { root.getChild("u")->getAttribute("b")->setValue(longValue + longValue); },
        [&](XmlNode &root) { root.getChild("v")->setText(longValue); },
        [&](XmlNode &root) { root.getChild("v")->addChild("w", longValue)->addAttribute("c", longValue); },
        [&](XmlNode &root) { root.getChild("u")->addAttribute("d", longValue); },
        [&](XmlNode &root) { EXPECT_EQ(root.removeChildren("u"), 1); },
        [&](XmlNode &root) { root.getChild("v", 1)->reserve(8, 0); },
    };
    // The tree is local to the pass: its destructor runs with just one change applied, and its
    // death frees a.xml for the next pass.
    for (const auto &change : changes) {
        XmlTree tree;
        load(tree, "a.xml", bytes);
        change(*tree.getRootNode());
        EXPECT_EQ(tree.getRootNode()->getAttribute("a")->getValue().substr(0, longValue.size()), longValue);
    }
}

// A tree begun by init keeps what code adds in its arena with shared names;
// each kind of change, and attributes with a map of their own beside them,
// must free what it made and read back as given.
TEST_F(XmlTreeTest, ATreeBuiltByCodeFreesEverythingItHoldsAndReadsBackAsBuilt) {
    const std::string longValue = "a value longer than a short string holds";
    PathTagMap tags;
    tags["$TAG"] = "/tagged";
    // The same kinds of change as for a loaded tree, plus an attribute with a tag map and a last
    // entry that assigns one attribute of this tree to another that was only just added.
    const std::function<void(XmlNode &)> changes[] = {
        [](XmlNode &) {},
        [&](XmlNode &root) { root.getChild("u")->getAttribute("b")->setValue(longValue + longValue); },
        [&](XmlNode &root) { root.getChild("v")->setText(longValue); },
        [&](XmlNode &root) { root.getChild("v")->addChild("w", longValue)->addAttribute("c", longValue); },
        [&](XmlNode &root) { root.getChild("u")->addAttribute("d", "$TAG/x", tags); },
        [&](XmlNode &root) { EXPECT_EQ(root.removeChildren("u"), 1); },
        [&](XmlNode &root) { root.getChild("v", 1)->reserve(8, 0); },
        [&](XmlNode &root) { *root.getChild("v")->addAttribute("e", "1") = *root.getAttribute("a"); },
    };
    for (const auto &change : changes) {
        XmlTree tree;
        tree.init("r");
        XmlNode &root = *tree.getRootNode();
        root.addAttribute("a", longValue);
        XmlNode *u = root.addChild("u", longValue);
        u->addAttribute("b", longValue);
        // make_shared copies the tags, and the temporary pointer is gone after this statement, so
        // the attribute cannot lean on the local map. Its value "$TAG/y" must read back as
        // "/tagged/y" whatever change follows.
        u->addAttribute(std::string("t"), std::string("$TAG/y"), std::make_shared<const PathTagMap>(tags));
        root.addChild("v");
        root.addChild("v");
        change(root);
        EXPECT_EQ(root.getAttribute("a")->getValue(), longValue);
        // The root starts with u, v and v. Only removeChildren("u") alters that number, to 2; the
        // other changes add below the children, set values or reserve room.
        EXPECT_EQ(root.getChildCount(), root.hasChild("u") ? 3u : 2u);
        if (root.hasChild("u")) {
            EXPECT_EQ(root.getChild("u")->getText(), longValue);
            EXPECT_EQ(root.getChild("u")->getAttribute("t")->getValue(), "/tagged/y");
            EXPECT_TRUE(root.getChild("u")->getAttribute("t")->getChangedByExpansion());
            EXPECT_EQ(root.getChild("u")->getParent(), &root);
        }
    }
}

// A loaded tree's attribute lives in the tree's arena: given another's name
// and value, it must neither be deleted as if it were on the heap nor keep a
// name that dies before it (the sanitizer build sees both).
TEST_F(XmlTreeTest, AnAttributeOfALoadedTreeTakesAnotherOnAssignment) {
    const std::string longValue = "a value longer than a short string holds";
    const std::string bytes = "<r a='" + longValue + "'><u b='1' c='2'/></r>";
    const std::string otherPath = folder.write("other.xml", "<o x='" + longValue + longValue + "'/>");
    // Holds the name and value that the target, first called b, must show after assign has run. No
    // expected name is b, so an assignment that copied the value alone would fail.
    struct Case {
        const char *name;
        std::string value;
        std::function<void(XmlNode &root, XmlAttribute &target)> assign;
    };
    const Case cases[] = {
        {"made", longValue, [&](XmlNode &, XmlAttribute &target) { target = XmlAttribute("made", longValue, PathTagMap()); }},
        {"a", longValue, [](XmlNode &root, XmlAttribute &target) { target = *root.getAttribute("a"); }},
        {"x", longValue + longValue,
         [&](XmlNode &, XmlAttribute &target) {
             // This tree is destroyed when the lambda returns, before the checks run, so the
             // target must by then own or share whatever it reads its name and value from.
             XmlTree other;
             other.load(otherPath);
             target = *other.getRootNode()->getAttribute("x");
         }},
        {"c", "2",
         [](XmlNode &root, XmlAttribute &target) {
             // Assigns twice: the name and value taken from the temporary must be given up
             // properly when the sibling c replaces them.
             target = XmlAttribute("made", "3", PathTagMap());
             target = *root.getChild("u")->getAttribute("c");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XmlTree tree;
        load(tree, "a.xml", bytes);
        XmlNode &root = *tree.getRootNode();
        c.assign(root, *root.getChild("u")->getAttribute("b"));
        // Looked up by position because the assignment renames the attribute in place. In the last
        // case u then has two attributes called c, and a lookup by name could not tell them apart.
        const XmlAttribute *assigned = root.getChild("u")->getAttributeAt(0);
        EXPECT_EQ(assigned->getName(), c.name);
        EXPECT_EQ(assigned->getValue(), c.value);
        EXPECT_EQ(root.getAttribute("a")->getValue(), longValue);
        EXPECT_EQ(root.getChild("u")->getAttributeAt(1)->getName(), "c");
    }
}

// A loaded leaf's text lives in the tree's arena: changing it, removing its
// node or leaving the tree as it was must neither delete it as if it were on
// the heap nor lose the heap block of a long one (the sanitizer build sees
// both). Texts right before a closing tag and before further content alike.
TEST_F(XmlTreeTest, LeafTextsOfALoadedTreeSurviveChangesAndRemoval) {
    const std::string longText = "a leaf text longer than a short string holds";
    // s has a short text, l a long one, m a text followed by further content, and e none.
    const std::string bytes = "<r><s>12</s><l>" + longText + "</l><m>first<![CDATA[x]]>second</m><e></e></r>";
    const std::vector<std::function<void(XmlNode &root)>> changes = {
        [](XmlNode &) {},
        [&](XmlNode &root) { root.getChild("s")->setText(longText); },
        [](XmlNode &root) { root.getChild("l")->setText("3"); },
        [](XmlNode &root) { EXPECT_EQ(root.removeChildren("l"), 1); },
    };
    // The index ties the checks at the end to the order of the list above: 1 is the change to s
    // and 2 the change to l. An entry inserted earlier in the list shifts both.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        XmlTree tree;
        load(tree, "a.xml", bytes);
        XmlNode &root = *tree.getRootNode();
        EXPECT_EQ(root.getChild("s")->getText(), "12");
        EXPECT_EQ(root.getChild("l")->getText(), longText);
        // The text stops at the CDATA section: neither its x nor the "second" after it is added.
        EXPECT_EQ(root.getChild("m")->getText(), "first");
        EXPECT_EQ(root.getChild("e")->getText(), "");
        changes[i](root);
        if (i == 1) {
            EXPECT_EQ(root.getChild("s")->getText(), longText);
        }
        if (i == 2) {
            EXPECT_EQ(root.getChild("l")->getText(), "3");
        }
    }
}

// One input with the root it must give. The label goes into the failure messages, as the cases
// share one file name.
struct LoadCase {
    const char *label;
    std::string bytes;
    const char *rootName;
    const char *rootText;
};

TEST_F(XmlTreeTest, LoadsWhatTheParserAccepts) {
    // A comment does not end a text, so "x" and "y" join to "xy", while the content of a CDATA
    // section is left out. Character references work in decimal and hexadecimal: &#65; is A and
    // &#x42; is B. The last case sits exactly on the depth limit, which is therefore still
    // allowed.
    const LoadCase cases[] = {
        {"bom, declaration and comment", "\xEF\xBB\xBF" + declaration + "<!-- saved -->\n<game a=\"1\"/>", "game", ""},
        {"comment inside a text", "<a>x<!-- gone -->y</a>", "a", "xy"},
        {"second top-level element ignored", "<first/><second/>", "first", ""},
        {"doctype with internal subset", "<!DOCTYPE a [<!ELEMENT a (#PCDATA)>]>\n<a>t</a>", "a", "t"},
        {"processing instruction and cdata", "<?pi x?><a><![CDATA[<b>]]>text</a>", "a", "text"},
        {"leading white space of a text kept", "<a>\n  text  </a>", "a", "\n  text  "},
        {"white space alone is no text", "<a>\n\t</a>", "a", ""},
        {"entities in texts", "<a>&lt;&amp;&#65;&#x42;</a>", "a", "<&AB"},
        {"nested to the limit", nested(XmlIoRapid::maxNestingDepth), "d", ""},
    };
    for (const LoadCase &loadCase : cases) {
        XmlTree tree;
        load(tree, "case.xml", loadCase.bytes);
        // An assertion, not an expectation, because the next lines dereference the root; a null
        // root ends the whole test, not just this case.
        ASSERT_NE(tree.getRootNode(), nullptr) << loadCase.label;
        EXPECT_EQ(tree.getRootNode()->getName(), loadCase.rootName) << loadCase.label;
        EXPECT_EQ(tree.getRootNode()->getText(), loadCase.rootText) << loadCase.label;
    }
}

TEST_F(XmlTreeTest, ReadsAttributesAndChildrenInDocumentOrder) {
    XmlTree tree;
    load(tree, "a.xml", "<r lt=\"&lt;\" e='&#233;' q=\"&quot;'\"><u n=\"1\"/><x/><u n=\"2\">text</u></r>");
    const XmlNode *root = tree.getRootNode();
    EXPECT_EQ(root->getAttribute("lt")->getValue(), "<");
    // Character 233 is U+00E9, which comes back as its two UTF-8 bytes.
    EXPECT_EQ(root->getAttribute("e")->getValue(), "\xC3\xA9");
    EXPECT_EQ(root->getAttribute("q")->getValue(), "\"'");
    EXPECT_EQ(root->getAttributeAt(0)->getName(), "lt");
    ASSERT_EQ(root->getChildCount(), 3u);
    // The index counts only children of the given name: 1 means the second u, although x stands at
    // position 1 among all the children.
    EXPECT_EQ(root->getChild("u", 1)->getAttribute("n")->getIntValue(), 2);
    EXPECT_EQ(root->getChild("u", 1)->getText(), "text");
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(root->getChild("x")->getParent(), root);
    // x has no children, so finding a u from it shows that the search goes on to the parent's
    // children.
    EXPECT_EQ(root->getChild("x")->findChildInChain("u"), root->getChild("u"));
    EXPECT_EQ(tree.getLoadPath(), folder.file("a.xml"));
}

// The message is only the part after "Message: "; the test puts the path and the fixed prefix
// before it.
struct FailureCase {
    const char *label;
    std::string bytes;
    std::string message;
};

TEST_F(XmlTreeTest, RefusesBrokenFilesWithTheReason) {
    // The depth messages are built from the reader's own limit, so they follow when that constant
    // changes. The case one level over pairs with the one exactly at the limit that must load.
    const FailureCase cases[] = {
        {"declaration only", declaration, "XML structure seems to be corrupt!"},
        {"unclosed comment", "<a><!-- open</a>", "unexpected end of data"},
        {"mismatched closing tag", "<a><b></a></b>", "invalid closing tag name"},
        {"missing end", "<a><b/>", "unexpected end of data"},
        {"bad attribute", "<a b=1/>", "expected ' or \""},
        {"nested beyond the limit", nested(XmlIoRapid::maxNestingDepth + 1),
         "XML elements are nested deeper than " + std::to_string(XmlIoRapid::maxNestingDepth) + " levels"},
        // Deep enough to overflow any thread's stack if the parser were let loose.
        {"nested a million levels", nested(1000000),
         "XML elements are nested deeper than " + std::to_string(XmlIoRapid::maxNestingDepth) + " levels"},
    };
    for (const FailureCase &failure : cases) {
        const std::string path = folder.write("broken.xml", failure.bytes);
        XmlTree tree;
        EXPECT_EQ(errorText([&] { tree.load(path); }), "Error loading XML: " + path + "\nMessage: " + failure.message)
            << failure.label;
        EXPECT_EQ(tree.getRootNode(), nullptr) << failure.label;
    }
}

TEST_F(XmlTreeTest, RefusesEmptyFilesFoldersAndMissingFiles) {
    const std::string empty = folder.write("empty.xml", "");
    // One tree goes through three refused loads in a row, so a failure must leave it able to try
    // again.
    XmlTree tree;
    const std::string emptyError = errorText([&] { tree.load(empty); });
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". Whatever follows the size in the message is left open.
    EXPECT_EQ(emptyError.rfind("Error loading XML: " + empty + "\nMessage: Invalid file size for file: [" + empty +
                                   "] size = 0",
                               0),
              0u)
        << emptyError;
    std::filesystem::create_directory(folder.file("sub"));
    EXPECT_EQ(errorText([&] { tree.load(folder.file("sub")); }),
              "Error loading XML: " + folder.file("sub") + "\nMessage: Can not open file: [" + folder.file("sub") +
                  "] as it is a folder!");
    EXPECT_EQ(errorText([&] { tree.load(folder.file("none.xml")); }),
              "Error loading XML: " + folder.file("none.xml") + "\nMessage: Can not open file: [" +
                  folder.file("none.xml") + "]");
}

TEST_F(XmlTreeTest, ExpandsPlaceholdersOfValuesAndTexts) {
    const PathTagMap tags{{"{TECHTREEPATH}", "/tt/"}};
    // After the key is replaced the value reads "/tt/x/../y.xml", and folding x/.. then gives
    // "/tt/y.xml".
    const std::string bytes = "<a p=\"{TECHTREEPATH}x/../y.xml\"><b>{TECHTREEPATH}x/../z</b></a>";
    XmlTree tree;
    load(tree, "a.xml", bytes, tags);
    EXPECT_EQ(tree.getRootNode()->getAttribute("p")->getValue(), "/tt/y.xml");
    EXPECT_EQ(tree.getRootNode()->getChild("b")->getText(), "/tt/z");

    XmlTree keeping;
    keeping.setKeepRelativePathParts(true);
    load(keeping, "b.xml", bytes, tags);
    EXPECT_EQ(keeping.getRootNode()->getChild("b")->getText(), "/tt/x/../z");
    // Attribute values never keep them.
    EXPECT_EQ(keeping.getRootNode()->getAttribute("p")->getValue(), "/tt/y.xml");
}

// The reader shares the loader's map; without one (an empty map) a leaf
// text keeps even the built-in placeholders as written.
TEST_F(XmlTreeTest, TextsExpandOnlyTheGivenMapsPlaceholders) {
    const std::string bytes = "<a><b>{TECHTREEPATH}t/~/x</b><c>$HOME/y</c></a>";
    XmlTree plain;
    load(plain, "plain.xml", bytes);
    EXPECT_EQ(plain.getRootNode()->getChild("b")->getText(), "{TECHTREEPATH}t/~/x");
    EXPECT_EQ(plain.getRootNode()->getChild("c")->getText(), "$HOME/y");

    // Even with a map, only its own keys are replaced: "~" and "$HOME" stay as written.
    XmlTree mapped;
    load(mapped, "mapped.xml", bytes, PathTagMap{{"{TECHTREEPATH}", "/tt/"}});
    EXPECT_EQ(mapped.getRootNode()->getChild("b")->getText(), "/tt/t/~/x");
    EXPECT_EQ(mapped.getRootNode()->getChild("c")->getText(), "$HOME/y");
}

// A value without '~', '$', '%' or '{' is looked through only for keys that
// start otherwise; such a key still replaces.
TEST_F(XmlTreeTest, ExpandsKeysThatStartWithoutAPlaceholderByte) {
    const std::string bytes = "<a p=\"MODROOT/x.xml\" q=\"plain\" r=\"{TECHTREEPATH}y\"/>";
    const PathTagMap placeholdersOnly{{"{TECHTREEPATH}", "/tt/"}, {"$COMMONDATAPATH", "/cd/"}};
    PathTagMap withPlainKey = placeholdersOnly;
    withPlainKey["MODROOT"] = "/mods/m";
    // Holds the map by reference, so both maps must outlive the cases.
    struct Case {
        const PathTagMap &tags;
        const char *p;
        bool pChanged;
    };
    const Case cases[] = {{placeholdersOnly, "MODROOT/x.xml", false}, {withPlainKey, "/mods/m/x.xml", true}};
    for (const Case &c : cases) {
        XmlTree tree;
        load(tree, "a.xml", bytes, c.tags);
        const XmlNode *root = tree.getRootNode();
        EXPECT_EQ(root->getAttribute("p")->getValue(), c.p);
        EXPECT_EQ(root->getAttribute("p")->getChangedByExpansion(), c.pChanged);
        EXPECT_EQ(root->getAttribute("q")->getValue(), "plain");
        EXPECT_FALSE(root->getAttribute("q")->getChangedByExpansion());
        EXPECT_EQ(root->getAttribute("r")->getValue(), "/tt/y");
    }
}

// The engine number is checked in the constructor: 1 is accepted and 2 throws before any file is
// involved.
TEST(XmlTreeEngineTest, OnlyTheRapidXmlEngineExists) {
    EXPECT_NO_THROW(XmlTree(1));
    const std::string text = errorText([] { XmlTree(2); });
    EXPECT_EQ(text.rfind("Invalid XML parser engine: 2", 0), 0u);
}

// ---- The load stack ----

TEST_F(XmlTreeTest, AFileHeldByALiveTreeIsNotLoadedAgain) {
    const std::string path = folder.write("a.xml", "<a/>");
    // On the heap so that reset() can destroy it halfway through the test.
    auto first = std::make_unique<XmlTree>();
    first->load(path);
    XmlTree second;
    // The file includes nothing; the path is refused merely because the first tree still holds it.
    EXPECT_EQ(errorText([&] { second.load(path); }).rfind(path + " recursively included", 0), 0u);
    EXPECT_EQ(second.getRootNode(), nullptr);
    // With true as the last argument the same load succeeds while the first tree keeps its hold.
    second.load(path, PathTagMap(), false, true);
    EXPECT_NE(second.getRootNode(), nullptr);

    // The same tree may load its own file again; a cleared or destroyed tree
    // gives the file free.
    first->load(path);
    first->clearRootNode();
    XmlTree third;
    // The second tree is still alive with its root from this path, so this also shows that a load
    // with true as the last argument does not keep others out.
    third.load(path);
    third.clearRootNode();
    first->load(path);
    first.reset();
    third.load(path);
    EXPECT_NE(third.getRootNode(), nullptr);
}

// A tree whose load failed holds nothing, so it must not keep the file from
// others once the file is mended.
TEST_F(XmlTreeTest, AFailedLoadLeavesTheLoadStackAsItWas) {
    const std::string path = folder.write("a.xml", "<a>");
    XmlTree failed;
    EXPECT_THROW(failed.load(path), talvor_runtime_error);
    folder.write("a.xml", "<a/>");
    XmlTree other;
    EXPECT_NO_THROW(other.load(path));
    // The path stays readable after the failure, although it no longer blocks anyone.
    EXPECT_EQ(failed.getLoadPath(), path);
}

// ---- Writing ----

TEST_F(XmlTreeTest, SavesTheDocumentInItsWrittenForm) {
    XmlTree tree;
    tree.init("root");
    XmlNode *root = tree.getRootNode();
    root->addAttribute("a", "1");
    root->addChild("child", "a text that is never written");
    XmlNode *units = root->addChild("units");
    // The value contains double quotes, so it is written between single quotes with its own left
    // as they are, while & and the angle brackets become references. The next value has an
    // apostrophe and stays between double quotes.
    units->addChild("unit")->addAttribute("say", "\"hi\" & <bye>");
    units->addChild("unit")->addAttribute("name", "it's \xC3\xA9");
    const std::string path = folder.file("saved.xml");
    tree.save(path);

    EXPECT_EQ(readFileBytes(path), declaration +
                                       "<root a=\"1\">\n"
                                       "\t<child/>\n"
                                       "\t<units>\n"
                                       "\t\t<unit say='\"hi\" &amp; &lt;bye&gt;'/>\n"
                                       "\t\t<unit name=\"it's \xC3\xA9\"/>\n"
                                       "\t</units>\n"
                                       "</root>\n\n");
    EXPECT_TRUE(xmllintAccepts(path));

    XmlTree reread;
    reread.load(path);
    // The strings match although one tree has a text on child and the other does not, so this
    // comparison cannot see a lost text; the last check looks at it directly.
    EXPECT_EQ(reread.getRootNode()->getTreeString(), root->getTreeString());
    EXPECT_EQ(reread.getRootNode()->getChild("units")->getChildAt(0)->getAttribute("say")->getValue(),
              "\"hi\" & <bye>");
    EXPECT_EQ(reread.getRootNode()->getChild("child")->getText(), "");
}

TEST_F(XmlTreeTest, SavedLargeDocumentPassesXmllintAndReadsBack) {
    XmlTree tree;
    tree.init("talvor-saved-game");
    XmlNode *world = tree.getRootNode()->addChild("World");
    for (int unit = 0; unit < 200; ++unit) {
        XmlNode *node = world->addChild("Unit");
        node->addAttribute("id", std::to_string(unit));
        node->addChild("hp")->addAttribute("value", std::to_string(unit * 3));
        node->addChild("name")->addAttribute("value", "w\xC3\xB6rker's <" + std::to_string(unit) + ">");
    }
    const std::string path = folder.file("game.xml");
    tree.save(path);
    EXPECT_TRUE(xmllintAccepts(path));
    const std::string bytes = readFileBytes(path);
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    // Indentation is made of tabs and no value here has a run of spaces, so four in a row would
    // mean a changed layout.
    EXPECT_EQ(bytes.find("    "), std::string::npos);

    XmlTree reread;
    reread.load(path);
    ASSERT_EQ(reread.getRootNode()->getChild("World")->getChildCount(), 200u);
    EXPECT_EQ(reread.getRootNode()->getChild("World")->getChildAt(199)->getChild("name")->getAttribute("value")
                  ->getValue(),
              "w\xC3\xB6rker's <199>");
}

TEST_F(XmlTreeTest, SaveFailuresAreReported) {
    // Neither init nor load was called, so there is no root to write.
    XmlTree empty;
    const std::string path = folder.file("x.xml");
    EXPECT_EQ(errorText([&] { empty.save(path); }).rfind("Exception while saving [" + path +
                                                            "] msg: node == NULL during save!",
                                                        0),
              0u);
    XmlTree tree;
    tree.init("r");
    const std::string missingFolder = folder.file("missing/x.xml");
    EXPECT_EQ(errorText([&] { tree.save(missingFolder); }).rfind("Exception while saving [" + missingFolder + "] msg: ", 0),
              0u);

    // What the loader would refuse is not written either.
    XmlNode *node = tree.getRootNode();
    // The root is already one level, so adding maxNestingDepth more makes the chain one level too
    // deep.
    for (std::size_t level = 0; level < XmlIoRapid::maxNestingDepth; ++level) {
        node = node->addChild("d");
    }
    EXPECT_THROW(tree.save(path), talvor_runtime_error);
    // The same path was used for the save without a root, so neither attempt may have created the
    // file.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A save cut short (here by the file size limit) must leave the old file whole
// and no temporary file behind.
TEST_F(XmlTreeTest, AFailedSaveKeepsTheOldFile) {
    const std::string path = folder.file("game.xml");
    XmlTree small;
    small.init("old");
    small.save(path);
    const std::string oldBytes = readFileBytes(path);

    XmlTree large;
    large.init("new");
    // Even the shortest entry, <unit value="0"/> with its tab and line feed, takes 19 bytes, so
    // the document exceeds 19,000 bytes and cannot fit within the limit of 1024.
    for (int i = 0; i < 1000; ++i) {
        large.getRootNode()->addChild("unit")->addAttribute("value", std::to_string(i));
    }
    // Declared outside the block, whose end destroys the limit object before the checks run.
    std::string error;
    {
        ZorvanTest::FileSizeLimit limit(1024);
        // Without the limit the save would succeed, and the checks below would fail for the wrong
        // reason.
        ASSERT_TRUE(limit.isApplied());
        error = errorText([&] { large.save(path); });
    }

    EXPECT_EQ(error.rfind("Exception while saving [" + path + "] msg: ", 0), 0u) << error;
    EXPECT_EQ(readFileBytes(path), oldBytes);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    // Nothing else was written to this test's folder, so a second name could only be a leftover of
    // the failed save.
    EXPECT_EQ(names, std::vector<std::string>{"game.xml"});
}

}  // namespace

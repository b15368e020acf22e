/*
 * Tests XmlNode as a tree: lookup by name, position, alias and through the parents, the texts of
 * failed lookups, removal, and the printed form of a tree. Most trees are built in code with
 * addChild, whose returned pointers serve as the expected results, so a lookup must give the very
 * same node and not just one with an equal name. One test loads a file through XmlTree instead and
 * repeats the lookups where names come from the tree's name table, mixing nodes from the file with
 * nodes added later.
 */
#include "xml/xml_node.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "error_text.h"
#include "temp_dir.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_tree.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;
using ZorvanTest::TempDir;
using ZorvanXmlTest::errorText;

namespace {

// A node "n" with the children unit, x, unit; the second unit has a leaf child.
class XmlNodeTest : public ::testing::Test {
protected:
    // The x between the two units makes the index by name differ from the position: the second
    // unit has name index 1 but position 2. Several tests rely on this order.
    void SetUp() override {
        node.addChild("unit", "first");
        node.addChild("x");
        node.addChild("unit", "second")->addChild("hp");
    }

    XmlNode node{"n"};
};

TEST_F(XmlNodeTest, GetChildCountsOnlyChildrenOfThatName) {
    EXPECT_EQ(node.getChild("unit")->getText(), "first");
    EXPECT_EQ(node.getChild("unit", 1)->getText(), "second");
    EXPECT_EQ(node.getChild("unit", 1), node.getChildAt(2));
    EXPECT_TRUE(node.hasChildAtIndex("unit", 1));
    // A missing index gives false here, and a name without matches gives an empty list below;
    // getChild throws in such cases.
    EXPECT_FALSE(node.hasChildAtIndex("unit", 2));
    EXPECT_EQ(node.getChildList("unit"), (std::vector<XmlNode *>{node.getChildAt(0), node.getChildAt(2)}));
    EXPECT_TRUE(node.getChildList("none").empty());
}

TEST_F(XmlNodeTest, MissingChildErrorsNameTheCountAndTheTree) {
    // The message gives the index plus one as the number of children needed: index 2 reads as 3,
    // index 5 as 6. Both wordings of the lookup by name end with this tree text, while getChildAt
    // and getAttribute leave it out.
    const std::string tree = "\n\nTree: n (unit x unit (hp )  ) ";
    // Index 2 lies below the 3 children: there just is no third "unit".
    EXPECT_EQ(errorText([this] { node.getChild("unit", 2); }),
              "Node \"n\" doesn't have 3 children named  \"unit\"" + tree);
    // Index 5 lies beyond all children.
    EXPECT_EQ(errorText([this] { node.getChild("unit", 5); }), "\"n\" node doesn't have 6 children named \"unit\"" + tree);
    EXPECT_EQ(errorText([this] { node.getChildAt(3); }), "\"n\" node doesn't have 4 children");
    EXPECT_EQ(errorText([this] { node.getAttribute("hp"); }), "\"n\" node doesn't have a attribute named \"hp\"");
    // Passing false turns the throw into a null result, which the caller has to test for.
    EXPECT_EQ(node.getAttribute("hp", false), nullptr);
}

TEST(XmlNodeEmptyTest, IndexErrorsOfAnEmptyNode) {
    XmlNode empty("e");
    EXPECT_EQ(errorText([&] { empty.getChildAt(0); }), "\"e\" node doesn't have 1 children");
    EXPECT_EQ(errorText([&] { empty.getAttributeAt(0); }), "e node doesn't have 0 attributes");
    // A node without children prints as its bare name, with no parentheses and no blank after it;
    // the blank comes from the parent that lists it.
    EXPECT_EQ(empty.getTreeString(), "e");
}

TEST(XmlNodeAliasTest, AliasesAreTriedInOrder) {
    XmlNode onlyB("p");
    onlyB.addChild("b");
    EXPECT_EQ(onlyB.getChildWithAliases({"a", "b"}), onlyB.getChildAt(0));
    EXPECT_TRUE(onlyB.hasChildWithAliases({"a", "b"}));

    XmlNode onlyC("p");
    onlyC.addChild("c");
    EXPECT_FALSE(onlyC.hasChildWithAliases({"a", "b"}));
    // When no alias matches, the message names the first one, "a", not the last one tried.
    EXPECT_EQ(errorText([&] { onlyC.getChildWithAliases({"a", "b"}); }),
              "Node \"p\" doesn't have 1 children named  \"a\"\n\nTree: p (c ) ");
    EXPECT_EQ(errorText([&] { onlyC.getChildWithAliases({}); }),
              "Node \"p\" doesn't have 1 children named  \"???\"\n\nTree: p (c ) ");
    // Index 1 is not below the single child of p, so this takes the other wording, the one for an
    // index beyond all children.
    EXPECT_EQ(errorText([&] { onlyC.getChildWithAliases({"a"}, 1); }),
              "\"p\" node doesn't have 2 children named \"a\"\n\nTree: p (c ) ");
}

// A child with children ends in ") " and still gets its blank after it.
TEST(XmlNodeTreeTest, TreeStringListsEachChildFollowedByABlank) {
    XmlNode leaves("a");
    leaves.addChild("b");
    leaves.addChild("c");
    EXPECT_EQ(leaves.getTreeString(), "a (b c ) ");
    XmlNode a("a");
    a.addChild("b")->addChild("x");
    a.addChild("c");
    // The inner "b (x ) " already ends in a blank and the parent adds its own, hence two blanks
    // before c.
    EXPECT_EQ(a.getTreeString(), "a (b (x )  c ) ");
}

TEST(XmlNodeTreeTest, RemoveChildrenDeletesEveryMatchAndKeepsTheRest) {
    XmlNode parent("p");
    parent.addChild("x");
    XmlNode *y = parent.addChild("y");
    parent.addChild("x");
    // The result is the number of children deleted. The pointer y stays valid while its position
    // moves from 1 to 0, so positions must not be kept across a removal.
    EXPECT_EQ(parent.removeChildren("x"), 2);
    ASSERT_EQ(parent.getChildCount(), 1u);
    EXPECT_EQ(parent.getChildAt(0), y);
    EXPECT_EQ(parent.removeChildren("x"), 0);
}

// Loaders keep pointers to nodes and attributes while they add more.
TEST(XmlNodeTreeTest, AddingNeverMovesNodesOrAttributesHandedOut) {
    XmlNode parent("p");
    XmlNode *first = parent.addChild("first");
    auto *attribute = parent.addAttribute("a", "1");
    // A hundred additions make a growing container move its elements; nodes or attributes stored
    // in it by value would leave the two pointers taken above dangling.
    for (int i = 0; i < 100; ++i) {
        parent.addChild("more");
        parent.addAttribute("b" + std::to_string(i), "2");
    }
    EXPECT_EQ(first->getName(), "first");
    EXPECT_EQ(attribute->getValue(), "1");
    EXPECT_EQ(parent.getAttributeAt(0), attribute);
    EXPECT_EQ(parent.getAttribute("b99")->getValue(), "2");
}

// Content XML takes an optional child from the nearest enclosing element that
// has one; the parent links must survive loading from a file and removals.
TEST(XmlNodeTreeTest, ChainLookupTakesTheNearestElementThatHasTheChild) {
    XmlNode root("unit");
    XmlNode *rootSpeed = root.addChild("speed", "root");
    XmlNode *skills = root.addChild("skills");
    XmlNode *skill = skills->addChild("skill");
    XmlNode *skillsSpeed = skills->addChild("speed", "skills");
    XmlNode *name = skill->addChild("name");

    EXPECT_EQ(root.getParent(), nullptr);
    EXPECT_EQ(skill->getParent(), skills);
    EXPECT_EQ(name->getParent()->getParent(), skills);
    // The search looks at the children of name, then of skill, then of skills, and stops at the
    // first match, so the speed under the root is not reached.
    EXPECT_EQ(name->findChildInChain("speed"), skillsSpeed);
    EXPECT_EQ(skills->findChildInChain("speed"), skillsSpeed);
    EXPECT_EQ(root.findChildInChain("speed"), rootSpeed);
    // The name node has no children, but its parent skill has a child of that name, which is the
    // starting node itself. Each step checks the children of a node, not the node's own name.
    EXPECT_EQ(name->findChildInChain("name"), name);
    EXPECT_EQ(name->findChildInChain("none"), nullptr);
    EXPECT_TRUE(name->hasChildInChain("speed"));
    EXPECT_TRUE(skill->hasChildInChain("skill"));
    EXPECT_FALSE(name->hasChildInChain("none"));
    // The search only goes upwards: skill lies two levels below the root and is not found from
    // there.
    EXPECT_FALSE(root.hasChildInChain("skill"));

    // With the nearer speed gone, the same lookup must go on to the root's; a remembered earlier
    // result would now point to a deleted node.
    skills->removeChildren("speed");
    EXPECT_EQ(name->findChildInChain("speed"), rootSpeed);
    // getChild stays a direct-child lookup.
    EXPECT_FALSE(skill->hasChild("speed"));
    EXPECT_THROW(skill->getChild("speed"), talvor_runtime_error);
}

// A loaded tree's nodes are found through the tree's name table, by the one
// name each text has: children that code adds afterwards, under names the file
// never held, must be found alike, and a name the file gave only to an
// attribute names no child.
TEST(XmlNodeTreeTest, ALoadedTreeFindsChildrenAddedByCodeAndNoneByAnAttributesName) {
    TempDir folder;
    // In this file "value" occurs only as an attribute name and "armor" not at all, the two cases
    // that the lookups below tell apart.
    const std::string path = folder.write(
        "unit.xml", "<unit><speed value=\"root\"/><skills><skill><name/></skill><speed/></skills></unit>");
    XmlTree tree;
    tree.load(path);
    XmlNode *root = tree.getRootNode();
    XmlNode *skills = root->getChild("skills");
    XmlNode *skill = skills->getChild("skill");
    XmlNode *name = skill->getChild("name");
    EXPECT_EQ(name->findChildInChain("speed"), skills->getChildAt(1));
    EXPECT_EQ(name->findChildInChain("value"), nullptr);
    EXPECT_FALSE(root->hasChild("value"));
    EXPECT_EQ(name->findChildInChain("armor"), nullptr);

    // The lookup of "armor" just above found nothing; the same lookup must succeed once the root
    // has such a child, so the earlier miss may not stick.
    XmlNode *rootArmor = root->addChild("armor");
    EXPECT_EQ(name->findChildInChain("armor"), rootArmor);
    XmlNode *secondSkill = skills->addChild("skill");
    XmlNode *skillArmor = secondSkill->addChild("armor");
    EXPECT_EQ(skills->getChild("skill", 1), secondSkill);
    EXPECT_EQ(skills->getChildList("skill"), (std::vector<XmlNode *>{skill, secondSkill}));
    EXPECT_EQ(skillArmor->findChildInChain("armor"), skillArmor);
    // The armor under secondSkill belongs to a sibling branch, not to an ancestor of name, so the
    // root's is still the one found.
    EXPECT_EQ(name->findChildInChain("armor"), rootArmor);
    // The name known so far only from an attribute now names a child too, but just in secondSkill;
    // the first skill must not appear to have one.
    EXPECT_EQ(secondSkill->addChild("value")->getParent(), secondSkill);
    EXPECT_TRUE(secondSkill->hasChild("value"));
    EXPECT_FALSE(skill->hasChild("value"));

    skills->removeChildren("speed");
    EXPECT_EQ(name->findChildInChain("speed"), root->getChildAt(0));
}

TEST(XmlNodeTreeTest, DepthCountsElementLevels) {
    XmlNode root("r");
    root.addChild("a")->addChild("b");
    root.addChild("c");
    // The node itself counts as level one, so r, a and b make three levels. The limit is exclusive
    // and the deepest branch decides, whatever the shorter one through c.
    EXPECT_TRUE(root.isDeeperThan(2));
    EXPECT_FALSE(root.isDeeperThan(3));
    EXPECT_FALSE(XmlNode("leaf").isDeeperThan(1));
}

}  // namespace

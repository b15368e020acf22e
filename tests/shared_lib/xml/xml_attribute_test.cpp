/*
 * Checks how an XmlAttribute turns its text into bools, numbers, prefixed paths and portable
 * paths, and how it refuses text that does not fit. The first tests build attributes with an empty
 * tag map, so only the parsing of the text is at work. The fixture tests add a map whose
 * placeholder is replaced during construction, which changes how the path getters treat the value
 * later. Refusals are mostly compared as whole messages, so a change of wording or spacing fails
 * here too.
 */
#include "xml/xml_attribute.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "error_text.h"
#include "util/properties.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::PathTagMap;
using Shared::Util::Properties;
using Shared::Xml::XmlAttribute;
using ZorvanXmlTest::errorText;

namespace {

// The empty map leaves placeholders in the text as written, and getTagMap on the result returns
// null.
XmlAttribute plain(const std::string &name, const std::string &value) { return XmlAttribute(name, value, PathTagMap()); }

TEST(XmlAttributeTest, BoolValueAcceptsOnlyTheTwoWords) {
    EXPECT_TRUE(plain("flag", "true").getBoolValue());
    EXPECT_FALSE(plain("flag", "false").getBoolValue());
    // Neither case nor blanks are forgiven: " true" fails because nothing is trimmed, and the
    // empty text fails with a message that ends right after "flag: ".
    for (const char *text : {"TRUE", "True", "1", "0", "", " true"}) {
        EXPECT_EQ(errorText([&] { plain("flag", text).getBoolValue(); }),
                  std::string("Not a valid bool value (true or false): flag: ") + text)
            << text;
    }
}

TEST(XmlAttributeTest, RangeGettersIncludeBothBounds) {
    EXPECT_EQ(plain("n", "10").getIntValueInRange(0, 10), 10);
    EXPECT_EQ(plain("n", "0").getIntValueInRange(0, 10), 0);
    // The int message writes "Attribute" and the float message below "attribute"; the comparison
    // is exact, so each getter must keep its own spelling.
    EXPECT_EQ(errorText([] { plain("n", "11").getIntValueInRange(0, 10); }), "Xml Attribute int out of range: n: 11");
    EXPECT_EQ(errorText([] { plain("n", "-1").getIntValueInRange(0, 10); }), "Xml Attribute int out of range: n: -1");

    EXPECT_FLOAT_EQ(plain("f", "1.0").getFloatValueInRange(0, 1), 1.0f);
    EXPECT_FLOAT_EQ(plain("f", "0").getFloatValueInRange(0, 1), 0.0f);
    EXPECT_EQ(errorText([] { plain("f", "1.5").getFloatValueInRange(0, 1); }),
              "Xml attribute float out of range: f: 1.5");
    EXPECT_EQ(errorText([] { plain("f", "-0.01").getFloatValueInRange(0, 1); }),
              "Xml attribute float out of range: f: -0.01");
}

// A NaN compares false with everything, so a check written as "below min or
// above max" lets it through; the range check must refuse it.
TEST(XmlAttributeTest, FloatRangeRefusesNaN) {
    // The NaN is a bound here, not the text. 0.5 parses well, but neither 0.5 >= NaN nor 0.5 <=
    // NaN is true, so a check that requires both comparisons to hold refuses it. Each bound is
    // tried alone because each has its own comparison.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(errorText([nan] { plain("f", "0.5").getFloatValueInRange(nan, 1); }),
              "Xml attribute float out of range: f: 0.5");
    EXPECT_EQ(errorText([nan] { plain("f", "0.5").getFloatValueInRange(0, nan); }),
              "Xml attribute float out of range: f: 0.5");
}

TEST(XmlAttributeTest, NumberGettersUseTheWholeText) {
    EXPECT_EQ(plain("n", "-42").getIntValue(), -42);
    // 4000000000 is above 2147483647, the largest 32-bit signed value, so the unsigned getter
    // cannot parse through a signed int.
    EXPECT_EQ(plain("n", "4000000000").getUintValue(), 4000000000u);
    EXPECT_FLOAT_EQ(plain("n", "2.5").getFloatValue(), 2.5f);
    // Stopping at the first character that does not fit would give 12 here and 2 on the next line;
    // leftover text must throw instead.
    EXPECT_THROW(plain("n", "12 ").getIntValue(), talvor_runtime_error);
    EXPECT_THROW(plain("n", "2,5").getFloatValue(), talvor_runtime_error);
}

class XmlAttributeExpansionTest : public ::testing::Test {
protected:
    // The techtree path is static state shared by the whole test program, so it is set again after
    // each test to keep "/builtin/" from reaching later ones.
    void TearDown() override { Properties::setTechtreePath(""); }

    const PathTagMap techTreeMap{{"{TECHTREEPATH}", "/games/tt/"}};
};

TEST_F(XmlAttributeExpansionTest, PrefixedValueMakesOnlyRelativeValuesAbsolute) {
    // With true, a leading slash or backslash is dropped before the prefix goes in front. With
    // false the value's own slash stays, which is why that case uses "data" without one.
    EXPECT_EQ(plain("f", "/units/a.xml").getPrefixedValue("data/", true), "data/units/a.xml");
    EXPECT_EQ(plain("f", "\\units/a.xml").getPrefixedValue("data/", true), "data/units/a.xml");
    EXPECT_EQ(plain("f", "/units/a.xml").getPrefixedValue("data", false), "data/units/a.xml");
    EXPECT_EQ(plain("f", "units/a.xml").getPrefixedValue("data/", true), "data/units/a.xml");
    EXPECT_EQ(plain("f", "/units/a.xml").getPrefixedValue(), "/units/a.xml");

    const XmlAttribute expanded("f", "{TECHTREEPATH}/units/a.xml", techTreeMap);
    EXPECT_TRUE(expanded.getChangedByExpansion());
    // The map's value ends in a slash and the text goes on with another; expansion leaves just one
    // of them.
    EXPECT_EQ(expanded.getValue(), "/games/tt/units/a.xml");
    // This value starts with a slash just as "/units/a.xml" does, yet gets no prefix and loses
    // nothing: having been expanded is what makes it absolute.
    EXPECT_EQ(expanded.getPrefixedValue("data/", true), "/games/tt/units/a.xml");

    const XmlAttribute common = plain("f", "$COMMONDATAPATH/sounds/a.wav");
    EXPECT_TRUE(common.getUsesCommonDataPath());
    EXPECT_EQ(common.getPrefixedValue("data/", true), "$COMMONDATAPATH/sounds/a.wav");
    EXPECT_EQ(plain("f", "%%COMMONDATAPATH%%/a").getPrefixedValue("data/"), "%%COMMONDATAPATH%%/a");
}

// An attribute uses only the map it was made with: an empty map replaces
// nothing, even where a built-in placeholder has a value.
TEST_F(XmlAttributeExpansionTest, EmptyMapReplacesNoBuiltInPlaceholder) {
    // Gives the built-in placeholder a value first; otherwise the unchanged text below could
    // simply mean that there was nothing to insert.
    Properties::setTechtreePath("/builtin/");
    const XmlAttribute attribute = plain("f", "{TECHTREEPATH}/a.xml");
    EXPECT_EQ(attribute.getValue(), "{TECHTREEPATH}/a.xml");
    EXPECT_FALSE(attribute.getChangedByExpansion());
    EXPECT_EQ(attribute.getTagMap(), nullptr);
}

TEST_F(XmlAttributeExpansionTest, SetValueStoresTheTextAsGivenAndKeepsTheFlags) {
    XmlAttribute attribute("f", "{TECHTREEPATH}/a.xml", techTreeMap);
    // Unlike the constructor, setValue neither expands the placeholder nor joins the double slash.
    // The flag therefore still tells of the construction, not of the current text.
    attribute.setValue("{TECHTREEPATH}//b.xml");
    EXPECT_EQ(attribute.getValue(), "{TECHTREEPATH}//b.xml");
    EXPECT_TRUE(attribute.getChangedByExpansion());
}

TEST_F(XmlAttributeExpansionTest, PortableValueAllowsOnlyPortableCharactersInRelativeValues) {
    EXPECT_EQ(errorText([] { plain("f", "Units/a.xml").getPortableValue(); }),
              "The string \"Units/a.xml\" contains a character that is not allowed: \"U\"\n"
              "For portability reasons the only allowed characters in this field are: "
              "abcdefghijklmnopqrstuvwxyz1234567890._-/");
    EXPECT_THROW(plain("f", "units/a b.xml").getPortableValue(), talvor_runtime_error);
    // A backslash is refused inside a portable value, although getPrefixedValue can strip a
    // leading one.
    EXPECT_THROW(plain("f", "units\\a.xml").getPortableValue(), talvor_runtime_error);
    EXPECT_EQ(plain("f", "units/a_b-c.2/x").getPortableValue("data/"), "data/units/a_b-c.2/x");
    EXPECT_EQ(plain("f", "").getPortableValue(), "");
    // Values that a placeholder made absolute are the installation's own paths.
    const PathTagMap upperCaseFolder{{"{TECHTREEPATH}", "/Games/TT/"}};
    EXPECT_EQ(XmlAttribute("f", "{TECHTREEPATH}a.xml", upperCaseFolder).getPortableValue(), "/Games/TT/a.xml");
}

// Content paths are read through the view: it must give what the copy gives,
// refusals included, with and without the leading slash stripped.
TEST_F(XmlAttributeExpansionTest, PortableViewGivesThePortableValueInPlace) {
    const XmlAttribute attributes[] = {plain("f", "/units/a.xml"), plain("f", "units/a.xml"), plain("f", ""),
                                       plain("f", "Units/a.xml"), plain("f", "\\units"),
                                       XmlAttribute("f", "{TECHTREEPATH}/units/A.xml", techTreeMap),
                                       plain("f", "$COMMONDATAPATH/sounds/a.wav")};
    // A returned value is put in brackets and an error text is not, so a value can never pass for
    // a refusal.
    const auto outcome = [](auto read) -> std::string {
        try {
            return "[" + read() + "]";
        } catch (const talvor_runtime_error &error) {
            return error.what();
        }
    };
    for (const XmlAttribute &attribute : attributes) {
        for (const bool strip : {false, true}) {
            SCOPED_TRACE(attribute.getValue() + (strip ? " stripped" : ""));
            // The view is copied into a string while the attribute is alive. The copying getter
            // gets an empty prefix, so both sides should give the same characters.
            EXPECT_EQ(outcome([&] { return std::string(attribute.getPortableView(strip)); }),
                      outcome([&] { return attribute.getPortableValue("", strip); }));
        }
    }
}

}  // namespace

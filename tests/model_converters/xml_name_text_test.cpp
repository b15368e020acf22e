// Model names as XML attribute texts and back.
#include "xml_name_text.h"

#include <gtest/gtest.h>

using namespace Shared::Graphics;

namespace {

TEST(XmlNameText, EscapesWhatXmlCannotCarryAsIs) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain name_1.tga", "plain name_1.tga"},
        {"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d'"},
        {"tab\there\nline\r", "tab&#9;here&#10;line&#13;"},
        {"caf\xE9\x7F", "caf&#233;&#127;"},
        {std::string("nul\x01\x1F", 5), "nul??"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.second, xmlAttributeText(c.first)) << c.first;
    }
}

TEST(XmlNameText, ParsedTextsBecomeTheNameBytesAgain) {
    EXPECT_EQ("caf\xE9", modelNameFromXml("caf\xC3\xA9"));
    EXPECT_EQ("\x80\xFF", modelNameFromXml("\xC2\x80\xC3\xBF"));
    // Characters beyond Latin-1 cannot have come from xmlAttributeText: kept.
    EXPECT_EQ("5\xE2\x82\xAC", modelNameFromXml("5\xE2\x82\xAC"));
    EXPECT_EQ("a&b", modelNameFromXml("a&b"));
}

}  // namespace

#include "types/content_loading.h"

#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;
using Zorvan::Game::boolValueInChain;
using Zorvan::Game::getChildInChain;
using Zorvan::Game::intValueInChain;
using Zorvan::Game::loadingError;

namespace {

// Whatever the caught error's type, the loader's text splits at "\nMessage: "
// (the content check and the loading screen cut it there), and a stack trace
// is added only outside validation mode and unless the caught error refused one.
TEST(LoadingErrorTest, EveryCaughtErrorIsWrappedWithTheMessageSeparator) {
    struct Case {
        const char *label;
        const std::exception &caught;
        bool validationMode;
        bool wantsStackTrace;
    };
    const talvor_runtime_error ownWithTrace("inner", false);
    const talvor_runtime_error ownWithoutTrace("inner", true);
    const std::invalid_argument library("inner");
    const Case cases[] = {
        {"own error with trace", ownWithTrace, false, true},
        {"own error without trace", ownWithoutTrace, false, false},
        {"own error in validation mode", ownWithTrace, true, false},
        {"library error", library, false, true},
        {"library error in validation mode", library, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const talvor_runtime_error wrapped = loadingError("Error loading UnitType: ", "/u/u.xml", c.caught,
                                                          c.validationMode);
        const std::string text = wrapped.what();
        EXPECT_EQ(text.rfind("Error loading UnitType: /u/u.xml\nMessage: ", 0), 0u) << text;
        EXPECT_NE(text.find("inner"), std::string::npos) << text;
        EXPECT_EQ(wrapped.wantStackTrace(), c.wantsStackTrace);
    }
}

// An element takes a single child it lacks from the nearest enclosing element;
// one missing everywhere fails with the element's own missing-child error.
TEST(ChainLookupTest, NearestElementGivesTheChildAndAMissingOneFailsAtTheElement) {
    XmlNode unit("unit");
    unit.addChild("speed")->addAttribute("value", "7");
    unit.addChild("fade")->addAttribute("value", "true");
    XmlNode *skills = unit.addChild("skills");
    skills->addChild("speed")->addAttribute("value", "9");
    XmlNode *skill = skills->addChild("skill");

    EXPECT_EQ(9, intValueInChain(skill, "speed", 0));
    EXPECT_EQ(7, intValueInChain(&unit, "speed", 0));
    EXPECT_EQ(-1, intValueInChain(skill, "anim-speed", -1));
    EXPECT_TRUE(boolValueInChain(skill, "fade", false));
    EXPECT_EQ(unit.getChild("fade"), getChildInChain(skill, "fade"));
    try {
        getChildInChain(skill, "name");
        FAIL() << "a child missing everywhere was found";
    } catch (const talvor_runtime_error &error) {
        const std::string text = error.what();
        EXPECT_EQ(0u, text.find("\"skill\" node doesn't have 1 children named \"name\"")) << text;
    }
}

}  // namespace

namespace {

using Zorvan::Game::commonDataTagMap;
using Zorvan::Game::CommonDataTagScope;

// The kept maps must be those built afresh: one per tech-tree folder, and a
// new one once the load sets the tech-tree placeholder.
TEST(CommonDataTagScopeTest, KeptMapsAreThoseBuiltAfresh) {
    const std::string placeholderBefore = Shared::Util::Properties::getTechtreePath();
    Shared::Util::Properties::setTechtreePath("/first/tree/");
    const auto firstFresh = commonDataTagMap("/first/tree");
    const auto secondFresh = commonDataTagMap("/second/tree");
    {
        CommonDataTagScope scope;
        EXPECT_EQ(commonDataTagMap("/first/tree"), firstFresh);
        EXPECT_EQ(commonDataTagMap("/second/tree"), secondFresh);
        {
            CommonDataTagScope inner;
            EXPECT_EQ(commonDataTagMap("/first/tree"), firstFresh);
        }
        EXPECT_EQ(commonDataTagMap("/first/tree").at("$COMMONDATAPATH"), "/first/tree/commondata/");
        EXPECT_EQ(commonDataTagMap("/first/tree").at("{TECHTREEPATH}"), "/first/tree/");
        Shared::Util::Properties::setTechtreePath("/second/tree/");
        EXPECT_EQ(commonDataTagMap("/first/tree").at("{TECHTREEPATH}"), "/second/tree/");
    }
    Shared::Util::Properties::setTechtreePath(placeholderBefore);
}

}  // namespace

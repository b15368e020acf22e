// Attack boosts: reading the "attack-boost" element, the target test, the
// panel text and the saved-game node with its reader.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

#include "../type_instances/live_unit_support.h"
#include "faction_test_tree.h"
#include "global/lang.h"
#include "tech_tree_test_support.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/attack_boost.h"
#include "types/faction_type.h"
#include "types/unit_type.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;
using Zorvan::Game::AttackBoost;
using Zorvan::Game::Faction;
using Zorvan::Game::FactionType;
using Zorvan::Game::Lang;
using Zorvan::Game::Unit;
using Zorvan::Game::UnitType;

// Both checks run at compile time, so a change that makes AttackBoost copyable stops the build
// instead of failing a test at run time.
static_assert(!std::is_copy_constructible<AttackBoost>::value, "a boost owns its particle types");
static_assert(!std::is_copy_assignable<AttackBoost>::value, "a boost owns its particle types");

namespace {

// These are the labels the panel-text test compares against. TagDesc also exists in the English
// file with other words, so a tag line reveals which of the two languages it was read from.
const char *const germanTexts =
    "Effects=Wirkung\neffectRadius=Radius\nallowMultiBoost=Mehrfach\nNo=Nein\n"
    "AffectedUnitsFromTeam=Team\nAffectedUnitsFromFoe=Feinde\nAffectedUnitsFromYourFaction=Fraktion\n"
    "AffectedUnitsFromAll=Betroffen\nAll=Alle\nTagDesc=Markiert\nHp=Leben\n";

// A faction "alpha" with the unit types archer (tagged "ranged") and knight,
// loaded headless; German is the current language and English the other one.
class AttackBoostTest : public ZorvanTest::TechTreeFolders {
protected:
    // The order matters: the files must be on disk before LoadedTree and FactionType read them,
    // and the match needs the loaded faction type before it can add a faction. Each test starts
    // from fresh folders, a fresh match and a counter of zero.
    void SetUp() override {
        TechTreeFolders::SetUp();
        writeLanguage("english", "TagDesc=Units tagged\n");
        writeLanguage("german", germanTexts);
        Lang::getInstance().loadLanguage("german", false, false);

        FactionTest::writeTree(content, "tree");
        FactionTest::UnitSpec archer;
        std::string archerXml = FactionTest::unitXml(archer);
        // 13 is the length of the replaced properties element. If the generated unit no longer
        // contained that exact text, find would return npos and replace would throw
        // std::out_of_range, so the fixture fails loudly instead of running without the tag.
        archerXml.replace(archerXml.find("<properties/>"), 13,
                          "<properties/><tags><tag value=\"ranged\"/></tags>");
        content.write(FactionTest::factionFolder("tree", "alpha") + "units/archer/archer.xml", archerXml);
        FactionTest::writeUnit(content, "tree", "alpha", "knight");
        for (const char *unit : {"archer", "knight"}) {
            content.write(FactionTest::factionFolder("tree", "alpha") + "units/" + unit + "/models/a.z3m", "model");
        }
        // The faction starts with one knight in its file. The units used in the tests are not
        // these; they are placed by hand through the match.
        content.write(FactionTest::factionFolder("tree", "alpha") + "alpha.xml",
                      FactionTest::factionXml("<unit name=\"knight\" amount=\"1\"/>", ""));
        tree.reset(new FactionTest::LoadedTree(content, "tree"));
        factionType.reset(new FactionType());
        Shared::Util::Checksum checksum;
        Shared::Util::Checksum treeChecksum;
        factionType->load("alpha", &tree->tree, &checksum, &treeChecksum, tree->loadedFiles, false);
        match.reset(new ZorvanTest::LiveMatch());
        faction = match->addFaction(factionType.get(), 0);

        // The folder name is appended without a separator, so path() has to end in one for unitDir
        // to name the folder that glow.xml is written to. Particle paths in the boosts are given
        // relative to this folder.
        unitDir = unitFolder.path() + "giver";
        unitFolder.write("giver/glow.xml",
                         ZorvanTest::readFileBytes(ZorvanTest::testSourceDir() + "/fixtures/particles/minimal.xml"));
    }

    const UnitType *unitType(const std::string &name) const { return factionType->getUnitType(name); }

    // Parses xml (a skill element) and loads its "attack-boost" child;
    // boostsXml, when given, is the unit's "attack-boosts" element.
    void load(AttackBoost &boost, const std::string &xml, const std::string &boostsXml = "") {
        // The tree is kept in a member so that the parsed nodes stay valid after this helper
        // returns. Each call replaces it, which destroys the nodes that an earlier boost was
        // loaded from.
        skillTree.reset(new XmlTree());
        skillTree->load(unitFolder.write("skill.xml", "<unit>" + boostsXml + xml + "</unit>"));
        const XmlNode *root = skillTree->getRootNode();
        // getChild is called only after hasChild has confirmed the element; a null pointer tells
        // the boost that the unit has no shared definitions. A boost with a name is then read from
        // its own inline element.
        const XmlNode *boostsNode = root->hasChild("attack-boosts") ? root->getChild("attack-boosts") : nullptr;
        // The skill name "cheer" and the file name "giver.xml" come back in error texts, and the
        // file name is also recorded as the loader of each particle file. nextId is handed in so
        // that numbering continues from one boost to the next.
        boost.load(root->getChild("skill")->getChild("attack-boost"), boostsNode, unitDir, "/no/tree",
                   factionType.get(), loadedFiles, "giver.xml", "cheer", nextId);
    }

    // Returns the message of the exception that loading must raise. When nothing is thrown, the
    // test is marked as failed but goes on, and the empty result makes the caller's search for a
    // word fail as well.
    std::string loadError(const std::string &xml) {
        AttackBoost boost;
        try {
            load(boost, xml);
        } catch (const std::exception &error) {
            return error.what();
        }
        ADD_FAILURE() << "no error for " << xml;
        return "";
    }

    // The bytes of a file holding node's children written by save.
    std::string savedText(const AttackBoost &boost) {
        XmlTree out;
        out.init("Skill");
        boost.saveGame(out.getRootNode());
        // Every call writes to the same file name. That works for comparing two boosts because
        // each call reads its bytes back into a string before it returns.
        const std::string path = unitFolder.file("saved.xml");
        out.save(path);
        return ZorvanTest::readFileBytes(path);
    }

    ZorvanTest::TempDir content;
    ZorvanTest::TempDir unitFolder;
    std::string unitDir;
    // Members are destroyed in reverse order of declaration, so the match goes first, then the
    // faction type its units were built from, then the tree that type was loaded with. Keep this
    // order when adding members.
    std::unique_ptr<FactionTest::LoadedTree> tree;
    std::unique_ptr<FactionType> factionType;
    std::unique_ptr<ZorvanTest::LiveMatch> match;
    // Points to the faction that the match returned; the fixture does not delete it.
    Faction *faction = nullptr;
    std::unique_ptr<XmlTree> skillTree;
    // Kept apart from the list inside tree, so it holds only files recorded while loading boosts
    // and the number of entries can be checked exactly.
    Zorvan::Game::LoadedFileList loadedFiles;
    // The first generated name ends in 1, so the counter is raised before it is used.
    int nextId = 0;
};

// Builds an attack-boost element with a fixed radius of 3 and no include-self attribute; tests
// that need other values write the element out themselves. The text in nameAttribute must begin
// with a space, because it is joined directly to the element name.
std::string boostXml(const std::string &target, const std::string &rest = "",
                     const std::string &targetChildren = "", const std::string &nameAttribute = "") {
    return "<attack-boost" + nameAttribute + "><target value=\"" + target + "\">" + targetChildren +
           "</target><radius value=\"3\"/>" + rest + "</attack-boost>";
}

// skillRest becomes a sibling in front of the boost, not part of it.
std::string skillXml(const std::string &boost, const std::string &skillRest = "") {
    return "<skill>" + skillRest + boost + "</skill>";
}

// Both entries name the same file on purpose, so a test can tell whether the boost builds two
// particle types or shares one.
const char *const twoParticles =
    "<particles value=\"true\"><originator-particle-file path=\"glow.xml\"/>"
    "<affected-particle-file path=\"glow.xml\"/></particles>";

}  // namespace

// The tags are given as zeal, brave and compared with a set, so the order in the file plays no
// part. No name is given, which makes the boost take the first generated one and pass it on to its
// upgrade.
TEST_F(AttackBoostTest, ReadsTheInlineBoostWithTargetListsAndParticles) {
    AttackBoost boost;
    load(boost,
         skillXml(boostXml("unit-types", "<allow-multiple-boosts value=\"true\"/>" + std::string(twoParticles),
                           "<unit-type name=\"knight\"/><tag name=\"zeal\"/><tag name=\"brave\"/>")));
    EXPECT_TRUE(boost.isEnabled());
    EXPECT_TRUE(boost.isAllowMultipleBoosts());
    EXPECT_EQ(3, boost.getRadius());
    EXPECT_EQ(Zorvan::Game::abtUnitTypes, boost.getTargetType());
    EXPECT_FALSE(boost.isIncludeSelf());
    // The set holds pointers, so this also checks that the boost refers to the very unit type held
    // by the faction and not to a copy.
    EXPECT_EQ(AttackBoost::UnitTypeSet{unitType("knight")}, boost.getBoostUnitList());
    EXPECT_EQ((AttackBoost::TagSet{"brave", "zeal"}), boost.getTags());
    EXPECT_EQ("attack-boost-autoname-1", boost.getName());
    EXPECT_EQ("attack-boost-autoname-1", boost.getBoostUpgrade().getUpgradeName());
    ASSERT_NE(nullptr, boost.getOriginatorParticleType());
    ASSERT_NE(nullptr, boost.getAffectedParticleType());
    EXPECT_NE(boost.getOriginatorParticleType(), boost.getAffectedParticleType());
    // The list is keyed by full path and keeps duplicates: one file read for two particle types
    // leaves two equal entries.
    const auto &glowLoaders = loadedFiles.at(unitDir + "/glow.xml");
    EXPECT_EQ(2, std::count(glowLoaders.begin(), glowLoaders.end(), std::make_pair(std::string("giver.xml"),
                                                                                  std::string("glow.xml"))));
}

// The named boost is loaded last and must leave the counter alone: two unnamed loads take it from
// 0 to 2, and it is still 2 after the third. Named boosts therefore leave no gaps in the
// numbering.
TEST_F(AttackBoostTest, UnnamedBoostsCountTheCounterUpAndNamedOnesKeepTheirName) {
    AttackBoost first;
    AttackBoost second;
    AttackBoost named;
    load(first, skillXml(boostXml("all")));
    load(second, skillXml(boostXml("all")));
    load(named, skillXml(boostXml("all", "", "", " name=\"cheer\"")));
    EXPECT_EQ("attack-boost-autoname-1", first.getName());
    EXPECT_EQ("attack-boost-autoname-2", second.getName());
    EXPECT_EQ("cheer", named.getName());
    EXPECT_EQ(2, nextId);
}

// Every value in the inline element contradicts the definition, so any that leaked through would
// show: target foe against faction, radius 1 against 9. The definition called other stands first
// in the list, with max-hp 7, to prove that the lookup goes by name and not by position.
TEST_F(AttackBoostTest, ANamedBoostTakesEverythingFromItsDefinition) {
    AttackBoost boost;
    load(boost, skillXml("<attack-boost name=\"rally\"><target value=\"foe\"/><radius value=\"1\"/></attack-boost>"),
         "<attack-boosts>" + boostXml("ally", "<max-hp value=\"7\"/>", "", " name=\"other\"") +
             "<attack-boost name=\"rally\"><target value=\"faction\" include-self=\"true\"/><radius value=\"9\"/>"
             "<max-hp value=\"40\"/>" + twoParticles + "</attack-boost></attack-boosts>");
    EXPECT_EQ("rally", boost.getName());
    EXPECT_EQ(Zorvan::Game::abtFaction, boost.getTargetType());
    EXPECT_TRUE(boost.isIncludeSelf());
    EXPECT_EQ(9, boost.getRadius());
    EXPECT_EQ(40, boost.getBoostUpgrade().getMaxHp());
    EXPECT_NE(nullptr, boost.getAffectedParticleType());
}

// The skill around an inline boost has its own attack values; they are the
// skill's, not a bonus the boost gives.
TEST_F(AttackBoostTest, TheBoostNeverTakesTheStatsOfTheSkillAroundIt) {
    AttackBoost boost;
    // The three attack values are siblings of the boost element. Reading the bonus from the skill
    // node instead of the boost node would give 10, 3 and 50 where zeros are expected, while
    // max-hp 5 shows that the boost's own bonus is still read.
    load(boost, skillXml(boostXml("all", "<max-hp value=\"5\"/>"),
                         "<attack-strength value=\"10\"/><attack-range value=\"3\"/><attack-speed value=\"50\"/>"));
    EXPECT_EQ(5, boost.getBoostUpgrade().getMaxHp());
    EXPECT_EQ(0, boost.getBoostUpgrade().getAttackStrength());
    EXPECT_EQ(0, boost.getBoostUpgrade().getAttackRange());
    EXPECT_EQ(0, boost.getBoostUpgrade().getAttackSpeed());
}

TEST_F(AttackBoostTest, BadBoostElementsFailTheLoad) {
    const std::string unsupported = loadError(skillXml(boostXml("friends")));
    // Only the first line of the message is compared, so further lines may follow it. Without a
    // line break, find returns npos and substr keeps the whole text.
    EXPECT_EQ("Unsupported target [friends] specified for attack boost for skill [cheer] in [giver.xml]",
              unsupported.substr(0, unsupported.find('\n')));
    // The remaining cases look only for the offending name or path in the message, which leaves
    // the rest of the wording free to change.
    EXPECT_NE(std::string::npos, loadError(skillXml(boostXml("all", "", "<unit-type name=\"dragon\"/>"))).find("dragon"));
    EXPECT_NE(std::string::npos,
              loadError(skillXml("<attack-boost><target value=\"all\"/></attack-boost>")).find("radius"));
    EXPECT_NE(std::string::npos, loadError(skillXml(boostXml(
                                     "all", "<particles value=\"true\"><originator-particle-file path=\"../x.xml\"/>"
                                            "</particles>")))
                                     .find("../x.xml"));
}

TEST_F(AttackBoostTest, TheTargetTestFollowsTheTargetKindTheListsAndTheRadius) {
    // The second argument is the team: friendFaction shares team 0 with the giver's faction but is
    // a separate faction, and foeFaction is on team 1. This separates the kinds "faction", "ally"
    // and "foe".
    Faction *friendFaction = match->addFaction(factionType.get(), 0);
    Faction *foeFaction = match->addFaction(factionType.get(), 1);
    Unit &source = *match->place(1, unitType("knight"), faction, Zorvan::Game::Vec2i(10, 10));
    // Exactly the radius of 3.
    Unit &sameFaction = *match->place(2, unitType("knight"), faction, Zorvan::Game::Vec2i(13, 10));
    // The two archers are the only units tagged "ranged". Both are in range: the ally is sqrt(8),
    // about 2.83, away and the foe 2.
    Unit &ally = *match->place(3, unitType("archer"), friendFaction, Zorvan::Game::Vec2i(12, 12));
    Unit &foe = *match->place(4, unitType("archer"), foeFaction, Zorvan::Game::Vec2i(10, 8));
    // sqrt(10) > 3.
    Unit &farAway = *match->place(5, unitType("knight"), faction, Zorvan::Game::Vec2i(13, 11));

    struct Case {
        const char *target;
        const char *targetChildren;
        bool self, sameFaction, ally, foe, farAway;
    };
    // Without include-self the giver is left out of every row, even where its own faction is
    // targeted. Lists narrow the kind: "all" with knight leaves sameFaction only, and "foe" with
    // knight leaves nobody because the foe is an archer. The kind "unit-types" goes by the lists
    // alone, so with none given it reaches nobody, and with "ranged" it reaches both archers
    // whatever their team.
    const Case cases[] = {
        {"ally", "", false, true, true, false, false},
        {"foe", "", false, false, false, true, false},
        {"faction", "", false, true, false, false, false},
        {"all", "", false, true, true, true, false},
        {"unit-types", "", false, false, false, false, false},
        {"unit-types", "<tag name=\"ranged\"/>", false, false, true, true, false},
        {"all", "<unit-type name=\"knight\"/>", false, true, false, false, false},
        {"foe", "<unit-type name=\"knight\"/>", false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + c.targetChildren);
        AttackBoost boost;
        load(boost, skillXml(boostXml(c.target, "", c.targetChildren)));
        EXPECT_EQ(c.self, boost.isAffected(&source, &source));
        EXPECT_EQ(c.sameFaction, boost.isAffected(&source, &sameFaction));
        EXPECT_EQ(c.ally, boost.isAffected(&source, &ally));
        EXPECT_EQ(c.foe, boost.isAffected(&source, &foe));
        EXPECT_EQ(c.farAway, boost.isAffected(&source, &farAway));
        // A null target must give false instead of being dereferenced.
        EXPECT_FALSE(boost.isAffected(&source, nullptr));
    }
}

// The target kind is "foe", which the giver is not to itself, so a true result can come only from
// include-self. The distance is 0 and lies within a radius of 0.
TEST_F(AttackBoostTest, RadiusZeroReachesTheGiverOnlyWithIncludeSelf) {
    Unit &source = *match->place(1, unitType("knight"), faction, Zorvan::Game::Vec2i(10, 10));
    for (bool includeSelf : {true, false}) {
        AttackBoost boost;
        load(boost, skillXml("<attack-boost><target value=\"foe\" include-self=\"" +
                             std::string(includeSelf ? "true" : "false") +
                             "\"/><radius value=\"0\"/></attack-boost>"));
        EXPECT_EQ(includeSelf, boost.isAffected(&source, &source));
    }
    // A boost that was never loaded is disabled and affects nobody, not even its giver.
    AttackBoost disabled;
    EXPECT_FALSE(disabled.isAffected(&source, &source));
}

TEST_F(AttackBoostTest, ThePanelTextListsRadiusBonusesAndTargets) {
    struct Case {
        const char *label;
        // Must be a std::string: boostXml returns a temporary, and a plain character pointer into
        // it would dangle once the table is built.
        std::string boost;
        bool translated;
        const char *expected;
    };
    // The Mehrfach line appears only when several boosts are not allowed. Unit types and tags are
    // given out of order and expected sorted by name. The heading Wirkung is expected only in the
    // row that lists unit types. In the last row just the tag label switches to English; Radius
    // and Betroffen stay German.
    const Case cases[] = {
        {"all, several allowed", boostXml("all", "<allow-multiple-boosts value=\"true\"/>"), true,
         "  Radius: 3\nBetroffen:\nAlle\n"},
        {"all, one allowed, a bonus", boostXml("all", "<max-hp value=\"20\"/>"), true,
         "  Radius: 3\n  Mehrfach: Nein\n->Leben +20\nBetroffen:\nAlle\n"},
        {"team", boostXml("ally"), true, "  Radius: 3\n  Mehrfach: Nein\nTeam:\nAlle\n"},
        {"foes", boostXml("foe"), true, "  Radius: 3\n  Mehrfach: Nein\nFeinde:\nAlle\n"},
        {"faction", boostXml("faction"), true, "  Radius: 3\n  Mehrfach: Nein\nFraktion:\nAlle\n"},
        {"unit types and tags", boostXml("unit-types", "<allow-multiple-boosts value=\"true\"/>",
                                         "<unit-type name=\"knight\"/><unit-type name=\"archer\"/>"
                                         "<tag name=\"b\"/><tag name=\"a\"/>"),
         true, "\nWirkung:\n  Radius: 3\nBetroffen:\n  archer\n  knight\n  Markiert a\n  Markiert b\n"},
        {"untranslated tag label", boostXml("unit-types", "<allow-multiple-boosts value=\"true\"/>",
                                            "<tag name=\"a\"/>"),
         false, "  Radius: 3\nBetroffen:\n  Units tagged a\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        AttackBoost boost;
        load(boost, skillXml(c.boost));
        EXPECT_EQ(c.expected, boost.getDesc(c.translated));
    }
    // A disabled boost adds no text at all, so a panel can append the result without checking
    // first.
    EXPECT_EQ("", AttackBoost().getDesc(true));
}

TEST_F(AttackBoostTest, TheSavedNodeHoldsTheValuesTagsInOrderAndOnlyThePresentParticleTypes) {
    AttackBoost boost;
    load(boost, skillXml(boostXml("all", "", "<tag name=\"zeal\"/><tag name=\"brave\"/>", " name=\"cheer\"")));
    XmlNode parent("Skill");
    boost.saveGame(&parent);
    const XmlNode *node = parent.getChild("AttackBoost");
    // Attributes are compared by position, so their order in the saved node is fixed too. The
    // target kind is stored as a number, and "all" is 4.
    const char *const attributes[][2] = {{"enabled", "1"},   {"allowMultipleBoosts", "0"}, {"radius", "3"},
                                         {"targetType", "4"}, {"includeSelf", "0"},         {"name", "cheer"}};
    // The counts are asserted, not just expected, because the indexed reads below rely on them.
    ASSERT_EQ(6u, node->getAttributeCount());
    for (unsigned int i = 0; i < 6; ++i) {
        EXPECT_EQ(attributes[i][0], node->getAttributeAt(i)->getName());
        EXPECT_EQ(attributes[i][1], node->getAttributeAt(i)->getValue());
    }
    // Two tags in sorted order, then the upgrade. This boost has no particle types, and no child
    // is written for them.
    ASSERT_EQ(3u, node->getChildCount());
    EXPECT_EQ("brave", node->getChildAt(0)->getAttribute("name")->getValue());
    EXPECT_EQ("zeal", node->getChildAt(1)->getAttribute("name")->getValue());
    EXPECT_EQ("UpgradeTypeBase", node->getChildAt(2)->getName());
}

TEST_F(AttackBoostTest, SaveLoadSaveGivesTheSameNodeWithAndWithoutParticleTypes) {
    // The three boosts cover both particle types, only the affected one, and none, so loadGame has
    // to create types in some rounds and drop existing ones in others.
    const std::string boosts[] = {
        boostXml("unit-types", twoParticles, "<unit-type name=\"knight\"/><tag name=\"ranged\"/>"),
        boostXml("foe", "<particles value=\"true\"><affected-particle-file path=\"glow.xml\"/></particles>"),
        boostXml("ally", "<allow-multiple-boosts value=\"true\"/>", "", " name=\"cheer\""),
    };
    for (const std::string &xml : boosts) {
        SCOPED_TRACE(xml);
        AttackBoost original;
        load(original, skillXml(xml));
        XmlNode saved("Skill");
        original.saveGame(&saved);

        // A boost that already holds types of its own gets the saved ones.
        AttackBoost restored;
        // The target starts with a tag, both particle types and a name of its own, so anything
        // loadGame fails to replace shows up in the saved text. In the first round the original is
        // attack-boost-autoname-1 and this one attack-boost-autoname-2 until the saved name
        // overwrites it.
        load(restored, skillXml(boostXml("all", twoParticles, "<tag name=\"old\"/>")));
        // The upgrade is passed in separately, next to the saved node.
        restored.loadGame(&saved, factionType.get(), original.getBoostUpgrade());
        EXPECT_EQ(savedText(original), savedText(restored));
        // The restored particle types are different objects, so only their presence can be
        // compared, not the pointers.
        EXPECT_EQ(original.getOriginatorParticleType() != nullptr, restored.getOriginatorParticleType() != nullptr);
        EXPECT_EQ(original.getAffectedParticleType() != nullptr, restored.getAffectedParticleType() != nullptr);
        EXPECT_EQ(original.getTags(), restored.getTags());
    }
}

TEST_F(AttackBoostTest, ReadingASavedNodeBackChecksItsValues) {
    struct Case {
        const char *label;
        const char *node;
        const char *expectedPart;
    };
    // Each saved node breaks one thing and is otherwise complete, so the error can be traced to
    // that value. Since "all" is saved as 4, the 5 tests the first number above the range and -1
    // the first below it. In the first row the parent has a child, but not the one looked for.
    const Case cases[] = {
        {"no node", "<Other/>", "AttackBoost"},
        {"target kind out of range",
         "<AttackBoost enabled=\"1\" allowMultipleBoosts=\"0\" radius=\"2\" targetType=\"5\" includeSelf=\"0\" "
         "name=\"x\"/>",
         "targetType"},
        {"negative target kind",
         "<AttackBoost enabled=\"1\" allowMultipleBoosts=\"0\" radius=\"2\" targetType=\"-1\" includeSelf=\"0\" "
         "name=\"x\"/>",
         "targetType"},
        {"unknown unit type",
         "<AttackBoost enabled=\"1\" allowMultipleBoosts=\"0\" radius=\"2\" targetType=\"3\" includeSelf=\"0\" "
         "name=\"x\"><UnitType name=\"dragon\"/></AttackBoost>",
         "dragon"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        XmlTree saved;
        saved.load(unitFolder.write("saved_in.xml", std::string("<Skill>") + c.node + "</Skill>"));
        AttackBoost boost;
        try {
            // The boost is not loaded from XML here; its own untouched upgrade fills the third
            // parameter.
            boost.loadGame(saved.getRootNode(), factionType.get(), boost.getBoostUpgrade());
            ADD_FAILURE() << "no error";
        } catch (const std::exception &error) {
            EXPECT_NE(std::string::npos, std::string(error.what()).find(c.expectedPart)) << error.what();
        }
    }
}

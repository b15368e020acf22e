/*
 * Writes small language files into temporary folders and checks which text a look-up returns for
 * scenarios, tech trees and tilesets. A test writes files, loads a set by its content name and
 * then asks for keys; a file written later has no effect until a load reads it. The three kinds
 * differ in their fallbacks and in what a failed load leaves behind: scenario and tileset loads
 * replace what was there, while tech trees are kept by name and a failed load leaves the last one
 * in use.
 */
#include "global/lang.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang_fixture.h"

using Zorvan::Game::Lang;

namespace {

// Scenarios, tech trees and tilesets with their own language files, German
// being the current language.
class ContentTexts : public ZorvanTest::LanguageFolders {
protected:
    // The base set-up has to run first, since it points the game's data path at the temporary
    // folder in which the language files are then written and looked for.
    void SetUp() override {
        LanguageFolders::SetUp();
        writeLanguage("english", "ISO639-1=en\n");
        writeLanguage("german", "ISO639-1=de\n");
        lang.loadLanguage("german", false, false);
    }

    std::string writeScenario(const ZorvanTest::TempDir &root, const std::string &kind, const std::string &language,
                              const std::string &text) const {
        // The folder name is repeated in the file name, for example
        // scenarios/castle/castle_german.lng.
        return root.write(kind + "/castle/castle_" + language + ".lng", text);
    }
    std::string writeTechTree(const std::string &suffix, const std::string &text) const {
        // The suffix is a language or "default" for the neutral file, as in
        // techs/war/lang/war_default.lng. Tilesets follow the same pattern below their own folder.
        return dataRoot.write("techs/war/lang/war_" + suffix + ".lng", text);
    }
    std::string writeTileset(const std::string &suffix, const std::string &text) const {
        return dataRoot.write("tilesets/forest/lang/forest_" + suffix + ".lng", text);
    }
};

// ---- Scenarios ----

TEST_F(ContentTexts, ScenarioTextsInTheCurrentLanguageElseEnglish) {
    const std::string scenarios = dataRoot.path() + "scenarios";
    writeScenario(dataRoot, "scenarios", "english", "Title=Castle\n");
    // With only an English file present, the German game shows the English text.
    lang.loadScenarioStrings(scenarios, "castle", false);
    EXPECT_EQ("Castle", lang.getScenarioString("Title"));

    writeScenario(dataRoot, "scenarios", "german", "Title=Burg\nStory=Es war\\neinmal\nEmpty=\n");
    lang.loadScenarioStrings(scenarios, "castle", false);
    EXPECT_EQ("Burg", lang.getScenarioString("Title"));
    // The file holds a backslash and an n as two characters; the look-up turns them into a line
    // break.
    EXPECT_EQ("Es war\neinmal", lang.getScenarioString("Story"));
    // A key with nothing after the equals sign still counts as present.
    EXPECT_TRUE(lang.hasScenarioString("Empty"));
    // No fallback to the English file nor to the game texts.
    EXPECT_EQ("???ISO639-1???", lang.getScenarioString("ISO639-1"));
    EXPECT_FALSE(lang.hasScenarioString("Nowhere"));
    // Read into a kept text, whatever it held before, the texts are the same.
    writeScenario(dataRoot, "scenarios", "german",
                  "Title=Burg\nStory=Es war\\neinmal\\n\nSlashes=a\\\\nb\\x\nEmpty=\n");
    lang.loadScenarioStrings(scenarios, "castle", false);
    // Starts out longer than the texts to be read, so characters left over from the old content
    // would show in the comparison. The keys include one that is missing, whose placeholder must
    // come out the same both ways.
    std::string kept = "a longer text than any of the scenario's, which the reads cut down";
    for (const char *key : {"Story", "Title", "Slashes", "Empty", "ISO639-1"}) {
        lang.readScenarioString(key, kept);
        EXPECT_EQ(lang.getScenarioString(key), kept) << key;
    }
    EXPECT_EQ("Es war\neinmal\n", lang.getScenarioString("Story"));

    // Each load replaces the texts.
    lang.loadScenarioStrings(scenarios, "keep", false);
    // No "keep" scenario exists, so this load finds no file and must still drop the texts of
    // "castle".
    EXPECT_EQ("???Title???", lang.getScenarioString("Title"));
    EXPECT_FALSE(lang.hasScenarioString("Title"));
}

TEST_F(ContentTexts, ScenarioGivenByItsXmlFile) {
    writeScenario(dataRoot, "scenarios", "german", "Title=Burg\n");
    // The path may also name the scenario's XML file, in which case the language file is looked
    // for beside it and not in a subfolder.
    lang.loadScenarioStrings(dataRoot.path() + "scenarios/castle/castle.xml", "castle", false);
    EXPECT_EQ("Burg", lang.getScenarioString("Title"));
}

TEST_F(ContentTexts, TranslationInTheUsersCopyWins) {
    setUserDataRoot(userRoot.path());
    for (const char *kind : {"scenarios", "tutorials"}) {
        writeScenario(dataRoot, kind, "german", "Title=Game\n");
        writeScenario(userRoot, kind, "german", "Title=User\n");
        const bool tutorial = std::string(kind) == "tutorials";
        // The path given lies in the game's data folder, but the file with the same place under
        // the user data root is preferred. The last argument tells tutorials from scenarios.
        lang.loadScenarioStrings(dataRoot.path() + kind, "castle", tutorial);
        EXPECT_EQ("User", lang.getScenarioString("Title")) << kind;
    }
}

TEST_F(ContentTexts, ContentNamesThatLeaveTheirFolderAreRefused) {
    // The files "../evil" would reach: scenarios/../evil/../evil_german.lng,
    // and techs/../evil/lang/../evil_german.lng (tilesets alike).
    dataRoot.write("scenarios/other/other_german.lng", "Title=Other\n");
    // Creates the techs folder, because a path such as techs/../evil can only be resolved on many
    // systems if its first folder exists. Without it the load would fail for the wrong reason.
    dataRoot.write("techs/other/readme", "");
    dataRoot.write("evil_german.lng", "Title=EVIL\n");
    dataRoot.write("evil/lang/evil_default.lng", "Title=EVIL\n");
    dataRoot.write("evil/evil_german.lng", "Title=EVIL\n");
    writeTileset("german", "Title=Forest\n");
    // Fills the tileset texts first, so that the placeholder expected in the loop shows that a
    // refused name also clears them.
    lang.loadTilesetStrings("forest");
    for (const char *name : {"../evil", "..", "evil/../../evil", "..\\evil", "C:evil"}) {
        lang.loadScenarioStrings(dataRoot.path() + "scenarios", name, false);
        EXPECT_FALSE(lang.hasScenarioString("Title")) << name;
        // Forced, so the answer cannot come from texts kept by an earlier load.
        EXPECT_FALSE(lang.loadTechTreeStrings(name, true)) << name;
        EXPECT_EQ("fallback", lang.getTechTreeString("Title", "fallback")) << name;
        lang.loadTilesetStrings(name);
        EXPECT_EQ("???Title???", lang.getTilesetString("Title")) << name;
    }
}

// ---- Tech trees ----

TEST_F(ContentTexts, TechTreeTextsFallBackToTheLanguageNeutralFile) {
    writeTechTree("german", "Sword=Schwert\nLines=a\\nb\n");
    writeTechTree("default", "Sword=sword\nBow=bow\n");
    ASSERT_TRUE(lang.loadTechTreeStrings("war"));

    struct Case {
        const char *key;
        const char *defaultValue;
        const char *expected;
    };
    // A null default means that the caller gave none, and a key found nowhere then shows as a
    // placeholder. The last row shows that line breaks written as a backslash and n are expanded
    // in the caller's default too.
    const Case cases[] = {
        {"Sword", nullptr, "Schwert"},  {"Sword", "Blade", "Schwert"}, {"Bow", nullptr, "bow"},
        {"Axe", "Archer", "Archer"},    {"Axe", nullptr, "???Axe???"}, {"Lines", nullptr, "a\nb"},
        {"Axe", "one\\ntwo", "one\ntwo"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, lang.getTechTreeString(c.key, c.defaultValue)) << c.key;
    }

    // A match that keeps the content's own names shows only the defaults.
    lang.setNativeTechTreeTextsAllowed(false);
    EXPECT_EQ("Blade", lang.getTechTreeString("Sword", "Blade"));
    // With native texts switched off, a key without a default gives an empty text, not the
    // placeholder, even though the neutral file has it.
    EXPECT_EQ("", lang.getTechTreeString("Bow"));
    lang.setNativeTechTreeTextsAllowed(true);
    EXPECT_EQ("Schwert", lang.getTechTreeString("Sword"));
}

TEST_F(ContentTexts, TechTreeEnglishFileServesEnglishOnly) {
    writeTechTree("english", "Sword=Sword\n");
    ASSERT_TRUE(lang.loadTechTreeStrings("war"));
    // The load succeeds, but the German game keeps the caller's default: an English tech tree file
    // does not stand in for another language, as it does for scenarios and tilesets.
    EXPECT_EQ("Blade", lang.getTechTreeString("Sword", "Blade"));

    lang.loadLanguage("english", false, false);
    // Forced, so that the files are read again under the language just chosen.
    ASSERT_TRUE(lang.loadTechTreeStrings("war", true));
    EXPECT_EQ("Sword", lang.getTechTreeString("Sword", "Blade"));
}

TEST_F(ContentTexts, TechTreeFilesAreReadOnceUnlessForced) {
    writeTechTree("german", "Sword=Schwert\n");
    ASSERT_TRUE(lang.loadTechTreeStrings("war"));
    writeTechTree("german", "Sword=Klinge\n");
    // Still reports success, though the changed file is not read.
    ASSERT_TRUE(lang.loadTechTreeStrings("war"));
    EXPECT_EQ("Schwert", lang.getTechTreeString("Sword"));
    ASSERT_TRUE(lang.loadTechTreeStrings("war", true));
    EXPECT_EQ("Klinge", lang.getTechTreeString("Sword"));
}

TEST_F(ContentTexts, TechTreesKeepTheirTextsSideBySide) {
    writeTechTree("german", "Sword=Schwert\n");
    dataRoot.write("techs/peace/lang/peace_german.lng", "Sword=Pflug\n");
    ASSERT_TRUE(lang.loadTechTreeStrings("war"));
    ASSERT_TRUE(lang.loadTechTreeStrings("peace"));
    EXPECT_EQ("Pflug", lang.getTechTreeString("Sword"));
    // Switching back needs no file.
    writeTechTree("german", "Sword=changed\n");
    // Makes the first tree current again from memory; the changed file would have given "changed".
    ASSERT_TRUE(lang.loadTechTreeStrings("war"));
    EXPECT_EQ("Schwert", lang.getTechTreeString("Sword"));

    // A tech tree without language files leaves the last one in use.
    dataRoot.write("techs/bare/faction.xml", "<faction/>");
    // The folder exists but has no lang folder, so the load reports failure and the look-ups stay
    // with "war".
    EXPECT_FALSE(lang.loadTechTreeStrings("bare"));
    EXPECT_EQ("Schwert", lang.getTechTreeString("Sword"));
}

TEST_F(ContentTexts, TechTreeFoundInTheUserDataRoot) {
    setUserDataRoot(userRoot.path());
    userRoot.write("techs/mine/lang/mine_german.lng", "Sword=Mein Schwert\n");
    ASSERT_TRUE(lang.loadTechTreeStrings("mine"));
    EXPECT_EQ("Mein Schwert", lang.getTechTreeString("Sword"));
}

// ---- Tilesets ----

TEST_F(ContentTexts, TilesetTextsFallBackToTheLanguageNeutralFile) {
    writeTileset("german", "Tree=Baum\nLines=a\\nb\n");
    writeTileset("default", "Tree=tree\nRock=rock\n");
    lang.loadTilesetStrings("forest");
    EXPECT_EQ("Baum", lang.getTilesetString("Tree", "Plant"));
    EXPECT_EQ("rock", lang.getTilesetString("Rock"));
    // The neutral file comes before the caller's default, which is used only when neither file has
    // the key.
    EXPECT_EQ("rock", lang.getTilesetString("Rock", "Stone"));
    EXPECT_EQ("Water", lang.getTilesetString("Lake", "Water"));
    EXPECT_EQ("???Lake???", lang.getTilesetString("Lake"));
    EXPECT_EQ("a\nb", lang.getTilesetString("Lines"));

    // The neutral texts are used whatever the match allows for tech trees.
    lang.setNativeTechTreeTextsAllowed(false);
    EXPECT_EQ("rock", lang.getTilesetString("Rock"));
}

TEST_F(ContentTexts, TilesetEnglishFileWhenTheLanguageHasNone) {
    writeTileset("english", "Tree=Tree\n");
    // No German and no neutral file exists, so the English one is taken.
    lang.loadTilesetStrings("forest");
    EXPECT_EQ("Tree", lang.getTilesetString("Tree"));

    // Each load replaces both sets.
    lang.loadTilesetStrings("desert");
    EXPECT_EQ("???Tree???", lang.getTilesetString("Tree"));
}

}  // namespace

/*
 * Exercises loading, lookup and translation of tech trees against small trees that each test
 * writes into temporary folders. The fixture supplies the search path, the tree writers and the
 * two collectors, a checksum and a list of loaded files, that loads add to. A test writes its
 * files first, then builds a TechTree over the search path, loads by name and compares counts,
 * names, messages or log lines. Log and language texts sit in process-wide singletons, so the
 * tests that check them depend on the clearing done in SetUp and on setting their own texts before
 * the load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "global/logger.h"
#include "tech_tree_test_support.h"
#include "types/content_loading.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "util/properties.h"

using Zorvan::Game::LoadedFileList;
using Zorvan::Game::Logger;
using Zorvan::Game::ResourceType;
using Zorvan::Game::TechTree;
using Shared::Util::Checksum;

namespace ZorvanTest {
namespace {

// Googletest builds a new fixture object for each test, so both collectors start empty every time.
// Within one test they are shared by its loads and keep growing, which matters when a test
// compares their contents.
class TechTreeLoad : public TechTreeFolders {
protected:
    // Loads tree without factions; the error text when the load fails, else "".
    std::string loadError(TechTree &techTree, const std::string &tree) {
        // An empty result means only that nothing was thrown. A name that no search folder holds
        // also gives "", because loadByName then returns an empty checksum instead of throwing. An
        // exception not derived from std::exception passes through to the test framework.
        try {
            techTree.loadByName(tree, {}, &callerChecksum, loadedFiles);
        } catch (const std::exception &e) {
            return e.what();
        }
        return "";
    }

    Checksum callerChecksum;
    LoadedFileList loadedFiles;
};

TEST_F(TechTreeLoad, NamesNoSearchFolderHoldsLeaveTheTreeEmpty) {
    // On disk "real/" and "real/../real" lead to this existing folder, so these two must be turned
    // down for their form and not because nothing is there.
    writeSmallTree("real");
    // A folder next to the search folder, reachable only by leaving it.
    techs.write("outside/outside.xml", techTreeXml(""));
    for (const char *name : {"missing", "../outside", "real/", "", ".", "..", "real/../real"}) {
        // A new tree for each name, so that the empty name and zero counts cannot be left over
        // from, or hidden by, an earlier pass.
        TechTree techTree({searchPath()});
        const Checksum result = techTree.loadByName(name, {}, &callerChecksum, loadedFiles);
        EXPECT_EQ(0u, result.getSum()) << name;
        EXPECT_TRUE(result.getFileList().empty()) << name;
        EXPECT_EQ("", techTree.getName()) << name;
        EXPECT_EQ(0, techTree.getResourceTypeCount() + techTree.getAttackTypeCount() + techTree.getTypeCount())
            << name;
        EXPECT_EQ("", techTree.findPath(name)) << name;
    }
    // The checksum is shared by all passes of the loop, so one check at the end shows that none of
    // the names added a file to it.
    EXPECT_TRUE(callerChecksum.getFileList().empty());
}

TEST_F(TechTreeLoad, FirstSearchFolderHoldingTheTreeWins) {
    // Here "war" lies directly in the temporary folder, while the fixture keeps its own under
    // "techs/". The two results therefore differ and show which folder was chosen.
    TempDir other;
    other.write("war/war.xml", techTreeXml(""));
    writeSmallTree("war");
    std::string withoutSlash = searchPath();
    withoutSlash.pop_back();
    // The first folder does not exist and must be skipped without ending the search. The second
    // lacks its final slash, yet the result has exactly one slash before "war". The result itself
    // carries no final slash, unlike the getPath() value checked in other tests.
    EXPECT_EQ(searchPath() + "war", TechTree::findPath("war", {other.path() + "none", withoutSlash, other.path()}));
    EXPECT_EQ(other.path() + "war", TechTree::findPath("war", {other.path(), searchPath()}));
    EXPECT_TRUE(TechTree::exists("war", {searchPath()}));
    EXPECT_FALSE(TechTree::exists("peace", {searchPath(), other.path()}));
}

TEST_F(TechTreeLoad, LoadsResourcesDamageTypesAndMultipliers) {
    // Three entries cover three cases: 0.1 has no exact binary form, sword against plate is given
    // twice, and a negative value is accepted. Pairs left out, such as arrow against leather, are
    // there to read the default of 1.0.
    writeSmallTree("war", "<damage-multiplier attack=\"arrow\" armor=\"stone\" value=\"0.1\"/>"
                          "<damage-multiplier attack=\"sword\" armor=\"plate\" value=\"2\"/>"
                          "<damage-multiplier attack=\"sword\" armor=\"plate\" value=\"-0.5\"/>");
    TechTree techTree({searchPath()});
    const Checksum result = techTree.loadByName("war", {}, &callerChecksum, loadedFiles);

    EXPECT_EQ("war", techTree.getName());
    EXPECT_EQ(treeFolder("war"), techTree.getPath());
    EXPECT_EQ(treeFolder("war"), Shared::Util::Properties::getTechtreePath());
    ASSERT_EQ(3, techTree.getResourceTypeCount());
    EXPECT_EQ(2, techTree.getAttackTypeCount());
    EXPECT_EQ(3, techTree.getArmorTypeCount());
    // Ids count from zero in the order of the tree file. The attack types are sword 0 and arrow 1;
    // the armour types are leather 0, plate 1 and stone 2, so index 2 and the name "stone" lead to
    // the same type.
    EXPECT_EQ(1, techTree.getAttackType("arrow")->getId());
    EXPECT_EQ(2, techTree.getArmorType("stone")->getId());
    EXPECT_EQ("stone", techTree.getArmorTypeByIndex(2)->getName());

    const auto multiplier = [&](const char *attack, const char *armor) {
        return techTree.getDamageMultiplier(techTree.getAttackType(attack), techTree.getArmorType(armor));
    };
    EXPECT_DOUBLE_EQ(0.10000000149011612, multiplier("arrow", "stone"));  // the float nearest 0.1, widened
    EXPECT_DOUBLE_EQ(-0.5, multiplier("sword", "plate"));                 // the later entry wins
    EXPECT_DOUBLE_EQ(1.0, multiplier("arrow", "leather"));

    // The tree file and the three resource files are the checksum's files.
    EXPECT_EQ(4u, result.getFileList().size());
    // The lists can be equal only because the caller's checksum was empty before this load; an
    // earlier load in the same test would have left its files there.
    EXPECT_EQ(result.getFileList(), callerChecksum.getFileList());
    EXPECT_EQ(result.getSum(), techTree.getTreeChecksum().getSum());
    const std::string treeFile = treeFolder("war") + "war.xml";
    // This has to stop the test on failure, since front() below needs an entry and is undefined on
    // an empty list.
    ASSERT_EQ(1u, loadedFiles.count(treeFile));
    EXPECT_EQ(std::make_pair(treeFolder("war"), treeFolder("war")), loadedFiles[treeFile].front());
}

// A load keeps what it learnt of the file system only while it lasts: a file
// that became a link out of the content folders after one load is refused by
// the next.
TEST_F(TechTreeLoad, LinkOutOfTheTreeMadeBetweenTwoLoadsIsRefused) {
    writeSmallTree("war");
    // The path is the one the gold resource names, "models/gold.z3m", taken from the resource's
    // own folder. That makes the load look at this very file.
    const std::string model = techs.write("techs/war/resources/gold/models/gold.z3m", "model");
    TempDir outside;
    // The target really exists, so a refusal cannot be put down to a link that points nowhere.
    const std::string secret = outside.write("secret.z3m", "secret");
    {
        TechTree first({searchPath()});
        // The first load has to succeed, which shows that the tree is accepted while the model is
        // a plain file. The inner block then destroys the first tree before the file is swapped.
        EXPECT_EQ(loadError(first, "war"), "");
    }
    // symlink() fails when its new path already exists, so the plain file must go first.
    ASSERT_EQ(std::remove(model.c_str()), 0);
    ASSERT_EQ(symlink(secret.c_str(), model.c_str()), 0);
    TechTree second({searchPath()});
    // The message quotes the name as the resource file writes it, not the full path and not the
    // target of the link.
    EXPECT_NE(loadError(second, "war").find("Refused content file name [models/gold.z3m]"), std::string::npos);
}

TEST_F(TechTreeLoad, LookupsByNameAndPosition) {
    writeSmallTree("war");
    TechTree techTree({searchPath()});
    techTree.loadByName("war", {}, &callerChecksum, loadedFiles);
    EXPECT_EQ("wood", techTree.getResourceType("wood")->getName());
    // Pairs a call that must throw with the exact text of its exception.
    struct Miss {
        std::function<void()> lookup;
        const char *message;
    };
    // "Wood" differs from the loaded "wood" only in case, so names have to match case for case.
    // Index 3 is one past the last of the three resource types (0 to 2), and -1 checks the lower
    // bound.
    const Miss misses[] = {
        {[&] { techTree.getResourceType("Wood"); }, "Resource Type not found: Wood"},
        {[&] { techTree.getArmorType("cloth"); }, "Armor Type not found: cloth"},
        {[&] { techTree.getAttackType("fire"); }, "Attack Type not found: fire"},
        {[&] { techTree.getTypeByName("romans"); }, "Faction not found: romans"},
        {[&] { techTree.getResourceType(3); }, "Resource type index out of range: 3"},
        {[&] { techTree.getAttackTypeByIndex(-1); }, "Attack type index out of range: -1"},
    };
    for (const Miss &miss : misses) {
        try {
            miss.lookup();
            // Reached only when the lookup returned instead of throwing. The loop goes on, so one
            // miss does not hide the results of the others.
            ADD_FAILURE() << miss.message;
        } catch (const Shared::Platform::talvor_runtime_error &e) {
            EXPECT_EQ(miss.message, std::string(e.what()));
            // The exception also has to say that it wants no stack trace; the text alone is not
            // enough.
            EXPECT_FALSE(e.wantStackTrace()) << miss.message;
        }
    }
}

// The same tree with its resource folders made in one order and in the
// other: a memory file system lists them as they were made (newest first),
// another by a hash of the names. Either way the types come in the order of
// their names' bytes.
TEST_F(TechTreeLoad, ResourceTypesComeInTheOrderOfTheirNamesWhateverTheFolderListing) {
    const std::string memory = "/dev/shm";
    std::string root = (std::filesystem::is_directory(memory) ? memory : std::string("/tmp")) + "/tree_order_XXXXXX";
    // mkdtemp writes the final name over the X characters in place, so it needs the string's own
    // writable buffer. From here on root holds the real path.
    ASSERT_NE(nullptr, mkdtemp(&root[0]));
    // The destructor removes the folder on every way out of the test, including an exception from
    // a load. It is declared after mkdtemp so that it copies the finished name and not the
    // pattern.
    struct Remove {
        std::string path;
        ~Remove() { std::filesystem::remove_all(path); }
    } remove{root};
    // The order here is neither sorted nor sorted backwards, so neither creation order gives the
    // expected result by chance. "Stone" has a capital because 'S' comes before all lower-case
    // letters in byte order; a sort that ignored case would put it after "housing".
    const std::vector<std::pair<std::string, std::string>> resources = {
        {"wood", tilesetResourceXml()}, {"Stone", staticResourceXml()}, {"gold", techResourceXml(1)},
        {"housing", staticResourceXml()}};
    std::vector<std::vector<std::string>> orders;
    for (const bool reversed : {false, true}) {
        const std::string tree = root + (reversed ? "/reversed/" : "/made/");
        const std::string folder = tree + "war/";
        std::filesystem::create_directories(folder + "resources");
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the tree is loaded.
        std::ofstream(folder + "war.xml") << techTreeXml("");
        for (std::size_t i = 0; i < resources.size(); ++i) {
            // With four resources the reversed pass takes index 3 - i, so "housing" is made first
            // and "wood" last.
            const auto &resource = resources[reversed ? resources.size() - 1 - i : i];
            std::filesystem::create_directory(folder + "resources/" + resource.first);
            std::ofstream(folder + "resources/" + resource.first + "/" + resource.first + ".xml") << resource.second;
        }
        TechTree techTree({tree});
        techTree.loadByName("war", {}, &callerChecksum, loadedFiles);
        std::vector<std::string> names;
        for (int i = 0; i < techTree.getResourceTypeCount(); ++i) names.push_back(techTree.getResourceType(i)->getName());
        orders.push_back(names);
    }
    EXPECT_EQ((std::vector<std::string>{"Stone", "gold", "housing", "wood"}), orders[0]);
    EXPECT_EQ(orders[0], orders[1]);
}

TEST_F(TechTreeLoad, TechResourcesByNumberFallBackToNumberOne) {
    writeSmallTree("war");
    writeResource("war", "stone", techResourceXml(3));
    TechTree techTree({searchPath()});
    techTree.loadByName("war", {}, &callerChecksum, loadedFiles);
    // The tree has gold as number 1 and stone as number 3. Asking for 3 finds stone, while 7
    // matches nothing and falls back to number 1, gold.
    EXPECT_EQ("stone", techTree.getTechResourceType(3)->getName());
    EXPECT_EQ("gold", techTree.getTechResourceType(7)->getName());
    EXPECT_EQ("gold", techTree.getFirstTechResourceType()->getName());

    writeTreeFile("bare", techTreeXml(""));
    // Number 3 is the only tech resource in this tree, so asking for 4 finds neither a match nor a
    // number 1 to fall back on, and the call throws.
    writeResource("bare", "stone", techResourceXml(3));
    TechTree bare({searchPath()});
    bare.loadByName("bare", {}, &callerChecksum, loadedFiles);
    EXPECT_THROW(
        {
            try {
                bare.getTechResourceType(3 + 1);
            } catch (const std::exception &e) {
                EXPECT_EQ("The referenced tech tree [bare] is either missing or has no resources defined but at "
                          "least one resource is required.",
                          std::string(e.what()));
                // Throwing again without an operand keeps the exception's real type, which
                // EXPECT_THROW then checks. The inner handler is there only to compare the
                // message.
                throw;
            }
        },
        Shared::Platform::talvor_runtime_error);
}

TEST_F(TechTreeLoad, FailuresNameTheirPhaseAndCause) {
    struct Case {
        const char *tree;
        std::string treeXml;  // empty: no tree file
        bool withResources;
        const char *phase;
        const char *cause;
    };
    // Each tree is sound except for one fault, so the phase and cause in the message can be tied
    // to it. "nores" has a good tree file but no resources, and "notree" is the reverse.
    const Case cases[] = {
        {"nores", techTreeXml(""), false, "Error loading Resource Types in: ", "No files found in: "},
        {"notree", "", true, "Error loading Tech Tree: ", "Can not open file: ["},
        {"badattack", techTreeXml("<damage-multiplier attack=\"fire\" armor=\"stone\" value=\"2\"/>"), true,
         "Error loading Tech Tree: ", "Attack Type not found: fire"},
        {"badarmor", techTreeXml("<damage-multiplier attack=\"sword\" armor=\"cloth\" value=\"2\"/>"), true,
         "Error loading Tech Tree: ", "Armor Type not found: cloth"},
        {"badvalue", techTreeXml("<damage-multiplier attack=\"sword\" armor=\"stone\" value=\"lots\"/>"), true,
         "Error loading Tech Tree: ", "Error converting from string to float, found: [lots]"},
        {"upper", "<t><attack-types><attack-type name=\"Sword\"/></attack-types></t>", true,
         "Error loading Tech Tree: ", "contains a character that is not allowed"},
        // The stray child counts, so the second "attack-type" is asked for and missing.
        {"stray", "<t><attack-types><attack-type name=\"sword\"/><note/></attack-types></t>", true,
         "Error loading Tech Tree: ", "doesn't have 2 children named"},
    };
    for (const Case &c : cases) {
        if (!c.treeXml.empty()) writeTreeFile(c.tree, c.treeXml);
        if (c.withResources) writeResource(c.tree, "gold", techResourceXml(1));
        // Creates a "resources" folder whose only entry begins with a dot. The folder exists, yet
        // the load still has to report that no files were found, so such an entry does not count
        // as a resource.
        if (!c.withResources) techs.write(std::string("techs/") + c.tree + "/resources/.keep/x", "");
        TechTree techTree({searchPath()});
        const std::string error = loadError(techTree, c.tree);
        // Position 0 means that the message begins with the phase and the tree's folder; the cause
        // may stand anywhere after that.
        EXPECT_EQ(0u, error.find(c.phase + treeFolder(c.tree) + "\nMessage: ")) << c.tree << ": " << error;
        EXPECT_NE(std::string::npos, error.find(c.cause)) << c.tree << ": " << error;
    }
}

TEST_F(TechTreeLoad, LanguageTextsAreNeverFormats) {
    // A printf format would read missing arguments for these; the text is
    // shown as written with the name put in for "%s".
    useEnglishTexts("LogScreenGameLoadingTechtree=%n%x tree %s %s%d\n"
                    "LogScreenGameLoadingResourceType=res %p%s\n");
    writeTreeFile("iron_age", techTreeXml(""));
    writeResource("iron_age", "gold", techResourceXml(1));
    {
        TechTree techTree({searchPath()});
        ASSERT_EQ("", loadError(techTree, "iron_age"));
    }
    const std::vector<std::string> lines = Logger::getInstance().getLines();
    ASSERT_GE(lines.size(), 2u);
    // Only the first "%s" takes the name; the later "%s%d" stays as it is. The name is shown in
    // readable form, "iron_age" as "Iron Age".
    EXPECT_EQ("%n%x tree Iron Age %s%d", lines[0]);
    EXPECT_EQ("res %pGold", lines[1]);
    // A text without "%s" comes back unchanged and the name is dropped.
    EXPECT_EQ("plain", Zorvan::Game::substituteLoadingName("plain", "X"));
}

TEST_F(TechTreeLoad, FactionsLoadInSortedOrderWithTheirCounters) {
    useEnglishTexts("Loading=Loading\nFaction=Faction\n");
    writeSmallTree("war");
    for (const char *faction : {"north", "east", "south_men"}) {
        techs.write(std::string("techs/war/factions/") + faction + "/" + faction + ".xml",
                    "<faction><starting-resources/><starting-units/><music value=\"false\"/></faction>");
    }
    TechTree techTree({searchPath()});
    // loadError() passes no factions, so this test needs its own wrapper to turn an exception into
    // text.
    const std::string error = [&] {
        try {
            // The names are given out of order on purpose of the check: they must end up as east,
            // north, south_men at positions 0, 1 and 2.
            techTree.loadByName("war", {"south_men", "north", "east"}, &callerChecksum, loadedFiles);
        } catch (const std::exception &e) {
            return std::string(e.what());
        }
        return std::string();
    }();
    ASSERT_EQ("", error);
    ASSERT_EQ(3, techTree.getTypeCount());
    EXPECT_EQ("war", techTree.getName());
    EXPECT_EQ(treeFolder("war"), techTree.getPath());
    EXPECT_EQ("east", techTree.getType(0)->getName());
    EXPECT_EQ("south_men", techTree.getType(2)->getName());
    // Compares the pointers, so position and name must lead to the same object and not merely to
    // equal names.
    EXPECT_EQ(techTree.getType(1), techTree.getTypeByName("north"));
    // The last status line and progress are those of the third faction.
    EXPECT_EQ("Loading Faction [3 / 3] - South Men", Logger::getInstance().getState());
    // Matches two of three factions done when the third begins: 2 * 100 / 3 is 66 in whole
    // numbers.
    EXPECT_EQ(66, Logger::getInstance().getProgress());

    // A tree loaded from a folder outside every search path keeps its name.
    TechTree direct({});
    // load() takes the folder itself and needs no search path; the name "war" comes from the last
    // part of that folder.
    direct.load(treeFolder("war"), {"north"}, &callerChecksum, nullptr, loadedFiles);
    EXPECT_EQ("war", direct.getName());
    EXPECT_EQ("north", direct.getType(0)->getName());
}

TEST_F(TechTreeLoad, UnknownTreeKeepsItsNameAsTranslation) {
    writeSmallTree("war_lords");
    TechTree lobbyTree({searchPath()});
    // An unknown name comes back as given and leaves the tree's own name empty. A known one,
    // looked up next, also sets the tree's name and path although nothing was loaded, so the order
    // of these checks matters.
    EXPECT_EQ("gone", lobbyTree.getTranslatedName("gone"));
    EXPECT_EQ("", lobbyTree.getName());
    EXPECT_EQ("War Lords", lobbyTree.getTranslatedName("war_lords"));
    EXPECT_EQ("war_lords", lobbyTree.getName());
    EXPECT_EQ(treeFolder("war_lords"), lobbyTree.getPath());
    EXPECT_EQ("Red Army", lobbyTree.getTranslatedFactionName("war_lords", "red_army"));
}

TEST_F(TechTreeLoad, CachedNamesOfATreeGoWhenAnotherTreesTextsWereLoaded) {
    useEnglishTexts("");
    writeSmallTree("alpha");
    writeSmallTree("beta");
    // Language files are read from the data root, apart from the search folder that holds the
    // trees. With no English file for alpha yet, the default file answers the first lookup.
    dataRoot.write("techs/alpha/lang/alpha_default.lng", "FactionName_north=North Folk\n");
    dataRoot.write("techs/beta/lang/beta_default.lng", "TechTreeName=Beta Wars\n");
    TechTree lobbyTree({searchPath()});
    EXPECT_EQ("North Folk", lobbyTree.getTranslatedFactionName("alpha", "north"));
    // An English translation of alpha arrives (a download) while the lobby
    // shows another tree; going back to alpha reads its texts anew.
    dataRoot.write("techs/alpha/lang/alpha_english.lng", "FactionName_north=Northmen\n");
    // This lookup is a needed step and not just a check: it loads beta's texts, which makes the
    // names cached for alpha invalid.
    EXPECT_EQ("Beta Wars", lobbyTree.getTranslatedName("beta"));
    EXPECT_EQ("Northmen", lobbyTree.getTranslatedFactionName("alpha", "north"));
    // Without another tree in between, the cached name answers.
    dataRoot.write("techs/alpha/lang/alpha_english.lng", "FactionName_north=Changed\n");
    EXPECT_EQ("Northmen", lobbyTree.getTranslatedFactionName("alpha", "north"));
}

}  // namespace
}  // namespace ZorvanTest

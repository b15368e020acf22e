/*
 * Tests the key and value store from reading a file to writing it back. A fixture isolates each
 * test from the user's environment and from the static paths that placeholders draw on. The tests
 * follow an entry through line splitting, text conversion, placeholder expansion, lookup with
 * defaults, changes and saving. Others make saving fail to show that the old file survives. The
 * last part tests the placeholder functions directly, with built-in values and with maps given by
 * the caller.
 */
#include "util/properties.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "graphics/font_settings.h"
#include "file_size_limit.h"
#include "temp_dir.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Graphics::FontSettings;
using Shared::Util::PathTagMap;
using Shared::Util::Properties;
using ZorvanTest::readFileBytes;
using ZorvanTest::TempDir;

namespace {

// The first line starts with a semicolon and the second is empty, so loading a saved file skips
// both and the header never becomes an entry.
const char *const savedHeader = "; === propertyMap File === \n\n";

// Every test starts from known user folders and empty process-wide values, and
// leaves the environment as it found it.
class PropertiesTest : public ::testing::Test {
protected:
    // The variables are recorded before the first change, so TearDown can restore them.
    // USERPROFILE and XDG_CONFIG_HOME are removed because they would take the place of HOME and
    // its .config folder in the expected values.
    void SetUp() override {
        for (const char *name : {"USERPROFILE", "HOME", "XDG_CONFIG_HOME", "USERNAME", "USER"}) {
            const char *value = std::getenv(name);
            // The optional keeps an unset variable apart from one set to an empty text. The value
            // is copied, since the pointer from getenv may not outlive the setenv calls below.
            savedEnvironment[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        unsetenv("USERPROFILE");
        unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", "/home/player", 1);
        setenv("USERNAME", "player", 1);
        resetProcessValues();
    }

    void TearDown() override {
        for (const auto &entry : savedEnvironment) {
            if (entry.second) {
                setenv(entry.first.c_str(), entry.second->c_str(), 1);
            } else {
                unsetenv(entry.first.c_str());
            }
        }
        resetProcessValues();
        // Some tests switch the legacy mode on and leave it so; clearing it here keeps later files
        // from being read as Latin-1.
        FontSettings::forceLegacyFonts = false;
    }

    // These values are static and outlive any one Properties object, so they are emptied both
    // before and after each test.
    static void resetProcessValues() {
        Properties::setApplicationPath("");
        Properties::setApplicationDataPath("");
        Properties::setGameVersion("");
        Properties::setTechtreePath("");
        Properties::setScenarioPath("");
        Properties::setTutorialPath("");
    }

    // Writes the bytes to one fixed name and loads it with clearing on. Messages that name the
    // source file are therefore compared with dir.file("test.ini").
    Properties loadText(const std::string &bytes) {
        Properties properties;
        properties.load(dir.write("test.ini", bytes), true);
        return properties;
    }

    // Takes its argument by value because expandPathTags changes the text in place.
    static std::string expanded(std::string value) {
        Properties::expandPathTags(value);
        return value;
    }

    TempDir dir;

private:
    std::map<std::string, std::optional<std::string>> savedEnvironment;
};

// ---- Lines ----

struct LineCase {
    // When stored is false the line must leave no entry, and key and value are not looked at.
    const char *line;
    bool stored;
    const char *key;
    const char *value;
};

// A comment sign counts just as the first character of a line, so " #a=1" is an entry with the key
// " #a". One carriage return before the line feed is dropped, while one inside the value stays. An
// empty key and an empty value are both stored.
TEST_F(PropertiesTest, EachLineIsSplitAtItsFirstEqualsSignWithNothingTrimmed) {
    const LineCase cases[] = {
        {"a=b=c", true, "a", "b=c"},
        {" k = v ", true, " k ", " v "},
        {"=x", true, "", "x"},
        {"k=", true, "k", ""},
        {"#a=1", false, "", ""},
        {";a=1", false, "", ""},
        {" #a=1", true, " #a", "1"},
        {"no equals sign", false, "", ""},
        {"k=v\r", true, "k", "v"},
        {"k=v\rw", true, "k", "v\rw"},
        {"\r", false, "", ""},
        {"", false, "", ""},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.line);
        const Properties properties = loadText(std::string(c.line) + "\n");
        // The assertion ends the test when the count is wrong, so that getKeyAt(0) is never asked
        // of an empty set.
        ASSERT_EQ(c.stored ? 1u : 0u, properties.getEntryCount());
        if (c.stored) {
            EXPECT_EQ(c.key, properties.getKeyAt(0));
            EXPECT_EQ(c.value, properties.getString(std::string(c.key)));
        }
    }
}

TEST_F(PropertiesTest, RepeatedKeyTakesTheLaterValueAndKeepsItsFirstPosition) {
    // The third line changes the value of k in place, so two entries remain and k still comes
    // before j.
    const Properties properties = loadText("k=1\nj=2\nk=3\n");
    EXPECT_EQ("3", properties.getString("k"));
    ASSERT_EQ(2u, properties.getEntryCount());
    EXPECT_EQ("k", properties.getKeyAt(0));
    EXPECT_EQ("3", properties.getValueAt(0));
    EXPECT_EQ("j", properties.getKeyAt(1));
}

TEST_F(PropertiesTest, LinesOfAnyLengthAreReadWhole) {
    // With the key, the equals sign and the line feed, 4093 bytes of value make a line of 4096
    // bytes, and 4094 make one of 4097. A reader with a fixed buffer would split such lines and
    // lose or invent entries.
    for (size_t valueLength : {4093u, 4094u, 10000u, 100000u}) {
        const std::string value(valueLength, 'v');
        const Properties properties = loadText("k=" + value + "\nnext=1");
        EXPECT_EQ(value, properties.getString("k"));
        EXPECT_EQ("1", properties.getString("next"));  // also a last line without line feed
    }
}

TEST_F(PropertiesTest, ByteOrderMarkStaysInFrontOfTheFirstLine) {
    // The three mark bytes come before the #, so the line is no comment but an entry whose key
    // begins with the mark.
    const Properties properties = loadText("\xEF\xBB\xBF#c=1\nk=2\n");
    EXPECT_EQ("1", properties.getString("\xEF\xBB\xBF#c"));

    // In legacy mode the mark is a single character without a Latin-1 byte, so one question mark
    // replaces its three bytes.
    FontSettings::forceLegacyFonts = true;
    const Properties legacy = loadText("\xEF\xBB\xBF#c=1\n");
    EXPECT_EQ("1", legacy.getString("?#c"));
}

// Normally the program's text is UTF-8, so a lone E9 becomes C3 A9. In the mixed file the E9 rules
// out UTF-8; C3 and A9 are then two Latin-1 characters, which turn into C3 83 and C2 A9.
TEST_F(PropertiesTest, LinesAreConvertedToTheProgramsTextMode) {
    // é is C3 A9 in UTF-8 and E9 in Latin-1.
    EXPECT_EQ("\xC3\xA9", loadText("k=\xE9\n").getString("k"));          // Latin-1 file
    EXPECT_EQ("\xC3\xA9", loadText("k=\xC3\xA9\n").getString("k"));      // UTF-8 file
    // One malformed byte anywhere makes the whole file Latin-1.
    EXPECT_EQ("\xC3\x83\xC2\xA9", loadText("k=\xC3\xA9\nj=\xE9\n").getString("k"));

    // In legacy mode the conversion goes the other way: UTF-8 input shrinks to single bytes, a
    // character beyond Latin-1 becomes a question mark, and Latin-1 input stays as it is.
    FontSettings::forceLegacyFonts = true;
    EXPECT_EQ("\xE9", loadText("k=\xC3\xA9\n").getString("k"));
    EXPECT_EQ("?", loadText("k=\xE2\x82\xAC\n").getString("k"));  // no single byte for the euro sign
    EXPECT_EQ("\xE9", loadText("k=\xE9\n").getString("k"));
}

TEST_F(PropertiesTest, TextInMemoryIsReadAsLatin1AndKeepsTheLoadedPath) {
    Properties properties = loadText("a=1\n");
    const std::string loadedFrom = properties.getLoadedPath();
    // Adds to the entries already there instead of replacing them: a from the file plus k and j
    // make three. The comment and the empty line are skipped, and the last line counts without a
    // line feed.
    properties.loadFromText("k=\xE9\r\n# note\n\nj=2");
    EXPECT_EQ("\xC3\xA9", properties.getString("k"));
    EXPECT_EQ("2", properties.getString("j"));
    EXPECT_EQ("1", properties.getString("a"));
    EXPECT_EQ(3u, properties.getEntryCount());
    EXPECT_EQ(loadedFrom, properties.getLoadedPath());
}

TEST_F(PropertiesTest, LoadMergesUnlessAskedToClear) {
    Properties properties;
    properties.load(dir.write("first.ini", "a=1\nb=1\n"), true);
    // Without clearing, b takes the later value 2 while a stays and c is added, which gives three
    // entries.
    properties.load(dir.write("second.ini", "b=2\nc=2\n"), false);
    EXPECT_EQ("1", properties.getString("a"));
    EXPECT_EQ("2", properties.getString("b"));
    EXPECT_EQ(3u, properties.getEntryCount());

    properties.load(dir.file("second.ini"), true);
    EXPECT_FALSE(properties.hasKey("a"));
    EXPECT_EQ(2u, properties.getEntryCount());
}

TEST_F(PropertiesTest, MissingFileRaisesAndKeepsTheEntries) {
    Properties properties = loadText("a=1\n");
    // The second path is an existing folder, which must be reported in the same way as a missing
    // file.
    for (const std::string &path : {dir.file("missing.ini"), dir.path()}) {
        try {
            properties.load(path, true);
            FAIL() << "no error for " << path;
        } catch (const Shared::Platform::talvor_runtime_error &e) {
            EXPECT_EQ(0u, std::string(e.what()).rfind("File NOT FOUND, can't open file: [" + path + "]", 0));
        }
        EXPECT_EQ("1", properties.getString("a"));
        // The failed path is remembered although the entries still come from the earlier file.
        // After a failed load the two do not belong together, and the clearing asked for has not
        // happened.
        EXPECT_EQ(path, properties.getLoadedPath());
    }
}

// ---- Lookups ----

TEST_F(PropertiesTest, DefaultsStandInForMissingKeysAndEmptyValues) {
    // An empty value is an entry: hasKey is true and a lookup without a default returns the empty
    // text. With a default, the default replaces it. Only a missing key without a default raises.
    const Properties properties = loadText("k=\n");
    EXPECT_EQ("7", properties.getString("k", "7"));
    EXPECT_EQ("", properties.getString("k"));
    EXPECT_EQ(7, properties.getInt("k", "7"));
    EXPECT_TRUE(properties.hasKey("k"));
    EXPECT_EQ("d", properties.getString("absent", "d"));
    EXPECT_FLOAT_EQ(1.5f, properties.getFloat("absent", "1.5"));
    try {
        properties.getString("absent");
        FAIL();
    } catch (const std::runtime_error &e) {
        EXPECT_EQ("Value not found in propertyMap: absent, loaded from: " + dir.file("test.ini"),
                  std::string(e.what()));
    }
}

TEST_F(PropertiesTest, TypedGettersAcceptOnlyExactTexts) {
    // Nothing is trimmed, so "spaced= 1" holds " 1", which is no valid bool. TRUE in capitals is
    // rejected too.
    const Properties properties = loadText("t=true\nf=false\none=1\nzero=0\nupper=TRUE\nspaced= 1\nn=-12\nx=1.25\n");
    EXPECT_TRUE(properties.getBool("t"));
    EXPECT_FALSE(properties.getBool("f"));
    EXPECT_TRUE(properties.getBool("one"));
    EXPECT_FALSE(properties.getBool(std::string("zero")));
    EXPECT_EQ(-12, properties.getInt("n"));
    EXPECT_FLOAT_EQ(1.25f, properties.getFloat("x"));

    for (const char *key : {"upper", "spaced", "absent"}) {
        SCOPED_TRACE(key);
        try {
            properties.getBool(key);
            FAIL();
        } catch (const std::runtime_error &e) {
            // A missing key and an unreadable value give the same opening, with the key and the
            // file, followed by a bracket. The check stops there and leaves the rest of the
            // message free.
            const std::string prefix =
                std::string("Error accessing value: ") + key + " in: " + dir.file("test.ini") + "\n[";
            EXPECT_EQ(0u, std::string(e.what()).rfind(prefix, 0)) << e.what();
        }
    }
    EXPECT_THROW(properties.getInt("x"), std::runtime_error);
}

TEST_F(PropertiesTest, RandomEntryIsAlwaysAKeyOfTheSet) {
    Properties properties;
    // An empty set gives a fixed text instead of an error, for both kinds of choice.
    EXPECT_EQ("nothing found", properties.getRandomEntry(false));
    EXPECT_EQ("nothing found", properties.getRandomEntry(true));

    std::set<std::string> keys;
    for (int count = 1; count <= 60; ++count) {
        const std::string key = "hint" + std::to_string(count);
        keys.insert(key);
        // Each round adds one key, so the choice is tried on sets of 1 to 60 entries and an index
        // past the end would show. With false the choice must repeat while the set is unchanged;
        // with true it may vary but must still be one of the keys.
        properties.loadFromText(key + "=x\n");
        const std::string fixed = properties.getRandomEntry(false);
        EXPECT_EQ(1u, keys.count(fixed)) << count;
        EXPECT_EQ(fixed, properties.getRandomEntry(false));
        EXPECT_EQ(1u, keys.count(properties.getRandomEntry(true))) << count;
    }

    // A chosen key that is empty gives the same text as an empty set, so callers cannot tell the
    // two apart.
    Properties emptyKey;
    emptyKey.loadFromText("=only\n");
    EXPECT_EQ("nothing found", emptyKey.getRandomEntry(false));
}

// ---- Setters and the written form ----

TEST_F(PropertiesTest, SavedFormIsTheSortedRawValuesUnderTheHeader) {
    Properties::setApplicationDataPath("/data/");
    Properties properties = loadText("# comment\nb=2\n\na=$APPLICATIONDATAPATH/maps//x\n");
    // Lookups return the expanded value, but save writes the text as it was read. A saved file
    // therefore still holds its placeholders and follows later changes of the folders. Comments
    // and empty lines are not kept.
    EXPECT_EQ("/data/maps/x", properties.getString("a"));

    ASSERT_TRUE(properties.save(dir.file("out.ini")));
    EXPECT_EQ(std::string(savedHeader) + "a=$APPLICATIONDATAPATH/maps//x\nb=2\n", readFileBytes(dir.file("out.ini")));
}

TEST_F(PropertiesTest, SettersChangeTheLookupsButNotTheFileOrder) {
    Properties properties = loadText("b=2\n");
    properties.setString("new", "v");
    // The lookup gives back "$HOME" itself, as a setter does not expand. After saving and loading
    // again the same key yields "/home/player", so a round trip through a file can change a value
    // that was set.
    properties.setString("b", "$HOME");  // stored as given, not expanded
    properties.setFloat("f", 0.25f);
    properties.setBool("t", true);
    properties.setInt("i", -40);

    EXPECT_EQ("v", properties.getString("new"));
    EXPECT_TRUE(properties.hasKey("new"));
    EXPECT_EQ("$HOME", properties.getString("b"));
    EXPECT_EQ("0.250000", properties.getString("f"));
    // Access by position still shows what was loaded: one entry, b with the value 2. The setters
    // change the lookups and what is saved, not this list.
    EXPECT_EQ(1u, properties.getEntryCount());
    EXPECT_EQ("2", properties.getValueAt(0));

    ASSERT_TRUE(properties.save(dir.file("out.ini")));
    EXPECT_EQ(std::string(savedHeader) + "b=$HOME\nf=0.250000\ni=-40\nnew=v\nt=1\n",
              readFileBytes(dir.file("out.ini")));

    Properties reloaded;
    reloaded.load(dir.file("out.ini"), true);
    EXPECT_EQ("/home/player", reloaded.getString("b"));
    EXPECT_FLOAT_EQ(0.25f, reloaded.getFloat("f"));
}

// ---- Saving that fails ----

class SaveFailureTest : public PropertiesTest {
protected:
    void SetUp() override {
        // The base must run first to fix the environment and empty the static values. Its TearDown
        // is inherited and also serves this fixture.
        PropertiesTest::SetUp();
        oldFile = dir.write("settings.ini", oldText);
        // Each saved line has at least 26 bytes, so the whole file exceeds 52000 bytes and cannot
        // fit below the 1024-byte limit used later.
        for (int i = 0; i < 2000; ++i) {
            properties.setString("key" + std::to_string(i), std::string(20, 'x'));
        }
    }

    // Nothing but the old file may remain: no temporary file left behind.
    void expectOldFileAlone() const {
        // Compares the bytes and then lists the folder, so a changed old file and a leftover
        // beside it both fail the test.
        EXPECT_EQ(oldText, readFileBytes(oldFile));
        size_t entries = 0;
        for (const auto &entry : std::filesystem::directory_iterator(dir.path())) {
            EXPECT_EQ(oldFile, entry.path().string());
            ++entries;
        }
        EXPECT_EQ(1u, entries);
    }

    const std::string oldText = "; old\nkept=1\n";
    std::string oldFile;
    Properties properties;
};

TEST_F(SaveFailureTest, WriteCutShortLeavesTheOldFileAndReportsFailure) {
    // The file-size limit makes the write fail after its first kilobyte, as a
    // full disk would.
    bool saved_ok = true;
    {
        // The limit object goes at the end of this block, before the old file and the folder are
        // checked. If the limit cannot be applied, the assertion stops the test, since a save
        // would then succeed.
        ZorvanTest::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.isApplied());
        saved_ok = properties.save(oldFile);
    }
    EXPECT_FALSE(saved_ok);
    expectOldFileAlone();
}

TEST_F(SaveFailureTest, MissingFolderReportsFailure) {
    // Saving does not create missing folders; it reports false.
    EXPECT_FALSE(properties.save(dir.file("no/such/folder/settings.ini")));
    expectOldFileAlone();
}

TEST_F(SaveFailureTest, ReadOnlyFolderReportsFailure) {
    // The superuser may write in spite of the mode, so the save would succeed and the test would
    // prove nothing.
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    // Reading and entering stay allowed but creating a file does not. The mode of the old file is
    // left as it is, so a false result shows that save does not fall back to overwriting that file
    // in place.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool saved_ok = properties.save(oldFile);
    // The rights come back before the checks, because files in the folder cannot be deleted
    // without write permission on it.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_FALSE(saved_ok);
    expectOldFileAlone();
}

TEST_F(SaveFailureTest, SuccessfulSaveReplacesTheOldFile) {
    // The new content replaces the old and is not merged with it, so the key "kept" is gone. A
    // single file in the folder shows that nothing extra stays behind after success either.
    ASSERT_TRUE(properties.save(oldFile));
    Properties reloaded;
    reloaded.load(oldFile, true);
    EXPECT_EQ(2000u, reloaded.getEntryCount());
    EXPECT_FALSE(reloaded.hasKey("kept"));
    size_t entries = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(1u, entries);
}

// ---- Placeholders ----

struct ExpansionCase {
    // A value as written and its expected text, used for placeholders and for separator folding.
    const char *value;
    const char *expected;
};

// A path placeholder also makes the separators of the whole value fold. With "/data/" set,
// "$APPLICATIONDATAPATH/maps//x" first becomes "/data//maps//x" and then "/data/maps/x". A value
// without a path placeholder keeps its doubled slashes and its "..".
TEST_F(PropertiesTest, BuiltInPlaceholdersStandForTheirValues) {
    Properties::setApplicationPath("/opt/game/");
    Properties::setApplicationDataPath("/data/");
    Properties::setGameVersion("v3.1");
    Properties::setTechtreePath("/data/techs/x");
    Properties::setScenarioPath("/data/scenarios/s/");
    Properties::setTutorialPath("/data/tutorials/t/");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);

    const ExpansionCase cases[] = {
        {"~/x", "/home/playerx"},  // the two characters are replaced, no separator added
        {"$HOME/.zorvan/", "/home/player/.zorvan/"},
        {"%%HOME%%|%%USERPROFILE%%|%%HOMEPATH%%|{HOMEPATH}", "/home/player|/home/player|/home/player|/home/player"},
        {"$APPDATA/z|%%APPDATA%%|{APPDATA}", "/cfg/z|/cfg|/cfg"},
        {"$USERNAME//x", "player//x"},  // no path placeholder: doubled slash stays
        {"%%USERNAME%%{USERNAME}", "playerplayer"},
        {"$APPLICATIONPATH|%%APPLICATIONPATH%%|{APPLICATIONPATH}", "/opt/game/|/opt/game/|/opt/game/"},
        {"$APPLICATIONDATAPATH/maps//x", "/data/maps/x"},
        // One left-to-right pass: the three slashes of "/data/" + "//" leave two.
        {"$APPLICATIONDATAPATH//maps", "/data//maps"},
        {"%%APPLICATIONDATAPATH%%x{APPLICATIONDATAPATH}", "/data/x/data/"},
        {"{TECHTREEPATH}/../y/./z", "/data/techs/y/z"},
        {"{SCENARIOPATH}a{TUTORIALPATH}", "/data/scenarios/s/a/data/tutorials/t/"},
        {"Zorvan $GAMEVERSION", "Zorvan v3.1"},
        {"plain//text/../x", "plain//text/../x"},
    };
    for (const ExpansionCase &c : cases) {
        EXPECT_EQ(c.expected, expanded(c.value)) << c.value;
    }
}

TEST_F(PropertiesTest, ExpansionReportsWhetherTheValueChanged) {
    std::string plain = "abc";
    EXPECT_FALSE(Properties::expandPathTags(plain));
    std::string emptyVersion = "$GAMEVERSION";
    // The result says whether a replacement was made, so a placeholder whose value is empty counts
    // as a change.
    EXPECT_TRUE(Properties::expandPathTags(emptyVersion));
    EXPECT_EQ("", emptyVersion);
    std::string relative = "{TECHTREEPATH}a/b/../c";
    // The null map selects the built-in placeholders. The last argument keeps "..", which would
    // otherwise be resolved to "a/c".
    EXPECT_TRUE(Properties::expandPathTags(relative, nullptr, true));
    EXPECT_EQ("a/b/../c", relative);
}

// Verbose mode shows how placeholders were expanded, but never the value of a
// password key, neither expanded nor as written.
TEST_F(PropertiesTest, VerboseExpansionLinesMaskPasswordValues) {
    // A reference to the process-wide flag. Its old value is put back before the checks, so a
    // failing one cannot leave verbose output on for later tests.
    bool &verbose = Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED;
    const bool wasVerbose = verbose;
    verbose = true;
    // The lines are printed while the file loads, so capturing has to start before loadText and
    // end before the lookups.
    testing::internal::CaptureStdout();
    const Properties properties = loadText("IRCPassword=$HOME/secret1\nIRCNick=$HOME/nick\n");
    const std::string output = testing::internal::GetCapturedStdout();
    verbose = wasVerbose;
    // The masking applies to the output alone; the lookup still returns the full value. The search
    // for "secret1" covers the expanded and the raw text at once.
    EXPECT_EQ("/home/player/secret1", properties.getString("IRCPassword"));
    EXPECT_EQ(output.find("secret1"), std::string::npos) << output;
    EXPECT_NE(output.find("Property key [IRCPassword] now has value [***] original_value [***]\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("Property key [IRCNick] now has value [/home/player/nick] original_value [$HOME/nick]\n"),
              std::string::npos)
        << output;
}

TEST_F(PropertiesTest, HomeAndSettingsFolderFollowTheEnvironment) {
    // USERPROFILE goes before HOME when both are set.
    setenv("USERPROFILE", "/profile", 1);
    EXPECT_EQ("/profile/x", expanded("$HOME/x"));
    unsetenv("USERPROFILE");

    // Without XDG_CONFIG_HOME the settings folder is .config below the home folder, and a relative
    // path in that variable is treated as if it were unset.
    EXPECT_EQ("/home/player/.config/z", expanded("$APPDATA/z"));
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // not absolute: ignored
    EXPECT_EQ("/home/player/.config/z", expanded("$APPDATA/z"));

    // With no home at all the two placeholders differ. $APPDATA has no value, so it is missing
    // from the map and stays in the text, while $HOME stands for an empty text and "$HOME/x"
    // becomes "/x".
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ("$APPDATA/z", expanded("$APPDATA/z"));
    EXPECT_EQ(0u, Properties::buildTagReplacementMap().count("$APPDATA"));
    EXPECT_EQ("/x", expanded("$HOME/x"));
}

TEST_F(PropertiesTest, ValuesAreReadAfreshAtEveryExpansion) {
    const Properties before = loadText("p={TECHTREEPATH}units\n");
    // Expansion takes place during the load. The set loaded earlier keeps "units", and only the
    // one loaded after the change gets the new folder, so the paths must be set before the files
    // that use them are loaded.
    Properties::setTechtreePath("/techs/a/");
    const Properties after = loadText("p={TECHTREEPATH}units\n");
    EXPECT_EQ("units", before.getString("p"));
    EXPECT_EQ("/techs/a/units", after.getString("p"));
}

TEST_F(PropertiesTest, TagMapReplacesInAscendingOrderOfPlaceholder) {
    // "$A" sorts before "$B": the text "$A" inserts is seen by "$B".
    const PathTagMap tags = {{"$B", "b"}, {"$A", "[$B]"}};
    // First "$A $B" becomes "[$B] $B", then "[b] b". In the opposite order the inserted "$B" would
    // remain. The order comes from the sorted map and not from the order in which the tags were
    // listed.
    std::string value = "$A $B";
    EXPECT_TRUE(Properties::expandPathTags(value, &tags));
    EXPECT_EQ("[b] b", value);

    // An empty map replaces nothing, but a path placeholder still folds the separators.
    const PathTagMap none;
    // $HOME is not replaced, yet it still marks the value as a path: "$HOME//a/../b" folds to
    // "$HOME/a/../b" and then to "$HOME/b".
    std::string path = "$HOME//a/../b";
    EXPECT_TRUE(Properties::expandPathTags(path, &none));
    EXPECT_EQ("$HOME/b", path);
}

TEST_F(PropertiesTest, TagMapHoldsEveryPlaceholderAndExtraEntriesWin) {
    Properties::setApplicationDataPath("/data/");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    // One extra entry is new and the other overrides a built-in one. The override holds for that
    // exact spelling: "~/" keeps the real home folder.
    const PathTagMap extra = {{"$COMMONDATAPATH", "/techs/x/commondata/"}, {"$HOME", "/elsewhere"}};
    const PathTagMap tags = Properties::buildTagReplacementMap(&extra);
    // The built-in map has 22 spellings, and $COMMONDATAPATH makes 23. The override of $HOME adds
    // none. A new built-in placeholder changes this number.
    EXPECT_EQ(23u, tags.size());
    EXPECT_EQ("/elsewhere", tags.at("$HOME"));
    EXPECT_EQ("/home/player", tags.at("~/"));
    EXPECT_EQ("/cfg", tags.at("{APPDATA}"));
    EXPECT_EQ("/data/", tags.at("%%APPLICATIONDATAPATH%%"));
    EXPECT_EQ("/techs/x/commondata/", tags.at("$COMMONDATAPATH"));
}

TEST_F(PropertiesTest, PathTagsExcludeUserNameAndVersion) {
    for (const char *value : {"~/", "$HOME", "%%USERPROFILE%%", "{APPDATA}", "%%APPLICATIONPATH%%",
                              "$APPLICATIONDATAPATH", "{TECHTREEPATH}", "{SCENARIOPATH}", "{TUTORIALPATH}"}) {
        // The leading x shows that the tag is found anywhere in the text, not just at its start.
        EXPECT_TRUE(Properties::hasPathTag(std::string("x") + value)) << value;
    }
    // User name and version are not folders, so they must not cause separators to be folded. A
    // lone "~" and "{HOME}" are no placeholders at all.
    for (const char *value : {"$USERNAME", "%%USERNAME%%", "{USERNAME}", "$GAMEVERSION", "~", "{HOME}"}) {
        EXPECT_FALSE(Properties::hasPathTag(value)) << value;
    }
}

// Each pair is folded once and the result is not looked at again, so three slashes leave two. The
// same holds for backslashes, which stay backslashes.
TEST(NormalizePathSeparators, FoldsDoubledSeparatorsOnceFromTheLeft) {
    const ExpansionCase cases[] = {
        {"a//b", "a/b"}, {"a///b", "a//b"}, {"a\\\\b", "a\\b"}, {"a/b/../c", "a/c"}, {"a/./b", "a/b"},
    };
    for (const ExpansionCase &c : cases) {
        std::string path = c.value;
        Shared::Util::normalizePathSeparators(path, false);
        EXPECT_EQ(c.expected, path) << c.value;
    }
    std::string kept = "a//b/../c";
    // With true the ".." stays, but doubled separators are still folded.
    Shared::Util::normalizePathSeparators(kept, true);
    EXPECT_EQ("a/b/../c", kept);
}

}  // namespace

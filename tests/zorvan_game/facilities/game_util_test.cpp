/*
 * Checks the version and credit texts, the display form of identifiers and the installation of an
 * update from the temp folder. The version tests compare the built-in texts with what g++, uname
 * and git report on the machine running them. The update tests share one configuration and user
 * data root for the whole suite, while each test gets a program folder of its own. They write
 * files below the temp folder, run the installation and then look at both folders, because a
 * refused or failed update must leave the program as it was.
 */
#include "facilities/game_util.h"
#include "build_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "global/config.h"
#include "temp_dir.h"
#include "util/properties.h"

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using ZorvanTest::readFileBytes;
using ZorvanTest::TempDir;
namespace fs = std::filesystem;
namespace Game = Zorvan::Game;

namespace {

// The first line a command prints, without its line break.
std::string firstLineOf(const std::string &command) {
    // The deleter closes the pipe on every way out. It is not called when popen fails and returns
    // null.
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    char line[1024] = "";
    // A command that prints nothing gives an empty text, so a failing command shows up as a
    // mismatch in the caller's comparison.
    if (!pipe || std::fgets(line, sizeof(line), pipe.get()) == nullptr) {
        return "";
    }
    std::string text(line);
    // A loop, because a line may end in "\r\n" and both characters have to go.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

// ---- Version texts ----

TEST(GameVersionTexts, NameThisVersionPlatformAndCompiler) {
    EXPECT_EQ(Game::getGameVersion(), "v3.13-dev");
    EXPECT_EQ(Game::getCrashDumpFileName(), "talvorv3.13-dev.dmp");
    // Holds only when the g++ found on the path is the compiler that built the program.
    EXPECT_EQ(Game::getCompilerNameString(), "g++: " + firstLineOf("g++ -dumpfullversion") + " [64bit]");
    EXPECT_EQ(Game::getVersionInfoString(), "v3.13-dev-" + Game::getCompilerNameString() + "-" +
                                                Game::getCompileDateTime());
    // The pattern allows a blank before a one-digit day, as __DATE__ writes it, and 60 as a
    // second, as __TIME__ may in a leap second.
    EXPECT_THAT(Game::getCompileDateTime(), testing::MatchesRegex("[A-Z][a-z][a-z] [ 0-9][0-9] 20[0-9][0-9] "
                                                                  "[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))
        << "the build's date and time";

    struct utsname system;
    ASSERT_EQ(uname(&system), 0);
    // The expected name below is for this machine type only, so the test stops here on another
    // one.
    ASSERT_EQ(std::string(system.machine), "x86_64");
    EXPECT_EQ(Game::getPlatformNameString(), "Linux-X64");
}

TEST(GameVersionTexts, RevisionIsACommitOfThisRepository) {
    const std::string revision = Game::getBuildRevision();
    EXPECT_EQ(Game::getRevisionString(), "Rev: " + revision);
    // A commit count, a point and the hash cut to seven hexadecimal digits.
    const size_t point = revision.find('.');
    // Has to stop here: npos + 1 wraps to 0, and the hash would then be the whole text.
    ASSERT_NE(point, std::string::npos) << revision;
    const std::string count = revision.substr(0, point);
    const std::string hash = revision.substr(point + 1);
    ASSERT_FALSE(count.empty());
    EXPECT_EQ(count.find_first_not_of("0123456789"), std::string::npos) << revision;
    ASSERT_EQ(hash.size(), 7u) << revision;
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos) << revision;
    // The commit stays known after later commits, so this holds while others
    // work in the same repository.
    const std::string git = "git -C '" + std::string(ZorvanTest::sourceRootDir()) + "' ";
    // git prints the type of the object the short hash names. With the error output dropped, an
    // unknown hash leaves an empty line and the comparison fails.
    EXPECT_EQ(firstLineOf(git + "cat-file -t " + hash + " 2>/dev/null"), "commit");
    // Counts the commits reachable from this one, itself included. A shallow clone would count
    // fewer.
    EXPECT_EQ(firstLineOf(git + "rev-list --count " + hash), count);
}

TEST(GameVersionTexts, NetworkVersionLeavesOutWhatDiffersBetweenBuildsOfOneRevision) {
    const std::string network = Game::getNetworkVersionString();
    EXPECT_EQ(network, "v3.13-dev-" + Game::getRevisionString() + "-g++ [64bit]");
    // Two builds of one revision made with different g++ releases get the same network text, which
    // the full compiler name would prevent.
    EXPECT_THAT(network, Not(HasSubstr(firstLineOf("g++ -dumpfullversion"))));
    // Built once, then the same text on every call.
    EXPECT_EQ(Game::getNetworkVersionString(), network);
}

TEST(GameVersionTexts, AboutTextsAndCreditsEndAtTheirLastIndex) {
    EXPECT_EQ(Game::getAboutStrings(0), "Talvor v3.13-dev (Shared Library v0.4.1)");
    EXPECT_EQ(Game::getAboutStrings(1), Game::getRevisionString());
    EXPECT_NE(Game::getAboutStrings(2), "");
    EXPECT_NE(Game::getAboutStrings(3), "");
    EXPECT_THAT(Game::getAboutLinksText(0), StartsWith("Web: "));
    EXPECT_THAT(Game::getAboutLinksText(1), StartsWith("Bug reports:  "));
    EXPECT_THAT(Game::getAboutLinksText(2), StartsWith("IRC: "));
    // Valid indices are 0 to 3 here, 0 to 2 for the links and 0 to 8 for the team. An index on
    // either side gives an empty text, so a caller can count up until one comes back.
    for (int index : {-1, 4, 100}) {
        EXPECT_EQ(Game::getAboutStrings(index), "") << index;
    }
    for (int index : {-1, 3}) {
        EXPECT_EQ(Game::getAboutLinksText(index), "") << index;
    }
    for (int index = 0; index < 9; ++index) {
        EXPECT_NE(Game::getTeamMemberName(index), "") << index;
    }
    for (int index : {-1, 9}) {
        EXPECT_EQ(Game::getTeamMemberName(index), "") << index;
        EXPECT_EQ(Game::getTeamMemberRole(index), "") << index;
    }
}

// Each underscore becomes one blank, so "a__b" keeps two. A letter is raised at the start and
// after a blank, a bracket or a line break. The UTF-8 bytes of an accented letter pass through
// unchanged.
TEST(FormatNameForDisplay, TurnsIdentifiersIntoTitles) {
    struct Case {
        const char *text;
        const char *display;
    };
    const Case cases[] = {
        {"my_new_faction", "My New Faction"},
        {"unit (big)", "Unit (Big)"},
        {"a__b", "A  B"},
        {"", ""},
        {"x\ny", "X\nY"},
        {"_lead", " Lead"},
        {"corepack", "Corepack"},
        {"caf\xc3\xa9_ok", "Caf\xc3\xa9 Ok"},
    };
    for (const Case &testCase : cases) {
        EXPECT_EQ(Game::formatNameForDisplay(testCase.text), testCase.display) << testCase.text;
    }
}

// ---- Update installation ----

class UpdateInstall : public testing::Test {
protected:
    // Runs once, before the first test. The folders are static because the configuration keeps
    // naming them after this function returns. RAVAVEZORI, a fallback for read-write paths, is
    // cleared so that a value from the shell plays no part.
    static void SetUpTestSuite() {
        static TempDir settings;
        static TempDir root;
        userRoot = new std::string(root.path());
        unsetenv("RAVAVEZORI");
        Game::Config::getInstance(Game::Config::TypePair(Game::cfgMainGame, Game::cfgUserGame),
                                  Game::Config::FileNamePair(settings.write("game.ini", "UserData_Root=" + root.path() + "\n"),
                                                             settings.file("gameuser.ini")),
                                  Game::Config::FlagPair(true, false), "");
    }

    // The user root is shared by the suite, so files an earlier test left in the temp folder have
    // to go first. The program folder is a member and therefore new for each test.
    void SetUp() override {
        fs::remove_all(tempFolder());
        Shared::Util::Properties::setApplicationPath(program.path());
    }
    void TearDown() override {
        fs::remove_all(tempFolder());
        Shared::Util::Properties::setApplicationPath("");
    }

    static std::string tempFolder() { return *userRoot + "temp/"; }
    // Creates the folders a nested name such as "data/lang/english.lng" needs. A failed ASSERT_NE
    // returns from this helper only, not from the test.
    static void writeUpdateFile(const std::string &name, const std::string &bytes) {
        fs::create_directories(fs::path(tempFolder() + name).parent_path());
        FILE *file = std::fopen((tempFolder() + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    // Set in SetUpTestSuite. tempFolder() dereferences it, so it must not be called before that.
    static std::string *userRoot;
    TempDir program;
};

std::string *UpdateInstall::userRoot = nullptr;

TEST_F(UpdateInstall, UpdateFolderIsBelowTheUserDataRoot) {
    EXPECT_EQ(Game::getUpdateTempFolder(), tempFolder());
}

TEST_F(UpdateInstall, MissingOrEmptyUpdateFolderInstallsNothing) {
    // SetUp has just removed the folder, so this is the missing case. The second call sees it
    // empty.
    EXPECT_FALSE(Game::installUpdateFromTempFolder());
    fs::create_directories(tempFolder());
    EXPECT_FALSE(Game::installUpdateFromTempFolder());
    EXPECT_TRUE(fs::is_empty(program.path()));
}

TEST_F(UpdateInstall, FilesKeepTheirPathsBelowTheProgramFolder) {
    // One file replaces an old one, the other two need folders the program does not have yet.
    program.write("talvor", "old program");
    writeUpdateFile("talvor", "new program");
    writeUpdateFile("data/lang/english.lng", "Ok=Ok\n");
    writeUpdateFile("data/core/menu/menu.xml", "<menu/>");

    EXPECT_TRUE(Game::installUpdateFromTempFolder());
    EXPECT_EQ(readFileBytes(program.file("talvor")), "new program");
    EXPECT_EQ(readFileBytes(program.file("data/lang/english.lng")), "Ok=Ok\n");
    EXPECT_EQ(readFileBytes(program.file("data/core/menu/menu.xml")), "<menu/>");
    // The file must not land at the top under its bare name. After a successful installation the
    // update's own copy is gone as well.
    EXPECT_FALSE(fs::exists(program.file("english.lng")));
    EXPECT_FALSE(fs::exists(tempFolder() + "talvor"));
}

TEST_F(UpdateInstall, LinksAreRefusedAndNothingIsInstalled) {
    TempDir outside;
    outside.write("secret", "outside the update");
    writeUpdateFile("good.txt", "good");
    fs::create_directories(tempFolder() + "data");
    // The link sits next to an ordinary file, to show that one link refuses the whole update and
    // not just itself.
    fs::create_symlink(outside.file("secret"), tempFolder() + "data/link.txt");

    EXPECT_FALSE(Game::installUpdateFromTempFolder());
    EXPECT_FALSE(fs::exists(program.file("good.txt")));
    // symlink_status looks at the link itself. A plain exists would follow it and miss a link
    // whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(program.file("data/link.txt"))));
    EXPECT_EQ(readFileBytes(outside.file("secret")), "outside the update");
    EXPECT_TRUE(fs::is_empty(program.path()));
}

// A file that cannot be put in place (here its folder is a file of the program)
// undoes the files already put in place: the program stays as it was, the
// update stays in its folder for another try.
TEST_F(UpdateInstall, AFailureOnTheWayRestoresTheProgramFolder) {
    // The three files need different treatment: a.txt has an old copy to bring back, b.txt is new
    // and has to disappear, and data/x.txt cannot be placed because "data" is a file.
    program.write("a.txt", "old a");
    program.write("data", "a file where the update has a folder");
    writeUpdateFile("a.txt", "new a");
    writeUpdateFile("b.txt", "new b");
    writeUpdateFile("data/x.txt", "x");

    EXPECT_FALSE(Game::installUpdateFromTempFolder());
    EXPECT_EQ(readFileBytes(program.file("a.txt")), "old a");
    EXPECT_EQ(readFileBytes(program.file("data")), "a file where the update has a folder");
    EXPECT_FALSE(fs::exists(program.file("b.txt")));
    // The full listing also finds working copies left behind under other names. It is sorted
    // because directory_iterator promises no order.
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(program.path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.txt", "data"}));
    EXPECT_EQ(readFileBytes(tempFolder() + "a.txt"), "new a");
    EXPECT_EQ(readFileBytes(tempFolder() + "data/x.txt"), "x");
}

TEST_F(UpdateInstall, InstalledFilesKeepTheirPermissions) {
    writeUpdateFile("talvor", "new program");
    // Mode 0750. The file was created through fopen, which gives no execute permission, so it is
    // set here for the installation to carry over.
    fs::permissions(tempFolder() + "talvor", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_TRUE(Game::installUpdateFromTempFolder());
    EXPECT_EQ(fs::status(program.file("talvor")).permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST_F(UpdateInstall, UnknownProgramFolderInstallsNothing) {
    writeUpdateFile("talvor", "new program");
    // An empty application path means the program folder is unknown. The installation then reports
    // false and leaves the update where it is.
    Shared::Util::Properties::setApplicationPath("");
    EXPECT_FALSE(Game::installUpdateFromTempFolder());
    EXPECT_TRUE(fs::exists(tempFolder() + "talvor"));
}

// Custom translation files from a translation platform served over https on
// loopback by tests/zorvan_game/menu/options/translation_platform.py, with
// its certificate from a test authority the script makes with openssl.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../graphics/renderer_fixture.h"
#include "child_process.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "menu/options/custom_translations.h"
#include "platform/common/file_utils.h"
#include "temp_dir.h"

using Zorvan::Game::Config;
using Zorvan::Game::CustomTranslations;

namespace {

const char *const password = "s3cret-pw";

class TranslationPlatform : public testing::Test {
protected:
    // The last argument makes setenv replace a value the process already has, so each test of this
    // fixture starts from the shipped root.
    void SetUp() override { setenv(Zorvan::Game::gameDataEnvironmentVariable, ZorvanTest::shippedRoot().c_str(), 1); }

    // Starts the platform and points the settings at it; false when it did
    // not come up.
    bool serve(const std::string &mode, const std::string &languageName) {
        // A test may call serve more than once, as the loop over bad language names does. The new
        // child is built before reset drops the old one, and both get the same server folder,
        // while the port is read afresh from the READY line below.
        platform.reset(new ZorvanTest::ChildProcess(
            {"python3", ZorvanTest::testSourceDir() + "/zorvan_game/menu/options/translation_platform.py",
             server.path(), mode, languageName},
            true));
        std::string ready;
        if (!platform->waitForLine("READY ", ready, 60000)) {
            ADD_FAILURE() << platform->transcript();
            return false;
        }
        // The text is read as a port number and then a path, parted by white space, so a path with
        // a blank in it would be cut at the blank.
        std::istringstream words(ready);
        int port = 0;
        std::string authority;
        words >> port >> authority;
        const std::string base = "https://127.0.0.1:" + std::to_string(port);
        Config &config = ZorvanTest::shippedGameConfig();
        config.setString("TranslationGetURL", base + "/content/$language/$file", true);
        config.setString("TranslationGetURLDetails", base + "/details/$file", true);
        config.setString("TranslationGetURLFileList", "lang|hint", true);
        // The file list and this mapping are both split at the bars and paired by position: lang
        // goes to the first path, hint to the second. In the address $language stands for the
        // account's code, in the path for the cleaned name in lower case, so pt_BR is asked for
        // and hint_portuguese-brazil.lng is written.
        config.setString("TranslationGetURLFileListMapping", "data/lang/$language.lng|data/lang/hint/hint_$language.lng",
                         true);
        config.setString("TranslationGetURLCAFile", authority, true);
        config.setString("UserData_Root", userData.path(), true);
        return true;
    }
    static CustomTranslations::Account account() { return {"tester", password, "pt_BR"}; }
    std::string requests() const { return ZorvanTest::readFileBytes(server.file("requests.log")); }
    // Counts regular files ending in .lng at any depth and passes over the others. The folder must
    // exist, since the iterator throws on a missing one.
    static int filesBelow(const std::string &folder) {
        int count = 0;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
            count += entry.is_regular_file() && entry.path().extension() == ".lng";
        }
        return count;
    }
    bool written(const std::string &relative) const {
        return Shared::PlatformCommon::fileExists(userData.file(relative));
    }

    // Members are destroyed in reverse order, so the child process declared last goes first, while
    // the folder it was given still exists.
    ZorvanTest::TempDir server;
    ZorvanTest::TempDir userData;
    std::unique_ptr<ZorvanTest::ChildProcess> platform;
};

TEST_F(TranslationPlatform, TheFilesLandUnderTheUserDataFolderWithTheirTextsAndTheAccountStaysSecret) {
    ASSERT_TRUE(serve("answer", "Portuguese (Brazil)"));
    testing::internal::CaptureStdout();
    const CustomTranslations::Outcome outcome = CustomTranslations::download(account());
    // The capture ends before the first assertion on the outcome. An ASSERT that returned earlier
    // would leave standard output captured for the tests that follow.
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(outcome.downloaded) << printed;
    EXPECT_EQ("Portuguese-Brazil", outcome.languageName);
    ASSERT_TRUE(written("data/lang/portuguese-brazil.lng"));
    EXPECT_TRUE(written("data/lang/hint/hint_portuguese-brazil.lng"));
    // In this literal \\n is a backslash and an n in the file, and a plain \n is a line end, so
    // the file has three lines.
    EXPECT_EQ("Ok=Tudo bem\nSave=Salvar\nLine=a\\nb\n",
              ZorvanTest::readFileBytes(userData.file("data/lang/portuguese-brazil.lng")))
        << "a written line break becomes one, an escaped one stays";
    const std::string asked = requests();
    EXPECT_NE(std::string::npos, asked.find("127.0.0.1 /details/lang auth")) << asked;
    EXPECT_NE(std::string::npos, asked.find("127.0.0.1 /content/pt_BR/hint auth")) << asked;
    // Log entries end in auth or noauth. The searches above put a blank before auth, so that a
    // noauth entry cannot satisfy them.
    EXPECT_EQ(std::string::npos, asked.find("noauth")) << asked;
    EXPECT_EQ(std::string::npos, printed.find(password)) << printed;
    EXPECT_EQ(std::string::npos, printed.find("czNjcmV0")) << "nor its basic-auth form";
}

TEST_F(TranslationPlatform, AFileWithoutALocalPathIsLeftOutAndThePasswordIsASecretSetting) {
    ASSERT_TRUE(serve("answer", "Portuguese"));
    // This must follow serve, which sets a mapping with two paths. Now two files are listed but
    // only the first has a path at its position.
    ZorvanTest::shippedGameConfig().setString("TranslationGetURLFileListMapping", "data/lang/$language.lng", true);
    const CustomTranslations::Outcome outcome = CustomTranslations::download(account());
    EXPECT_TRUE(outcome.downloaded);
    EXPECT_TRUE(written("data/lang/portuguese.lng"));
    EXPECT_EQ(1, filesBelow(userData.path())) << "the second file has no place and is not written";
    EXPECT_TRUE(Config::isSecretKey("TranslationGetURLPassword")) << "settings dumps mask it";
}

// Cleaning alone does not stop these names: "../x" becomes "..x", whose dots remain, and the check
// for a usable name then refuses it.
TEST_F(TranslationPlatform, ALanguageNameThatLeavesItsFolderWritesNothing) {
    for (const char *name : {"..", "../x", "a/../../b", "x\\\\..\\\\y"}) {
        ASSERT_TRUE(serve("answer", name)) << name;
        const CustomTranslations::Outcome outcome = CustomTranslations::download(account());
        EXPECT_FALSE(outcome.downloaded) << name;
        // All rounds share one user data folder, so a file written for an earlier name would also
        // show up here.
        EXPECT_EQ(0, filesBelow(userData.path())) << name;
    }
}

TEST_F(TranslationPlatform, APlatformThatNeverAnswersHoldsTheClickOnlyItsShortLimit) {
    ASSERT_TRUE(serve("silent", ""));
    const auto started = std::chrono::steady_clock::now();
    const CustomTranslations::Outcome outcome = CustomTranslations::download(account());
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(outcome.downloaded);
    // Two files are listed, and a full wait for each would already take twice the limit and fail
    // this strict comparison. The steady clock keeps changes of the system time out of the
    // measurement.
    EXPECT_LT(took, std::chrono::seconds(CustomTranslations::requestLimitSeconds * 2))
        << "the first failed transfer ends the download";
}

TEST_F(TranslationPlatform, ARedirectionToAnotherHostGetsNoAccount) {
    ASSERT_TRUE(serve("redirect", "Portuguese"));
    const CustomTranslations::Outcome outcome = CustomTranslations::download(account());
    const std::string asked = requests();
    EXPECT_NE(std::string::npos, asked.find("127.0.0.1 /details/lang auth")) << asked;
    // Both hosts are loopback addresses and write to one log, so the host at the start of an entry
    // tells the first request from the one that followed the redirection.
    EXPECT_NE(std::string::npos, asked.find("127.0.0.2 /details/lang noauth")) << "followed, without the account: "
                                                                               << asked;
    EXPECT_EQ(std::string::npos, asked.find("127.0.0.2 /details/lang auth")) << asked;
    EXPECT_TRUE(outcome.downloaded) << "the file itself comes from the first host";
}

TEST_F(TranslationPlatform, AnAddressThatIsNotHttpsNeverGetsTheAccount) {
    ASSERT_TRUE(serve("answer", "Portuguese"));
    Config &config = Config::getInstance();
    std::string address = config.getString("TranslationGetURLDetails");
    // Swaps the five letters of https for http and leaves host, port and path as they were.
    address.replace(0, 5, "http");
    config.setString("TranslationGetURLDetails", address, true);
    EXPECT_FALSE(CustomTranslations::download(account()).downloaded);
    // The content address still begins with https, yet no request for it may appear either: the
    // refused details address stops the whole download.
    EXPECT_EQ("", requests());
}

TEST_F(TranslationPlatform, RemovingAShortCodeLeavesOtherLanguagesFilesAlone) {
    Config &config = ZorvanTest::shippedGameConfig();
    config.setString("UserData_Root", userData.path(), true);
    // The first pattern has no folder and gives just "h.lng" for the code h. That is the risky
    // case, because "english.lng" ends with those same characters.
    config.setString("TranslationGetURLFileListMapping", "$language.lng|data/lang/$language.lng", true);
    userData.write("data/lang/english.lng", "Ok=OK\n");
    userData.write("data/lang/h.lng", "Ok=OK\n");
    EXPECT_TRUE(CustomTranslations::remove("h"));
    EXPECT_FALSE(written("data/lang/h.lng"));
    EXPECT_TRUE(written("data/lang/english.lng")) << "english.lng merely ends with h.lng";
    EXPECT_FALSE(CustomTranslations::remove("q")) << "nothing of that code is there";
}

TEST(CustomTranslationNames, TheLanguageNameIsCleanedAndOnlyAPlainNameMayBecomeAPath) {
    // A blank with a bracket or comma beside it becomes one hyphen, and outer blanks go. Slashes
    // are dropped but dots are kept, so "../x" turns into "..x" and is left for the next check to
    // refuse.
    const std::pair<const char *, const char *> cleaned[] = {
        {"Portuguese (Brazil)", "Portuguese-Brazil"}, {" Chinese, Simplified ", "Chinese-Simplified"},
        {"..", ".."}, {"../x", "..x"}, {"", ""}};
    for (const auto &entry : cleaned) EXPECT_EQ(entry.second, CustomTranslations::cleanedLanguageName(entry.first));
    // ASCII letters, digits, hyphen and underscore pass, and so does the empty name. A dot, a
    // blank or a letter such as ç does not.
    for (const char *usable : {"Portuguese-Brazil", "", "zh_CN", "abc123"}) {
        EXPECT_TRUE(CustomTranslations::isUsableLanguageName(usable)) << usable;
    }
    for (const char *refused : {"..", "..x", "a.b", "Français", "a b"}) {
        EXPECT_FALSE(CustomTranslations::isUsableLanguageName(refused)) << refused;
    }
    EXPECT_EQ("Deutsch", CustomTranslations::languageNameIn("{\"code\": \"de\", \"name\": \"Deutsch\"}", "de"));
    // A description whose code differs from the one asked for gives an empty name, not the name it
    // carries.
    EXPECT_EQ("", CustomTranslations::languageNameIn("{\"code\": \"fr\", \"name\": \"French\"}", "de"));
}

TEST(CustomTranslationNames, RemovalComparesWholeFileNames) {
    EXPECT_TRUE(CustomTranslations::namesFile("/u/data/lang/h.lng", "h.lng"));
    // A wanted name may include folders, but it has to begin right after a slash of the full path.
    // An empty one matches nothing.
    EXPECT_TRUE(CustomTranslations::namesFile("/u/data/lang/h.lng", "data/lang/h.lng"));
    EXPECT_FALSE(CustomTranslations::namesFile("/u/data/lang/english.lng", "h.lng")) << "a short code is no suffix";
    EXPECT_FALSE(CustomTranslations::namesFile("/u/data/lang/english.lng", ""));
    EXPECT_TRUE(CustomTranslations::staysBelowRoot("data/lang/x.lng"));
    // "data/../../x" goes one folder down and two up, so it ends above the root although it starts
    // inside. Absolute and empty paths are refused too.
    for (const char *outside : {"../x.lng", "data/../../x", "/etc/x", ""}) {
        EXPECT_FALSE(CustomTranslations::staysBelowRoot(outside)) << outside;
    }
}

}  // namespace

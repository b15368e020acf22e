// The update check against an update server of the tests' own on loopback:
// a newer version is offered, and its archive, signed with a test key by
// openssl and packed by 7z, replaces the program in a scratch program folder
// only when its signature checks. Every refusal leaves that folder as it was
// and says why; a server that never answers does not hold the top menu.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "menu/update/update_check.h"
#include "menu/update/update_installer.h"
#include "menu/update/update_offer.h"
#include "temp_dir.h"
#include "test_publisher.h"

using Zorvan::Game::UpdateCheck;
using Zorvan::Game::UpdateInstaller;
using Zorvan::Game::UpdateOffer;

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string &path) { return ZorvanTest::readFileBytes(path); }

// Parent folders are made first because an ofstream does not create them. An existing file is
// replaced, which lets serveReply write check.txt anew for each case. The stream is a temporary,
// so the bytes are flushed and the file closed before this returns, and a server or tool started
// or asked afterwards reads the whole text.
void writeFile(const std::string &path, const std::string &bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// True only when the tool started, ended within a minute and returned 0; a timeout counts as a
// failure just like a bad exit code.
bool runTool(const std::vector<std::string> &argv, const std::string &folder = "") {
    std::vector<std::string> command = argv;
    // With a folder the command is run through env -C, so {"7z", "a", ...} becomes {"env", "-C",
    // folder, "7z", "a", ...} and relative names in it are resolved there, while the test process
    // keeps its own working directory.
    if (!folder.empty()) command.insert(command.begin(), {"env", "-C", folder});
    ZorvanTest::ChildProcess tool(command, true);
    int code = -1;
    return tool.started() && tool.waitForExit(60000, &code) && code == 0;
}

// Each test gets its own fixture, and with it a fresh scratch folder, key pair and server process,
// so no test sees what another installed or served.
class UpdateCheckTest : public testing::Test {
protected:
    void SetUp() override {
        // The shell returns 0 only if both tools are found. This stands before the assertions
        // below, so a machine without them skips the test instead of failing it.
        if (!runTool({"sh", "-c", "command -v 7z && command -v openssl"})) {
            GTEST_SKIP() << "7z or openssl is not installed (scripts/install-deps installs them)";
        }
        // These names end in a slash because file names are appended to them directly throughout
        // the tests.
        programFolder = folder.path() + "program/";
        serveFolder = folder.path() + "serve/";
        tempFolder = folder.path() + "user/temp/";
        fs::create_directories(tempFolder);
        fs::create_directories(serveFolder);
        writeFile(programFolder + "talvor", "the old program");
        fs::permissions(programFolder + "talvor", fs::perms::owner_all);
        writeFile(programFolder + "data/readme.txt", "the old notes");
        // The update: the new program and a file in a sub-folder.
        writeFile(folder.path() + "content/talvor", "the new program");
        // The mode is set before packing because the install test compares the installed program's
        // permissions with exactly this value.
        fs::permissions(folder.path() + "content/talvor", fs::perms::owner_all);
        writeFile(folder.path() + "content/data/readme.txt", "the new notes");
        // Packed from inside content, so the archive holds talvor and data/readme.txt with no
        // folder above them, the same layout as the program folder they are to replace.
        ASSERT_TRUE(runTool({"7z", "a", "-bd", serveFolder + "talvor-9.1.0.7z", "talvor", "data"},
                            folder.path() + "content"));
        ASSERT_TRUE(publisher.ready());
        publicKeyHex = publisher.publicKeyHex;
        server = std::make_unique<ZorvanTest::ChildProcess>(
            std::vector<std::string>{"python3", ZorvanTest::testSourceDir() + "/support/update_server.py", serveFolder});
        // The port is known only from the server's own output, so address() gives usable URLs only
        // after this line has arrived.
        ASSERT_TRUE(server->waitForLine("port ", port, 8000)) << server->transcript();
    }

    std::string signatureOf(const std::string &file) { return publisher.sign(file); }
    // The name is appended as it stands, with no escaping, so a test can put a server mode such as
    // "uneven/" before the file name or pass "..%2Fx" through unchanged.
    std::string address(const std::string &name) const { return "http://127.0.0.1:" + port + "/" + name; }

    // The reply naming an archive, with the given signature line.
    void serveReply(const std::string &archiveUrl, const std::string &signatureHex) {
        std::string reply = "LatestGameVersion=v9.1.0\nLatestGameVersionReleaseDate=2026-12-01\nAllowUpdateDownloads=1\n";
        reply += UpdateOffer::archiveKey("Linux-X64") + "=" + archiveUrl + "\n";
        // An empty signature leaves the whole line out of the reply, rather than giving the key an
        // empty value; the "no signature" case depends on that.
        if (!signatureHex.empty()) reply += UpdateOffer::signatureKey("Linux-X64") + "=" + signatureHex + "\n";
        writeFile(serveFolder + "check.txt", reply);
    }

    UpdateCheck::Settings settings(const std::string &url) const {
        UpdateCheck::Settings result;
        result.url = url;
        result.publicKeyHex = publicKeyHex;
        // Lower than the v9.1.0 of serveReply, so the served version counts as newer. The platform
        // below has to be the one serveReply builds its keys from, or the reply would name no
        // archive for it.
        result.localVersion = "v1.0.0";
        result.platform = "Linux-X64";
        result.programPath = programFolder + "talvor";
        // Outside the program folder, so downloaded and unpacked files do not disturb the count of
        // entries in expectProgramFolderUntouched.
        result.tempFolder = tempFolder;
        result.tool.command = "7z";
        result.tool.parameters = "x -y -o{outputpath} {archivename}";
        return result;
    }

    // Takes events until one of the kind arrives (or the time is up); every
    // event seen goes into seen.
    bool waitFor(UpdateCheck &check, UpdateCheck::EventKind kind, std::vector<UpdateCheck::Event> &seen,
                 const std::string &textStart = "") {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            for (const UpdateCheck::Event &event : check.takeEvents()) {
                seen.push_back(event);
                // A prefix test: an empty textStart compares zero characters and so accepts any
                // text of the kind. Returning here leaves the rest of the batch out of seen, so
                // after a success seen.back() is the event that matched, which the tests rely on.
                if (event.kind == kind && event.text.compare(0, textStart.size(), textStart) == 0) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    static std::string describe(const std::vector<UpdateCheck::Event> &events) {
        std::ostringstream text;
        for (const auto &event : events) text << static_cast<int>(event.kind) << ": " << event.text << "\n";
        return text.str();
    }

    void expectProgramFolderUntouched() const {
        EXPECT_EQ("the old program", readFile(programFolder + "talvor"));
        EXPECT_EQ("the old notes", readFile(programFolder + "data/readme.txt"));
        EXPECT_FALSE(fs::exists(programFolder + "talvor" + UpdateInstaller::removeSuffix));
        // The recursive walk counts folders too: talvor, data and data/readme.txt make 3. A
        // leftover file of any name raises the count.
        EXPECT_EQ(3, std::distance(fs::recursive_directory_iterator(programFolder), fs::recursive_directory_iterator()))
            << "nothing else was left in the program folder";
    }

    ZorvanTest::TempDir folder;
    // Must stay below folder, since members are initialised in the order of declaration and the
    // key is written into that folder. In the reverse order at the end, the server process goes
    // before the folder it serves.
    ZorvanTest::TestPublisher publisher{folder.path()};
    std::string programFolder, serveFolder, tempFolder, publicKeyHex, port;
    std::unique_ptr<ZorvanTest::ChildProcess> server;
};

TEST_F(UpdateCheckTest, ASignedNewerVersionIsOfferedInstalledAndItsOldProgramRemovedAtTheNextStart) {
    serveReply(address("talvor-9.1.0.7z"), signatureOf(serveFolder + "talvor-9.1.0.7z"));
    UpdateCheck check(settings(address("check.txt")));
    check.start();
    std::vector<UpdateCheck::Event> seen;
    ASSERT_TRUE(waitFor(check, UpdateCheck::EventKind::askDownload, seen)) << describe(seen);
    EXPECT_EQ("A new update was detected: v9.1.0\nUpdate Date: 2026-12-01\nDownload update now?", seen.back().text);
    check.startDownload();
    // The install is finished once this line has been taken, so the folder is not read before it.
    ASSERT_TRUE(waitFor(check, UpdateCheck::EventKind::consoleLine, seen, "Successfully updated")) << describe(seen);

    EXPECT_EQ("the new program", readFile(programFolder + "talvor"));
    EXPECT_TRUE(fs::status(programFolder + "talvor").permissions() == fs::perms::owner_all) << "still runnable";
    EXPECT_EQ("the new notes", readFile(programFolder + "data/readme.txt")) << "sub-folders are kept";
    // The replaced program stays beside the new one under the suffix until removeReplacedProgram
    // is called, here directly in place of a second start.
    EXPECT_EQ("the old program", readFile(programFolder + "talvor" + UpdateInstaller::removeSuffix));
    EXPECT_FALSE(fs::exists(tempFolder + "update-unpacked"));
    EXPECT_FALSE(fs::exists(tempFolder + "talvor-9.1.0.7z.unverified"));

    UpdateInstaller::removeReplacedProgram(programFolder + "talvor");
    EXPECT_FALSE(fs::exists(programFolder + "talvor" + UpdateInstaller::removeSuffix));
    EXPECT_EQ("the new program", readFile(programFolder + "talvor"));
}

// The download tells its progress in the console: the lines for 25, 50, 75
// and 100 per cent, each once and in order, before the install, however
// unevenly the pieces come (none of them ends at a quarter here).
TEST_F(UpdateCheckTest, TheDownloadTellsItsProgressByQuarters) {
    serveReply(address("uneven/talvor-9.1.0.7z"), signatureOf(serveFolder + "talvor-9.1.0.7z"));
    UpdateCheck check(settings(address("check.txt")));
    check.start();
    std::vector<UpdateCheck::Event> seen;
    ASSERT_TRUE(waitFor(check, UpdateCheck::EventKind::askDownload, seen)) << describe(seen);
    EXPECT_FALSE(check.isDownloading());
    check.startDownload();
    // Has to hold as soon as startDownload returns, before any event of the download is taken.
    EXPECT_TRUE(check.isDownloading());
    seen.clear();
    ASSERT_TRUE(waitFor(check, UpdateCheck::EventKind::consoleLine, seen, "Successfully updated")) << describe(seen);
    std::vector<std::string> progress;
    for (const UpdateCheck::Event &event : seen) {
        // 11 is the length of "Downloaded " with its space.
        if (event.text.compare(0, 11, "Downloaded ") == 0) progress.push_back(event.text);
    }
    EXPECT_EQ((std::vector<std::string>{"Downloaded 25% of file: talvor-9.1.0.7z",
                                        "Downloaded 50% of file: talvor-9.1.0.7z",
                                        "Downloaded 75% of file: talvor-9.1.0.7z",
                                        "Downloaded 100% of file: talvor-9.1.0.7z"}),
              progress)
        << describe(seen);
    EXPECT_FALSE(check.isDownloading());

    // The library's reports in between: the last quarter passed, when it is
    // above the last told; nothing while the size is unknown.
    const struct {
        long long received, total;
        int told;
    } reports[] = {{10, 100, 0},  {25, 100, 25}, {25, 100, 0},    {60, 100, 50}, {74, 100, 0},
                   {99, 100, 75}, {99, 100, 0},  {100, 100, 100}, {500, 0, 0}};
    // Traced through the table: 25 of 100 tells 25 and last becomes 25; the same report again
    // tells 0; 60 skips ahead to tell 50; 74 is still in the quarter of 50 and tells 0; 99 tells
    // 75.
    int last = 0;
    for (const auto &report : reports) {
        const int told = UpdateCheck::progressToTell(last, report.received, report.total);
        EXPECT_EQ(report.told, told) << report.received << " of " << report.total;
        // A 0 means nothing to tell and must not be stored: last would fall back to 0 and the
        // report of 74 would tell 50 a second time.
        if (told != 0) last = told;
    }
}

TEST_F(UpdateCheckTest, AnArchiveWithABadOrMissingSignatureIsDeletedAndNothingChanges) {
    // Signed with the right key, so the first case has a well-formed signature that fails only
    // because it belongs to different bytes.
    writeFile(folder.path() + "other", "other bytes");
    const struct {
        const char *what;
        std::string signature;
        const char *reason;
    } cases[] = {
        {"a signature of other bytes", signatureOf(folder.path() + "other"), "does not match"},
        {"no signature", "", "no signature"},
        {"a signature that is no signature", "00ff", "not 64 bytes"},
    };
    for (const auto &c : cases) {
        serveReply(address("talvor-9.1.0.7z"), c.signature);
        UpdateCheck check(settings(address("check.txt")));
        check.start();
        std::vector<UpdateCheck::Event> seen;
        // The offer is expected even with a bad or missing signature; the refusal comes as an
        // error after the download is started.
        ASSERT_TRUE(waitFor(check, UpdateCheck::EventKind::askDownload, seen)) << c.what << "\n" << describe(seen);
        check.startDownload();
        ASSERT_TRUE(waitFor(check, UpdateCheck::EventKind::error, seen)) << c.what << "\n" << describe(seen);
        EXPECT_NE(std::string::npos, seen.back().text.find(c.reason)) << c.what << ": " << seen.back().text;
        expectProgramFolderUntouched();
        EXPECT_FALSE(fs::exists(tempFolder + "talvor-9.1.0.7z.unverified")) << c.what;
    }
}

TEST_F(UpdateCheckTest, AnArchiveAtAnotherSchemeOrUnderAPathNameIsNeverOffered) {
    // The signature served below is valid for the real archive in all four cases, so the refusal
    // can come only from the address. "%2F" is an escaped slash, which makes the last name "../x"
    // once decoded.
    for (const std::string &url : {std::string("ftp://127.0.0.1:") + port + "/talvor-9.1.0.7z",
                                  std::string("file://") + serveFolder + "talvor-9.1.0.7z",
                                  address(".."), address("..%2Fx")}) {
        serveReply(url, signatureOf(serveFolder + "talvor-9.1.0.7z"));
        UpdateCheck check(settings(address("check.txt")));
        check.start();
        std::vector<UpdateCheck::Event> seen;
        ASSERT_TRUE(waitFor(check, UpdateCheck::EventKind::notice, seen)) << url << "\n" << describe(seen);
        EXPECT_FALSE(seen.empty());
        // The reason has to come before the notice: were the notice the first event, this would
        // fail.
        EXPECT_EQ(UpdateCheck::EventKind::consoleLine, seen.front().kind) << "says why: " << describe(seen);
        check.startDownload();  // nothing to download
        expectProgramFolderUntouched();
    }
}

TEST_F(UpdateCheckTest, AServerThatNeverAnswersDoesNotHoldTheMenuThatLeaves) {
    const auto before = std::chrono::steady_clock::now();
    {
        UpdateCheck check(settings(address("stall")));
        check.start();
        std::string line;
        // Waits until the request has reached the server, so that check is destroyed at the end of
        // this block with an answer still outstanding. Without it the block could end before there
        // was anything to interrupt.
        ASSERT_TRUE(server->waitForLine("GET /stall", line, 8000)) << server->transcript();
    }
    // The server holds the request for a minute; leaving ends it at once.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
    expectProgramFolderUntouched();
}

TEST_F(UpdateCheckTest, AnUnreachableServerIsAnErrorAndAnnouncesNothing) {
    // A free port has no listener, so the connection fails; the fixture's own server runs but is
    // not asked.
    UpdateCheck check(settings("http://127.0.0.1:" + std::to_string(ZorvanTest::freeLoopbackPort()) + "/check.txt"));
    check.start();
    std::vector<UpdateCheck::Event> seen;
    ASSERT_TRUE(waitFor(check, UpdateCheck::EventKind::error, seen)) << describe(seen);
    EXPECT_EQ(0u, seen.back().text.find("An error was detected while checking for new updates\n"));
    // Covers the events before the error as well: no offer, notice or console line may have come
    // first.
    for (const auto &event : seen) EXPECT_EQ(UpdateCheck::EventKind::error, event.kind) << event.text;
}

}  // namespace

/*
 * Runs the FTP core on loopback ports and checks its replies, transfers and refusals, both with a
 * raw line client and with real programs: Python's ftplib, curl and lftp. The fixture builds an
 * account folder, installs hooks and lets a second thread call ftpExecute until the test ends, so
 * a test body talks to the core over sockets while that thread serves it. The hooks run during
 * that serving and take their answers from globals, which is why those are atomic or behind a
 * mutex. A test steers the hooks by changing these globals between commands, after waiting for the
 * reply that the old value had to produce.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <climits>
#include <cstdlib>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "ftp_test_client.h"
#include "larkspur_ftp/larkspur_ftp.h"
#include "temp_dir.h"

using namespace Shared::Platform;
using ZorvanTest::ChildProcess;
using ZorvanTest::FtpTestClient;
using ZorvanTest::TempDir;

namespace {

// Written by the test thread and read by the hooks on the serving thread, hence atomic. SetUp puts
// both back, since they outlive a single test.
std::atomic<bool> trustPeers{true};
std::atomic<uint32_t> knownServerAddress{0};

bool trustedClient(uint32_t) { return trustPeers; }

// A string cannot be atomic, so the hook's write and the test's read both take this lock.
std::mutex askedPathMutex;
std::string askedPath;  // the path the file hook was last asked about

// Agrees only to the account "maps" coming from the loopback address, given in host byte order
// with the high byte first, and to no path that contains forbidden.bin. The other accounts get a
// no here, yet "writer" can still upload in the link test, so a successful store does not depend
// on this answer.
bool fileAllowed(uint32_t clientIp, const char *accountName, const char *, const char *realPath) {
    const std::string path = realPath;
    {
        std::lock_guard<std::mutex> lock(askedPathMutex);
        askedPath = path;
    }
    return clientIp == 0x7f000001 && std::string(accountName) == "maps" &&
           path.find("forbidden.bin") == std::string::npos;
}

// While the value is 0, passive mode announces the address the client connected to; any other
// value set by a test is announced instead.
uint32_t serverAddressForClient(uint32_t) { return knownServerAddress; }
void portForward(int, int) {}

// Deterministic contents that show up lost, repeated or swapped blocks. The first term alone would
// repeat every 256 bytes; the second shifts it by one every 977 bytes, so byte 977 is 244 where it
// would have been 243. The whole sequence repeats only after 977 * 256 = 250112 bytes.
std::string patternBytes(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
    }
    return bytes;
}

// An exit code of -1 stands until the wait has filled in the real one, so a program that never
// reported back does not pass for a success.
struct RunResult {
    int exitCode = -1;
    std::string output;
};

// Reads the output to its end before waiting for the exit, because a child that fills its pipe
// would block and never finish. The timeout is handed to each read and to the wait separately, so
// it does not bound the run as a whole. Each line gets a newline back, even a last one that had
// none.
RunResult run(const std::vector<std::string> &argv, int timeoutMillis = 120000) {
    ChildProcess process(argv, true);
    RunResult result;
    std::string line;
    while (process.readLine(line, timeoutMillis)) {
        result.output += line + "\n";
    }
    process.waitForExit(timeoutMillis, &result.exitCode);
    return result;
}

// The whitespace-separated words of the output line that ends with ending.
std::vector<std::string> wordsOfLineEndingWith(const std::string &output, const std::string &ending) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // The length is compared first: the subtraction is unsigned and would wrap around for a
        // line shorter than the ending.
        if (line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0) {
            std::istringstream in(line);
            std::vector<std::string> words;
            for (std::string word; in >> word;) {
                words.push_back(word);
            }
            return words;
        }
    }
    // No line matched. The callers check the number of words, so the empty result fails there.
    return {};
}

bool allDigits(const std::string &text, std::size_t count) {
    return text.size() == count && text.find_first_not_of("0123456789") == std::string::npos;
}

// A long listing line: kind and rights, link count, owner, group, size, month,
// day, time or year, name.
void expectListingLine(const std::vector<std::string> &words, const std::string &rights, const std::string &size,
                       const std::string &name) {
    // A failed ASSERT leaves only this helper, not the test that called it. It also keeps the
    // indexing below within the vector.
    ASSERT_EQ(words.size(), 9u);
    EXPECT_EQ(words[0], rights);
    EXPECT_EQ(words[2], "ftp");
    EXPECT_EQ(words[3], "ftp");
    // Folders are passed with an empty size, because what a folder measures depends on the file
    // system.
    if (!size.empty()) {
        EXPECT_EQ(words[4], size);
    }
    EXPECT_EQ(words[5].size(), 3u);
    EXPECT_TRUE(allDigits(words[6], 2)) << words[6];
    // Either a year of four digits or a time of five characters with the colon in the middle, such
    // as 09:41.
    EXPECT_TRUE(allDigits(words[7], 4) || (words[7].size() == 5 && words[7][2] == ':')) << words[7];
    EXPECT_EQ(words[8], name);
}

// The shell's "command -v" exits with 0 when it finds the program. The name goes into the command
// line unquoted, so pass plain program names only.
bool haveProgram(const std::string &name) { return run({"sh", "-c", "command -v " + name}).exitCode == 0; }

// The core serving one account folder on free loopback ports, driven by a
// thread of its own as the file server drives it.
class LarkspurCore : public ::testing::Test {
protected:
    // The order matters: files, accounts and hooks are in place before the server starts, and the
    // thread comes last, so nothing is served from a half-built setup. A failed ASSERT on the way
    // returns before the thread exists.
    void SetUp() override {
        root = dir.path() + "maps";
        mkdir(root.c_str(), 0755);
        mkdir((root + "/sub").c_str(), 0755);
        dir.write("maps/small3000.bin", patternBytes(3000));
        dir.write("maps/empty.bin", "");
        dir.write("maps/forbidden.bin", "nope!");
        dir.write("maps/.hidden", "hidden");
        dir.write("maps/sub/inner.txt", "inner");
        // Lies next to the account folder, one level above what a client may reach; the escape
        // attempts aim at it.
        dir.write("outside.bin", "outside the account root");
        trustPeers = true;
        knownServerAddress = 0;
        ASSERT_EQ(ftpAddAccount("maps", "pw", root.c_str(), 13), 0);
        ASSERT_EQ(ftpAddAccount("readonly", "", root.c_str(), FTP_ACCESS_READ), 0);
        ftpSetCallbacks(serverAddressForClient, portForward, portForward, trustedClient, fileAllowed);
        // The server takes the first port and the session in slot n prefers port + 1 + n for
        // passive data. Slots 0 to FTP_MAX_SESSIONS - 1 thus end at port + FTP_MAX_SESSIONS, which
        // leaves one port of the block spare.
        port = ZorvanTest::freeLoopbackPortBlock(FTP_MAX_SESSIONS + 2);
        ASSERT_GT(port, 0);
        ASSERT_EQ(ftpServerStart(port), 0);
        loop = std::thread([this] {
            while (!stop) {
                ftpExecute();
            }
        });
    }

    // The thread is stopped and joined before the shutdown, so ftpExecute is not running while the
    // server is taken down. TearDown also runs after a SetUp that failed early, when there is no
    // thread to join.
    void TearDown() override {
        stop = true;
        if (loop.joinable()) {
            loop.join();
        }
        ftpServerShutdown();
        // Accounts live in the core, not in the fixture, and would carry over into the next test.
        // Some tests never add "writer" or have already removed "maps", so the results are not
        // checked.
        ftpRemoveAccount("maps");
        ftpRemoveAccount("readonly");
        ftpRemoveAccount("writer");
        // Undoes the short timeout of the idle test, which would otherwise cut off sessions in
        // later tests.
        ftpSetSessionTimeout(FTP_DEFAULT_SESSION_TIMEOUT_SECONDS);
    }

    // ASSERT cannot be used in a function that returns a value, so a failed login is recorded and
    // the client is returned all the same; the caller's next commands then fail too.
    std::unique_ptr<FtpTestClient> loggedIn(const std::string &user = "maps", const std::string &password = "pw") {
        auto client = std::make_unique<FtpTestClient>(port);
        EXPECT_EQ(client->reply(), "220 Hi");
        EXPECT_EQ(client->command("USER " + user), "331 Please specify the password");
        EXPECT_EQ(client->command("PASS " + password), "230 Login successful");
        return client;
    }

    // The slash after the port is added here, so paths come without one; an empty path names the
    // login folder.
    std::string url(const std::string &path) const {
        return "ftp://127.0.0.1:" + std::to_string(port) + "/" + path;
    }

    TempDir dir;
    std::string root;
    int port = 0;
    std::atomic<bool> stop{false};
    // Must be joined before the fixture is destroyed: the destructor of a running std::thread ends
    // the whole program.
    std::thread loop;
};

TEST(LarkspurPaths, VirtualPathsNeverRiseAboveTheAccountRoot) {
    // The ".." steps stop at the root instead of failing. From "/a", "b/../../../etc" goes to
    // /a/b, /a, /, stays at / and ends as /etc. Three dots are an ordinary name, and a backslash
    // is an ordinary character, not a separator.
    const struct {
        const char *workingDir;
        const char *path;
        const char *virtualPath;
    } cases[] = {
        {"/", "sub", "/sub"},           {"/sub", "..", "/"},        {"/", "..", "/"},
        {"/", "../../x", "/x"},         {"/a/b", "../../../..", "/"}, {"/a", "/b//c/./", "/b/c"},
        {"/a", "b/../../../etc", "/etc"}, {"/", "...", "/..."},     {"/", "..\\..\\x", "/..\\..\\x"},
    };
    for (const auto &c : cases) {
        const std::string virtualPath = ftpNormalizeVirtualPath(c.workingDir, c.path);
        EXPECT_EQ(virtualPath, c.virtualPath) << c.workingDir << " + " << c.path;
        // rfind with position 0 can match only at the start, so this asks whether the real path
        // begins with the account folder.
        EXPECT_EQ(ftpJoinRealPath("/srv/maps/", virtualPath).rfind("/srv/maps", 0), 0u);
    }
    // Doubled and trailing slashes are dropped, and the virtual root adds none of its own.
    EXPECT_EQ(ftpJoinRealPath("/srv//maps/", "/"), "/srv/maps");
    EXPECT_EQ(ftpJoinRealPath("/srv/maps", "/sub/x.bin"), "/srv/maps/sub/x.bin");
}

TEST_F(LarkspurCore, PythonFtplibSessionsInPassiveAndActiveMode) {
    dir.write("maps/big.bin", patternBytes(20u * 1024u * 1024u));
    // Port 20 held here, when it can be, shows that active data connections
    // still go out from another port.
    int portTwenty = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(20);
    const int on = 1;
    setsockopt(portTwenty, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    // Binding a port this low usually needs privileges, and another program may hold it. The test
    // goes on either way and merely proves less.
    if (::bind(portTwenty, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
        ::listen(portTwenty, 1);
    }
    // Each line has to occur in the script's output, in whatever order. The newline added in the
    // search pins the end of the line, so "pwd: /" is not satisfied by a longer path.
    const std::vector<std::string> expected = {
        "login: 230 Login successful",
        "pwd: /",
        "nlst: big.bin,empty.bin,forbidden.bin,small3000.bin,sub",
        "list: 226 Directory send OK",
        "size: 3000",
        "retr small: 226 File send OK",
        "retr empty: 226 File send OK",
        "retr big: 226 File send OK",
        "retr forbidden: error 550 Invalid path",
        "retr dir: error 550 Invalid path",
        "retr outside: error 550 Invalid path",
        "retr after refusals: 226 File send OK",
        "cwd sub: 250 Directory successfully changed",
        "pwd sub: /sub",
        "cwd up and away: 250 Directory successfully changed",
        "pwd root: /",
        "cdup at root: 250 Directory successfully changed",
        "pwd still root: /",
        "cwd file: error 550 Failed to change directory",
        "stor: error 550 Permission denied.",
        "dele: error 550 Permission denied.",
        "mkd: error 550 Permission denied.",
        "rmd: error 550 Permission denied.",
        "quit: 221 Goodby",
    };
    // A new output folder for each mode, so that files fetched in passive mode cannot stand in for
    // those active mode should have fetched.
    for (const std::string mode : {"passive", "active"}) {
        TempDir out;
        const RunResult result = run({"python3", ZorvanTest::testSourceDir() + "/shared_lib/larkspur_ftp/ftplib_session.py",
                                      "127.0.0.1", std::to_string(port), "maps", "pw", out.path(), mode});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        for (const std::string &line : expected) {
            EXPECT_NE(result.output.find(line + "\n"), std::string::npos) << mode << ": " << line << "\n" << result.output;
        }
        // The blank in front of the name belongs to the search: it keeps out the nlst line, where
        // names follow a comma.
        std::vector<std::string> words = wordsOfLineEndingWith(result.output, " small3000.bin");
        // Two words from the script, the second being "line:", and then the nine of a long listing
        // line.
        ASSERT_EQ(words.size(), 11u) << result.output;
        EXPECT_EQ(words[1], "line:");
        expectListingLine(std::vector<std::string>(words.begin() + 2, words.end()), "-rwxrwxrwx", "3000",
                          "small3000.bin");
        words = wordsOfLineEndingWith(result.output, " sub");
        ASSERT_EQ(words.size(), 11u) << result.output;
        expectListingLine(std::vector<std::string>(words.begin() + 2, words.end()), "drwxrwxrwx", "", "sub");
        // 20971520 is the 20 * 1024 * 1024 bytes written above. The folder is last, and what
        // follows its slash varies, so only its first character is checked, to be a digit.
        const std::string mlsd = "mlsd: big.bin=file/20971520,empty.bin=file/0,forbidden.bin=file/5,"
                                 "small3000.bin=file/3000,sub=dir/";
        const std::size_t mlsdAt = result.output.find(mlsd);
        ASSERT_NE(mlsdAt, std::string::npos) << result.output;
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(result.output[mlsdAt + mlsd.size()])));
        // Covers the whole output at once, so the dot file may not appear in any of the listings
        // the script prints.
        EXPECT_EQ(result.output.find(".hidden"), std::string::npos);
        for (const char *name : {"small3000.bin", "empty.bin", "big.bin"}) {
            EXPECT_EQ(ZorvanTest::readFileBytes(out.file(name)), ZorvanTest::readFileBytes(root + "/" + name))
                << mode << " " << name;
        }
    }
    ::close(portTwenty);
    // Nothing was written by the refused commands.
    EXPECT_EQ(ZorvanTest::readFileBytes(root + "/small3000.bin").size(), 3000u);
    struct stat st;
    EXPECT_NE(stat((root + "/new.bin").c_str(), &st), 0);
    EXPECT_NE(stat((root + "/newdir").c_str(), &st), 0);
}

TEST_F(LarkspurCore, CurlDownloadsListsAndIsRefusedWithoutTheRightLogin) {
    dir.write("maps/big.bin", patternBytes(20u * 1024u * 1024u));
    TempDir out;
    // The nested name makes curl change into the folder before it fetches, a path the other three
    // do not take.
    for (const char *name : {"small3000.bin", "empty.bin", "big.bin", "sub/inner.txt"}) {
        const RunResult result = run({"curl", "-sS", "--max-time", "120", "-u", "maps:pw", url(name), "-o",
                                      out.file("got.bin")});
        ASSERT_EQ(result.exitCode, 0) << name << ": " << result.output;
        EXPECT_EQ(ZorvanTest::readFileBytes(out.file("got.bin")), ZorvanTest::readFileBytes(root + "/" + name)) << name;
    }
    const RunResult names = run({"curl", "-sS", "--max-time", "30", "--list-only", "-u", "maps:pw", url("sub/")});
    EXPECT_EQ(names.exitCode, 0) << names.output;
    // An exact comparison: one name, without its folder, and nothing else in the output.
    EXPECT_EQ(names.output, "inner.txt\n");
    const RunResult listing = run({"curl", "-sS", "--max-time", "30", "-u", "maps:pw", url("")});
    expectListingLine(wordsOfLineEndingWith(listing.output, " empty.bin"), "-rwxrwxrwx", "0", "empty.bin");

    // curl's exit code tells the refusals apart: 67 is a login turned down, 78 a file that is not
    // there. A file the hook forbids looks the same to the client as one that does not exist.
    const struct {
        const char *user;
        const char *what;
        int curlExitCode;
    } refusals[] = {
        {"maps:wrong", "small3000.bin", 67},   // login denied
        {"nobody:pw", "small3000.bin", 67},    // unknown account
        {"maps:pw", "forbidden.bin", 78},      // the file hook says no: remote file not found
        {"maps:pw", "../outside.bin", 78},     // outside the root: not there
    };
    for (const auto &r : refusals) {
        const RunResult result = run({"curl", "-sS", "--max-time", "30", "-u", r.user, url(r.what), "-o",
                                      out.file("refused.bin")});
        EXPECT_EQ(result.exitCode, r.curlExitCode) << r.user << " " << r.what << ": " << result.output;
    }
    // got.bin exists from the downloads above, so the upload cannot fail merely for want of a
    // local file.
    const RunResult upload = run({"curl", "-sS", "--max-time", "30", "-u", "maps:pw", "-T",
                                  out.file("got.bin"), url("uploaded.bin")});
    EXPECT_NE(upload.exitCode, 0);
    struct stat st;
    EXPECT_NE(stat((root + "/uploaded.bin").c_str(), &st), 0);
}

TEST_F(LarkspurCore, LftpFetchesAndLists) {
    // GTEST_SKIP returns from the test at once, so a machine without lftp reports a skip and not a
    // failure.
    if (!haveProgram("lftp")) {
        GTEST_SKIP() << "lftp is not installed (scripts/install-deps installs it)";
    }
    dir.write("maps/big.bin", patternBytes(20u * 1024u * 1024u));
    TempDir out;
    // One try and a short timeout turn a stalled transfer into an error exit. FEAT is switched off
    // in lftp; the core answers that command with a 500.
    const RunResult result =
        run({"lftp", "-c",
             "set net:max-retries 1; set net:timeout 20; set ftp:passive-mode on; set ftp:use-feat off; "
             "open -u maps,pw -p " + std::to_string(port) + " 127.0.0.1; nlist; get big.bin -o " +
                 out.file("big.bin") + "; cd sub; get inner.txt -o " + out.file("inner.txt") + "; bye"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The newline is part of the search, so each name has to end its line in the output of nlist.
    for (const char *name : {"small3000.bin", "empty.bin", "sub"}) {
        EXPECT_NE(result.output.find(std::string(name) + "\n"), std::string::npos) << result.output;
    }
    EXPECT_EQ(ZorvanTest::readFileBytes(out.file("big.bin")), ZorvanTest::readFileBytes(root + "/big.bin"));
    EXPECT_EQ(ZorvanTest::readFileBytes(out.file("inner.txt")), "inner");
}

TEST_F(LarkspurCore, LinksOutOfTheRootLeadNowhere) {
    mkdir(dir.file("outer").c_str(), 0755);
    dir.write("outer/secret.txt", "secret");
    // Four links: to a file outside by absolute path, to a folder outside by relative path, to a
    // file inside, and to a file outside that does not exist yet. "../outer" is resolved from the
    // folder holding the link, so it leads next to the account folder. Storing through the last
    // one would create its target.
    ASSERT_EQ(symlink(dir.file("outside.bin").c_str(), (root + "/filelink.bin").c_str()), 0);
    ASSERT_EQ(symlink("../outer", (root + "/dirlink").c_str()), 0);
    ASSERT_EQ(symlink("small3000.bin", (root + "/inlink.bin").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("outer/planted.bin").c_str(), (root + "/dangling.bin").c_str()), 0);
    ASSERT_EQ(ftpAddAccount("writer", "pw", root.c_str(), FTP_ACCESS_READ | FTP_ACCESS_WRITE | FTP_ACCESS_LIST |
                                                             FTP_ACCESS_CHDIR), 0);

    auto client = loggedIn();
    // The reply is that of a missing file, so a client cannot learn from it that there is
    // something behind the link.
    for (const char *path : {"filelink.bin", "dirlink/secret.txt", "dirlink", "dangling.bin"}) {
        EXPECT_EQ(client->command(std::string("SIZE ") + path), "550 Invalid path") << path;
    }
    EXPECT_EQ(client->command("CWD dirlink"), "550 Failed to change directory");
    // 3000 is the size of the file the link leads to, not of the link itself.
    EXPECT_EQ(client->command("SIZE inlink.bin"), "213 3000");

    TempDir out;
    // The codes differ because curl first changes into the folder of a nested name: a refused
    // change gives 9, a refused file 78.
    const struct {
        const char *name;
        int curlExitCode;
    } refusals[] = {{"filelink.bin", 78}, {"dirlink/secret.txt", 9}};  // no such file; no such folder
    for (const auto &r : refusals) {
        const RunResult result = run({"curl", "-sS", "--max-time", "30", "-u", "maps:pw", url(r.name), "-o",
                                      out.file("refused.bin")});
        EXPECT_EQ(result.exitCode, r.curlExitCode) << r.name << ": " << result.output;
    }
    // access returning -1 means the output file was never created, so not even part of a refused
    // file arrived.
    EXPECT_EQ(access(out.file("refused.bin").c_str(), F_OK), -1);
    const RunResult names = run({"curl", "-sS", "--max-time", "30", "--list-only", "-u", "maps:pw", url("")});
    EXPECT_EQ(names.exitCode, 0) << names.output;
    std::istringstream listed(names.output);
    std::vector<std::string> shown;
    for (std::string name; std::getline(listed, name);) {
        shown.push_back(name);
    }
    std::sort(shown.begin(), shown.end());
    // Sorted before the comparison, because the order of a folder's entries is not fixed. The
    // three links that lead outside are missing, and so is the dot file.
    EXPECT_EQ(shown, (std::vector<std::string>{"empty.bin", "forbidden.bin", "inlink.bin", "small3000.bin", "sub"}));
    // A link that stays inside is followed, and the hook judges the file it leads to.
    const RunResult inside = run({"curl", "-sS", "--max-time", "30", "-u", "maps:pw", url("inlink.bin"), "-o",
                                  out.file("inside.bin")});
    ASSERT_EQ(inside.exitCode, 0) << inside.output;
    EXPECT_EQ(ZorvanTest::readFileBytes(out.file("inside.bin")), patternBytes(3000));
    // The hook is given a resolved path, and the temporary folder may itself lie behind a link, so
    // the expected root is resolved as well. With a null second argument realpath allocates the
    // result, which has to be freed.
    char *resolvedRoot = realpath(root.c_str(), nullptr);
    ASSERT_NE(resolvedRoot, nullptr);
    {
        std::lock_guard<std::mutex> lock(askedPathMutex);
        // The hook saw the target's name, not inlink.bin. A forbidden file therefore cannot be
        // fetched by way of a link with a harmless name.
        EXPECT_EQ(askedPath, std::string(resolvedRoot) + "/small3000.bin");
    }
    free(resolvedRoot);

    // An account that may write neither stores nor deletes through a link.
    const std::string upload = dir.write("upload.bin", "planted");
    for (const char *name : {"dirlink/planted.bin", "dangling.bin"}) {
        const RunResult stored = run({"curl", "-sS", "--max-time", "30", "-u", "writer:pw", "-T", upload, url(name)});
        EXPECT_NE(stored.exitCode, 0) << name;
    }
    struct stat st;
    // curl's error alone would not show that nothing was created, so the places the links point to
    // are looked at as well.
    EXPECT_NE(stat(dir.file("outer/planted.bin").c_str(), &st), 0);
    auto writer = loggedIn("writer", "pw");
    EXPECT_EQ(writer->command("DELE dirlink/secret.txt"), "450 Could not delete file");
    EXPECT_EQ(writer->command("MKD dirlink/made"), "550 Could not create directory");
    EXPECT_EQ(ZorvanTest::readFileBytes(dir.file("outer/secret.txt")), "secret");
    EXPECT_NE(stat(dir.file("outer/made").c_str(), &st), 0);
    // Inside the root the account still writes.
    const RunResult stored = run({"curl", "-sS", "--max-time", "30", "-u", "writer:pw", "-T", upload, url("sub/up.bin")});
    EXPECT_EQ(stored.exitCode, 0) << stored.output;
    EXPECT_EQ(ZorvanTest::readFileBytes(root + "/sub/up.bin"), "planted");
    // The same command that was refused through the link succeeds here, so the refusal came from
    // the path and not from the account's rights.
    EXPECT_EQ(writer->command("DELE sub/up.bin"), "250 File deleted");
}

TEST_F(LarkspurCore, CommandLinesLoginsAndRights) {
    auto client = std::make_unique<FtpTestClient>(port);
    EXPECT_EQ(client->reply(), "220 Hi");
    EXPECT_EQ(client->command("LIST"), "530 Please login with USER and PASS.");
    // Account names are case-sensitive, but USER gives the same answer for an unknown name; only
    // PASS is refused. The reply to USER thus does not tell which accounts exist.
    EXPECT_EQ(client->command("USER Maps"), "331 Please specify the password");
    EXPECT_EQ(client->command("PASS pw"), "530 Login failed");
    // Several lines in one packet are each executed, in order.
    client->send("USER maps\r\nPASS pw\r\npwd\r\nTYPE X\r\nPWDX\r\nFEAT\r\n");
    // Six commands in one packet, six replies in the same order. Lower-case pwd is accepted, TYPE
    // X is refused without ending the session, PWDX is answered like PWD, and the unsupported FEAT
    // is echoed after a 500.
    EXPECT_EQ(client->reply(), "331 Please specify the password");
    EXPECT_EQ(client->reply(), "230 Login successful");
    EXPECT_EQ(client->reply(), "257 \"/\"");
    EXPECT_EQ(client->reply(), "504 Unknown type-code");
    EXPECT_EQ(client->reply(), "257 \"/\"");
    EXPECT_EQ(client->reply(), "500 FEAT");
    EXPECT_EQ(client->command("SYST"), "215 UNIX Type: L8");
    EXPECT_EQ(client->command("STRU F"), "200 Switching to file mode");
    EXPECT_EQ(client->command("SIZE small3000.bin"), "213 3000");
    const std::string modified = client->command("MDTM small3000.bin");
    EXPECT_EQ(modified.substr(0, 4), "213 ");
    // Year, month, day, hour, minute and second without separators: 4 + 5 * 2 = 14 digits.
    EXPECT_TRUE(allDigits(modified.substr(4), 14)) << modified;
    EXPECT_EQ(client->command("SIZE ../outside.bin"), "550 Invalid path");
    EXPECT_EQ(client->command("MLST small3000.bin"), "550 MLST command not implemented");
    EXPECT_EQ(client->command("ABOR"), "226 Aborted.");
    // The same passive port twice: the server port + 1 + this session's slot.
    const int first = port + 1;
    // PASV gives the port as two bytes, high one first: 5001 would be 19,137, as 19 * 256 + 137 =
    // 5001. This is the only session so far, so it has slot 0 and gets port + 1.
    const std::string pasv = "227 Entering passive mode (127,0,0,1," + std::to_string(first >> 8) + "," +
                             std::to_string(first & 0xff) + ")";
    EXPECT_EQ(client->command("PASV"), pasv);
    EXPECT_EQ(client->command("PASV"), pasv);
    // Four numbers, where PORT takes six. The reply is still 200, and the failure shows only when
    // LIST needs the connection.
    EXPECT_EQ(client->command("PORT 10,0,0,1"), "200 PORT command successful. Consider using PASV.");
    EXPECT_EQ(client->command("LIST"), "425 Could not establish data connection.");
    // A host that knows how this client reaches it announces that address.
    knownServerAddress = 0x0a000105;
    // The address is read in host byte order: the high byte 0a is announced first, as 10. Only the
    // address changes; the port stays that of the slot.
    EXPECT_EQ(client->command("PASV"), "227 Entering passive mode (10,0,1,5," + std::to_string(first >> 8) + "," +
                                           std::to_string(first & 0xff) + ")");
    // A new USER ends the login at once, even with the same name, so the commands after it are
    // refused until a PASS succeeds.
    EXPECT_EQ(client->command("USER maps"), "331 Please specify the password");
    EXPECT_EQ(client->command("LIST"), "530 Please login with USER and PASS.");
    EXPECT_EQ(client->command("NOOP"), "530 Please login with USER and PASS.");
    EXPECT_EQ(client->command("QUIT"), "221 Goodby");
    EXPECT_EQ(client->reply(), "<closed>");

    // Logging in and having rights are separate: this account gets in and is served PWD, while
    // XPWD, CWD and NLST are refused one by one.
    auto readOnly = loggedIn("readonly", "anything");
    EXPECT_EQ(readOnly->command("PWD"), "257 \"/\"");
    EXPECT_EQ(readOnly->command("XPWD"), "550 Permission denied.");
    EXPECT_EQ(readOnly->command("CWD sub"), "550 Permission denied.");
    EXPECT_EQ(readOnly->command("NLST"), "550 Permission denied.");

    // A removed account ends the rights of a session logged in under it.
    auto maps = loggedIn();
    ASSERT_EQ(ftpRemoveAccount("maps"), 0);
    EXPECT_EQ(maps->command("PWD"), "530 Please login with USER and PASS.");
}

// A host reached on two networks (here two loopback addresses, as a LAN player
// and one through the router reach it on two) tells each client the address
// that client used, never the first one any client used.
TEST_F(LarkspurCore, PassiveModeNamesTheAddressEachClientReachedTheHostOn) {
    // The third client uses the first one's address again. An address remembered from the first
    // client would fail the second, and one remembered from the second would fail the third.
    const struct {
        uint32_t serverAddress;
        const char *announced;
    } clients[] = {{0x7f000001, "127,0,0,1,"}, {0x7f000102, "127,0,1,2,"}, {0x7f000001, "127,0,0,1,"}};
    // Keeps all the sessions open together, so each answer is given while the others are still
    // connected.
    std::vector<std::unique_ptr<FtpTestClient>> sessions;
    for (const auto &client : clients) {
        sessions.push_back(std::make_unique<FtpTestClient>(port, client.serverAddress));
        FtpTestClient &session = *sessions.back();
        ASSERT_TRUE(session.isConnected());
        EXPECT_EQ(session.reply(), "220 Hi");
        EXPECT_EQ(session.command("USER maps"), "331 Please specify the password");
        EXPECT_EQ(session.command("PASS pw"), "230 Login successful");
        const std::string pasv = session.command("PASV");
        // Compares only the start, up to the comma after the address; the port differs from slot
        // to slot.
        EXPECT_EQ(pasv.rfind(std::string("227 Entering passive mode (") + client.announced, 0), 0u) << pasv;
    }
}

TEST_F(LarkspurCore, PassivePortsHeldByAnotherProgramGiveWayToAFreeOne) {
    std::vector<int> held;
    // Covers the preferred passive port of every slot, so whichever slot curl's session gets, its
    // own port is taken.
    for (int sessionPort = port + 1; sessionPort <= port + FTP_MAX_SESSIONS; ++sessionPort) {
        const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(sessionPort));
        // A failed bind means that something else already has the port, which serves the test just
        // as well.
        if (::bind(handle, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
            ::listen(handle, 1);
        }
        held.push_back(handle);
    }
    TempDir out;
    const RunResult result =
        run({"curl", "-sS", "--max-time", "60", "-u", "maps:pw", url("small3000.bin"), "-o", out.file("got.bin")});
    // Released before the ASSERT below, which could leave the test early with the sockets still
    // open.
    for (const int handle : held) {
        ::close(handle);
    }
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(ZorvanTest::readFileBytes(out.file("got.bin")), patternBytes(3000));
}

TEST_F(LarkspurCore, OverlongLinesAreDiscarded) {
    auto client = loggedIn();
    // As many bytes as the receive buffer holds, with no line end among them, so no complete line
    // can ever be found in it.
    client->send(std::string(FTP_RX_BUFFER_SIZE, 'x'));
    EXPECT_EQ(client->reply(), "500 Line too long.");
    EXPECT_EQ(client->command("NOOP"), "200 NOOP command successful");
    // A NUL inside a line ends it there.
    client->send(std::string("CWD sub\0/../..", 14) + "\r\n");
    // The string is built with a count of 14: seven characters, the NUL and six more. Without the
    // count it would stop at the NUL and the rest would never be sent.
    EXPECT_EQ(client->reply(), "250 Directory successfully changed");
    // Had the part after the NUL counted, the two ".." would have led back to "/".
    EXPECT_EQ(client->command("PWD"), "257 \"/sub\"");
}

TEST_F(LarkspurCore, UntrustedPeersAndTheTwentyFirstSessionAreDroppedWithoutReply) {
    trustPeers = false;
    FtpTestClient untrusted(port);
    // Waiting for the close before trusting again makes sure the core has judged this connection
    // while the answer was still no.
    EXPECT_EQ(untrusted.reply(), "<closed>");
    trustPeers = true;

    std::vector<std::unique_ptr<FtpTestClient>> clients;
    for (int i = 0; i < FTP_MAX_SESSIONS; ++i) {
        clients.push_back(std::make_unique<FtpTestClient>(port));
        EXPECT_EQ(clients.back()->reply(), "220 Hi") << i;
    }
    // Every session is in use by now, so this one is closed without a greeting. The loop after it
    // shows that the sessions already open are not disturbed.
    FtpTestClient extra(port);
    EXPECT_EQ(extra.reply(), "<closed>");
    for (auto &client : clients) {
        EXPECT_EQ(client->command("USER maps"), "331 Please specify the password");
    }
    // Destroying the client closes its connection, which has to free the slot for the replacement
    // below.
    clients.front().reset();
    // Once another session has had its answer, the closed one is gone.
    EXPECT_EQ(clients[1]->command("USER maps"), "331 Please specify the password");
    FtpTestClient replacement(port);
    EXPECT_EQ(replacement.reply(), "220 Hi");

    // Data connections are asked about too.
    EXPECT_EQ(clients[1]->command("PASS pw"), "230 Login successful");
    const std::string pasv = clients[1]->command("PASV");
    // The second search starts just before the last comma and so finds the one in front of the
    // high byte. For a reply ending in ",78,32)" the port is 78 * 256 + 32 = 20000; stoi stops at
    // the comma or the bracket.
    const std::size_t high = pasv.rfind(',', pasv.rfind(',') - 1);
    ASSERT_NE(high, std::string::npos) << pasv;
    const int passivePort = std::stoi(pasv.substr(high + 1)) * 256 + std::stoi(pasv.substr(pasv.rfind(',') + 1));
    // Withdrawn only after the control session was accepted, so the no can apply to the data
    // connection alone.
    trustPeers = false;
    // Sent without waiting for a reply: the answer comes only once the data connection has been
    // judged, and that is opened on the next line.
    clients[1]->send("NLST\r\n");
    FtpTestClient data(passivePort);
    EXPECT_EQ(clients[1]->reply(), "425 Could not establish passive data connection.");
}

TEST_F(LarkspurCore, IdleSessionsAreClosedWhileNoOtherClientIsActive) {
    // One second, set before the client connects. Nothing else is sent meanwhile, so the core has
    // to notice the time by itself. The 15000 milliseconds below leave room for a slow machine.
    ftpSetSessionTimeout(1);
    FtpTestClient idle(port);
    EXPECT_EQ(idle.reply(), "220 Hi");
    EXPECT_EQ(idle.reply(15000), "421 Timeout.");
    EXPECT_EQ(idle.reply(), "<closed>");
}

}  // namespace

/*
 * Runs the content download thread against servers on loopback and checks both the events it
 * reports and what is left on disk. The fixture builds one folder tree for the host and one for
 * the joining player, starts the file server and waits until it listens. A test then fills the
 * host's folders, starts the client, queues requests and asks the recorder for the completion
 * event of an item. The recorder's mutex guards the event list, which the callback fills while the
 * test thread waits. Teardown detaches the recorder, then stops the client before the server. The
 * twin-install tests stand apart from the fixture: one starts this same program twice and the
 * other is the role those processes play.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "ftp_test_client.h"
#include "platform/posix/miniftpclient.h"
#include "platform/posix/download_file.h"
#include "platform/posix/miniftpserver.h"
#include "temp_dir.h"

using namespace Shared::Platform;
using ZorvanTest::ChildProcess;
using ZorvanTest::TempDir;

namespace {

// Server and clients are given the same password. One test also searches captured console output
// for it, so it has to be a text that no ordinary message contains.
const char *const password = "download-test-password";

// A copy of one callback's arguments, so that a test can examine them after the call has returned.
struct Event {
    std::string itemName;
    FtpClientEventKind kind;
    FtpClientResult result;
    std::string text;
    std::string line;  // the tool's output line of an extraction line event
};

class Recorder : public FTPClientCallbackInterface {
public:
    // May run on another thread than the test's, so it takes the lock and does no more than copy
    // and append.
    void FTPClient_CallbackEvent(const std::string &itemName, FtpClientEventKind kind,
                                 const FtpClientResultPair &result, void *userData) override {
        std::lock_guard<std::mutex> lock(mutex);
        Event event{itemName, kind, result.first, result.second, ""};
        // userData has no type of its own: it is read as a C string for extraction progress alone.
        // For other kinds, and for a null pointer, line stays empty.
        if (kind == fceExtractProgress && userData != nullptr) {
            event.line = static_cast<const char *>(userData);
        }
        // Events are appended and never removed, so one that arrives before a test asks for it is
        // still found later.
        events.push_back(event);
        changed.notify_all();
    }

    // The completion event of the item; kind fceDownloadProgress when none came.
    Event waitFor(FtpClientEventKind kind, const std::string &itemName) {
        // The predicate searches the whole history, first on entry and then after each wake-up.
        // Tests can therefore queue many items and wait for them in any order. The earliest event
        // with this kind and name is the one returned.
        std::unique_lock<std::mutex> lock(mutex);
        // This preset is what a caller gets after 120 seconds without a match; its text "no event"
        // then appears in the messages of checks that print the event's text.
        Event found{itemName, fceDownloadProgress, fcrFail, "no event", ""};
        changed.wait_for(lock, std::chrono::seconds(120), [&] {
            for (const Event &event : events) {
                if (event.kind == kind && event.itemName == itemName) {
                    found = event;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // Counts what has arrived up to now, without waiting. To count progress events, wait for the
    // item's completion event first. With withLine set, events without a line from the archive
    // tool are left out.
    int count(FtpClientEventKind kind, const std::string &itemName, bool withLine = false) {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event &event) {
            return event.kind == kind && event.itemName == itemName && (!withLine || !event.line.empty());
        }));
    }

private:
    // Guards events; the callback and both readers hold it, and changed is used together with it.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> events;
};

class TrustLoopback : public FTPClientValidationInterface {
public:
    bool isTrustedClient(uint32_t clientIp) override { return clientIp == 0x7f000001; }
    // Allows every file, so a refusal that a test expects does not come from this hook.
    bool isClientAllowedToGetFile(uint32_t, const char *, const char *) override { return true; }
};

// lstat looks at the name itself and does not follow links, so a dangling symbolic link left by an
// unpacked archive still counts as existing.
bool exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The -A switch lists names that begin with a dot but leaves out "." and "..", so a hidden
// download file or staging folder left behind shows up in comparisons. The order is that of ls and
// depends on the locale; sort before comparing unrelated names.
std::vector<std::string> entriesOf(const std::string &folder) {
    ChildProcess ls({"ls", "-A", folder});
    std::vector<std::string> names;
    std::string line;
    while (ls.readLine(line, 10000)) {
        names.push_back(line);
    }
    return names;
}

// Runs the program from an argument list without a shell, so names with quotes or semicolons
// arrive unchanged. The output is read to its end before the wait, as a child can block on a full
// pipe.
int runQuietly(const std::vector<std::string> &argv) {
    ChildProcess process(argv, true);
    std::string line;
    while (process.readLine(line, 60000)) {
    }
    // Starts at -1 so that a run whose exit code was never filled in does not pass for success,
    // which is 0.
    int exitCode = -1;
    process.waitForExit(60000, &exitCode);
    return exitCode;
}

// With -p, missing parent folders are created too and an existing folder is no error.
void mkdirs(const std::string &path) { runQuietly({"mkdir", "-p", path}); }

// The downloads in progress (or left) in a folder.
std::vector<std::string> downloadFilesIn(const std::string &folder) {
    std::vector<std::string> found;
    for (const std::string &name : entriesOf(folder)) {
        // DownloadFile itself decides what counts as a download name, so the naming pattern is not
        // repeated here.
        if (DownloadFile::isDownloadName(name)) found.push_back(folder + "/" + name);
    }
    return found;
}

// A content folder named name below dir with two files, packed by 7z into
// archive (the folder at the archive's top).
void makeSevenZip(const TempDir &dir, const std::string &name, const std::string &archive, bool storeLinks = false) {
    // The two -bs switches turn off 7z's normal output and its progress display.
    std::vector<std::string> argv = {"7z", "a", "-bso0", "-bsp0"};
    if (storeLinks) {
        // Stores a symbolic link as a link. Without the switch the archive would hold what the
        // link points to, and the test of an escaping link would have nothing to test.
        argv.push_back("-snl");
    }
    // 7z keeps the last part of the path: "work/good" gives entries such as good/a.txt. The folder
    // therefore has the item's name, which is where the tests look after unpacking.
    argv.insert(argv.end(), {archive, dir.file(name)});
    // ASSERT macros need a function that returns void, and on failure they leave this helper, not
    // the test that called it.
    ASSERT_EQ(runQuietly(argv), 0);
}

// A zip archive written by python with the given entry names.
void makeZip(const std::string &archive, const std::vector<std::string> &entries) {
    // writestr takes entry names as they are given, so an archive can hold "../../climbed.txt" or
    // "/tmp/rooted-entry.txt", which packing a folder would not produce. Each entry contains
    // "entry " followed by its name.
    std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\nfor n in sys.argv[2:]: "
                         "z.writestr(n, 'entry ' + n)\nz.close()\n";
    std::vector<std::string> argv = {"python3", "-c", script, archive};
    argv.insert(argv.end(), entries.begin(), entries.end());
    ASSERT_EQ(runQuietly(argv), 0);
}

// The shell's "command -v" exits with 0 when 7z is on the path. Tests that pack or unpack archives
// use this to skip themselves or leave out that step.
bool haveSevenZip() { return runQuietly({"sh", "-c", "command -v 7z"}) == 0; }

// A host serving its folders through the file server, and a joining player's
// download thread with its own content folders, both on loopback.
class ContentDownload : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder "work" is not handed to the server; tests keep the sources of their archives
        // and some web content there, apart from what the host offers.
        for (const char *folder : {"maps", "maps_custom", "tilesets", "tilesets_custom", "techtrees",
                                   "techtrees_custom", "temp", "work"}) {
            mkdirs(host.file(folder));
        }
        // The player has a data and a user folder for each kind of content. Arrivals are expected
        // in the user folder.
        for (const char *folder : {"maps/data", "maps/user", "tilesets/data", "tilesets/user", "techtrees/data",
                                   "techtrees/user", "scenarios/data", "scenarios/user", "temp"}) {
            mkdirs(local.file(folder));
        }
        port = ZorvanTest::freeLoopbackPortBlock(22);
        ASSERT_GT(port, 0);
        // The server holds a pointer to trust, which must outlive it. No scenario folders are
        // given at construction; the scenario test passes them later through serveScenarios.
        server = std::make_unique<FTPServerThread>(
            FTPServerThread::FolderPair(host.file("maps"), host.file("maps_custom")),
            FTPServerThread::FolderPair(host.file("tilesets"), host.file("tilesets_custom")),
            FTPServerThread::FolderPair(host.file("techtrees"), host.file("techtrees_custom")), false, true, true,
            port, 8, &trust, host.file("temp"), password);
        server->start();
        // The joining player's thread asks at once: the host must listen first,
        // or the first requests meet a closed port and fail.
        ASSERT_TRUE(ZorvanTest::waitUntilServing(port)) << "the file server never listened";
    }

    // The callback is detached first, so that requests cut short by the shutdown are not reported
    // to the recorder. A test that ended its own client has reset the pointer, and this step is
    // then skipped.
    void TearDown() override {
        if (client) {
            client->setCallbackInterface(nullptr);
            client->shutdownAndWait();
            client.reset();
        }
        server->shutdownAndWait();
        server.reset();
    }

    void startClient(const std::string &serverAddress = "127.0.0.1",
                     const FTPClientThread::DownloadLimits &limits = FTPClientThread::DownloadLimits(),
                     const FTPClientThread::DownloadCheck &check = FTPClientThread::DownloadCheck()) {
        // The port is read from the fixture's member, so a test can point the client at another
        // server by changing it before this call. In the tool arguments "x" unpacks with folder
        // paths and -y answers 7z's questions, so it never waits for input.
        client = std::make_unique<FTPClientThread>(
            port, serverAddress, FTPClientThread::FolderPair(local.file("maps/data"), local.file("maps/user")),
            FTPClientThread::FolderPair(local.file("tilesets/data"), local.file("tilesets/user")),
            FTPClientThread::FolderPair(local.file("techtrees/data"), local.file("techtrees/user")),
            FTPClientThread::FolderPair(local.file("scenarios/data"), local.file("scenarios/user")), &recorder,
            ".7z", "7z", "x -y -o{outputpath} {archivename}", 0, local.file("temp"), password);
        // Limits and check are set before the start, so that the first request already runs under
        // them. An empty check is not installed at all.
        client->setDownloadLimits(limits);
        if (check) client->setDownloadCheck(check);
        client->start();
    }

    // The host's folder "work/web" served over http on loopback; base is its
    // address, ending in "/".
    std::unique_ptr<ChildProcess> serveWebFolder(int &httpPort, std::string &base) {
        httpPort = ZorvanTest::freeLoopbackPort();
        // The -u switch keeps python's output unbuffered; otherwise the start line could sit in
        // the buffer of a pipe and the wait for it would time out.
        auto web = std::make_unique<ChildProcess>(std::vector<std::string>{"python3", "-u", "-m", "http.server",
                                                                           std::to_string(httpPort), "--bind",
                                                                           "127.0.0.1", "--directory",
                                                                           host.file("work/web")},
                                                  true);
        std::string rest;
        // http.server prints this line after its socket is bound and listening, so requests made
        // after the wait find an open port.
        EXPECT_TRUE(web->waitForLine("Serving HTTP", rest, 30000)) << web->transcript();
        base = "http://127.0.0.1:" + std::to_string(httpPort) + "/";
        return web;
    }

    // Members are destroyed in reverse order. The client and the server go before the recorder,
    // the trust object and the folders they were given, so keep them declared last.
    TempDir host;
    TempDir local;
    int port = 0;
    TrustLoopback trust;
    Recorder recorder;
    std::unique_ptr<FTPServerThread> server;
    std::unique_ptr<FTPClientThread> client;
};

// The requests name maps without an extension. The xqm map lies in the host's custom folder and
// the qvm maps in the installed one, so both extensions and both accounts must be tried. All six
// are queued before the first result is checked.
TEST_F(ContentDownload, MapsComeFromThePeersAccountsInTheirOrder) {
    host.write("maps_custom/only_x.xqm", "an xqm map");
    host.write("maps/plain.qvm", "a qvm map");
    // A file of zero bytes is a complete download, not a failure, and must arrive as an empty
    // file.
    host.write("maps/empty.qvm", "");
    startClient();
    // Capturing has to begin before the requests are queued and end after their events, so that
    // console output about these transfers falls between the two.
    testing::internal::CaptureStdout();
    for (const char *name : {"only_x", "plain", "empty", "missing", "../plain", "sub/plain"}) {
        client->addMapToRequests(name);
    }
    const struct {
        const char *name;
        FtpClientResult result;
        const char *file;
        const char *content;
    } expected[] = {
        {"only_x", fcrSuccess, "only_x.xqm", "an xqm map"},
        {"plain", fcrSuccess, "plain.qvm", "a qvm map"},
        {"empty", fcrSuccess, "empty.qvm", ""},
        {"missing", fcrFail, nullptr, nullptr},
        // Refused before any transfer: no failure of the transfer library.
        {"../plain", fcrNotInstalled, nullptr, nullptr},
        {"sub/plain", fcrNotInstalled, nullptr, nullptr},
    };
    for (const auto &e : expected) {
        const Event event = recorder.waitFor(fceMap, e.name);
        EXPECT_EQ(event.result, e.result) << e.name << " " << event.text;
        if (e.result == fcrNotInstalled) {
            EXPECT_EQ("the map name is not a plain file name", event.text);
        }
        if (e.file != nullptr) {
            EXPECT_TRUE(exists(local.file(std::string("maps/user/") + e.file))) << e.name;
            EXPECT_EQ(ZorvanTest::readFileBytes(local.file(std::string("maps/user/") + e.file)), e.content);
        }
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    // A failed transfer must be reported on the console, while the password used to log in to the
    // host must not appear there.
    EXPECT_NE(printed.find("curl FAILED"), std::string::npos);
    EXPECT_EQ(printed.find(password), std::string::npos);
    // Only the maps that arrived are there: no file of a failed attempt, no
    // partial download.
    std::vector<std::string> arrived = entriesOf(local.file("maps/user"));
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, (std::vector<std::string>{"empty.qvm", "only_x.xqm", "plain.qvm"}));
    // One completion event for the item, not one for each account or extension that was tried.
    EXPECT_EQ(recorder.count(fceMap, "only_x"), 1);
}

// Names the game would never list, or that the next start would take for a
// file of its own beside the content, are refused with the reason before
// anything is fetched: a catalogue's map without a map's extension (the
// catalogue names a map by its file name) and any name that begins with a
// dot, from a catalogue or a host. A host names its map without the
// extension, which the download adds.
TEST_F(ContentDownload, NamesTheGameWouldNeverListAreRefusedBeforeAnythingIsFetched) {
    // A file exists behind each name that is to be refused, on the web server or on the host, so a
    // refusal cannot come from a missing file.
    host.write("work/web/m.download", "a map under a download's name");
    host.write("work/web/m2.download-abc123", "a map under a download's name");
    host.write("work/web/.hidden.7z", "an archive");
    host.write("maps/hills.qvm", "the host's own map");
    host.write("maps/.hidden.qvm", "a hidden map");
    host.write("tilesets_custom/.hidden.7z", "an archive");
    int httpPort = 0;
    std::string base;
    const std::unique_ptr<ChildProcess> web = serveWebFolder(httpPort, base);
    ASSERT_FALSE(HasFatalFailure());
    startClient();
    const std::string dotReason = " begins with a dot, which hides it from the game's lists";
    // An empty url sends the request to the host; a filled one is an address from a catalogue. The
    // name .hidden is tried as a tileset both ways.
    const struct {
        FtpClientEventKind kind;
        std::string name;
        std::string url;
        std::string reason;
    } refused[] = {
        {fceMap, "m.download", base + "m.download",
         "the map name m.download does not end in .qvm or .xqm, as the name of every map the game lists does"},
        {fceMap, "m2.download-abc123", base + "m2.download-abc123",
         "the map name m2.download-abc123 does not end in .qvm or .xqm, as the name of every map the game lists "
         "does"},
        {fceTileset, ".hidden", base + ".hidden.7z", "the name .hidden" + dotReason},
        {fceTileset, ".hidden", "", "the name .hidden" + dotReason},
        {fceMap, ".hidden", "", "the name .hidden" + dotReason},
    };
    for (const auto &r : refused) {
        if (r.kind == fceMap) {
            client->addMapToRequests(r.name, r.url);
        } else {
            client->addTilesetToRequests(r.name, r.url);
        }
    }
    // Queued behind the refused names, to show that they do not stop the queue and that a good
    // name from the same host folder still arrives.
    client->addMapToRequests("hills");
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name + " " + r.url);
        const Event event = recorder.waitFor(r.kind, r.name);
        EXPECT_EQ(fcrNotInstalled, event.result);
        EXPECT_EQ(r.reason, event.text);
    }
    const Event hills = recorder.waitFor(fceMap, "hills");
    EXPECT_EQ(fcrSuccess, hills.result) << hills.text;
    EXPECT_EQ("the host's own map", ZorvanTest::readFileBytes(local.file("maps/user/hills.qvm")));
    EXPECT_EQ(entriesOf(local.file("maps/user")), std::vector<std::string>{"hills.qvm"});
    EXPECT_TRUE(entriesOf(local.file("tilesets/user")).empty());
    web->terminate();
    // http.server logs the request line of what it is asked for, so a transcript without "GET /"
    // shows that the names were refused before the web server was contacted.
    EXPECT_EQ(std::string::npos, web->transcript().find("GET /")) << web->transcript();
}

// A host's file port that takes the connection and never answers: the wait
// for its answer ends with the speed bound, the request is not tried on the
// host's other accounts, and the reason says why.
TEST_F(ContentDownload, AHostThatAcceptsAndNeverAnswersEndsTheDownloadWithinTheSpeedBound) {
    // Binding to port 0 lets the system choose a free port, which the script prints. Accepted
    // connections go into a list so that python does not close them: a closed connection would end
    // the client's wait early. The loop ends after 60 seconds without a new connection.
    ChildProcess silent({"python3", "-c",
                         "import socket,sys,time\ns=socket.socket()\ns.bind(('127.0.0.1',0))\ns.listen(8)\n"
                         "print('port', s.getsockname()[1], flush=True)\nheld=[]\ns.settimeout(60)\n"
                         "try:\n  while True:\n    c,_=s.accept(); held.append(c); print('accepted', flush=True)\n"
                         "except OSError:\n  pass\n"},
                        true);
    std::string line;
    ASSERT_TRUE(silent.waitForLine("port ", line, 10000));
    // Replaces the fixture's port, so startClient connects to the silent server. The fixture's own
    // file server goes on running, unused by this test.
    port = std::stoi(line);
    FTPClientThread::DownloadLimits limits;
    limits.lowSpeedSeconds = 2;
    startClient("127.0.0.1", limits);
    const auto started = std::chrono::steady_clock::now();
    client->addMapToRequests("silent");
    const Event event = recorder.waitFor(fceMap, "silent");
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(fcrHostNotAccepting, event.result) << event.text;
    EXPECT_NE(std::string::npos, event.text.find("did not answer within 2 seconds")) << event.text;
    // Far below the four attempts of two minutes each it took before.
    EXPECT_LT(waited, std::chrono::seconds(60));
    EXPECT_TRUE(entriesOf(local.file("maps/user")).empty());
    // Reads lines until none comes for 200 ms. The comparison adds 1 for a line that says
    // "accepted" and 0 for others, so a retry on a second account would give 2.
    int accepted = 0;
    while (silent.readLine(line, 200)) accepted += line == "accepted";
    EXPECT_EQ(1, accepted) << "one attempt only";
    silent.terminate();
}

// A catalogue gives an address: only http and https are fetched from it, even
// when the address names an FTP server that would serve the file.
TEST_F(ContentDownload, AGivenAddressIsFetchedOnlyOverHttpOrHttps) {
    if (!haveSevenZip()) {
        GTEST_SKIP() << "7z is not installed (scripts/install-deps installs it)";
    }
    host.write("work/good/a.txt", "tile a");
    makeSevenZip(host, "work/good", host.file("tilesets_custom/good.7z"));
    startClient();
    // The address carries an account, the password and the port that the running file server
    // accepts, so the failure must come from the kind of address and not from the login.
    client->addTilesetToRequests("good", "ftp://tilesets_custom:" + std::string(password) + "@127.0.0.1:" +
                                             std::to_string(port) + "/good.7z");
    const Event event = recorder.waitFor(fceTileset, "good");
    EXPECT_EQ(event.result, fcrFail) << event.text;
    EXPECT_FALSE(exists(local.file("tilesets/user/good")));
    EXPECT_FALSE(exists(local.file("tilesets/user/good.7z")));
}

TEST_F(ContentDownload, ArchivesUnpackOnlyWhenEveryEntryStaysInItsFolder) {
    if (!haveSevenZip()) {
        GTEST_SKIP() << "7z is not installed (scripts/install-deps installs it)";
    }
    // If this name ever went through a shell, the semicolon would split the command, and the
    // $(...) and backtick parts would create pwned and pwned2. The end of the test looks for those
    // two files.
    const std::string odd = "odd;name $(touch pwned) `touch pwned2` & | 'x'";
    for (const std::string &name : {std::string("good"), odd}) {
        host.write("work/" + name + "/a.txt", "tile a of " + name);
        host.write("work/" + name + "/models/b.txt", "model b");
    }
    makeSevenZip(host, "work/good", host.file("tilesets_custom/good.7z"));
    makeSevenZip(host, "work/" + odd, host.file("tilesets/" + odd + ".7z"));
    // Entries that point out of the folder, one by climbing and one by an absolute path. Each
    // archive also has a harmless entry, so one bad entry must be enough to refuse the whole.
    makeZip(host.file("tilesets_custom/climb.7z"), {"climb/a.txt", "../../climbed.txt"});
    makeZip(host.file("tilesets_custom/rooted.7z"), {"rooted/a.txt", "/tmp/rooted-entry.txt"});
    mkdirs(host.file("work/linked"));
    host.write("work/linked/a.txt", "linked");
    // symlink stores the target as text. After seven steps up the path goes down into etc, so the
    // unpacked link would lead out of the content folder.
    ASSERT_EQ(symlink("../../../../../../../etc", host.file("work/linked/escape").c_str()), 0);
    makeSevenZip(host, "work/linked", host.file("techtrees_custom/linked.7z"), true);
    mkdirs(host.file("work/tree"));
    host.write("work/tree/t.xml", "tree");
    makeSevenZip(host, "work/tree", host.file("techtrees/tree.7z"));
    host.write("techtrees/broken.7z", "this is no archive");
    // A zip under a .7z name is expected to install: 7z recognises the format by the content and
    // does not depend on the extension.
    makeZip(host.file("techtrees/zipped.7z"), {"zipped/t.xml"});

    startClient();
    for (const std::string &name : {std::string("good"), odd, std::string("climb"), std::string("rooted"),
                                    std::string(".unpack-abc"), std::string("sub/dir")}) {
        client->addTilesetToRequests(name);
    }
    for (const char *name : {"linked", "tree", "broken", "zipped"}) {
        client->addTechtreeToRequests(name);
    }
    const struct {
        FtpClientEventKind kind;
        std::string name;
        FtpClientResult result;
        // What was unpacked, or the start of the reason it was not.
        std::string unpackedOrReason;
    } cases[] = {
        {fceTileset, "good", fcrSuccess, "tilesets/user/good/models/b.txt"},
        {fceTileset, odd, fcrSuccess, "tilesets/user/" + odd + "/a.txt"},
        {fceTileset, "climb", fcrNotInstalled, "the archive holds an entry outside its folder: ../../climbed.txt"},
        {fceTileset, "rooted", fcrNotInstalled, "the archive holds an entry outside its folder: "},
        // Names refused before any transfer.
        {fceTileset, ".unpack-abc", fcrNotInstalled,
         "the name .unpack-abc begins with a dot, which hides it from the game's lists"},
        {fceTileset, "sub/dir", fcrNotInstalled, "the name is not a plain file name"},
        // 7z refuses the link itself.
        {fceTechtree, "linked", fcrNotInstalled, "the archive tool could not unpack it"},
        {fceTechtree, "tree", fcrSuccess, "techtrees/user/tree/t.xml"},
        {fceTechtree, "broken", fcrNotInstalled, "the archive cannot be read: "},
        {fceTechtree, "zipped", fcrSuccess, "techtrees/user/zipped/t.xml"},
    };
    for (const auto &c : cases) {
        const Event event = recorder.waitFor(c.kind, c.name);
        EXPECT_EQ(event.result, c.result) << c.name << ": " << event.text;
        if (c.result == fcrSuccess) {
            EXPECT_TRUE(exists(local.file(c.unpackedOrReason))) << c.unpackedOrReason;
            // A success must also have shown progress for the transfer, and at least one line of
            // the archive tool's output during unpacking.
            EXPECT_GT(recorder.count(fceDownloadProgress, c.name), 0) << c.name;
            EXPECT_GT(recorder.count(fceExtractProgress, c.name, true), 0) << c.name;
        } else {
            // The unpacker's own reason reaches the player.
            EXPECT_EQ(event.text.substr(0, c.unpackedOrReason.size()), c.unpackedOrReason) << c.name;
            // A refused archive holds nothing worth keeping: it goes too.
            const std::string folder = c.kind == fceTileset ? "tilesets/user/" : "techtrees/user/";
            // Checks both the archive and the unpacked folder, so a refusal may leave neither.
            EXPECT_FALSE(exists(local.file(folder + c.name + ".7z"))) << c.name;
            EXPECT_FALSE(exists(local.file(folder + c.name))) << c.name;
        }
    }
    std::vector<std::string> tilesets = entriesOf(local.file("tilesets/user"));
    std::sort(tilesets.begin(), tilesets.end());
    // After a success the archive stays beside its unpacked folder. The listing includes hidden
    // names, so a staging folder left by one of the refused archives would fail this comparison.
    EXPECT_EQ(tilesets, (std::vector<std::string>{"good", "good.7z", odd, odd + ".7z"}));
    // Where "../../climbed.txt" would land depends on the folder it is unpacked in: from
    // tilesets/user it is the root of the local tree, from a folder one level deeper it is
    // tilesets. Both places are checked.
    EXPECT_FALSE(exists(local.file("climbed.txt")));
    EXPECT_FALSE(exists(local.file("tilesets/climbed.txt")));
    EXPECT_FALSE(exists("/tmp/rooted-entry.txt"));
    // Nothing in the odd name ran.
    for (const std::string &folder : {local.path(), local.file("tilesets/user/"), std::string("./")}) {
        EXPECT_FALSE(exists(folder + "pwned")) << folder;
        EXPECT_FALSE(exists(folder + "pwned2")) << folder;
    }
}

// A joining player fetches the host's scenario from the host's scenario
// accounts, the user's folder first; a host that offers no scenarios serves
// none.
TEST_F(ContentDownload, ScenariosComeFromTheHostsScenarioAccounts) {
    if (!haveSevenZip()) {
        GTEST_SKIP() << "7z is not installed (scripts/install-deps installs it)";
    }
    for (const char *name : {"custom_one", "installed_one", "early_one"}) {
        host.write(std::string("work/") + name + "/" + name + ".xml", std::string("<scenario/> ") + name);
    }
    mkdirs(host.file("scenarios"));
    mkdirs(host.file("scenarios_custom"));
    makeSevenZip(host, "work/custom_one", host.file("scenarios_custom/custom_one.7z"));
    makeSevenZip(host, "work/installed_one", host.file("scenarios/installed_one.7z"));
    // This archive is in place from the start, so the first request fails because the host does
    // not offer scenarios yet and not because the item is missing.
    makeSevenZip(host, "work/early_one", host.file("scenarios_custom/early_one.7z"));
    startClient();
    client->addScenarioToRequests("early_one");
    // The event must be awaited before serveScenarios is called; otherwise the request could still
    // be open when the folders become available, and succeed.
    EXPECT_EQ(recorder.waitFor(fceScenario, "early_one").result, fcrFail) << "not offered yet";
    EXPECT_FALSE(exists(local.file("scenarios/user/early_one")));
    server->serveScenarios(FTPServerThread::FolderPair(host.file("scenarios"), host.file("scenarios_custom")));
    for (const char *name : {"custom_one", "installed_one"}) {
        client->addScenarioToRequests(name);
        const Event event = recorder.waitFor(fceScenario, name);
        EXPECT_EQ(event.result, fcrSuccess) << name << " " << event.text;
        EXPECT_EQ(ZorvanTest::readFileBytes(local.file(std::string("scenarios/user/") + name + "/" + name + ".xml")),
                  std::string("<scenario/> ") + name);
    }
}

// Two kinds of request are tested: files from an address to a full destination path, and files for
// the temp folder, whose source is either a name on the host or an address.
TEST_F(ContentDownload, UrlsAndHostFilesOverHttpAndFtp) {
    host.write("work/web/data.bin", std::string(3000, 'd'));
    host.write("work/web/empty.bin", "");
    host.write("temp/saved_game.bin", "saved game");
    host.write("temp/empty_save.bin", "");
    const bool sevenZip = haveSevenZip();
    if (sevenZip) {
        host.write("work/pack/readme.txt", "packed");
        makeSevenZip(host, "work/pack", host.file("work/web/pack.7z"));
    }
    int httpPort = 0;
    std::string base;
    const std::unique_ptr<ChildProcess> web = serveWebFolder(httpPort, base);
    ASSERT_FALSE(HasFatalFailure());
    startClient();

    // The full destination path is also the item name in the event. "downloads/../escape.bin"
    // would end up directly below the local root, and is refused although its address is valid.
    const struct {
        std::string destination;
        std::string url;
        FtpClientResult result;
        std::string checkFile;
        std::string content;
    } urlCases[] = {
        {local.file("downloads/data.bin"), base + "data.bin", fcrSuccess, local.file("downloads/data.bin"),
         std::string(3000, 'd')},
        {local.file("downloads/empty.bin"), base + "empty.bin", fcrSuccess, local.file("downloads/empty.bin"), ""},
        {local.file("fresh/missing.bin"), base + "missing.bin", fcrFail, "", ""},
        {local.file("downloads/../escape.bin"), base + "data.bin", fcrFail, "", ""},
    };
    for (const auto &c : urlCases) {
        client->addUrlFileToRequests(c.destination, c.url);
    }
    if (sevenZip) {
        // An archive fetched this way is unpacked next to itself: mods/pack.7z gives
        // mods/pack/readme.txt.
        client->addUrlFileToRequests(local.file("mods/pack.7z"), base + "pack.7z");
    }
    for (const auto &c : urlCases) {
        const Event event = recorder.waitFor(fceUrlFile, c.destination);
        EXPECT_EQ(event.result, c.result) << c.destination << ": " << event.text;
        if (!c.checkFile.empty()) {
            EXPECT_TRUE(exists(c.checkFile)) << c.checkFile;
            EXPECT_EQ(ZorvanTest::readFileBytes(c.checkFile), c.content);
        }
    }
    // A failed download into a folder it created leaves no folder behind.
    EXPECT_FALSE(exists(local.file("fresh")));
    EXPECT_FALSE(exists(local.file("escape.bin")));
    if (sevenZip) {
        EXPECT_EQ(recorder.waitFor(fceUrlFile, local.file("mods/pack.7z")).result, fcrSuccess);
        EXPECT_EQ(ZorvanTest::readFileBytes(local.file("mods/pack/readme.txt")), "packed");
    }

    const struct {
        std::string fileName;
        std::string source;
        FtpClientResult result;
        std::string content;
    } fileCases[] = {
        {"saved_game.bin", "saved_game.bin", fcrSuccess, "saved game"},
        {"empty_save.bin", "empty_save.bin", fcrSuccess, ""},
        {"by_http.bin", base + "data.bin", fcrSuccess, std::string(3000, 'd')},
        // Only the host's own address serves a host-given address.
        {"elsewhere.bin", "http://localhost:" + std::to_string(httpPort) + "/data.bin", fcrFail, ""},
        {"../climb.bin", "saved_game.bin", fcrFail, ""},
        {"nothing.bin", "no_such_file.bin", fcrFail, ""},
    };
    for (const auto &c : fileCases) {
        client->addFileToRequests(c.fileName, c.source);
    }
    for (const auto &c : fileCases) {
        const Event event = recorder.waitFor(fceTempFile, c.fileName);
        EXPECT_EQ(event.result, c.result) << c.fileName << ": " << event.text;
        // The file must exist exactly when the request succeeded. For "../climb.bin" the path
        // leads out of temp, so this also covers the climbing name.
        EXPECT_EQ(exists(local.file("temp/" + c.fileName)), c.result == fcrSuccess) << c.fileName;
        if (c.result == fcrSuccess) {
            EXPECT_EQ(ZorvanTest::readFileBytes(local.file("temp/" + c.fileName)), c.content);
        }
    }
    EXPECT_FALSE(exists(local.file("climb.bin")));
}

// The sum of the sizes of the files below a folder.
unsigned long long folderBytes(const std::string &folder) {
    // With -sb du prints one line, the total in bytes, a tab and the path; stoull stops at the
    // tab. Apparent size counts a file's length, not its disk blocks, and the folders themselves
    // are counted too. Without a line the result is 0.
    ChildProcess du({"du", "-sb", "--apparent-size", folder});
    std::string line;
    return du.readLine(line, 10000) ? std::stoull(line) : 0;
}

// A content server of the test's own that serves what no honest one does:
// a 2 GiB item, an endless one without a length, a trickle, an answer that
// never comes, an archive that unpacks to far more than it weighs, and one
// that its check refuses. Each ends with its reason; the user folder never
// grows past the size bound; the refused archives are gone; and the honest
// item behind them all arrives, held up only as long as the speed bound says.
TEST_F(ContentDownload, AHostileServerCannotFillTheDiskNorHoldUpTheQueue) {
    if (!haveSevenZip()) {
        GTEST_SKIP() << "7z is not installed (scripts/install-deps installs it)";
    }
    host.write("work/good/a.txt", "tile a");
    makeSevenZip(host, "work/good", host.file("web/files/good.7z"));
    host.write("work/refused/a.txt", "tile a");
    makeSevenZip(host, "work/refused", host.file("web/files/refused.7z"));
    // 24 MiB of zeros deflate to a tiny archive, well below the 1 MiB download bound set below.
    // The download therefore completes and it is the unpacked size, above the 4 MiB bound, that
    // must stop it.
    ASSERT_EQ(runQuietly({"python3", "-c",
                          "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                          "z.writestr('bomb/zeros.bin', bytes(24 << 20))\nz.close()\n",
                          host.file("web/files/bomb.7z")}),
              0);
    ChildProcess web({"python3", ZorvanTest::testSourceDir() + "/support/mod_content_server.py", "--root",
                      host.file("web")});
    std::string webPort;
    ASSERT_TRUE(web.waitForLine("port ", webPort, 30000)) << web.transcript();
    const std::string base = "http://127.0.0.1:" + webPort + "/";

    FTPClientThread::DownloadLimits limits;
    // 1 << 20 is 1048576, the number expected in the "larger than" text below; the two speed
    // values likewise appear in the "slower than" text.
    limits.maxBytes = 1 << 20;
    limits.lowSpeedBytesPerSecond = 1024;
    limits.lowSpeedSeconds = 2;
    limits.unpackedSizeFactor = 20;
    limits.maxUnpackedBytes = 4 << 20;
    // The check fills in a reason on each call, but its return value decides: it is false for the
    // item "refused" alone.
    startClient("127.0.0.1", limits,
                [](FtpClientEventKind, const std::string &name, const std::string &, std::string &reason) {
                    reason = "refused by its check";
                    return name != "refused";
                });
    // Both variables are shared with the watcher thread, hence atomic. The watcher is the one
    // writer of largest, so reading it and then storing the maximum loses no update.
    std::atomic<bool> watching{true};
    std::atomic<unsigned long long> largest{0};
    std::thread watcher([&] {
        while (watching) {
            largest = std::max<unsigned long long>(largest, folderBytes(local.file("tilesets/user")));
            usleep(5000);
        }
    });
    const std::string tooLarge = "the download is larger than 1048576 bytes";
    const std::string tooSlow = "the download was slower than 1024 bytes a second for 2 seconds";
    // Items that end after some data has come in, endless and trickle, are expected as
    // fcrPartialFail; huge and stalled end as fcrFail. "good" stands last, so it has to wait for
    // all the others.
    const struct {
        std::string name;
        std::string path;
        FtpClientResult result;
        std::string text;
    } cases[] = {
        {"huge", "huge/huge.7z", fcrFail, tooLarge},
        {"endless", "endless/endless.7z", fcrPartialFail, tooLarge},
        {"trickle", "trickle/trickle.7z", fcrPartialFail, tooSlow},
        {"stalled", "hold/stalled.7z", fcrFail, tooSlow},
        {"bomb", "files/bomb.7z", fcrNotInstalled, "the archive unpacks to more than"},
        {"refused", "files/refused.7z", fcrNotInstalled, "refused by its check"},
        {"good", "files/good.7z", fcrSuccess, ""},
    };
    for (const auto &c : cases) {
        client->addTilesetToRequests(c.name, base + c.path);
    }
    // Use EXPECT between the start of the watcher and its join. An ASSERT would return from the
    // test with the thread still joinable, and destroying it would end the whole program.
    for (const auto &c : cases) {
        const Event event = recorder.waitFor(fceTileset, c.name);
        EXPECT_EQ(event.result, c.result) << c.name << ": " << event.text;
        EXPECT_EQ(event.text.substr(0, c.text.size()), c.text) << c.name;
    }
    watching = false;
    watcher.join();
    // The extra 64 KiB leave room for what du counts besides the download, such as the folders'
    // own sizes: 1048576 + 65536 = 1114112 bytes at most.
    EXPECT_LE(largest, limits.maxBytes + (64u << 10));
    EXPECT_EQ(ZorvanTest::readFileBytes(local.file("tilesets/user/good/a.txt")), "tile a");
    std::vector<std::string> tilesets = entriesOf(local.file("tilesets/user"));
    std::sort(tilesets.begin(), tilesets.end());
    EXPECT_EQ(tilesets, (std::vector<std::string>{"good", "good.7z"}));
}

// A folder with less free space than the size bound bounds a download to its
// free space: a length announced above it ends the download before any data,
// one without a length ends when it would fill the folder; each says why and
// leaves nothing behind. The folder is a 4 MiB tmpfs in a mount namespace of
// a thread of the test's own, which the download thread it starts shares.
TEST_F(ContentDownload, ADownloadLargerThanTheFreeSpaceEndsBeforeItFillsTheFolder) {
    ChildProcess web({"python3", ZorvanTest::testSourceDir() + "/support/mod_content_server.py", "--root",
                      host.file("web")});
    std::string webPort;
    ASSERT_TRUE(web.waitForLine("port ", webPort, 30000)) << web.transcript();
    const std::string base = "http://127.0.0.1:" + webPort + "/";
    const std::string userFolder = local.file("tilesets/user");
    std::string noSmallFolder;
    // unshare moves the calling thread alone into a new mount namespace, so this work needs a
    // thread of its own; the rest of the process keeps its view of the folder.
    std::thread inSmallFolder([&] {
        // Private, so that the mount stays inside this namespace.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", userFolder.c_str(), "tmpfs", 0, "size=4m") != 0) {
            // The reason is kept for after the join, because GTEST_SKIP in here would leave the
            // lambda and not the test.
            noSmallFolder = std::strerror(errno);
            return;
        }
        FTPClientThread::DownloadLimits limits;
        // 8 GiB is far above the 4 MiB the folder offers, so the free space becomes the effective
        // bound: 4 << 20 is 4194304, the number in the expected text.
        limits.maxBytes = 8ull << 30;
        startClient("127.0.0.1", limits);
        for (const char *name : {"huge", "endless"}) {
            client->addTilesetToRequests(name, base + name + "/" + name + ".7z");
        }
        for (const char *name : {"huge", "endless"}) {
            const Event event = recorder.waitFor(fceTileset, name);
            EXPECT_NE(event.result, fcrSuccess) << name;
            EXPECT_EQ(event.text, "the download is larger than 4194304 bytes") << name;
        }
        // Has to be checked on this thread, since the test's main thread sees the folder below the
        // mount.
        EXPECT_EQ(entriesOf(userFolder), std::vector<std::string>{});
        // The client is ended here, on the thread that started it, and the reset tells TearDown
        // that nothing is left to stop.
        client->setCallbackInterface(nullptr);
        client->shutdownAndWait();
        client.reset();
    });
    inSmallFolder.join();
    if (!noSmallFolder.empty()) {
        GTEST_SKIP() << "no mount namespace of the test's own for a small folder: " << noSmallFolder;
    }
}

// The client is built by hand because startClient would start it at once, and here the quit must
// come first. The request is already queued, so the thread finds both work and the order to stop;
// no event may be reported, not even a failure.
TEST_F(ContentDownload, AQuitBeforeTheStartServesNothing) {
    host.write("maps/plain.qvm", "a qvm map");
    client = std::make_unique<FTPClientThread>(
        port, "127.0.0.1", FTPClientThread::FolderPair(local.file("maps/data"), local.file("maps/user")),
        FTPClientThread::FolderPair("", ""), FTPClientThread::FolderPair("", ""), FTPClientThread::FolderPair("", ""),
        &recorder, ".7z", "7z", "x -y -o{outputpath} {archivename}", 0, local.file("temp"), password);
    client->addMapToRequests("plain");
    client->signalQuit();
    client->start();
    EXPECT_TRUE(client->shutdownAndWait());
    EXPECT_EQ(recorder.count(fceMap, "plain"), 0);
    EXPECT_FALSE(exists(local.file("maps/user/plain.qvm")));
}

// Sends a long HTTP body a little at a time, so that a download is still
// running when the test stops the thread.
const char *const tricklingServer = R"(
import socket, sys, time
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(4)
print("PORT", server.getsockname()[1], flush=True)
server.settimeout(60)
while True:
    connection, _ = server.accept()
    connection.recv(4096)
    connection.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 10000000\r\n\r\n")
    try:
        for _ in range(2000):
            connection.sendall(b"m" * 1024)
            time.sleep(0.02)
    except OSError:
        pass
    connection.close()
)";

TEST_F(ContentDownload, AQuitDuringADownloadRemovesThePartialFileAndEndsTheLoop) {
    host.write("tilesets_custom/good.7z", "would be next");
    // The server sends 2000 blocks of 1024 bytes with 20 ms between them, which takes at least 40
    // seconds and gives 2048000 of the 10000000 bytes announced. The download cannot complete
    // before the quit.
    ChildProcess trickle({"python3", "-c", tricklingServer});
    // This text hides the fixture's port within the test. startClient still uses the member, so
    // requests without an address go to the fixture's file server.
    std::string port;
    ASSERT_TRUE(trickle.waitForLine("PORT ", port, 30000));
    startClient();
    client->addMapToRequests("slow.qvm", "http://127.0.0.1:" + port + "/slow.qvm");
    client->addTilesetToRequests("good");
    std::vector<std::string> partial;
    // Polls every 10 ms, for 30 seconds or a little more, until the download file appears.
    // Quitting earlier could stop the thread before the download began and leave nothing to check.
    for (int wait = 0; wait < 3000 && partial.empty(); ++wait) {
        usleep(10000);
        partial = downloadFilesIn(local.file("maps/user"));
    }
    ASSERT_EQ(1u, partial.size());
    // A find result of 0 means that the path starts with this text. While it is incomplete, the
    // map has a hidden name with a varying end.
    EXPECT_EQ(0u, partial[0].find(local.file("maps/user/.slow.qvm.download-"))) << partial[0];
    client->signalQuit();
    // The interrupted download still reports its end, without success. The tileset queued behind
    // it must not report anything, which the last check confirms.
    const Event event = recorder.waitFor(fceMap, "slow.qvm");
    EXPECT_NE(event.result, fcrSuccess);
    EXPECT_TRUE(client->shutdownAndWait());
    EXPECT_FALSE(exists(partial[0]));
    EXPECT_FALSE(exists(local.file("maps/user/slow.qvm")));
    EXPECT_EQ(recorder.count(fceTileset, "good"), 0);
}

const char *const twinRoleVariable = "ZORVAN_TWIN_INSTALL_ROLE";

// Run only as one of the two games of the test below: installs the tileset
// "twin" from the address ZORVAN_TWIN_URL into the content folders below
// ZORVAN_TWIN_ROOT and says how it went.
TEST(TwinInstalls, OneGameInstallsTheTileset) {
    if (!ZorvanTest::inTestRole(twinRoleVariable, "install")) GTEST_SKIP() << "runs only inside the twin-installs test";
    // The folder names are appended directly, so the root must end in a slash. The parent test
    // sets both variables; a std::string cannot be built from the null pointer getenv returns for
    // an unset one.
    const std::string root = std::getenv("ZORVAN_TWIN_ROOT");
    Recorder recorder;
    // The port is 0 because the tileset comes from an address and no file server takes part. Data
    // and user folder are the same here.
    FTPClientThread client(0, "127.0.0.1", FTPClientThread::FolderPair(root + "maps", root + "maps"),
                           FTPClientThread::FolderPair(root + "tilesets", root + "tilesets"),
                           FTPClientThread::FolderPair(root + "techtrees", root + "techtrees"),
                           FTPClientThread::FolderPair(root + "scenarios", root + "scenarios"), &recorder, ".7z", "7z",
                           "x -y -o{outputpath} {archivename}", 0, root + "temp", password);
    client.addTilesetToRequests("twin", std::getenv("ZORVAN_TWIN_URL"));
    client.start();
    const Event event = recorder.waitFor(fceTileset, "twin");
    // The parent waits for this "outcome " line. The temporary string with the reason lives until
    // the printf call has ended.
    std::printf("outcome %s\n", event.result == fcrSuccess ? "installed" : ("failed: " + event.text).c_str());
    // Standard output to a pipe is buffered, so without the flush the parent would not see the
    // line until later.
    std::fflush(stdout);
    client.setCallbackInterface(nullptr);
    client.shutdownAndWait();
}

// Two games of one user install the same tileset at once (its download takes
// two seconds, so that theirs overlap): each writes a download file of its
// own, and both end with the tileset installed whole beside its archive.
TEST(TwinInstalls, TwoGamesInstallingOneItemAtOnceBothEndWithItWhole) {
    if (!haveSevenZip()) GTEST_SKIP() << "7z is not installed (scripts/install-deps installs it)";
    TempDir served;
    served.write("twin/twin.xml", "<tileset/>");
    // Fifty files of 2000 bytes, each filled with one letter that repeats after 26 files: m0 and
    // m26 hold "a", m49 holds "x" (49 % 26 = 23).
    for (int i = 0; i < 50; ++i) served.write("twin/models/m" + std::to_string(i), std::string(2000, 'a' + i % 26));
    mkdirs(served.file("files"));
    makeSevenZip(served, "twin", served.file("files/twin.7z"));
    ChildProcess web({"python3", ZorvanTest::testSourceDir() + "/support/mod_content_server.py", "--root",
                      served.path()});
    std::string port;
    ASSERT_TRUE(web.waitForLine("port ", port, 10000)) << web.transcript();
    TempDir local;
    for (const char *folder : {"maps", "tilesets", "techtrees", "scenarios", "temp"}) mkdirs(local.file(folder));
    std::vector<std::unique_ptr<ChildProcess>> games;
    // Both processes are started before either is waited for, so that their downloads overlap.
    // They are real processes of this same program, limited by the filter to the installing role,
    // and they share one set of content folders.
    for (int game = 0; game < 2; ++game) {
        games.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{"env", std::string(twinRoleVariable) + "=install",
                                     "ZORVAN_TWIN_ROOT=" + local.path(),
                                     "ZORVAN_TWIN_URL=http://127.0.0.1:" + port + "/slow/twin.7z",
                                     ZorvanTest::ownProgramPath(),
                                     "--gtest_filter=TwinInstalls.OneGameInstallsTheTileset"},
            true));
    }
    for (auto &game : games) {
        std::string outcome;
        EXPECT_TRUE(game->waitForLine("outcome ", outcome, 120000)) << game->transcript();
        EXPECT_EQ("installed", outcome);
        EXPECT_TRUE(game->waitForExit(60000));
    }
    const std::string tilesets = local.file("tilesets/");
    // Needs no sorting: "twin" is the beginning of "twin.7z" and so comes first. A hidden download
    // file or staging folder left by either game would be listed as well.
    EXPECT_EQ(entriesOf(tilesets), (std::vector<std::string>{"twin", "twin.7z"})) << "no download or staging left";
    // The archive must match the served one byte for byte, so two downloads written into one file
    // would be noticed here. The count and the last model then show that the unpacked folder is
    // whole.
    EXPECT_EQ(ZorvanTest::readFileBytes(tilesets + "twin.7z"), ZorvanTest::readFileBytes(served.file("files/twin.7z")));
    EXPECT_EQ(entriesOf(tilesets + "twin/models").size(), 50u);
    EXPECT_EQ(ZorvanTest::readFileBytes(tilesets + "twin/models/m49"), std::string(2000, 'a' + 49 % 26));
}

}  // namespace

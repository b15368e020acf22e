/*
 * Exercises the HTTP client against a real local server, a python3 script that runs as a child
 * process for the whole suite. The fixture gives each test its own curl handle and puts the
 * process-wide limits back afterwards. The tests cover results and redirects, refused and stalled
 * connections, the size cap, and the handle that threads share when they pass none. Separate
 * tests, which need no server, cover handle cleanup, the bounds of the limits and URL escaping.
 */
#include "util/http_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "util/system_flags.h"

extern char **environ;

using Shared::Util::escapeURL;
using Shared::Util::HttpLimits;
using Shared::Util::HttpResponse;
using Shared::Util::SystemFlags;

namespace {

// The python3 server of http_test_server.py, started on a free port of
// 127.0.0.1 and killed when the object goes.
class TestHttpServer {
public:
    // The child's standard output is a pipe, through which it reports the port it listens on. If
    // the pipe, the start or the reading fails, port stays below 1 and running() is false; the
    // constructor itself reports nothing.
    TestHttpServer() {
        int output[2];
        if (pipe(output) != 0) return;
        const std::string script = ZorvanTest::testSourceDir() + "/shared_lib/util/http_test_server.py";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The actions run in the child in the order they are added, so the write end must be
        // copied to standard output before it is closed.
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        posix_spawn_file_actions_addclose(&actions, output[1]);
        char *const argv[] = {const_cast<char *>("python3"), const_cast<char *>(script.c_str()), nullptr};
        // The value of pid is unspecified after a failed start, so it is set back to -1, which the
        // destructor takes as no child.
        if (posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its own write end before reading. While it stayed open, a child
        // that dies without printing would not cause an end of file, and the read would wait out
        // its full time limit.
        close(output[1]);
        if (pid > 0) port = readPort(output[0]);
        close(output[0]);
    }
    ~TestHttpServer() {
        // The check matters: kill with a pid of -1 would signal every process this user may
        // signal. Waiting afterwards removes the dead child from the process table.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // A copy would kill and wait for the same child twice.
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    bool running() const { return port > 0; }
    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    // The first line the server prints. Starting python3 takes seconds on a busy
    // machine, so the wait is generous but bounded.
    static int readPort(int descriptor) {
        // Reads byte by byte until a line feed, the end of the stream or a timeout; the 60 seconds
        // apply to each byte. At the end c still holds the last byte read, so it is a line feed
        // only when the line is complete, and a cut line gives -1 instead of a wrong port.
        std::string line;
        pollfd ready{descriptor, POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 60000) == 1 && read(descriptor, &c, 1) == 1 && c != '\n') line += c;
        return c == '\n' ? std::stoi(line) : -1;
    }

    pid_t pid = -1;
    int port = -1;
};

// A port of 127.0.0.1 on which nothing listens: bound once, then let go.
int closedPort() {
    // The port field is zero, so the system picks a free port on bind, and getsockname reads back
    // which one. Nothing called listen on it, and after the close a connection is refused unless
    // another program takes the port meanwhile.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

class HttpClientTest : public ::testing::Test {
protected:
    // One server serves the whole suite, since a python3 start for each test would be slow.
    static void SetUpTestSuite() { server = new TestHttpServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // A failed assertion here skips the test body but not TearDown, which then meets a null
        // handle; cleanupHTTP accepts one.
        ASSERT_TRUE(server->running()) << "the python3 test server did not start";
        savedLimits = SystemFlags::getHTTPLimits();
        handle = SystemFlags::initHTTP();
        ASSERT_NE(handle, nullptr);
    }
    // The limits are static, so without this a one-second stall limit or a 1024-byte cap would
    // reach the next test.
    void TearDown() override {
        SystemFlags::cleanupHTTP(&handle);
        SystemFlags::setHTTPLimits(savedLimits);
    }

    // Requests of one test go through the same handle, so a setting or result left over from an
    // earlier request would show in a later one.
    HttpResponse get(const std::string &path) { return SystemFlags::getHTTP(server->url(path), handle); }

    static TestHttpServer *server;
    CURL *handle = nullptr;
    HttpLimits savedLimits;
};

TestHttpServer *HttpClientTest::server = nullptr;

// One request with its expected transfer result, HTTP status and body.
struct RequestCase {
    const char *path;
    CURLcode result;
    long status;
    const char *body;
};

// Error pages are completed transfers with their status; a redirection is
// followed to http but never to another scheme, and a failure never hands its
// error text over as the body.
TEST_F(HttpClientTest, RequestsGiveResultStatusAndBody) {
    // When a redirection is refused or the chain grows too long, the status is still that of the
    // last answer received, 302, while the body is empty.
    const RequestCase cases[] = {
        {"/ok", CURLE_OK, 200, "hello from the test server"},
        {"/missing", CURLE_OK, 404, "no such page"},
        {"/agent", CURLE_OK, 200, "talvor-agent/1.0"},
        {"/redirect", CURLE_OK, 200, "hello from the test server"},
        {"/redirect-file", CURLE_UNSUPPORTED_PROTOCOL, 302, ""},
        {"/redirect-ftp", CURLE_UNSUPPORTED_PROTOCOL, 302, ""},
        {"/loop", CURLE_TOO_MANY_REDIRECTS, 302, ""},
    };
    for (const RequestCase &c : cases) {
        SCOPED_TRACE(c.path);
        const HttpResponse response = get(c.path);
        EXPECT_EQ(response.curlResult, c.result);
        EXPECT_EQ(response.httpStatus, c.status);
        EXPECT_EQ(response.body, c.body);
        // The error text must be empty exactly when the transfer completed, so a 404 page has
        // none.
        EXPECT_EQ(response.errorText.empty(), c.result == CURLE_OK) << response.errorText;
    }
    // A completed transfer is not enough to succeed: "/missing" ends with CURLE_OK too, but its
    // status 404 makes it a failure.
    EXPECT_TRUE(get("/ok").succeeded());
    EXPECT_FALSE(get("/missing").succeeded());
}

TEST_F(HttpClientTest, FirstUrlOfAnotherSchemeIsRefused) {
    // The scheme is also checked for the first address, not just for redirections, so a local file
    // cannot be read through this client.
    const HttpResponse response = SystemFlags::getHTTP("file:///etc/hostname", handle);
    EXPECT_EQ(response.curlResult, CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_TRUE(response.body.empty());
}

TEST_F(HttpClientTest, RefusedConnectionFails) {
    const HttpResponse response =
        SystemFlags::getHTTP("http://127.0.0.1:" + std::to_string(closedPort()) + "/ok", handle, 5);
    EXPECT_EQ(response.curlResult, CURLE_COULDNT_CONNECT);
    // No answer ever arrived, so the status is 0, but the error text must say something.
    EXPECT_EQ(response.httpStatus, 0);
    EXPECT_TRUE(response.body.empty());
    EXPECT_FALSE(response.errorText.empty());
}

TEST_F(HttpClientTest, StalledServerTimesOutByTheLowSpeedLimit) {
    HttpLimits limits;
    // One second without enough data ends the request, so the test need not sit through the
    // default time.
    limits.lowSpeedSeconds = 1;
    SystemFlags::setHTTPLimits(limits);
    const HttpResponse response = get("/stall");
    EXPECT_EQ(response.curlResult, CURLE_OPERATION_TIMEDOUT);
    EXPECT_TRUE(response.body.empty());
}

TEST_F(HttpClientTest, BodyAboveTheCapFailsTheRequest) {
    HttpLimits limits;
    // The cap is inclusive: 1024 bytes pass and 1025 fail. What had arrived before the limit was
    // hit is dropped, so a caller never sees a shortened body. 1024 is also the smallest cap that
    // bounded() lets through.
    limits.maxResponseBytes = 1024;
    SystemFlags::setHTTPLimits(limits);
    EXPECT_EQ(get("/big?n=1024").body.size(), 1024u);
    const HttpResponse response = get("/big?n=1025");
    EXPECT_EQ(response.curlResult, CURLE_WRITE_ERROR);
    EXPECT_TRUE(response.body.empty());
    EXPECT_NE(response.errorText.find("larger than 1024 bytes"), std::string::npos) << response.errorText;
}

// Requests without a handle share one; they must be taken one at a time.
TEST_F(HttpClientTest, ThreadsShareTheProcessHandleSafely) {
    const std::string url = server->url("/ok");
    // Each worker writes only its own element, so the counters need no lock, and they are read
    // only after the joins.
    std::vector<int> passed(6, 0);
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < passed.size(); ++t) {
        // The index is captured by value because the loop changes t while the workers run.
        workers.emplace_back([&url, &passed, t] {
            for (int i = 0; i < 5; ++i) passed[t] += SystemFlags::getHTTP(url).succeeded() ? 1 : 0;
        });
    }
    for (std::thread &worker : workers) worker.join();
    for (const int count : passed) EXPECT_EQ(count, 5);
    // Cleanup must come after the joins, as it frees the handle the workers share. The request
    // after it passes no handle either and must set up the library and the shared handle again.
    SystemFlags::globalCleanupHTTP();
    EXPECT_EQ(SystemFlags::curl_handle, nullptr);
    EXPECT_FALSE(SystemFlags::curl_global_ready);
    EXPECT_TRUE(SystemFlags::getHTTP(url).succeeded());
}

TEST(HttpHandleTest, CleanupFreesAndClearsTheVariable) {
    CURL *handle = SystemFlags::initHTTP();
    ASSERT_NE(handle, nullptr);
    // Cleanup takes the address of the variable so that it can null it. A second call therefore
    // finds null and does nothing, and a null address is accepted too.
    SystemFlags::cleanupHTTP(&handle);
    EXPECT_EQ(handle, nullptr);
    SystemFlags::cleanupHTTP(&handle);
    SystemFlags::cleanupHTTP(nullptr);
}

TEST(HttpLimitsTest, ValuesAreBroughtIntoBounds) {
    HttpLimits limits;
    // Values that are too low rise to the lower bound, and 1000000 seconds fall to a day, 86400.
    // The last checks make sure that two of the default values already lie within the bounds and
    // pass unchanged.
    limits.lowSpeedBytesPerSecond = 0;
    limits.lowSpeedSeconds = -5;
    limits.maxTransferSeconds = 1000000;
    limits.maxResponseBytes = 1;
    const HttpLimits bounded = limits.bounded();
    EXPECT_EQ(bounded.lowSpeedBytesPerSecond, 1);
    EXPECT_EQ(bounded.lowSpeedSeconds, 1);
    EXPECT_EQ(bounded.maxTransferSeconds, 24 * 60 * 60);
    EXPECT_EQ(bounded.maxResponseBytes, 1024u);
    const HttpLimits defaults;
    EXPECT_EQ(defaults.bounded().lowSpeedSeconds, defaults.lowSpeedSeconds);
    EXPECT_EQ(defaults.bounded().maxResponseBytes, defaults.maxResponseBytes);
}

// The library's own escaping, which needs no handle, is the reference.
std::string libraryEscape(const std::string &text) {
    // The explicit length lets a zero byte inside the text be escaped instead of ending it. The
    // result is copied before curl_free releases the library's buffer.
    char *escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    const std::string result = escaped != nullptr ? escaped : "";
    curl_free(escaped);
    return result;
}

TEST(EscapeUrlTest, MatchesTheLibraryForEveryByte) {
    // The text starts with a zero byte, so an escaper that stops at the first zero returns nothing
    // and fails.
    std::string allBytes;
    for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
    for (const std::string &text : {std::string(), std::string("Player One"), std::string("a&b=c/d?e#f%g~h_i.j-k"),
                                    std::string("\xc3\xa9t\xc3\xa9"), allBytes}) {
        EXPECT_EQ(escapeURL(text), libraryEscape(text));
    }
    // A space becomes %20 and not a plus sign, and a real plus sign is escaped as %2B.
    EXPECT_EQ(escapeURL("a b+c"), "a%20b%2Bc");
}

TEST(EscapeUrlTest, SeveralThreadsEscapeAtOnce) {
    const std::string text = "name with spaces & symbols \xe2\x82\xac";
    // The reference is computed before the threads start, so just escapeURL runs concurrently.
    // Each thread counts its own mismatches, and the main thread checks them after the joins.
    const std::string expected = libraryEscape(text);
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) mismatches[t] += escapeURL(text) == expected ? 0 : 1;
        });
    }
    for (std::thread &worker : workers) worker.join();
    for (const int count : mismatches) EXPECT_EQ(count, 0);
}

}  // namespace

/*
 * Checks which peers of a game host may fetch which files. The first four tests put questions
 * directly to a ServerFileAccess; the last one hands it to a running FTPServerThread and asks
 * through a separate FTP client process. A download from the temp folder depends on four things
 * set beforehand: the slot's address, its session secret, the folder and the offered file name.
 * The offer comes after the address and secret, because putting another session on the slot
 * withdraws it. Addresses are compared as 32-bit numbers in host byte order.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "ftp_test_client.h"
#include "network/server_file_access.h"
#include "platform/posix/miniftpserver.h"
#include "platform/posix/socket.h"
#include "temp_dir.h"

using Shared::Platform::FTPServerThread;
using Shared::Platform::Socket;
using Zorvan::Game::ServerFileAccess;
using ZorvanTest::ChildProcess;
using ZorvanTest::TempDir;

namespace {

uint32_t address(const char *dotted) { return ntohl(inet_addr(dotted)); }

TEST(ServerFileAccess, OnlyThePlayersOfTheSlotsAreTrusted) {
    ServerFileAccess server;
    EXPECT_FALSE(server.isTrustedClient(address("192.168.1.20")));
    // Zero is also the value that clears a slot further down, so it must not count as a match for
    // a slot without a player.
    EXPECT_FALSE(server.isTrustedClient(0));
    server.setSlotAddress(0, address("192.168.1.20"));
    server.setSlotAddress(7, address("10.1.2.3"));
    // Slots 0 and 7 take an address, while index 8 lies past the last slot: the call must return
    // normally and leave its address untrusted.
    server.setSlotAddress(8, address("10.9.9.9"));
    EXPECT_TRUE(server.isTrustedClient(address("192.168.1.20")));
    EXPECT_TRUE(server.isTrustedClient(address("10.1.2.3")));
    EXPECT_FALSE(server.isTrustedClient(address("10.9.9.9")));
    EXPECT_FALSE(server.isTrustedClient(0));
    server.setSlotAddress(0, 0);
    EXPECT_FALSE(server.isTrustedClient(address("192.168.1.20")));
}

// Tilesets that are not archives go only to peers on the host's own network.
TEST(ServerFileAccess, UnpackedTilesetsStayOnTheLocalNetwork) {
    const uint32_t far = address("203.0.113.7");  // a documentation network no host holds
    // Only one combination is refused to a far peer: the account is exactly "tilesets" and the
    // path is not a .7z archive. "tilesets_custom" shows that the account is matched whole and not
    // by its beginning, and an empty path passes.
    const struct {
        const char *account;
        const char *path;
        bool allowedFar;
    } cases[] = {
        {"maps", "/srv/maps/x.qvm", true},       {"tilesets", "/srv/tilesets/forest.7z", true},
        {"tilesets", "/srv/tilesets/forest/a.xml", false}, {"tilesets_custom", "/srv/t/forest/a.xml", true},
        {"", "/srv/tilesets/forest/a.xml", true}, {"tilesets", "", true},
    };
    ServerFileAccess server;
    // With the flag set, being on the local network no longer helps: a neighbour gets forest.7z
    // but not the loose forest/a.xml.
    ServerFileAccess strict(true);
    for (const auto &c : cases) {
        EXPECT_EQ(server.isClientAllowedToGetFile(far, c.account, c.path), c.allowedFar) << c.account << c.path;
    }
    const auto local = Socket::getLocalIPAddressList();
    // A machine that reports no address has no neighbour to try, so the test ends here with only
    // the far cases checked.
    if (local.empty()) {
        return;
    }
    // A neighbour of the host's first address, in the same /24.
    uint32_t neighbour = address(local.front().c_str()) ^ 1u;
    // This takes the address as dotted text, unlike the calls around it, which take the number.
    // The neighbour differs only in the lowest bit of the last octet, so .20 is paired with .21.
    EXPECT_TRUE(ServerFileAccess::isOnLocalNetwork(local.front()));
    EXPECT_TRUE(server.isClientAllowedToGetFile(neighbour, "tilesets", "/srv/tilesets/forest/a.xml"));
    EXPECT_FALSE(strict.isClientAllowedToGetFile(neighbour, "tilesets", "/srv/tilesets/forest/a.xml"));
    EXPECT_TRUE(strict.isClientAllowedToGetFile(neighbour, "tilesets", "/srv/tilesets/forest.7z"));
}

// The "temp" account serves a player only what the host put there for it:
// the join save offered to its slot, never the folder's other files, and
// only to that slot's session: another program behind the player's address
// (the same machine, the same NAT) lacks the secret the session logs in with.
TEST(ServerFileAccess, TheTempAccountServesOnlyTheSlotsOwnSessionTheFilesOfferedToIt) {
    const uint32_t joiner = address("192.168.1.20");
    const uint32_t other = address("192.168.1.21");
    const std::string secret = "0123456789abcdef0123456789abcdef";
    ServerFileAccess server;
    server.setSlotAddress(2, joiner);
    server.setSlotSessionSecret(2, secret);
    server.setSlotAddress(3, other);
    server.setSlotSessionSecret(3, "fedcba9876543210fedcba9876543210");
    server.setTempFolder("/home/p/.zorvan/temp/");
    // Address, secret and folder are already right here, so the refusal shows that nothing is
    // served before an offer. The same request succeeds in the table's first row.
    EXPECT_FALSE(server.isSessionAllowedToGetFile(joiner, "temp", secret.c_str(), "/home/p/.zorvan/temp/save.zip"));
    server.offerTempFile(2, "save.zip");
    // An offered name must not lead out of the temp folder: the table asks for
    // /home/p/.zorvan/escape.zip, where this name would resolve, and expects a refusal.
    server.offerTempFile(2, "../escape.zip");
    // The first row is the good request, and the others vary it. A doubled slash still matches,
    // but the same file name in a subfolder or another folder does not. Address and secret must
    // belong to the same slot: slot 3's secret from slot 2's address fails, and so does slot 2's
    // secret from slot 3's address.
    const struct {
        uint32_t client;
        const char *password;
        const char *path;
        bool allowed;
    } cases[] = {
        {joiner, secret.c_str(), "/home/p/.zorvan/temp/save.zip", true},
        {joiner, secret.c_str(), "/home/p/.zorvan/temp//save.zip", true},
        {joiner, "kx_dlw_rotaly", "/home/p/.zorvan/temp/save.zip", false},
        {joiner, "", "/home/p/.zorvan/temp/save.zip", false},
        {joiner, "fedcba9876543210fedcba9876543210", "/home/p/.zorvan/temp/save.zip", false},
        {joiner, secret.c_str(), "/home/p/.zorvan/temp/save.xml", false},
        {joiner, secret.c_str(), "/home/p/.zorvan/temp/sub/save.zip", false},
        {joiner, secret.c_str(), "/home/p/.zorvan/other/save.zip", false},
        {joiner, secret.c_str(), "/home/p/.zorvan/escape.zip", false},
        {joiner, secret.c_str(), "", false},
        {other, secret.c_str(), "/home/p/.zorvan/temp/save.zip", false},
        {0, secret.c_str(), "/home/p/.zorvan/temp/save.zip", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.allowed, server.isSessionAllowedToGetFile(c.client, "temp", c.password, c.path))
            << c.client << " " << c.password << " " << c.path;
    }
    // Without a session's password nothing of the account is served.
    EXPECT_FALSE(server.isClientAllowedToGetFile(joiner, "temp", "/home/p/.zorvan/temp/save.zip"));
    // Another player (another address, or another session on the slot) is
    // offered nothing.
    server.setSlotAddress(2, 0);
    // Address and secret return to their earlier values, so the refusal that follows can only mean
    // that the offer itself is gone.
    server.setSlotAddress(2, joiner);
    server.setSlotSessionSecret(2, secret);
    EXPECT_FALSE(server.isSessionAllowedToGetFile(joiner, "temp", secret.c_str(), "/home/p/.zorvan/temp/save.zip"));
    // Offered afresh so that the change of secret has something to withdraw; without this the last
    // check would hold for want of any offer.
    server.offerTempFile(2, "save.zip");
    server.setSlotSessionSecret(2, "00000000000000000000000000000000");
    EXPECT_FALSE(server.isSessionAllowedToGetFile(joiner, "temp", "00000000000000000000000000000000",
                                                  "/home/p/.zorvan/temp/save.zip"));
}

// The host's join watch reads when a joiner began to fetch its save: only
// its own allowed fetch counts, and a new offer starts over.
TEST(ServerFileAccess, AFetchOfTheOfferedFileByTheSlotsSessionIsNotedForThatSlotAlone) {
    const uint32_t joiner = address("192.168.1.20");
    const std::string secret = "0123456789abcdef0123456789abcdef";
    const char *const save = "/home/p/.zorvan/temp/save.zip";
    ServerFileAccess server;
    server.setSlotAddress(2, joiner);
    server.setSlotSessionSecret(2, secret);
    server.setTempFolder("/home/p/.zorvan/temp/");
    server.offerTempFile(2, "save.zip");
    EXPECT_FALSE(server.isSessionAllowedToGetFile(joiner, "temp", "wrong", save));
    // The result is ignored on purpose: what matters is that a request under another account
    // leaves the slot's mark unset.
    server.isSessionAllowedToGetFile(joiner, "maps", secret.c_str(), save);
    EXPECT_FALSE(server.getTempFileFetchBegun(2)) << "a refused fetch, or one of another account, is no beginning";
    // The permission check itself sets the mark, so asking is not free of side effects: an allowed
    // request counts as the beginning of the fetch.
    EXPECT_TRUE(server.isSessionAllowedToGetFile(joiner, "temp", secret.c_str(), save));
    EXPECT_TRUE(server.getTempFileFetchBegun(2));
    EXPECT_FALSE(server.getTempFileFetchBegun(3));
    // An index below the slots reads as "not begun" and is no error.
    EXPECT_FALSE(server.getTempFileFetchBegun(-1));
    server.offerTempFile(2, "save.zip");
    EXPECT_FALSE(server.getTempFileFetchBegun(2));
}

// The same through the real file server, asked by python3's FTP client: the
// session that logs in with its secret gets the offered save and nothing else
// of the temp folder; a login from the same address with the server's
// password gets nothing.
TEST(ServerFileAccess, AnFtpClientOfTheSessionGetsTheOfferedSaveAndNothingElseOfTheTempFolder) {
    TempDir dir;
    for (const char *name : {"maps", "tilesets", "techtrees", "temp"}) {
        mkdir(dir.file(name).c_str(), 0755);
    }
    // Each file has its own text, so the client's output tells which content was really sent.
    dir.write("temp/talvor-saved-server.zip", "the save");
    dir.write("temp/talvor-saved-server.xml", "the uncompressed save");
    dir.write("temp/other.txt", "another player's download");
    const int port = ZorvanTest::freeLoopbackPortBlock(22);
    ASSERT_GT(port, 0);
    const std::string secret = "0123456789abcdef0123456789abcdef";
    ServerFileAccess access;
    // The client connects over loopback, so this is the address the server sees and the slot has
    // to hold.
    access.setSlotAddress(1, address("127.0.0.1"));
    access.setSlotSessionSecret(1, secret);
    access.setTempFolder(dir.file("temp"));
    access.offerTempFile(1, "talvor-saved-server.zip");
    // The server gets a pointer to access, which therefore has to outlive it. Slot, secret, folder
    // and offer are in place before start().
    FTPServerThread server(FTPServerThread::FolderPair(dir.file("maps"), ""),
                           FTPServerThread::FolderPair(dir.file("tilesets"), ""),
                           FTPServerThread::FolderPair(dir.file("techtrees"), ""), false, false, false, port, 8,
                           &access, dir.file("temp"), "test-password");
    server.start();
    ASSERT_TRUE(ZorvanTest::waitUntilServing(port));
    // With -c, sys.argv[1] is the port, [2] the password and the rest are file names. Errors are
    // caught for each name, so one refusal does not stop the later requests; the first three
    // characters of the error are the FTP reply code. A failed login is not caught and ends the
    // script with a non-zero exit code.
    const std::string script =
        "import ftplib, io, sys\n"
        "ftp = ftplib.FTP()\n"
        "ftp.connect('127.0.0.1', int(sys.argv[1]), timeout=20)\n"
        "ftp.login('temp', sys.argv[2])\n"
        "for name in sys.argv[3:]:\n"
        "    data = io.BytesIO()\n"
        "    try:\n"
        "        ftp.retrbinary('RETR ' + name, data.write)\n"
        "        print(name, 'got', data.getvalue().decode(), flush=True)\n"
        "    except ftplib.all_errors as error:\n"
        "        print(name, 'refused', str(error)[:3], flush=True)\n"
        "ftp.quit()\n";
    const auto fetch = [&](const std::string &password, std::vector<std::string> names) {
        std::vector<std::string> argv = {"python3", "-c", script, std::to_string(port), password};
        argv.insert(argv.end(), names.begin(), names.end());
        ChildProcess ftp(argv, true);
        // Starts at a value other than 0, so a client whose exit code is never filled in also
        // fails the check below.
        int exitCode = -1;
        EXPECT_TRUE(ftp.waitForExit(60000, &exitCode));
        std::string line;
        while (ftp.readLine(line, 1000)) {
        }
        EXPECT_EQ(0, exitCode) << ftp.transcript();
        return ftp.transcript();
    };
    const std::string seen = fetch(secret, {"talvor-saved-server.zip", "talvor-saved-server.xml", "other.txt",
                                            "../temp/other.txt"});
    EXPECT_NE(std::string::npos, seen.find("talvor-saved-server.zip got the save")) << seen;
    EXPECT_NE(std::string::npos, seen.find("talvor-saved-server.xml refused 550")) << seen;
    EXPECT_NE(std::string::npos, seen.find("other.txt refused 550")) << seen;
    EXPECT_NE(std::string::npos, seen.find("../temp/other.txt refused 550")) << seen;
    // Looks for the file's content instead of its name, so it would notice a leak through either
    // path.
    EXPECT_EQ(std::string::npos, seen.find("another player")) << seen;
    // fetch expects exit code 0, so this login has to be accepted; the refusal comes only when the
    // file is asked for.
    const std::string stranger = fetch("test-password", {"talvor-saved-server.zip"});
    EXPECT_NE(std::string::npos, stranger.find("talvor-saved-server.zip refused 550")) << stranger;
    // Ends the server's thread while access and the folders it serves from still exist.
    server.shutdownAndWait();
}

}  // namespace

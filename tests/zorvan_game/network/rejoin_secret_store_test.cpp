#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "network/rejoin_secret_store.h"
#include "temp_dir.h"

using Zorvan::Game::RejoinSecretStore;
using ZorvanTest::TempDir;
using ZorvanTest::readFileBytes;

namespace {

const std::string firstSecret = "0123456789abcdef0123456789abcdef";
const std::string secondSecret = "fedcba9876543210fedcba9876543210";
const std::string thirdSecret = "00112233445566778899aabbccddeeff";

std::string secretsFile(const TempDir &folder) { return folder.file(RejoinSecretStore::fileName); }

// What a new program of the same user finds: the file alone, copied into a
// folder no store of this process has used.
std::string foundByANewProgram(const TempDir &folder, const std::string &host) {
    TempDir copy;
    const std::string path = secretsFile(copy);
    copy.write(RejoinSecretStore::fileName, readFileBytes(secretsFile(folder)));
    chmod(path.c_str(), 0600);
    return RejoinSecretStore(copy.path()).secretFor(host);
}

mode_t permissionsOf(const std::string &path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

}  // namespace

// A secret kept by one program is found by the user's next program (a second
// store over the same folder, and the file alone), in a file that only its
// owner may read, whatever the umask; a later secret of the host replaces
// it, an empty one forgets it, and other hosts' stay.
TEST(RejoinSecretStore, TheNextProgramOfTheUserFindsTheSecretInAFileOfItsOwnerAlone) {
    TempDir folder;
    const mode_t umaskBefore = umask(0);
    {
        const RejoinSecretStore store(folder.path());
        store.keep("host-a", firstSecret);
        store.keep("host-b", secondSecret);
    }
    umask(umaskBefore);
    EXPECT_EQ(firstSecret, RejoinSecretStore(folder.path()).secretFor("host-a"));
    EXPECT_EQ(firstSecret, foundByANewProgram(folder, "host-a"));
    EXPECT_EQ(secondSecret, foundByANewProgram(folder, "host-b"));
    EXPECT_EQ("", foundByANewProgram(folder, "host-c"));
    EXPECT_EQ(0600u, permissionsOf(secretsFile(folder)));

    RejoinSecretStore(folder.path()).keep("host-a", thirdSecret);
    EXPECT_EQ(thirdSecret, foundByANewProgram(folder, "host-a"));
    RejoinSecretStore(folder.path()).keep("host-a", "");
    EXPECT_EQ("", foundByANewProgram(folder, "host-a"));
    EXPECT_EQ(secondSecret, foundByANewProgram(folder, "host-b"));
}

// The file holds the newest hosts only; a host id the file cannot hold (a
// peer's id with a path's or a line's characters) stays out of it.
TEST(RejoinSecretStore, TheFileHoldsTheNewestHostsAndNoIdItCannotHold) {
    TempDir folder;
    const RejoinSecretStore store(folder.path());
    const int hosts = static_cast<int>(RejoinSecretStore::maxHosts) + 8;
    for (int host = 0; host < hosts; ++host) {
        store.keep("host-" + std::to_string(host), firstSecret);
    }
    EXPECT_EQ("", foundByANewProgram(folder, "host-7"));
    EXPECT_EQ(firstSecret, foundByANewProgram(folder, "host-8"));
    EXPECT_EQ(firstSecret, foundByANewProgram(folder, "host-" + std::to_string(hosts - 1)));

    for (const std::string &host : std::vector<std::string>{"../host", "host two", "host\nhost-9 " + secondSecret,
                                                          std::string(61, 'h')}) {
        store.keep(host, secondSecret);
        EXPECT_EQ(secondSecret, store.secretFor(host)) << "this program keeps it: " << host;
        EXPECT_EQ(std::string::npos, readFileBytes(secretsFile(folder)).find(secondSecret)) << host;
    }
    EXPECT_EQ(firstSecret, foundByANewProgram(folder, "host-9"));
}

// A damaged or planted file gives no secret and holds nothing up (a pipe is
// not waited on, a link not followed); the next secret kept replaces it with
// a whole file of the store's own, and a link's target is left as it was.
TEST(RejoinSecretStore, ADamagedOrHostileFileIsRefusedAndReplacedByTheNextSecret) {
    struct Case {
        const char *what;
        std::string bytes;
        mode_t mode;
    };
    const std::string entry = "host-a " + firstSecret + "\n";
    std::string manyHosts;
    for (std::size_t host = 0; host <= RejoinSecretStore::maxHosts; ++host) {
        manyHosts += "host-" + std::to_string(host) + " " + firstSecret + "\n";
    }
    const Case cases[] = {
        {"a secret cut short", "host-a 0123456789abcdef\n", 0600},
        {"a secret of other letters", "host-a " + std::string(32, 'z') + "\n", 0600},
        {"a host id with a slash", "ho/st " + firstSecret + "\nhost-a " + firstSecret + "\n", 0600},
        {"a line of garbage", entry + std::string("\x01\xff\x00 junk\n", 9), 0600},
        {"a second field", "host-a " + firstSecret + " " + secondSecret + "\n", 0600},
        {"more hosts than kept", manyHosts, 0600},
        {"too large", entry + std::string(20000, '#'), 0600},
        {"readable by the group", entry, 0640},
        {"writable by others", entry, 0602},
    };
    for (const Case &c : cases) {
        TempDir folder;
        const std::string path = folder.write(RejoinSecretStore::fileName, c.bytes);
        ASSERT_EQ(0, chmod(path.c_str(), c.mode));
        EXPECT_EQ("", RejoinSecretStore(folder.path()).secretFor("host-a")) << c.what;
        RejoinSecretStore(folder.path()).keep("host-b", secondSecret);
        EXPECT_EQ(secondSecret, foundByANewProgram(folder, "host-b")) << c.what;
        EXPECT_EQ("", foundByANewProgram(folder, "host-a")) << c.what;
        EXPECT_EQ(0600u, permissionsOf(path)) << c.what;
    }

    TempDir elsewhere;
    const std::string target = elsewhere.write("secrets", entry);
    ASSERT_EQ(0, chmod(target.c_str(), 0600));
    TempDir linked;
    ASSERT_EQ(0, symlink(target.c_str(), secretsFile(linked).c_str()));
    EXPECT_EQ("", RejoinSecretStore(linked.path()).secretFor("host-a")) << "a link is not followed";
    RejoinSecretStore(linked.path()).keep("host-b", secondSecret);
    EXPECT_EQ(entry, readFileBytes(target)) << "the link's target is not written";
    EXPECT_EQ(secondSecret, foundByANewProgram(linked, "host-b"));

    TempDir piped;
    ASSERT_EQ(0, mkfifo(secretsFile(piped).c_str(), 0600));
    EXPECT_EQ("", RejoinSecretStore(piped.path()).secretFor("host-a")) << "a pipe is not waited on";

    TempDir folderInTheWay;
    ASSERT_EQ(0, mkdir(secretsFile(folderInTheWay).c_str(), 0700));
    const RejoinSecretStore blocked(folderInTheWay.path());
    blocked.keep("host-a", firstSecret);
    EXPECT_EQ(firstSecret, blocked.secretFor("host-a")) << "this program still keeps what it cannot write";
    EXPECT_EQ("", RejoinSecretStore(folderInTheWay.path() + "./").secretFor("host-a"));
}

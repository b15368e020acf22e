#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "ftp_test_client.h"
#include "platform/posix/archive_unpacker.h"
#include "platform/posix/download_file.h"
#include "platform/posix/miniftpclient.h"
#include "platform/posix/miniftpserver.h"
#include "temp_dir.h"

using Shared::Platform::ArchiveUnpacker;
using Shared::Platform::DownloadFile;
using ZorvanTest::ChildProcess;
using ZorvanTest::TempDir;

// A process of the cut-placement tests (below) stops before one rename of
// the placement, as a debugger or strace holds it there, until it is
// killed: before the exchange of the item's folders ("exchange"), or before
// the new archive comes beside the item ("archive-in", the rename onto the
// kept archive's name). Every other process of these tests renames as ever.
namespace {

const char *const cutPlacementVariable = "ZORVAN_CUT_PLACEMENT";

void holdBeforeRename(const char *to, unsigned int flags) {
    static const char *const step = std::getenv(cutPlacementVariable);
    static const char *const kept = std::getenv("ZORVAN_CUT_KEPT_ARCHIVE");
    if (step == nullptr || kept == nullptr) return;
    const bool exchange = (flags & RENAME_EXCHANGE) != 0;
    if ((std::strcmp(step, "exchange") == 0 && exchange) ||
        (std::strcmp(step, "archive-in") == 0 && !exchange && std::strcmp(to, kept) == 0)) {
        std::printf("held before the %s\n", step);
        std::fflush(stdout);
        for (;;) pause();
    }
}

}  // namespace

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags) noexcept {
    holdBeforeRename(to, flags);
    static const auto real = reinterpret_cast<int (*)(int, const char *, int, const char *, unsigned int)>(
        dlsym(RTLD_NEXT, "renameat2"));
    return real(fromFolder, from, toFolder, to, flags);
}

extern "C" int rename(const char *from, const char *to) noexcept {
    holdBeforeRename(to, 0);
    static const auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A zip archive written by python: entry names and their contents.
void writeZip(const std::string &archive, const Entries &entries) {
    std::vector<std::string> argv = {"python3", "-c",
                                     "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                                     "for i in range(2, len(sys.argv), 2): z.writestr(sys.argv[i], sys.argv[i+1])\n"
                                     "z.close()\n",
                                     archive};
    for (const auto &entry : entries) {
        argv.push_back(entry.first);
        argv.push_back(entry.second);
    }
    ChildProcess process(argv, true);
    int exitCode = -1;
    ASSERT_TRUE(process.waitForExit(60000, &exitCode));
    ASSERT_EQ(exitCode, 0);
}

bool haveSevenZip() {
    ChildProcess probe({"sh", "-c", "command -v 7z"}, true);
    int exitCode = -1;
    return probe.waitForExit(10000, &exitCode) && exitCode == 0;
}

bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

std::string extractName(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// The entries of a folder, hidden ones too, in ls order.
std::vector<std::string> entriesOf(const std::string &folder) {
    std::vector<std::string> entries;
    ChildProcess ls({"ls", "-A", folder});
    std::string line;
    while (ls.readLine(line, 10000)) entries.push_back(line);
    return entries;
}

const ArchiveUnpacker sevenZip("7z", "x -y -o{outputpath} {archivename}", 0);

// Installed content beside which downloads are unpacked.
class Unpacking : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveSevenZip()) {
            GTEST_SKIP() << "7z is not installed (scripts/install-deps installs it)";
        }
        dir.write("installed/bar/own.txt", "the player's own bar");
        dir.write("installed/foo/old.txt", "foo before");
        dir.write("installed/mods/keep.txt", "kept");
        dir.write("installed/mods/replace.txt", "old");
        dir.write("installed/other.txt", "other");
    }

    bool unpack(const Entries &entries, const std::string &itemName, std::string &reason) {
        const std::string archive = dir.file("download.zip");
        writeZip(archive, entries);
        return sevenZip.unpack(archive, dir.file("installed"), itemName, nullptr, reason);
    }

    std::string installed(const std::string &name) const { return ZorvanTest::readFileBytes(dir.file("installed/" + name)); }
    // The installed content as it was before a refused archive, with nothing
    // of the tool's work beside it.
    void expectInstalledAsBefore() const {
        EXPECT_EQ(installed("foo/old.txt"), "foo before");
        EXPECT_EQ(entriesOf(dir.file("installed")), (std::vector<std::string>{"bar", "foo", "mods", "other.txt"}));
    }

    TempDir dir;
};

TEST_F(Unpacking, AnItemArchiveReplacesOnlyTheItemsOwnFolder) {
    const struct {
        Entries entries;
        const char *reason;
    } refused[] = {
        {{{"foo/new.txt", "foo after"}, {"bar/evil.txt", "not the player's"}}, "the archive holds bar beside the folder foo"},
        {{{"foo/new.txt", "foo after"}, {"readme.txt", "loose"}}, "the archive holds readme.txt beside the folder foo"},
        {{{"foo", "a file, not a folder"}}, "the archive does not hold the folder foo"},
        {{{"other/x.txt", "x"}}, "the archive holds other beside the folder foo"},
    };
    for (const auto &r : refused) {
        std::string reason;
        EXPECT_FALSE(unpack(r.entries, "foo", reason)) << r.reason;
        EXPECT_EQ(reason, r.reason);
        EXPECT_EQ(installed("bar/own.txt"), "the player's own bar");
        EXPECT_EQ(installed("foo/old.txt"), "foo before");
        EXPECT_FALSE(exists(dir.file("installed/bar/evil.txt")));
        EXPECT_FALSE(exists(dir.file("installed/readme.txt")));
    }
    std::string reason;
    ASSERT_TRUE(unpack({{"foo/new.txt", "foo after"}}, "foo", reason)) << reason;
    EXPECT_EQ(installed("foo/new.txt"), "foo after");
    EXPECT_FALSE(exists(dir.file("installed/foo/old.txt")));  // the item is replaced whole
    EXPECT_EQ(installed("bar/own.txt"), "the player's own bar");
}

// A download is checked (against its catalogue's checksum) while it still
// lies beside the installed copy: refused, the installed copy stays whole.
TEST_F(Unpacking, AnItemTheCheckRefusesReplacesNothing) {
    const std::string archive = dir.file("download.zip");
    writeZip(archive, {{"foo/new.txt", "foo after"}});
    std::string checked;
    const ArchiveUnpacker::ItemCheck refuse = [&](const std::string &folder, std::string &why) {
        checked = ZorvanTest::readFileBytes(folder + "/new.txt");
        why = "wrong checksum of " + folder + "/new.txt";
        return false;
    };
    std::string reason;
    EXPECT_FALSE(sevenZip.unpack(archive, dir.file("installed"), "foo", nullptr, reason, refuse));
    EXPECT_EQ("wrong checksum of foo/new.txt", reason) << "the item, not the folder it was checked in";
    EXPECT_EQ("foo after", checked) << "the check sees the unpacked item";
    EXPECT_EQ(installed("foo/old.txt"), "foo before");
    EXPECT_FALSE(exists(dir.file("installed/foo/new.txt")));

    const ArchiveUnpacker::ItemCheck accept = [](const std::string &, std::string &) { return true; };
    ASSERT_TRUE(sevenZip.unpack(archive, dir.file("installed"), "foo", nullptr, reason, accept)) << reason;
    EXPECT_EQ(installed("foo/new.txt"), "foo after");
}

TEST_F(Unpacking, AnyOtherArchiveReplacesOnlyWhatItNames) {
    std::string reason;
    ASSERT_TRUE(unpack({{"mods/replace.txt", "new"}, {"mods/added/x.txt", "x"}, {"fresh.txt", "fresh"}}, "", reason))
        << reason;
    EXPECT_EQ(installed("mods/replace.txt"), "new");
    EXPECT_EQ(installed("mods/added/x.txt"), "x");
    EXPECT_EQ(installed("fresh.txt"), "fresh");
    EXPECT_EQ(installed("mods/keep.txt"), "kept");
    EXPECT_EQ(installed("other.txt"), "other");
    EXPECT_EQ(installed("foo/old.txt"), "foo before");

    // A folder in place that the archive names as a file would lose all it
    // holds: refused, and what was moved already goes back.
    EXPECT_FALSE(unpack({{"bar/own.txt", "replaced"}, {"fresh.txt", "newer"}, {"mods", "a file"}}, "", reason));
    EXPECT_EQ(reason, "the archive would replace the folder mods with a file");
    EXPECT_EQ(installed("mods/keep.txt"), "kept");
    EXPECT_EQ(installed("bar/own.txt"), "the player's own bar");
    EXPECT_EQ(installed("fresh.txt"), "fresh");
}

// An archive of a few kilobytes that unpacks to megabytes: refused before
// anything is written when its listing gives the sizes, and stopped while the
// tool writes when it is not read first (the same tool behind "env", which is
// no tool of the 7z family). The installed content stays and nothing of the
// tool's work is left.
TEST_F(Unpacking, AnArchiveThatUnpacksPastItsBoundIsRefused) {
    const std::string archive = dir.file("bomb.zip");
    std::vector<std::string> argv = {"python3", "-c",
                                     "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                                     "z.writestr('foo/zeros.bin', bytes(24 << 20))\nz.close()\n",
                                     archive};
    ChildProcess writer(argv, true);
    int exitCode = -1;
    ASSERT_TRUE(writer.waitForExit(60000, &exitCode));
    ASSERT_EQ(exitCode, 0);
    const unsigned long long bound = 1 << 20;
    const ArchiveUnpacker unlisted("env", "7z x -y -o{outputpath} {archivename}", 0);
    for (const ArchiveUnpacker *unpacker : {&sevenZip, &unlisted}) {
        std::string reason;
        ArchiveUnpacker::Bounds bounds;
        bounds.maxBytes = bound;
        EXPECT_FALSE(unpacker->unpack(archive, dir.file("installed"), "foo", nullptr, reason,
                                      ArchiveUnpacker::ItemCheck(), bounds));
        EXPECT_EQ(reason, ArchiveUnpacker::tooLargeReason(bound));
        EXPECT_EQ(installed("foo/old.txt"), "foo before");
        EXPECT_FALSE(exists(dir.file("installed/foo/zeros.bin")));
        std::vector<std::string> left;
        ChildProcess ls({"ls", "-A", dir.file("installed")});
        std::string line;
        while (ls.readLine(line, 10000)) left.push_back(line);
        EXPECT_EQ(left, (std::vector<std::string>{"bar", "foo", "mods", "other.txt"}));
    }
    std::string reason;
    ArchiveUnpacker::Bounds roomy;
    roomy.maxBytes = 32ull << 20;
    EXPECT_TRUE(sevenZip.unpack(archive, dir.file("installed"), "foo", nullptr, reason, ArchiveUnpacker::ItemCheck(),
                                roomy))
        << reason;
}

// The archive tool prints a long name in several pieces: the whole name is
// checked, and a ".." far into it is refused before anything is unpacked.
TEST_F(Unpacking, ParentStepsFarIntoALongEntryNameAreFound) {
    std::string longName = "pack/";
    while (longName.size() < 5000) {
        longName += std::string(100, 'd') + "/";
    }
    longName += "../../../../escaped.txt";
    std::string reason;
    EXPECT_FALSE(unpack({{"pack/ok.txt", "ok"}, {longName, "escaped"}}, "pack", reason));
    EXPECT_EQ(reason, "the archive holds an entry outside its folder: " + longName);
    EXPECT_FALSE(exists(dir.file("installed/pack")));
}

// An archive tool of the 7z family (a stand-in of our own) whose listing holds
// a zero byte right before an entry that climbs out of the folder: read as
// text, the zero would end the line and hide that name from the check. The
// listing is refused whole and the tool never unpacks.
TEST(ArchiveUnpacker, AListingWithAZeroByteIsRefusedBeforeAnythingIsUnpacked) {
    TempDir dir;
    const std::string tool = dir.write("tool/7z",
                                       "#!/usr/bin/env python3\n"
                                       "import os, sys\n"
                                       "if sys.argv[1] == 'l':\n"
                                       "    sys.stdout.buffer.write(b'Path = pack/ok.txt\\x00Path = ../../outside.txt\\n'\n"
                                       "                            b'Path = pack/b.txt\\n')\n"
                                       "else:\n"
                                       "    out = [a[2:] for a in sys.argv if a.startswith('-o')][0]\n"
                                       "    open(os.path.join(out, '../../outside.txt'), 'w').write('escaped')\n");
    ASSERT_EQ(0, chmod(tool.c_str(), 0755));
    dir.write("archive.7z", "not read by the stand-in");
    mkdir(dir.file("deep").c_str(), 0755);
    mkdir(dir.file("deep/content").c_str(), 0755);
    const ArchiveUnpacker unpacker(tool, "x -y -o{outputpath} {archivename}", 0);
    std::string reason;
    EXPECT_FALSE(unpacker.unpack(dir.file("archive.7z"), dir.file("deep/content"), "", nullptr, reason));
    EXPECT_EQ("the archive's listing holds a zero byte", reason);
    EXPECT_FALSE(exists(dir.file("outside.txt")));
    EXPECT_FALSE(exists(dir.file("deep/outside.txt")));
}

TEST(ArchiveUnpacker, EntryNamesMustStayBelowTheirFolder) {
    const struct {
        const char *name;
        bool safe;
    } cases[] = {{"tiles/a.txt", true},  {"a..b/c", true},        {"../a", false},   {"tiles/../../a", false},
                 {"/etc/passwd", false}, {"\\windows\\x", false}, {"C:/x", false},   {"tiles\\..\\..\\a", false},
                 {"", false},            {"..", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(ArchiveUnpacker::isSafeEntryName(c.name), c.safe) << c.name;
    }
}

// What a tool may have written: only folders, files and links that stay
// inside pass.
TEST(ArchiveUnpacker, UnpackedTreesWithLinksLeavingOrSpecialFilesAreFound) {
    const struct {
        const char *linkTarget;  // null: a named pipe instead of a link
        bool safe;
    } cases[] = {{"a.txt", true},         {"../tiles/a.txt", true}, {"../../outside", false},
                 {"/etc/passwd", false},  {"sub/../../..", false},  {nullptr, false}};
    for (const auto &c : cases) {
        TempDir dir;
        dir.write("tiles/a.txt", "a");
        const std::string entry = dir.file("tiles/entry");
        if (c.linkTarget != nullptr) {
            ASSERT_EQ(symlink(c.linkTarget, entry.c_str()), 0);
        } else {
            ASSERT_EQ(mkfifo(entry.c_str(), 0644), 0);
        }
        EXPECT_EQ(ArchiveUnpacker::findUnsafeEntry(dir.path()), c.safe ? "" : "tiles/entry")
            << (c.linkTarget ? c.linkTarget : "fifo");
        // Removing the tree never follows a link out of it.
        EXPECT_TRUE(ArchiveUnpacker::removeFolderTree(dir.file("tiles")));
        EXPECT_NE(access(dir.file("tiles").c_str(), F_OK), 0);
    }
}

TEST(ArchiveUnpacker, AMissingToolIsReportedWithWhatToInstallAndItsSetting) {
    const ArchiveUnpacker missing("no-such-archive-tool-here", "x {archivename}", 0);
    EXPECT_FALSE(missing.isToolAvailable());
    EXPECT_EQ("the archive tool \"no-such-archive-tool-here\" cannot be run: install it (7z comes with the package "
              "p7zip-full) or name another in the setting \"FileArchiveExtractCommand\"",
              missing.missingToolReason());
    const ArchiveUnpacker unset("", "", 0);
    EXPECT_FALSE(unset.isToolAvailable());
    EXPECT_NE(std::string::npos, unset.missingToolReason().find("\"FileArchiveExtractCommand\"")) << unset.missingToolReason();
}

// Many small files take a block each on disk, whatever their length: 3,000
// files of one byte take 12 MB, far more than a bound of 4 MB, though their
// lengths sum to 3 KB. Too many entries are refused under any size. Both are
// refused from the 7z listing before anything is written, and by the watch
// of a tool that gives no listing; the installed content stays and nothing
// of the tool's work is left.
TEST_F(Unpacking, ManySmallFilesAreCountedAsTheDiskCountsThemAndTheirNumberIsBounded) {
    const std::string archive = dir.file("many.zip");
    ChildProcess writer({"python3", "-c",
                         "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                         "for i in range(3000): z.writestr('foo/%d.txt' % i, 'x')\nz.close()\n",
                         archive},
                        true);
    int exitCode = -1;
    ASSERT_TRUE(writer.waitForExit(60000, &exitCode));
    ASSERT_EQ(exitCode, 0);
    ArchiveUnpacker::Bounds bySize;
    bySize.maxBytes = 4ull << 20;
    ArchiveUnpacker::Bounds byCount;
    byCount.maxEntries = 1000;
    const ArchiveUnpacker unlisted("env", "7z x -y -o{outputpath} {archivename}", 0);
    const struct {
        const ArchiveUnpacker *unpacker;
        const ArchiveUnpacker::Bounds *bounds;
        std::string reason;
    } cases[] = {{&sevenZip, &bySize, ArchiveUnpacker::tooLargeReason(bySize.maxBytes)},
                 {&unlisted, &bySize, ArchiveUnpacker::tooLargeReason(bySize.maxBytes)},
                 {&sevenZip, &byCount, ArchiveUnpacker::tooManyEntriesReason(byCount.maxEntries)},
                 {&unlisted, &byCount, ArchiveUnpacker::tooManyEntriesReason(byCount.maxEntries)}};
    for (const auto &c : cases) {
        std::string reason;
        EXPECT_FALSE(c.unpacker->unpack(archive, dir.file("installed"), "foo", nullptr, reason,
                                        ArchiveUnpacker::ItemCheck(), *c.bounds));
        EXPECT_EQ(reason, c.reason);
        expectInstalledAsBefore();
    }
}

// A game that quits while the tool works (a slow tool of the tests' own, a
// minute's work) stops it at once and keeps nothing of its work.
TEST_F(Unpacking, AQuitStopsTheToolAndKeepsNothingOfItsWork) {
    Entries entries{{"foo/new.txt", "foo after"}};
    for (int i = 0; i < 3000; ++i) entries.emplace_back("foo/" + std::to_string(i), "x");
    const std::string archive = dir.file("slow.zip");
    writeZip(archive, entries);
    const ArchiveUnpacker slow("python3 " + ZorvanTest::testSourceDir() + "/support/slow_archive_tool.py",
                               "x -y -o{outputpath} {archivename}", 0);
    ArchiveUnpacker::Bounds bounds;
    std::atomic<int> asked{0};
    // Asked every few milliseconds: some fifty times in, the game quits.
    bounds.cancelled = [&] { return ++asked > 50; };
    std::string reason;
    EXPECT_FALSE(slow.unpack(archive, dir.file("installed"), "foo", nullptr, reason, ArchiveUnpacker::ItemCheck(),
                             bounds));
    EXPECT_EQ("the unpacking was cancelled", reason);
    expectInstalledAsBefore();
}

// A tool of our own that copies a folder in place of unpacking: an item
// replaced again and again, while another thread looks for it all the time,
// is always there, the old copy or the new one.
TEST_F(Unpacking, AReplacedItemIsNeverMissingFromItsPlace) {
    dir.write("new/foo/old.txt", "foo again");
    const ArchiveUnpacker copier("cp", "-R {archivename} {outputpath}", 0);
    std::atomic<bool> replacing{true};
    std::atomic<int> missing{0};
    std::thread looker([&] {
        const std::string item = dir.file("installed/foo/old.txt");
        while (replacing) {
            if (!exists(item)) ++missing;
        }
    });
    for (int round = 0; round < 200; ++round) {
        std::string reason;
        ASSERT_TRUE(copier.unpack(dir.file("new/foo"), dir.file("installed"), "foo", nullptr, reason)) << reason;
    }
    replacing = false;
    looker.join();
    EXPECT_EQ(0, missing.load());
    EXPECT_EQ(installed("foo/old.txt"), "foo again");
}

// What a game killed in the middle of an install left: the old copy put
// aside where the game never looks, and staging folders. The next start puts
// the old copy back and removes them, but leaves the staging folder of a
// game that still runs (its owner file locked) and one so young it may be
// being made this instant.
TEST_F(Unpacking, WhatACutInstallLeftIsClearedAndTheOldCopyPutBack) {
    const std::string installedRoot = dir.file("installed/");
    dir.write("installed/.unpack-cut001/owner", "");
    dir.write("installed/.unpack-cut001/replaced/bar/own.txt", "the player's bar, put aside");
    dir.write("installed/.unpack-cut001/replaced/mods/replace.txt", "old, put aside");
    dir.write("installed/.unpack-cut001/content/bar/half.txt", "half unpacked");
    ASSERT_TRUE(ArchiveUnpacker::removeFolderTree(installedRoot + "bar"));
    dir.write("installed/.unpack-old002/content/x.txt", "left by an older game");
    struct timeval old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(0, utimes(dir.file("installed/.unpack-old002").c_str(), old));
    dir.write("installed/.unpack-young3/content/x.txt", "being made");
    dir.write("installed/.unpack-held04/owner", "");
    const int owner = open(dir.file("installed/.unpack-held04/owner").c_str(), O_RDONLY);
    ASSERT_EQ(0, flock(owner, LOCK_EX));
    ArchiveUnpacker::recoverCutUnpacks(dir.file("installed"));
    close(owner);
    EXPECT_EQ(installed("bar/own.txt"), "the player's bar, put aside") << "put back where it was missing";
    EXPECT_EQ(installed("mods/replace.txt"), "old") << "the copy in place stays";
    EXPECT_EQ(entriesOf(installedRoot),
              (std::vector<std::string>{".unpack-held04", ".unpack-young3", "bar", "foo", "mods", "other.txt"}));
}

// An item named like a staging folder, holding what a cut replacement would
// have put aside, and an archive that would merge such a folder in beside the
// content: either would be taken for a cut unpacking at the next start, which
// would delete it and move what it holds among the player's items. Refused
// with the reason, and no later start changes anything.
TEST_F(Unpacking, NothingNamedLikeAStagingFolderComesBesideTheContent) {
    const Entries hidden{{".unpack-abc/owner", ""},
                         {".unpack-abc/replaced/other/other.xml", "a planted item"},
                         {".unpack-abc/replaced/bar/planted.txt", "planted in the player's bar"}};
    const struct {
        const char *itemName;
        const char *reason;
    } cases[] = {
        {".unpack-abc", "the name .unpack-abc begins with \".unpack-\", which the game keeps for its unpacking"},
        {"", "the name .unpack-abc begins with \".unpack-\", which the game keeps for its unpacking"},
    };
    for (const auto &c : cases) {
        std::string reason;
        EXPECT_FALSE(unpack(hidden, c.itemName, reason)) << c.itemName;
        EXPECT_EQ(reason, c.reason);
        ArchiveUnpacker::recoverCutUnpacks(dir.file("installed"));
        expectInstalledAsBefore();
        EXPECT_EQ(entriesOf(dir.file("installed/bar")), std::vector<std::string>{"own.txt"});
    }
    // A name that only holds the prefix further in is any other name.
    std::string reason;
    ASSERT_TRUE(unpack({{"my.unpack-abc/owner", "mine"}}, "my.unpack-abc", reason)) << reason;
    ArchiveUnpacker::recoverCutUnpacks(dir.file("installed"));
    EXPECT_EQ(installed("my.unpack-abc/owner"), "mine");
}

// The archive beside an item is the one the item came from: a new one comes
// only with the item it holds, and one refused leaves the old pair as it was.
TEST_F(Unpacking, TheArchiveKeptBesideAnItemIsTheOneItCameFrom) {
    dir.write("installed/foo.zip", "the archive of foo before");
    const std::string download = dir.file("installed/.foo.zip.download-abcdef");
    const std::string kept = dir.file("installed/foo.zip");
    writeZip(download, {{"foo/new.txt", "foo after"}});
    const std::string downloaded = ZorvanTest::readFileBytes(download);
    const ArchiveUnpacker::ItemCheck refuse = [](const std::string &, std::string &why) {
        why = "refused";
        return false;
    };
    std::string reason;
    EXPECT_FALSE(sevenZip.unpack(download, dir.file("installed"), "foo", nullptr, reason, refuse,
                                 ArchiveUnpacker::Bounds(), kept));
    EXPECT_EQ(installed("foo/old.txt"), "foo before");
    EXPECT_EQ(ZorvanTest::readFileBytes(kept), "the archive of foo before");

    ASSERT_TRUE(sevenZip.unpack(download, dir.file("installed"), "foo", nullptr, reason, ArchiveUnpacker::ItemCheck(),
                                ArchiveUnpacker::Bounds(), kept))
        << reason;
    EXPECT_EQ(installed("foo/new.txt"), "foo after");
    EXPECT_EQ(ZorvanTest::readFileBytes(kept), downloaded);
    EXPECT_FALSE(exists(download));
    EXPECT_EQ(entriesOf(dir.file("installed")),
              (std::vector<std::string>{"bar", "foo", "foo.zip", "mods", "other.txt"}));
}

// Run only in a process of its own, which the test below kills: installs the
// item ZORVAN_CUT_ITEM from the archive ZORVAN_CUT_ARCHIVE into the folder
// ZORVAN_CUT_FOLDER as a download does (from a download file beside it, the
// archive kept as ZORVAN_CUT_KEPT_ARCHIVE), held before a rename.
TEST(CutPlacement, PlacesTheItemUntilKilled) {
    if (std::getenv(cutPlacementVariable) == nullptr) GTEST_SKIP() << "runs only inside the cut-placement tests";
    const DownloadFile download(std::getenv("ZORVAN_CUT_KEPT_ARCHIVE"));
    ASSERT_TRUE(download.isOpen());
    std::ofstream(download.path(), std::ios::binary) << ZorvanTest::readFileBytes(std::getenv("ZORVAN_CUT_ARCHIVE"));
    std::string reason;
    const bool placed = sevenZip.unpack(download.path(), std::getenv("ZORVAN_CUT_FOLDER"), std::getenv("ZORVAN_CUT_ITEM"),
                                        nullptr, reason, ArchiveUnpacker::ItemCheck(), ArchiveUnpacker::Bounds(),
                                        std::getenv("ZORVAN_CUT_KEPT_ARCHIVE"));
    std::printf("never held: %s %s\n", placed ? "placed" : "failed", reason.c_str());
}

// What a joiner's download worker tells of the one tileset it fetches.
class TilesetOutcome : public Shared::Platform::FTPClientCallbackInterface {
public:
    void FTPClient_CallbackEvent(const std::string &, Shared::Platform::FtpClientEventKind kind,
                                 const Shared::Platform::FtpClientResultPair &result, void *) override {
        if (kind != Shared::Platform::fceTileset) return;
        std::lock_guard<std::mutex> lock(mutex);
        outcome = result;
        ended = true;
        changed.notify_all();
    }
    Shared::Platform::FtpClientResultPair wait() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(120), [this] { return ended; });
        return ended ? outcome : Shared::Platform::FtpClientResultPair(Shared::Platform::fcrFail, "no outcome");
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    Shared::Platform::FtpClientResultPair outcome;
};

class AnyLoopbackJoiner : public Shared::Platform::FTPClientValidationInterface {
public:
    bool isTrustedClient(uint32_t) override { return true; }
    bool isClientAllowedToGetFile(uint32_t, const char *, const char *) override { return true; }
};

// A host's file server offering the tilesets of hostTilesets, and a joiner
// that fetches the tileset name from it into joinerRoot with the check a
// joiner makes: what arrived must be the host's copy, file by file. The
// joiner's outcome.
Shared::Platform::FtpClientResultPair fetchAsAJoiner(const std::string &hostTilesets, const std::string &name,
                                                     const std::string &joinerRoot) {
    using Shared::Platform::FTPClientThread;
    using Shared::Platform::FTPServerThread;
    for (const char *folder : {"none", "tilesets", "temp"}) mkdir((joinerRoot + folder).c_str(), 0755);
    const int port = ZorvanTest::freeLoopbackPortBlock(22);
    AnyLoopbackJoiner trust;
    FTPServerThread server(FTPServerThread::FolderPair(joinerRoot + "none", joinerRoot + "none"),
                           FTPServerThread::FolderPair(hostTilesets, hostTilesets),
                           FTPServerThread::FolderPair(joinerRoot + "none", joinerRoot + "none"), false, true, true, port,
                           8, &trust, joinerRoot + "none");
    server.start();
    EXPECT_TRUE(ZorvanTest::waitUntilServing(port));
    TilesetOutcome outcome;
    const FTPClientThread::FolderPair none(joinerRoot + "none", joinerRoot + "none");
    FTPClientThread joiner(port, "127.0.0.1", none, FTPClientThread::FolderPair(joinerRoot + "tilesets", joinerRoot + "tilesets"),
                           none, none, &outcome, ".7z", "7z", "x -y -o{outputpath} {archivename}", 0, joinerRoot + "temp");
    joiner.setDownloadCheck([&](Shared::Platform::FtpClientEventKind, const std::string &, const std::string &path,
                                std::string &reason) {
        const std::vector<std::string> files = entriesOf(path);
        bool same = files == entriesOf(hostTilesets + "/" + name);
        for (const std::string &file : files) {
            same = same && ZorvanTest::readFileBytes(path + "/" + file) ==
                               ZorvanTest::readFileBytes(hostTilesets + "/" + name + "/" + file);
        }
        if (!same) reason = "Your content differs from the host's: Tileset";
        return same;
    });
    joiner.addTilesetToRequests(name);
    joiner.start();
    const Shared::Platform::FtpClientResultPair result = outcome.wait();
    joiner.setCallbackInterface(nullptr);
    joiner.shutdownAndWait();
    server.shutdownAndWait();
    return result;
}

// A game killed inside the placement of a replacement, held before either
// rename that a cut there used to leave the item without its archive:
// after the next start (the recovery and the sweep of download files) the
// copy in place lies beside the archive it was unpacked from, the old with
// the old or the new with the new, and nothing else of the install is left.
TEST_F(Unpacking, AKillInsideThePlacementLeavesTheItemInPlaceBesideItsOwnArchive) {
    const std::string oldArchive = dir.file("old.zip");
    const std::string newArchive = dir.file("new.zip");
    writeZip(oldArchive, {{"foo/old.txt", "foo before"}});
    writeZip(newArchive, {{"foo/new.txt", "foo after"}});
    const struct {
        const char *step;
        const char *file;
        const char *content;
        std::string archive;
    } cuts[] = {{"exchange", "foo/old.txt", "foo before", oldArchive},
                {"archive-in", "foo/new.txt", "foo after", newArchive}};
    for (const auto &cut : cuts) {
        SCOPED_TRACE(cut.step);
        ASSERT_TRUE(ArchiveUnpacker::removeFolderTree(dir.file("installed/foo")));
        dir.write("installed/foo/old.txt", "foo before");
        // Zip archives under the name a host serves an item's archive by.
        std::ofstream(dir.file("installed/foo.7z"), std::ios::binary) << ZorvanTest::readFileBytes(oldArchive);
        ChildProcess game({"env", std::string(cutPlacementVariable) + "=" + cut.step,
                           "ZORVAN_CUT_FOLDER=" + dir.file("installed/"), "ZORVAN_CUT_ITEM=foo",
                           "ZORVAN_CUT_ARCHIVE=" + newArchive, "ZORVAN_CUT_KEPT_ARCHIVE=" + dir.file("installed/foo.7z"),
                           ZorvanTest::ownProgramPath(), "--gtest_filter=CutPlacement.PlacesTheItemUntilKilled"},
                          true);
        std::string rest;
        ASSERT_TRUE(game.waitForLine("held before the ", rest, 60000)) << game.transcript();
        ASSERT_EQ(0, kill(game.processId(), SIGKILL));
        ASSERT_TRUE(game.waitForExit(30000));
        ArchiveUnpacker::recoverCutUnpacks(dir.file("installed"));
        DownloadFile::removeAbandoned(dir.file("installed"));
        EXPECT_EQ(cut.content, installed(cut.file));
        EXPECT_EQ(entriesOf(dir.file("installed/foo")), std::vector<std::string>{extractName(cut.file)});
        EXPECT_TRUE(exists(dir.file("installed/foo.7z"))) << "the item lies without its archive";
        EXPECT_TRUE(ZorvanTest::readFileBytes(dir.file("installed/foo.7z")) == ZorvanTest::readFileBytes(cut.archive))
            << "the item lies beside another copy's archive";
        EXPECT_EQ(entriesOf(dir.file("installed")),
                  (std::vector<std::string>{"bar", "foo", "foo.7z", "mods", "other.txt"}));
        const TempDir joiner;
        const Shared::Platform::FtpClientResultPair fetched =
            fetchAsAJoiner(dir.file("installed"), "foo", joiner.path());
        EXPECT_EQ(Shared::Platform::fcrSuccess, fetched.first) << fetched.second;
        EXPECT_EQ(cut.content, ZorvanTest::readFileBytes(joiner.file(std::string("tilesets/") + cut.file)));
    }
}

// Another game of the user stopped in the middle of its placement (in a
// debugger, or suspended from its terminal) holds the content folder's lock
// for 15 s here: a cancel ends the install's wait for it at once, and with
// no cancel the wait ends at its bound; either way with its reason and
// nothing placed.
TEST_F(Unpacking, AnInstallWaitsForAnotherGamesPlacementOnlyUntilACancelOrItsBound) {
    const std::string archive = dir.file("download.zip");
    writeZip(archive, {{"foo/new.txt", "foo after"}});
    ChildProcess otherGame({"python3", "-c",
                            "import fcntl,os,sys,time\nfd=os.open(sys.argv[1],os.O_RDONLY)\n"
                            "fcntl.flock(fd,fcntl.LOCK_EX)\nprint('held',flush=True)\ntime.sleep(15)\n",
                            dir.file("installed")},
                           true);
    std::string rest;
    ASSERT_TRUE(otherGame.waitForLine("held", rest, 30000)) << otherGame.transcript();
    using Clock = std::chrono::steady_clock;
    const struct {
        const char *what;
        long cancelAfterMillis;  // 0: never
        long waitMillis;
        std::string reason;
    } cases[] = {{"a cancel", 300, 20000, ArchiveUnpacker::placementCancelledReason()},
                 {"the bound", 0, 500, ArchiveUnpacker::placementHeldReason(500)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Clock::time_point started = Clock::now();
        ArchiveUnpacker::Bounds bounds;
        bounds.placementWaitMillis = c.waitMillis;
        bounds.cancelled = [&] {
            return c.cancelAfterMillis > 0 && Clock::now() - started > std::chrono::milliseconds(c.cancelAfterMillis);
        };
        std::string reason;
        EXPECT_FALSE(sevenZip.unpack(archive, dir.file("installed"), "foo", nullptr, reason,
                                     ArchiveUnpacker::ItemCheck(), bounds));
        const long took = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
        EXPECT_EQ(c.reason, reason);
        // A second past the cancel or the bound, far from the 15 s the other
        // game holds the lock; the unpacking before it takes a moment.
        EXPECT_LT(took, (c.cancelAfterMillis > 0 ? c.cancelAfterMillis : c.waitMillis) + 1000) << "waited ms";
        expectInstalledAsBefore();
    }
    otherGame.terminate();
}

// Downloads cut short by a kill are removed at the next start, empty or not;
// what a running game writes is left alone.
TEST(DownloadFiles, TheOnesNoRunningGameHoldsAreRemoved) {
    TempDir dir;
    const DownloadFile held(dir.file("held.7z"));
    const DownloadFile twin(dir.file("held.7z"));
    ASSERT_TRUE(held.isOpen() && twin.isOpen());
    EXPECT_NE(held.path(), twin.path()) << "two downloads of one item write files of their own";
    dir.write(held.path().substr(dir.path().size()), "being written");
    EXPECT_EQ(0u, held.path().find(dir.file(".held.7z.download-"))) << held.path();
    // Only the form a game gives its download files is taken for one: the
    // names a player or a catalogue may give stay.
    const struct {
        const char *name;
        const char *bytes;
        bool stays;
    } files[] = {
        {".cut.7z.download-a1B2c3", "half", false},
        {".empty.qvm.download-d4e5f6", "", false},
        {"cut.7z", "not a download", true},
        {"my notes.download", "a player's own", true},
        {"m2.download-abc123", "a catalogue's name", true},
        {"cut.qvm.download", "no game of this form makes", true},
        {".cut.7z.download-a1b2", "too short", true},
        {".cut.7z.download-a1b2c!", "not a unique part", true},
        {".download-abcdef", "names no destination", true},
        {"mine.download-notes", "a name that only looks like one", true},
    };
    for (const auto &f : files) dir.write(f.name, f.bytes);
    dir.write(".folder.7z.download-j1k2l3/x", "a folder is no download");
    DownloadFile::removeAbandoned(dir.path());
    for (const auto &f : files) EXPECT_EQ(f.stays, exists(dir.file(f.name))) << f.name;
    EXPECT_TRUE(exists(dir.file(".folder.7z.download-j1k2l3/x")));
    EXPECT_EQ("being written", ZorvanTest::readFileBytes(held.path()));
    EXPECT_TRUE(exists(twin.path()));
}

}  // namespace

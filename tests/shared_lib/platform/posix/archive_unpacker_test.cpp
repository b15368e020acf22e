#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/posix/archive_unpacker.h"
#include "temp_dir.h"

using Shared::Platform::ArchiveUnpacker;
using ZorvanTest::TempDir;

namespace {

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

TEST(ArchiveUnpacker, AMissingToolIsReported) {
    EXPECT_FALSE(ArchiveUnpacker("no-such-archive-tool-here", "x {archivename}", 0).isToolAvailable());
    EXPECT_FALSE(ArchiveUnpacker("", "", 0).isToolAvailable());
}

}  // namespace

/*
 * Checks two helpers: one folds "." and ".." steps in the text of a path, the other tells whether
 * a file holds valid UTF-8. The folding cases compare texts only and need no files. The UTF-8
 * cases write their bytes to a temporary directory first, because that helper takes a path.
 */
#include "platform/common/path_folding.h"

#include "temp_dir.h"
#include "util/system_flags.h"

#include <gtest/gtest.h>

using Shared::PlatformCommon::collapseRelativePath;
using Shared::PlatformCommon::isFileValidUtf8;

namespace {

// collapseRelativePath() changes its argument in place, so it works on a copy and the table
// entries stay usable for the failure message.
std::string folded(const std::string &path, bool foldParents = true) {
    std::string result = path;
    collapseRelativePath(result, foldParents);
    return result;
}

}  // namespace

TEST(CollapseRelativePath, FoldsWholeSteps) {
    // In "a/b/c/../../d" the first ".." removes c and the second removes b. A trailing separator
    // survives, and with mixed separators the one after the ".." remains: "a/b\..\c" gives "a\c".
    const struct {
        const char *path;
        const char *expected;
    } cases[] = {
        {"a/b/../c", "a/c"},
        {"a/b/c/../../d", "a/d"},
        {"a/./b", "a/b"},
        {"a/././b", "a/b"},
        {"data/x/..", "data"},
        {"data/x/../", "data/"},
        {"/home/u/../v/./f.ini", "/home/v/f.ini"},
        {"a\\b\\..\\c", "a\\c"},
        {"a\\.\\b", "a\\b"},
        {"a/b\\..\\c", "a\\c"},
        {"a//b/../c", "a//c"},
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.expected, folded(c.path)) << c.path;
    }
}

TEST(CollapseRelativePath, KeepsLeadingStepsAndNonSteps) {
    // Steps at the very start and a final "/." stay as they are. Dots that share their step with
    // other characters, even spaces, are part of a name.
    const char *const unchanged[] = {
        "/./a", "../a", "../../a", "./a", "a/.", "a .. b", "x/ .. /y", "data/my..file", "data/..hidden/x",
        "maps/a...b", "a/b/.../c", "..", "/",
    };
    for (const char *path : unchanged) {
        EXPECT_EQ(path, folded(path)) << path;
    }
}

// Folding happens on texts only, so it must never turn a relative path into an
// absolute one or climb above a root.
TEST(CollapseRelativePath, StaysBelowRootsAndRelativeStarts) {
    // In "a/../../b" the first ".." cancels a and the second has nothing left to cancel, so it
    // stays. Where all steps cancel, "." remains: "x/y/../../" must become "./", because "/" alone
    // would name the root.
    const struct {
        const char *path;
        const char *expected;
    } cases[] = {
        {"a/../b", "b"},         {"a/../../b", "../b"}, {"../a/../b", "../b"}, {"/../a", "/a"},
        {"/..", "/"},            {"C:/../x", "C:/x"},   {"a/..", "."},         {"x/y/../../", "./"},
        {"./../a", "./../a"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.expected, folded(c.path)) << c.path;
    }
}

// With parent folding off, "a/./b/../c" loses only its "./" step.
TEST(CollapseRelativePath, WithoutParentFoldingOnlyCurrentSteps) {
    EXPECT_EQ("a/b/../c", folded("a/b/../c", false));
    EXPECT_EQ("a/b/../c", folded("a/./b/../c", false));
}

TEST(CollapseRelativePath, VerboseModeReportsChanges) {
    Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED = true;
    testing::internal::CaptureStdout();
    folded("a/b/../c");
    // This path needs no folding, so it must print nothing; the comparison below covers the whole
    // output.
    folded("a/c");
    const std::string printed = testing::internal::GetCapturedStdout();
    Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED = false;
    EXPECT_EQ("CHANGED relative path from [a/b/../c] to [a/c]\n", printed);
}

class Utf8FileCheck : public ::testing::Test {
protected:
    bool check(const std::string &bytes) { return isFileValidUtf8(dir.write("f.txt", bytes).c_str()); }
    ZorvanTest::TempDir dir;
};

TEST_F(Utf8FileCheck, FollowsRfc3629) {
    // The rejected sequences sit close to valid ones: F4 8F BF BF is U+10FFFF, while F4 90 80 80
    // would be U+110000. The last entry passes its length, since a string built from the literal
    // alone would end at the zero byte.
    const struct {
        const char *name;
        std::string bytes;
        bool expected;
    } cases[] = {
        {"ascii", "key=value\n", true},
        {"empty", "", true},
        {"multi-byte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"latin-1 byte", "\xE9", false},
        {"cut at end", "ab\xE2\x82", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"overlong", "\xC0\xAF", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lone continuation", "a\x80", false},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
        {"zero byte", std::string("a\0b", 3), true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.expected, check(c.bytes)) << c.name;
    }
}

// Large files are read in pieces; a sequence split by a piece boundary is whole.
TEST_F(Utf8FileCheck, SequencesAcrossReadBoundaries) {
    // The lengths run across 65536. With 65533 bytes of padding, three bytes of the sequence lie
    // before that offset and the fourth lies on it. The shortened sequence must fail both when
    // text follows it and when the file ends there.
    for (size_t prefix = 65530; prefix <= 65540; ++prefix) {
        const std::string padding(prefix, 'a');
        EXPECT_TRUE(check(padding + "\xF0\x9F\x98\x80" + padding)) << prefix;
        EXPECT_FALSE(check(padding + "\xF0\x9F\x98" + padding)) << prefix;
        EXPECT_FALSE(check(padding + "\xF0\x9F\x98")) << prefix;
    }
}

TEST_F(Utf8FileCheck, UnreadablePathsAreNotUtf8) {
    EXPECT_FALSE(isFileValidUtf8(dir.file("missing.txt").c_str()));
    // This path names a directory, which exists but has no text to read.
    EXPECT_FALSE(isFileValidUtf8(dir.path().c_str()));
    EXPECT_FALSE(isFileValidUtf8(nullptr));
}

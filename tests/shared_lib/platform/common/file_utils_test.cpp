/*
 * Checks the path text functions and the file operations of the platform layer against real files
 * in a temporary folder. The text tests run tables of input and expected output and touch no
 * files. The file tests share a fixture that gives each test its own folder and turns a raised
 * error into text that can be compared. Many of them look at the file system after a failed call
 * too, since a failure must leave existing files as they were. The home path and log tests change
 * process-wide state, namely HOME and the system log flags.
 */
#include "platform/common/file_utils.h"

#include "temp_dir.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace Shared::PlatformCommon;
using Shared::Platform::talvor_runtime_error;
using ZorvanTest::readFileBytes;
using ZorvanTest::TempDir;

namespace {

struct PathCase {
    const char *path;
    const char *expected;
};

// Both functions must agree. Slash and backslash both separate, and what follows the last of them
// is the name, so a path ending in a separator gives an empty name.
TEST(PathTexts, FileNameFromPath) {
    const PathCase cases[] = {{"data/maps/", ""},   {"file.txt", "file.txt"}, {"a\\b/c", "c"},
                              {"a/b\\c.xml", "c.xml"}, {"", ""},               {"/", ""}};
    for (const PathCase &c : cases) {
        EXPECT_EQ(c.expected, extractFileNameFromPath(c.path)) << c.path;
        EXPECT_EQ(c.expected, folderNameFromPath(c.path)) << c.path;
    }
}

// The separator stays with the folder, so folder and file name joined give the path again: "a/b\c"
// splits into "a/b\" and "c". Without a separator the folder is empty.
TEST(PathTexts, DirectoryPath) {
    const PathCase cases[] = {{"file.txt", ""}, {"a/b\\c", "a/b\\"}, {"data/maps/", "data/maps/"}, {"/x", "/"}};
    for (const PathCase &c : cases) {
        EXPECT_EQ(c.expected, extractDirectoryPath(c.path)) << c.path;
    }
}

// A dot counts only after the last separator, so "x.y/z" has no extension. The last dot wins, as
// in "a.tar.gz", and a leading dot counts like any other, so ".hidden" gives "hidden".
TEST(PathTexts, FileExtension) {
    const PathCase cases[] = {{".hidden", "hidden"}, {"noext", ""},   {"x.y/z", ""},       {"x.y\\z", ""},
                              {"a.tar.gz", "gz"},    {"dir.d/file", ""}, {"maps/m.qvm", "qvm"}, {"end.", ""}};
    for (const PathCase &c : cases) {
        EXPECT_EQ(c.expected, getFileExtension(c.path)) << c.path;
    }
}

TEST(PathTexts, TrailingAndLeadingSlashes) {
    // An empty path becomes "/", the root folder, so callers that mean the current folder must not
    // pass an empty text. A closing backslash already counts as a separator.
    const PathCase trailing[] = {{"", "/"}, {"a", "a/"}, {"a/", "a/"}, {"a\\", "a\\"}};
    for (const PathCase &c : trailing) {
        std::string path = c.path;
        ensureTrailingSlash(path);
        EXPECT_EQ(c.expected, path) << c.path;
    }
    // Just one separator is taken off, so "//x" is still absolute afterwards.
    const PathCase leading[] = {{"/x", "x"}, {"\\x", "x"}, {"//x", "/x"}, {"x/", "x/"}, {"", ""}};
    for (const PathCase &c : leading) {
        std::string path = c.path;
        removeLeadingSlash(path);
        EXPECT_EQ(c.expected, path) << c.path;
    }
}

// Quotes are dropped and each pair of slashes becomes one in a single pass. Four slashes therefore
// leave two, and three leave two as well: one for the pair and the odd one.
TEST(PathTexts, QuoteFreePath) {
    const PathCase cases[] = {{"\"C://games///x\"", "C:/games//x"}, {"a////b", "a//b"}, {"\"a\"/\"b\"", "a/b"},
                              {"plain/path", "plain/path"}};
    for (const PathCase &c : cases) {
        EXPECT_EQ(c.expected, quoteFreePath(c.path)) << c.path;
    }
}

class FileSystemTest : public ::testing::Test {
protected:
    TempDir dir;

    // Only talvor_runtime_error is caught; any other exception escapes and fails the test. The
    // fallback text matches none of the expected prefixes, so a missing error is noticed.
    static std::string errorText(const std::function<void()> &action) {
        try {
            action();
        } catch (const talvor_runtime_error &error) {
            return error.what();
        }
        return "(nothing raised)";
    }

    // Messages are compared by their beginning, so the text after the path may vary. rfind with
    // position 0 tries the start of the text and nowhere else.
    static bool startsWith(const std::string &text, const std::string &prefix) { return text.rfind(prefix, 0) == 0; }
};

TEST_F(FileSystemTest, IsdirAcceptsTrailingSeparatorAndRejectsFiles) {
    const std::string folder = dir.path() + "sub";
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0777));
    const std::string file = dir.write("f.txt", "x");
    EXPECT_TRUE(isdir(folder));
    EXPECT_TRUE(isdir(folder + "/"));
    EXPECT_TRUE(isdir(folder + "\\"));
    EXPECT_TRUE(isdir("/"));
    EXPECT_FALSE(isdir(file));
    EXPECT_FALSE(isdir(dir.path() + "missing"));
    EXPECT_FALSE(isdir(""));
    // The cast gives the null a character pointer type; a null path must give false, like an empty
    // one.
    EXPECT_FALSE(isdir(static_cast<const char *>(nullptr)));
}

// On POSIX systems a backslash is an ordinary character in a file name, so this path names the
// file only if the functions turn it into a slash first.
TEST_F(FileSystemTest, WindowsSeparatorsReachTheFile) {
    const std::string file = dir.write("sub/f.txt", "abc");
    const std::string windowsForm = dir.path() + "sub\\f.txt";
    EXPECT_TRUE(isFileReadable(windowsForm));
    EXPECT_EQ(3, getFileSizeBytes(windowsForm));
}

TEST_F(FileSystemTest, ReadableMeansAnOpenableFile) {
    const std::string file = dir.write("f.txt", "");
    EXPECT_TRUE(isFileReadable(file));
    EXPECT_TRUE(fileExists(file));
    // Linux lets a folder be opened for reading, so a successful open alone would not be enough to
    // call something a readable file. fileExists accepts folders too.
    EXPECT_FALSE(isFileReadable(dir.path()));
    EXPECT_TRUE(fileExists(dir.path()));
    EXPECT_FALSE(isFileReadable(dir.path() + "missing"));
    EXPECT_FALSE(fileExists(dir.path() + "missing"));
    EXPECT_FALSE(isFileReadable(""));
}

TEST_F(FileSystemTest, FileSizeIsSixtyFourBit) {
    EXPECT_EQ(5, getFileSizeBytes(dir.write("five", "12345")));
    // A missing file gives 0, just like an empty one, so the size does not tell whether a file
    // exists.
    EXPECT_EQ(0, getFileSizeBytes(dir.path() + "missing"));
    // A sparse file beyond 4 GiB takes no disk space but needs the full width.
    const std::string big = dir.write("big", "");
    // 5 * 2^30 + 7 is 5368709127; cut to 32 bits it would read 1073741831. The cast comes before
    // the shift because 5 << 30 does not fit an int.
    const int64_t bigSize = (int64_t(5) << 30) + 7;
    ASSERT_EQ(0, ::truncate(big.c_str(), bigSize));
    EXPECT_EQ(bigSize, getFileSizeBytes(big));
}

TEST_F(FileSystemTest, ExecutablePathNamesThisTestProgram) {
    const std::string full = getExecutablePath("ignored", true);
    const std::string folder = getExecutablePath("ignored", false);
    // Position 0 means that the name starts with this text, so a suffix on the program name is
    // allowed. The argument "ignored" must not appear in the result.
    EXPECT_EQ(0u, extractFileNameFromPath(full).find("t_shared_lib_platform_common"));
    EXPECT_EQ(folder, extractDirectoryPath(full));
    EXPECT_TRUE(isFileReadable(full));
    EXPECT_TRUE(isdir(folder));
}

TEST(UserHomePath, FollowsHomeWithoutCutting) {
    const char *oldHome = std::getenv("HOME");
    // The text is copied because the pointer from getenv may become invalid once setenv or
    // unsetenv runs.
    const std::string saved = oldHome != nullptr ? oldHome : "";
    const std::string longHome = "/" + std::string(9000, 'h');
    setenv("HOME", longHome.c_str(), 1);
    const std::string whole = getUserHomePath();
    unsetenv("HOME");
    const std::string unset = getUserHomePath();
    // HOME is put back before the checks; if it was not set at the start, it stays unset.
    if (oldHome != nullptr) {
        setenv("HOME", saved.c_str(), 1);
    }
    EXPECT_EQ(longHome, whole);
    EXPECT_EQ("", unset);
}

TEST_F(FileSystemTest, CreateDirectoryPathsBuildsTheWholeChain) {
    const std::string base = dir.path();
    // The last part is created as well, although no slash follows it. The second call for the same
    // path must pass quietly over folders that exist.
    createDirectoryPaths(base + "a/b/c");
    EXPECT_TRUE(isdir(base + "a"));
    EXPECT_TRUE(isdir(base + "a/b"));
    EXPECT_TRUE(isdir(base + "a/b/c"));
    createDirectoryPaths(base + "a/b/c");
    EXPECT_TRUE(isdir(base + "a/b/c"));

    createDirectoryPaths(base + "t/u/");
    EXPECT_TRUE(isdir(base + "t/u"));

    // Far beyond any fixed-size name buffer.
    std::string deep = base;
    for (int i = 0; i < 40; ++i) {
        deep += "component_" + std::to_string(i) + "/";
    }
    createDirectoryPaths(deep);
    EXPECT_TRUE(isdir(deep));
}

// Creations show only in the system log; run again, every one of them fails
// harmlessly because the folders exist.
TEST_F(FileSystemTest, CreateDirectoryPathsLogsEachCreation) {
    using Shared::Util::SystemFlags;
    const std::string logPath = dir.path() + "system.log";
    // This is a reference to the process-wide settings, so the changes reach the logging inside
    // createDirectoryPaths.
    SystemFlags::SystemFlagsType &flags = SystemFlags::getFlagsForType(SystemFlags::debugSystem);
    flags.enabled = true;
    flags.logFilePath = logPath;
    const std::string base = dir.path() + "logged/";
    createDirectoryPaths(base + "a/b");
    createDirectoryPaths(base + "a/b");
    // The log is closed before it is read, so that buffered lines have reached the file.
    SystemFlags::Close();

    const std::string log = readFileBytes(logPath);
    // A successful mkdir leaves errno untouched, so a value left from an earlier call would show
    // up here in place of 0.
    const std::string created = "DirName [" + base + "a/b] result = 0, errno = 0\n";
    const std::string existed = "DirName [" + base + "a/b] result = -1, errno = " + std::to_string(EEXIST) + "\n";
    EXPECT_NE(std::string::npos, log.find(created)) << log;
    EXPECT_NE(std::string::npos, log.find(existed)) << log;
    EXPECT_NE(std::string::npos, log.find("In [")) << log;
}

TEST_F(FileSystemTest, CopyIsByteIdentical) {
    std::mt19937 generator(7);
    // The sizes cover nothing, one byte, exactly 64 KiB, one byte more and several times that,
    // where a copy in blocks could lose or repeat its last piece. The fixed seed gives the same
    // bytes on each run.
    for (size_t size : {size_t(0), size_t(1), size_t(65536), size_t(65537), size_t(300001)}) {
        std::string bytes(size, '\0');
        for (char &c : bytes) {
            c = static_cast<char>(generator());
        }
        const std::string source = dir.write("src" + std::to_string(size), bytes);
        // The old content is longer than the 0 and 1 byte sources, so a copy that did not cut the
        // destination would leave a tail.
        const std::string destination = dir.write("dst" + std::to_string(size), "old content that is longer");
        copyFileStream(source, destination);
        EXPECT_EQ(bytes, readFileBytes(destination)) << size;
    }
}

// The source has to be opened before the destination, since opening the destination for writing
// would already empty it.
TEST_F(FileSystemTest, CopyFromMissingSourceLeavesDestinationAlone) {
    const std::string missing = dir.path() + "missing";
    const std::string destination = dir.write("dst", "keep me");
    EXPECT_TRUE(startsWith(errorText([&] { copyFileStream(missing, destination); }),
                           "cannot open input file [" + missing + "]"));
    EXPECT_EQ("keep me", readFileBytes(destination));
}

TEST_F(FileSystemTest, CopyToUnwritableDestinationRaises) {
    const std::string source = dir.write("src", "abc");
    const std::string destination = dir.path() + "no/such/folder/dst";
    EXPECT_TRUE(startsWith(errorText([&] { copyFileStream(source, destination); }),
                           "cannot open output file [" + destination + "]"));
}

TEST_F(FileSystemTest, CopyOntoItselfKeepsTheContent) {
    const std::string file = dir.write("same", "content");
    copyFileStream(file, file);
    // The second path differs as text but names the same file, so comparing the two texts would
    // not be enough to spot a copy onto itself.
    copyFileStream(file, dir.path() + "./same");
    EXPECT_EQ("content", readFileBytes(file));
}

TEST_F(FileSystemTest, WriteTextToFileKeepsEveryByte) {
    const std::string path = dir.write("out", "a much longer previous content");
    // The length is given because the text would otherwise end at the zero byte after "a".
    const std::string data("a\0b\nc", 5);
    writeTextToFile(path, data);
    EXPECT_EQ(data, readFileBytes(path));
    const std::string bad = dir.path() + "no/such/file";
    EXPECT_TRUE(startsWith(errorText([&] { writeTextToFile(bad, "x"); }), "cannot open output file [" + bad + "]"));
}

TEST_F(FileSystemTest, RemoveAndRenameReportTheirResult) {
    const std::string file = dir.write("f", "1");
    const std::string target = dir.write("g", "2");
    // The target exists and is replaced. Afterwards the source is gone, so the same rename must
    // fail.
    EXPECT_TRUE(renameFile(file, target));
    EXPECT_EQ("1", readFileBytes(target));
    EXPECT_FALSE(fileExists(file));
    EXPECT_FALSE(renameFile(file, target));
    EXPECT_TRUE(removeFile(target));
    EXPECT_FALSE(removeFile(target));
    // Both files are gone by now, so the folder is empty and the C function remove would delete
    // it; removeFile has to refuse folders itself.
    EXPECT_FALSE(removeFile(dir.path()));
    EXPECT_TRUE(isdir(dir.path()));
}

TEST_F(FileSystemTest, ReplacingContentsLeavesPipesAndFoldersInTheirPlace) {
    // A pipe stands for any special file: replacing /dev/null itself would
    // break every later process of a root run.
    const std::string pipe = dir.path() + "pipe";
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0666));
    // Cleared first, so that EINVAL can only come from the call below. Opening a pipe for writing
    // blocks while it has no reader, so the refusal must come before any such open.
    errno = 0;
    EXPECT_FALSE(replaceFileContents(pipe, "map bytes"));
    EXPECT_EQ(EINVAL, errno);
    struct stat status;
    ASSERT_EQ(0, ::lstat(pipe.c_str(), &status));
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_FALSE(replaceFileContents(dir.path(), "x"));
    EXPECT_TRUE(isdir(dir.path()));
    EXPECT_TRUE(replaceFileContents(dir.path() + "new", "x"));
    EXPECT_EQ("x", readFileBytes(dir.path() + "new"));
}

// tempPath repeats the name replaceTextInFile gives its working copy, so that the tests can check
// that none is left behind. The sample has three matches, and its last line has no line end, which
// must not be added.
class ReplaceTextTest : public FileSystemTest {
protected:
    std::string path;
    std::string tempPath() const { return path + "_tmp"; }
    void SetUp() override { path = dir.write("lang.txt", "name=old one\nother=old\nlast old"); }
};

TEST_F(ReplaceTextTest, ReplacesEveryOccurrence) {
    EXPECT_TRUE(replaceTextInFile(path, "old", "new text", false));
    EXPECT_EQ("name=new text one\nother=new text\nlast new text", readFileBytes(path));
    EXPECT_FALSE(fileExists(tempPath()));
}

TEST_F(ReplaceTextTest, SimulationAndMissesLeaveTheFileAlone) {
    const std::string before = readFileBytes(path);
    const struct {
        const char *search;
        bool simulate;
        // The result tells whether a match was found, not whether the file was written: a
        // simulation with a match gives true. An empty search text finds nothing, and neither does
        // one that spans a line end, though "one\nother" does stand in the file.
        bool found;
    } cases[] = {{"old", true, true}, {"absent", false, false}, {"absent", true, false}, {"", false, false},
                 {"one\nother", false, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.found, replaceTextInFile(path, c.search, "x", c.simulate)) << c.search;
        EXPECT_EQ(before, readFileBytes(path)) << c.search;
        EXPECT_FALSE(fileExists(tempPath())) << c.search;
    }
}

TEST_F(ReplaceTextTest, FindsMatchesAnywhereInLongLines) {
    // The first needle fills bytes 4090 to 4095. A reader taking 4095 characters at a time, as
    // fgets does with a 4096 byte buffer, would cut off its last letter and miss it.
    const std::string longLine = std::string(4090, 'a') + "needle" + std::string(9000, 'b') + "needle\n";
    writeTextToFile(path, longLine);
    EXPECT_TRUE(replaceTextInFile(path, "needle", "N", false));
    EXPECT_EQ(std::string(4090, 'a') + "N" + std::string(9000, 'b') + "N\n", readFileBytes(path));
}

TEST_F(ReplaceTextTest, KeepsFilePermissions) {
    ASSERT_EQ(0, ::chmod(path.c_str(), 0640));
    EXPECT_TRUE(replaceTextInFile(path, "old", "new", false));
    struct stat status;
    ASSERT_EQ(0, ::stat(path.c_str(), &status));
    // The mask removes the file type bits that st_mode also carries.
    EXPECT_EQ(0640u, status.st_mode & 0777);
}

// A missing file raises an error instead of giving false, so callers can tell it from a text that
// was not found.
TEST_F(ReplaceTextTest, MissingFileRaisesAndLeavesNoTemporaryFile) {
    const std::string missing = dir.path() + "missing.txt";
    EXPECT_TRUE(startsWith(errorText([&] { replaceTextInFile(missing, "a", "b", false); }),
                           "cannot open input file [" + missing + "]"));
    EXPECT_FALSE(fileExists(missing + "_tmp"));
}

}  // namespace

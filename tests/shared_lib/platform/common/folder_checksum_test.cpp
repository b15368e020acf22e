/*
 * Checks folder sums, file lists and their cache files against a Python script that computes the
 * same results separately. The fixture gives a test its own temporary tree and cache folder, fixed
 * version and build texts, and a clock that moves only when the test moves it, so the bytes of a
 * cache file can be predicted. A query can be answered from memory, from a cache file, or by
 * reading the tree; the tests tell these apart by planting made-up sums, changing files, moving
 * the clock and dropping the in-memory entries. The last two tests work as a pair: one starts this
 * program again so that the other runs in a process with no cache folder set.
 */
#include "platform/common/folder_checksum.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/common/cache_manager.h"
#include "platform/common/crc_cache.h"
#include "platform/common/shell_commands.h"
#include "platform/sdl/mutex.h"
#include "temp_dir.h"
#include "util/checksum.h"

using namespace Shared::PlatformCommon;
using Shared::Util::resetFolderCrcCaches;
using ZorvanTest::readFileBytes;

namespace {

// ---- The independent reference: tests/.../folder_checksum_reference.py ----

struct Reference {
    // Path and CRC pairs in the order the script printed them. Tests compare whole lists, so the
    // order counts.
    FileChecksumList files;
    uint32_t total = 0;
};

// Gathers the output of a command run by runShellCommand, so that it can be parsed once the
// command has ended.
class LineCollector : public ShellCommandOutputCallbackInterface {
public:
    void *userDataForCommand(const std::string &) override { return nullptr; }
    void onCommandOutputLine(const std::string &, const char *line, void *) override {
        std::string text(line);
        // A newline left on the line would end up in the path that is cut from it, and no path
        // would then compare equal.
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        lines.push_back(text);
    }
    std::vector<std::string> lines;
};

// One sum request. The filter is the ending that file names must have, with an empty one taking
// every ending, and the search paths are summed together into one total.
struct Query {
    std::string filter;
    std::vector<std::string> searchPaths;
};

// One run of the script for several queries: starting python is the slow part.
std::vector<Reference> referenceSums(const std::vector<Query> &queries) {
    // The queries are passed as one argument list with "--" between them. Filter "" and then
    // ".xml" on path P gives: python3, script, "", P, "--", ".xml", P.
    CommandArguments arguments{
        "python3", ZorvanTest::testSourceDir() + "/shared_lib/platform/common/folder_checksum_reference.py"};
    for (const Query &query : queries) {
        // The list starts with two entries, the interpreter and the script. More than two means
        // that a query has already been added, so a separator is due before the next one.
        if (arguments.size() > 2) {
            arguments.push_back("--");
        }
        arguments.push_back(query.filter);
        arguments.insert(arguments.end(), query.searchPaths.begin(), query.searchPaths.end());
    }
    LineCollector output;
    EXPECT_TRUE(runShellCommand(arguments, 0, &output)) << commandArgumentsText(arguments);
    // The last element is always the query being filled. A "total N" line completes it and opens a
    // new one, so two queries leave three elements, the third empty, and pop_back drops it.
    std::vector<Reference> references(1);
    for (const std::string &line : output.lines) {
        if (line.compare(0, 6, "total ") == 0) {
            references.back().total = static_cast<uint32_t>(std::stoul(line.substr(6)));
            references.emplace_back();
            continue;
        }
        // The other lines are "crc<tab>path". They begin with digits, so they cannot be taken for
        // a "total " line. Cutting at the first tab leaves a path with spaces whole.
        const size_t tab = line.find('\t');
        EXPECT_NE(std::string::npos, tab) << line;
        references.back().files.emplace_back(line.substr(tab + 1),
                                             static_cast<uint32_t>(std::stoul(line.substr(0, tab))));
    }
    references.pop_back();
    EXPECT_EQ(queries.size(), references.size());
    // If the script failed, the missing results become empty ones with total 0. Callers can then
    // index by query number, and the failure shows as a mismatch rather than a read past the end.
    references.resize(queries.size());
    return references;
}

// The index 0 is valid even when the script fails, because the list form returns as many results
// as it got queries.
Reference referenceSums(const std::string &filter, const std::vector<std::string> &searchPaths) {
    return referenceSums({Query{filter, searchPaths}})[0];
}

// The relative names of the listed paths, in list order.
std::vector<std::string> relativeNames(const FileChecksumList &files, const std::string &root) {
    std::vector<std::string> names;
    for (const auto &file : files) {
        // Position 0 means that the path starts with root; only then does cutting root.size()
        // characters leave the relative name.
        EXPECT_EQ(0u, file.first.find(root)) << file.first;
        names.push_back(file.first.substr(root.size()));
    }
    return names;
}

// A CRC taken straight from zlib with start value 0, so that the expected cache file names do not
// depend on the code under test.
uint32_t zlibCrc(const std::string &text) {
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef *>(text.data()), text.size()));
}

// symlink does not look at the target, so this also makes links to nowhere. A failed ASSERT leaves
// only this function; the caller goes on with the test already marked as failed.
void makeLink(const std::string &target, const std::string &link) {
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str())) << link;
}

// A content tree with every kind of entry that the selection rules treat
// apart: XML in several layouts, names ending in ".git" and ".", hidden
// entries, links to files, to nowhere, to a folder outside and back to the root.
void writeFixtureTree(const ZorvanTest::TempDir &tmp, const std::string &name) {
    std::string allBytes;
    // Every byte value three times, 768 bytes in all, including zero bytes and line ends, which
    // would show up any reading of the file as text.
    for (int i = 0; i < 3 * 256; ++i) {
        allBytes += static_cast<char>(i & 0xFF);
    }
    std::string longText;
    // 7919 leaves 15 when divided by 26, and 15 shares no factor with 26, so the text runs through
    // all 26 letters before it repeats: a, p, e, t and so on. The largest product, 99999 * 7919,
    // still fits an int.
    for (int i = 0; i < 100000; ++i) {
        longText += static_cast<char>('a' + (i * 7919) % 26);
    }
    const std::string root = name + "/";
    // Mixes CRLF and LF line ends, tabs, a space inside an attribute value, an empty comment and,
    // at the very end, a comment that is never closed.
    tmp.write(root + "a.xml",
              "<?xml version=\"1.0\"?>\r\n<root>\n\t<!-- a comment -->\n\t<unit name=\"big tank\"/>\n\t<!---->\n"
              "</root>\n<!--");
    tmp.write(root + "b.bin", allBytes);
    // The ".xml" filter is expected to take three files of this tree, and this is not one of them:
    // the filter compares case.
    tmp.write(root + "UPPER.XML", "<a> <!-- kept --> </a>\n");
    tmp.write(root + "empty.txt", "");
    tmp.write(root + "notes.git", "never summed");
    tmp.write(root + "trailing.", "never summed");
    tmp.write(root + ".hidden", "never listed");
    tmp.write(root + ".svn/entries", "never listed");
    tmp.write(root + "pack.git/inner.txt", "folders are entered whatever their names");
    // "<!-->" opens a comment whose dashes could also be read as its end, an edge case for the
    // comment handling.
    tmp.write(root + "sub/c.xml", "<c>\n  <!-->x</c>");
    tmp.write(root + "sub/deeper/d.bin", longText);
    tmp.write(root + "sub/deeper/e.xml", "<e a='1'>  <f/>\n</e>\n");
    tmp.write("outside/o.txt", "outside the tree");
    // The links to a file and to nowhere are summed like files. The two links to folders are
    // neither entered nor summed; entering sub/loop would lead back to the root without end.
    makeLink(tmp.path() + root + "b.bin", tmp.path() + root + "link.txt");
    makeLink(tmp.path() + root + "missing", tmp.path() + root + "dangling");
    makeLink(tmp.path() + "outside", tmp.path() + root + "outside");
    makeLink(tmp.path() + root, tmp.path() + root + "sub/loop");
}

// The files the rules take from the fixture tree, with an empty filter.
const std::set<std::string> kFixtureFiles = {"a.xml",       "b.bin",          "UPPER.XML",        "empty.txt",
                                             "link.txt",    "dangling",       "pack.git/inner.txt", "sub/c.xml",
                                             "sub/deeper/d.bin", "sub/deeper/e.xml"};

// Shared by all tests because the clock hook is a plain function pointer and cannot carry state.
// SetUp puts it back to the same start time for each test.
int64_t fakeNow = 0;
int64_t fakeClock() { return fakeNow; }

// The refresh days as the cache files draw them: one step of the game's
// generator (x * 1366 + 150889 mod 714025) seeded with path length + time.
int expectedRefreshDays(const std::string &cacheFile, int64_t now) {
    // For a path of 25 characters at time 1700000000 the seed is 620525, the next value 240364,
    // and 240364 % 15 gives 4 days. A remainder of 0 becomes 3, so the result lies between 1 and
    // 14.
    const int64_t seed = (static_cast<int64_t>(cacheFile.size()) + now) % 714025;
    const int64_t next = (seed * 1366 + 150889) % 714025;
    return next % 15 == 0 ? 3 : static_cast<int>(next % 15);
}

// Builds the whole text of a cache file: refresh time, sum and time of writing, each right-aligned
// in 20 columns, then the version line, the build line and both keys joined with no newline after
// them. "v1.0" and "build-7" must stay the texts that SetUp sets. With a draw of 4 days at
// 1700000000 the first number is 1700345600.
std::string expectedCacheFile(const CrcCacheKeys &keys, uint32_t sum, int64_t now, const std::string &cacheFile) {
    char firstLine[128];
    std::snprintf(firstLine, sizeof firstLine, "%20ld,%20u,%20ld",
                  static_cast<long>(now + expectedRefreshDays(cacheFile, now) * 86400L), sum, static_cast<long>(now));
    return std::string(firstLine) + "\nv1.0\nbuild-7\n" + keys.first + keys.second;
}

// What a restart does to the in-memory sums: they are gone, the files stay.
void forgetInMemory(const CrcCacheKeys &keys) {
    // The map is shared by all queries with the same first key, so its mutex is held while the
    // entry is erased. The second key picks the query within the map.
    Shared::Platform::MutexLocker lock(CacheManager::getMutexForItem<FolderSumMap>(keys.first));
    CacheManager::getCachedItem<FolderSumMap>(keys.first).erase(keys.second);
}

// Gives each test a cache folder inside its own temporary folder and puts the process-wide cache
// settings back afterwards.
class FolderChecksumTest : public ::testing::Test {
protected:
    void SetUp() override {
        cacheFolder = tmp.path() + "cache/";
        mkdir(cacheFolder.c_str(), 0755);
        setCrcCacheFolder(cacheFolder);
        setCrcCacheVersionText("v1.0");
        setCrcCacheBuildText("build-7");
        fakeNow = 1700000000;
        // The replaced clock is kept so that TearDown can restore it; otherwise later tests in
        // this process would go on reading fakeNow.
        previousClock = replaceCrcCacheClock(&fakeClock);
        // CRCs of single files are remembered for the whole process, so they are dropped here to
        // make each test read its files anew.
        resetFolderCrcCaches();
    }
    void TearDown() override {
        replaceCrcCacheClock(previousClock);
        setCrcCacheFolder("");
        setCrcCacheVersionText("");
        setCrcCacheBuildText("");
    }

    // The result ends in a slash, so a pattern such as "*" can be appended directly.
    std::string root(const std::string &name) const { return tmp.path() + name + "/"; }

    ZorvanTest::TempDir tmp;
    std::string cacheFolder;
    CrcCacheClock previousClock = nullptr;
};

// ---- Sums and lists ----

TEST_F(FolderChecksumTest, SumsAndFileListsMatchTheReferenceScript) {
    // Runs three filters over one tree, with a single start of the script, and compares the sum,
    // the sum for the "*." pattern and the file list.
    writeFixtureTree(tmp, "tree");
    const std::string tree = root("tree");
    struct Case {
        const char *filter;
        size_t files;
    };
    // An empty filter takes all ten fixture files, ".xml" takes a.xml, sub/c.xml and
    // sub/deeper/e.xml, and ".bin" takes b.bin and sub/deeper/d.bin.
    const Case cases[] = {{"", kFixtureFiles.size()}, {".xml", 3}, {".bin", 2}};
    std::vector<Query> queries;
    for (const Case &c : cases) {
        queries.push_back(Query{c.filter, {tree + "*"}});
    }
    const std::vector<Reference> references = referenceSums(queries);
    for (size_t i = 0; i < queries.size(); ++i) {
        const Case &c = cases[i];
        const Reference &reference = references[i];
        // Checks the script too: if both sides missed the same files their sums would still agree,
        // but the count would not.
        ASSERT_EQ(c.files, reference.files.size()) << c.filter;
        EXPECT_EQ(reference.total, getFolderTreeContentsCheckSumRecursively(tree + "*", c.filter, nullptr))
            << c.filter;
        // "*." lists as "*" does; a separate query, so computed anew.
        EXPECT_EQ(reference.total, getFolderTreeContentsCheckSumRecursively(tree + "*.", c.filter, nullptr))
            << c.filter;
        // Compares the order as well as the contents, so the script and the library must walk the
        // folders alike.
        EXPECT_EQ(reference.files, getFolderTreeContentsCheckSumListRecursively(tree + "*", c.filter)) << c.filter;
    }
    // The first query has the empty filter, so its list must be exactly the set of names that the
    // selection rules allow.
    const std::vector<std::string> taken = relativeNames(references[0].files, tree);
    EXPECT_EQ(kFixtureFiles, std::set<std::string>(taken.begin(), taken.end()));
}

TEST_F(FolderChecksumTest, RootsFormSumsEveryCopyAndSkipsMissingRoots) {
    writeFixtureTree(tmp, "data/techs/t1");
    // The same relative name as in the data root, with other contents. It is summed in addition to
    // that file, not instead of it.
    tmp.write("user/techs/t1/a.xml", "<root><unit name=\"big tank\"/></root>");
    tmp.write("user/techs/t1/extra/z.txt", "only in the user's copy");
    const std::vector<std::string> roots = {tmp.path() + "data/techs", tmp.path() + "user/techs",
                                            tmp.path() + "nowhere/techs"};
    const Reference reference = referenceSums("", {roots[0] + "/t1/*", roots[1] + "/t1/*", roots[2] + "/t1/*"});
    // Ten files from the data root and two from the user root; the third root does not exist and
    // adds none.
    ASSERT_EQ(kFixtureFiles.size() + 2, reference.files.size());

    EXPECT_EQ(reference.total, getFolderTreeContentsCheckSumRecursively(roots, "/t1/*", "", nullptr));
    EXPECT_EQ(reference.files, getFolderTreeContentsCheckSumListRecursively(roots, "/t1/*", ""));
    // The roots query is one sum over the single-root sums.
    const uint32_t parts = getFolderTreeContentsCheckSumRecursively(roots[0] + "/t1/*", "", nullptr) +
                           getFolderTreeContentsCheckSumRecursively(roots[1] + "/t1/*", "", nullptr);
    // Both sides are uint32_t, so the addition wraps at 2^32 and the equality holds however large
    // the single sums are.
    EXPECT_EQ(reference.total, parts);
}

// Where the folders are made decides the order they list their entries in on
// tmpfs (last made first); on other file systems the order may be fixed.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array. Where /dev/shm cannot be used it returns null, and the ordinary
        // temporary folder serves instead.
        char pattern[] = "/dev/shm/zorvan_order_XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path_ = std::string(pattern) + "/";
        } else {
            path_ = fallback.path();
        }
    }
    ~ScratchFolder() {
        // The overload with an error code is used because an exception leaving a destructor would
        // end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string &path() const { return path_; }

private:
    ZorvanTest::TempDir fallback;
    std::string path_;
};

TEST_F(FolderChecksumTest, TheOrderOfListingNeverChangesTheSum) {
    ScratchFolder scratch;
    const std::vector<std::string> files = {"f1.xml", "f2.txt", "f3.bin", "f4.xml", "sub/g1.txt", "sub/g2.xml",
                                            "deep/er/h.txt"};
    // Creates the same files in either order: with seven files, reversed starts at index 6,
    // deep/er/h.txt. The contents name the file but not the tree, so equal names hold equal bytes
    // in every tree.
    auto writeTree = [&](const std::string &tree, bool reversed) {
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string &name = files[reversed ? files.size() - 1 - i : i];
            const std::string path = scratch.path() + tree + "/" + name;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            FILE *file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(nullptr, file);
            std::fprintf(file, "<x>\n  content of %s\n</x>\n", name.c_str());
            std::fclose(file);
        }
    };
    writeTree("forward", false);
    writeTree("backward", true);
    // The same names in other folders: a file's folder is not part of its sum.
    writeTree("moved", false);
    // Renaming leaves the bytes alone, so f1.xml still says "content of f1.xml" in its new folder.
    // Only the folder part of two paths changes, while the file names stay.
    std::filesystem::rename(scratch.path() + "moved/f1.xml", scratch.path() + "moved/deep/f1.xml");
    std::filesystem::rename(scratch.path() + "moved/sub/g2.xml", scratch.path() + "moved/g2.xml");

    const std::string forward = scratch.path() + "forward/";
    const std::string backward = scratch.path() + "backward/";
    const std::string moved = scratch.path() + "moved/";
    const FileChecksumList forwardList = getFolderTreeContentsCheckSumListRecursively(forward + "*", "");
    const FileChecksumList backwardList = getFolderTreeContentsCheckSumListRecursively(backward + "*", "");
    const FileChecksumList movedList = getFolderTreeContentsCheckSumListRecursively(moved + "*", "");
    ASSERT_EQ(files.size(), forwardList.size());
    EXPECT_NE(relativeNames(forwardList, forward), relativeNames(movedList, moved));
    // Shows that the two trees really are listed in different orders, without which the equal sums
    // below would prove little. It can be demanded only on tmpfs.
    if (scratch.path().compare(0, 9, "/dev/shm/") == 0) {
        EXPECT_NE(relativeNames(forwardList, forward), relativeNames(backwardList, backward));
    }

    const uint32_t sum = getFolderTreeContentsCheckSumRecursively(forward + "*", "", nullptr);
    EXPECT_EQ(referenceSums("", {forward + "*"}).total, sum);
    EXPECT_EQ(sum, getFolderTreeContentsCheckSumRecursively(backward + "*", "", nullptr));
    EXPECT_EQ(sum, getFolderTreeContentsCheckSumRecursively(moved + "*", "", nullptr));
    // Swapping the roots changes the cache key, because the key joins the roots in the order
    // given, so the second call is not answered with the first one's sum.
    EXPECT_EQ(getFolderTreeContentsCheckSumRecursively({forward, backward}, "*", "", nullptr),
              getFolderTreeContentsCheckSumRecursively({backward, forward}, "*", "", nullptr));
}

TEST_F(FolderChecksumTest, EmptyTreeSumsToZeroAndStillWritesItsCacheFile) {
    const std::string empty = root("empty");
    mkdir(empty.c_str(), 0755);
    // Zero is an ordinary result here and is cached like any other; it does not stand for a
    // missing sum.
    EXPECT_EQ(0u, getFolderTreeContentsCheckSumRecursively(empty + "*", "", nullptr));
    EXPECT_TRUE(getFolderTreeContentsCheckSumListRecursively(empty + "*", "").empty());
    const CrcCacheKeys keys = folderSumCacheKeys(empty + "*", "");
    const std::string cacheFile = getFormattedCRCCacheFileName(keys);
    EXPECT_EQ(expectedCacheFile(keys, 0, fakeNow, cacheFile), readFileBytes(cacheFile));
}

// ---- Cache files ----

TEST_F(FolderChecksumTest, CacheFilesAreNamedAfterTheCrcOfTheirQuery) {
    const std::string path = root("t") + "*";
    const std::vector<std::string> roots = {root("a"), root("b")};
    const CrcCacheKeys forms[] = {folderSumCacheKeys(path, ".xml"), folderSumCacheKeys(roots, "t/*", ".xml"),
                                  folderSumListCacheKeys(path, ".xml"), folderSumListCacheKeys(roots, "t/*", ".xml")};
    // The second key is the path, an underscore and the filter. The roots form repeats root,
    // pattern and filter for each root, with an underscore after every filter.
    EXPECT_EQ(CrcCacheKeys("CRC_Cache_FileTree2", path + "_.xml"), forms[0]);
    EXPECT_EQ(CrcCacheKeys("CRC_Cache_FileTree1", root("a") + "t/*_.xml_" + root("b") + "t/*_.xml_"), forms[1]);
    EXPECT_EQ("CRC_Cache_FileTreeList2", forms[2].first);
    EXPECT_EQ("CRC_Cache_FileTreeList1", forms[3].first);
    std::set<std::string> names;
    for (const CrcCacheKeys &keys : forms) {
        const std::string name = getFormattedCRCCacheFileName(keys);
        // The number in the name is the decimal CRC of the two keys joined without a separator.
        // Changing the key text therefore changes the file name, and files already written are no
        // longer found.
        EXPECT_EQ(cacheFolder + "CRC_CACHE_" + std::to_string(zlibCrc(keys.first + keys.second)), name);
        names.insert(name);
    }
    // The first keys differ between the four forms, so a sum and a list for the same path do not
    // share a cache file.
    EXPECT_EQ(4u, names.size());
}

TEST_F(FolderChecksumTest, AQueryWritesItsCacheFileWithADrawnRefreshTime) {
    writeFixtureTree(tmp, "tree");
    const std::string path = root("tree") + "*";
    const uint32_t sum = getFolderTreeContentsCheckSumRecursively(path, "", nullptr);
    EXPECT_EQ(referenceSums("", {path}).total, sum);
    const CrcCacheKeys keys = folderSumCacheKeys(path, "");
    const std::string cacheFile = getFormattedCRCCacheFileName(keys);
    EXPECT_EQ(expectedCacheFile(keys, sum, fakeNow, cacheFile), readFileBytes(cacheFile));

    // Every day count from 1 to 14 comes up, and never 0 or 15.
    std::set<int> days;
    // The time is part of the seed, so stepping the clock by one second gives a new draw. The path
    // stays the same throughout.
    for (int64_t now = fakeNow; now < fakeNow + 3000; ++now) {
        const int drawn = crcCacheRefreshDays(cacheFile, now);
        EXPECT_EQ(expectedRefreshDays(cacheFile, now), drawn);
        days.insert(drawn);
    }
    // Fourteen different values with lowest 1 and highest 14 leave no gap in between.
    EXPECT_EQ(14u, days.size());
    EXPECT_EQ(1, *days.begin());
    EXPECT_EQ(14, *days.rbegin());
}

TEST_F(FolderChecksumTest, WritingCacheFilesLeavesTheLibraryGeneratorAlone) {
    // Seeding with the same number twice must give the same first value. If saving drew from
    // rand() in between, the last line would see the second value of the sequence.
    std::srand(42);
    const int first = std::rand();
    std::srand(42);
    saveCrcCacheFile(cacheFolder + "CRC_CACHE_1", 1, "d");
    EXPECT_EQ(first, std::rand());
}

TEST_F(FolderChecksumTest, ACacheFileServesUntilItsRefreshTime) {
    writeFixtureTree(tmp, "tree");
    const std::string path = root("tree") + "*";
    const uint32_t realSum = referenceSums("", {path}).total;
    const CrcCacheKeys keys = folderSumCacheKeys(path, "");
    const std::string cacheFile = getFormattedCRCCacheFileName(keys);
    // A file left by an earlier run answers without the tree being read.
    saveCrcCacheFile(cacheFile, 12345, keys.first + keys.second);
    // The file was stamped with the current fakeNow, so the expected refresh time has to be worked
    // out before the test moves the clock.
    const int64_t refreshTime = fakeNow + expectedRefreshDays(cacheFile, fakeNow) * 86400L;
    EXPECT_EQ(12345u, getFolderTreeContentsCheckSumRecursively(path, "", nullptr));

    // The query above also put the sum in memory. Without this step the next query would be
    // answered from there and would not test the file.
    forgetInMemory(keys);
    // One second before the refresh time the file still counts. At the refresh time itself it no
    // longer does, so the limit is exclusive.
    fakeNow = refreshTime - 1;
    EXPECT_EQ(12345u, getFolderTreeContentsCheckSumRecursively(path, "", nullptr));

    // Held in memory, the sum outlives the file's refresh time in this run...
    fakeNow = refreshTime;
    EXPECT_EQ(12345u, getFolderTreeContentsCheckSumRecursively(path, "", nullptr));
    // ...the next run computes it and writes a new refresh time.
    forgetInMemory(keys);
    EXPECT_EQ(realSum, getFolderTreeContentsCheckSumRecursively(path, "", nullptr));
    EXPECT_EQ(expectedCacheFile(keys, realSum, fakeNow, cacheFile), readFileBytes(cacheFile));
}

TEST_F(FolderChecksumTest, ForceNoCacheRecomputesAndRewritesAValidFile) {
    writeFixtureTree(tmp, "tree");
    const std::string path = root("tree") + "*";
    const CrcCacheKeys keys = folderSumCacheKeys(path, ".xml");
    const std::string cacheFile = getFormattedCRCCacheFileName(keys);
    saveCrcCacheFile(cacheFile, 12345, keys.first + keys.second);
    // Moving the clock gives the rewritten file another time of writing and another refresh time,
    // so a file left as it was could not pass the comparison below.
    fakeNow += 60;
    const uint32_t realSum = referenceSums(".xml", {path}).total;
    EXPECT_EQ(realSum, getFolderTreeContentsCheckSumRecursively(path, ".xml", nullptr, true));
    EXPECT_EQ(expectedCacheFile(keys, realSum, fakeNow, cacheFile), readFileBytes(cacheFile));
    // The forced sum also replaced the one in memory.
    EXPECT_EQ(realSum, getFolderTreeContentsCheckSumRecursively(path, ".xml", nullptr));
}

TEST_F(FolderChecksumTest, LastGeneratedTellsTheTimeOfAValidCacheFileOnly) {
    writeFixtureTree(tmp, "tree");
    const std::vector<std::string> roots = {root("tree")};
    // No cache file has been written yet, which is reported as 0.
    EXPECT_EQ(0, getFolderTreeContentsCheckSumRecursivelyLastGenerated(roots, "*", ""));
    const int64_t generated = fakeNow;
    getFolderTreeContentsCheckSumRecursively(roots, "*", "", nullptr);
    fakeNow += 3600;
    EXPECT_EQ(generated, getFolderTreeContentsCheckSumRecursivelyLastGenerated(roots, "*", ""));
    // At most 14 days are drawn, so after 15 days the file has expired whatever the draw was.
    fakeNow = generated + 15 * 86400L;
    EXPECT_EQ(0, getFolderTreeContentsCheckSumRecursivelyLastGenerated(roots, "*", ""));
}

TEST_F(FolderChecksumTest, CacheFileValidity) {
    const int64_t now = 1700000000;
    const int64_t before2012 = 1300000000;  // 2011-03-13
    // One cache file and the clock it is read under, with the expected verdict and the expected
    // time of writing.
    struct Case {
        const char *label;
        int64_t clock;
        std::string content;
        bool valid;
        int64_t generated;
    };
    // The same three columns of 20 characters as in a real cache file, with the newline that ends
    // the first line.
    auto line1 = [](int64_t refresh, unsigned sum, int64_t generated) {
        char text[128];
        std::snprintf(text, sizeof text, "%20ld,%20u,%20ld\n", static_cast<long>(refresh), sum,
                      static_cast<long>(generated));
        return std::string(text);
    };
    // The version and build lines must be there and hold text, but need not match the current
    // ones: a file from another build is accepted. The time of writing is reported even for a
    // rejected file, as long as the first line can be read. For the 2012 limit, 1341000000 falls
    // on 29 June and 1342000000 on 11 July.
    const Case cases[] = {
        {"refresh ahead", now, line1(now + 1, 77, now - 5) + "v1.0\nbuild-7\nCRC_Cache_FileTree2x", true, now - 5},
        {"another build's file", now, line1(now + 86400, 77, now) + "v0.9\nold-build\nd", true, now},
        {"refresh reached", now, line1(now, 77, now - 5) + "v1.0\nbuild-7\nd", false, now - 5},
        {"refresh zero", before2012, line1(0, 77, 9) + "v1.0\nbuild-7\nd", false, 9},
        // The clock stands before the refresh time, but the file predates 2012-07-06.
        {"refresh before 2012-07-06", before2012, line1(1341000000, 77, 1) + "v1.0\nbuild-7\nd", false, 1},
        {"refresh after 2012-07-06", before2012, line1(1342000000, 77, 1) + "v1.0\nbuild-7\nd", true, 1},
        {"empty version lines", now, line1(now + 100, 77, 3) + "\n\nd", false, 3},
        {"no version lines", now, line1(now + 100, 77, 3), false, 3},
        {"not a cache file", now, "hello world\n", false, 0},
        {"empty file", now, "", false, 0},
    };
    for (const Case &c : cases) {
        const std::string file = tmp.write("validity", c.content);
        fakeNow = c.clock;
        // 5 is a marker: a rejected file must leave the caller's value as it was, and an accepted
        // one replaces it with 77.
        uint32_t value = 5;
        const std::pair<bool, int64_t> result = hasCachedFileCRCValue(file, value);
        EXPECT_EQ(c.valid, result.first) << c.label;
        EXPECT_EQ(c.generated, result.second) << c.label;
        EXPECT_EQ(c.valid ? 77u : 5u, value) << c.label;
    }
    uint32_t value = 5;
    EXPECT_EQ(std::make_pair(false, int64_t(0)), hasCachedFileCRCValue(tmp.file("missing"), value));
}

// ---- Clearing ----

TEST_F(FolderChecksumTest, ClearingDropsMemoryAndFileButNotTheFileSums) {
    writeFixtureTree(tmp, "tree");
    const std::vector<std::string> roots = {root("tree")};
    const std::string path = root("tree") + "*";
    // The root and "*" together name the same files as path, yet the two forms have separate keys
    // and so separate cache files, both checked below.
    const uint32_t before = getFolderTreeContentsCheckSumRecursively(roots, "*", "", nullptr);
    getFolderTreeContentsCheckSumRecursively(path, "", nullptr);
    const FileChecksumList listBefore = getFolderTreeContentsCheckSumListRecursively(path, "");
    const std::string rootsFile = getFormattedCRCCacheFileName(folderSumCacheKeys(roots, "*", ""));
    const std::string pathFile = getFormattedCRCCacheFileName(folderSumCacheKeys(path, ""));
    ASSERT_TRUE(std::filesystem::exists(rootsFile));
    ASSERT_TRUE(std::filesystem::exists(pathFile));

    tmp.write("tree/sub/c.xml", "<c>replaced by a download</c>");
    // The file has changed on disk, but the remembered sum and list still answer; nothing notices
    // a change until the query is cleared.
    EXPECT_EQ(before, getFolderTreeContentsCheckSumRecursively(roots, "*", "", nullptr));
    EXPECT_EQ(listBefore, getFolderTreeContentsCheckSumListRecursively(path, ""));

    // The roots form clears each root's own query too.
    clearFolderTreeContentsCheckSum(roots, "*", "");
    clearFolderTreeContentsCheckSumList(path, "");
    // Only the roots sum and the list of path were cleared by name. The cache file of the plain
    // path sum is gone as well because the roots form reaches it.
    EXPECT_FALSE(std::filesystem::exists(rootsFile));
    EXPECT_FALSE(std::filesystem::exists(pathFile));
    // The changed file's own sum is still remembered...
    EXPECT_EQ(before, getFolderTreeContentsCheckSumRecursively(roots, "*", "", nullptr));
    // ...until the file sums are reset as well.
    clearFolderTreeContentsCheckSum(roots, "*", "");
    // Both steps are needed: the query above stored its sum again, and the CRC of c.xml from
    // before the change would otherwise go into the new sum.
    resetFolderCrcCaches();
    const Reference now = referenceSums("", {path});
    EXPECT_NE(before, now.total);
    EXPECT_EQ(now.total, getFolderTreeContentsCheckSumRecursively(roots, "*", "", nullptr));
    EXPECT_EQ(now.total, getFolderTreeContentsCheckSumRecursively(path, "", nullptr));
    EXPECT_EQ(now.files, getFolderTreeContentsCheckSumListRecursively(path, ""));
}

// ---- Threads ----

TEST_F(FolderChecksumTest, ConcurrentQueriesOnSharedMapsAgree) {
    // Tree t holds t + 1 files, each in a subfolder of its own, so the length of a list alone
    // tells which tree it came from.
    const int treeCount = 6;
    std::vector<std::string> paths;
    std::vector<uint32_t> expected;
    for (int t = 0; t < treeCount; ++t) {
        const std::string name = "tree" + std::to_string(t);
        for (int f = 0; f <= t; ++f) {
            tmp.write(name + "/sub" + std::to_string(f) + "/f" + std::to_string(f) + ".xml",
                      "<f n=\"" + std::to_string(t * 10 + f) + "\"/>");
        }
        paths.push_back(root(name) + "*");
    }
    std::vector<Query> queries;
    for (const std::string &path : paths) {
        queries.push_back(Query{"", {path}});
    }
    // The expected totals are fixed before a thread starts, and the trees do not change
    // afterwards, so each answer has one right value.
    for (const Reference &reference : referenceSums(queries)) {
        expected.push_back(reference.total);
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int worker = 0; worker < 8; ++worker) {
        // worker is captured by value because the loop changes it while the threads run. The rest
        // is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, worker] {
            for (int round = 0; round < 25; ++round) {
                // Eight workers on six trees are bound to meet: in round 0, workers 1 and 7 both
                // ask for tree 1.
                const size_t t = static_cast<size_t>(worker + round) % paths.size();
                const bool force = (round % 3) == 0;
                if (getFolderTreeContentsCheckSumRecursively(paths[t], "", nullptr, force) != expected[t]) {
                    ++mismatches;
                }
                if (getFolderTreeContentsCheckSumListRecursively(paths[t], "").size() != t + 1) {
                    ++mismatches;
                }
                // Clearing in rounds 4, 9, 14, 19 and 24 makes other threads lose entries while
                // they query, so cached, forced and cleared paths overlap.
                if (round % 5 == 4) {
                    clearFolderTreeContentsCheckSum(paths[t], "");
                    clearFolderTreeContentsCheckSumList(paths[t], "");
                }
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(0, mismatches.load());
}

}  // namespace

namespace {

// Name of the environment variable through which the parent test tells the child process which
// role to play.
const char *const unsetFolderRole = "ZORVAN_CRC_CACHE_UNSET_FOLDER";

}  // namespace

// Run only in a process of its own, started by the test below in a folder
// of that test's: writes a cache file without a cache folder set, as a tool
// or a test that never sets one does, and says where it went.
TEST(CrcCacheFolder, WritesACacheFileWithoutAFolderSet) {
    // In an ordinary run the variable is not set and the test is skipped; only the process started
    // by the test below gets past this line.
    if (!ZorvanTest::inTestRole(unsetFolderRole, "write")) GTEST_SKIP() << "runs only inside the unset-folder test";
    setCrcCacheFolder("");
    setCrcCacheVersionText("v1.0");
    setCrcCacheBuildText("build-7");
    const std::string cacheFile = getFormattedCRCCacheFileName(CrcCacheKeys("lookup", "key"));
    saveCrcCacheFile(cacheFile, 7, "d");
    // The parent test parses this line: the word "wrote", the path, and last whether the file
    // exists while this process is still running.
    std::printf("wrote %s %s\n", cacheFile.c_str(), std::filesystem::exists(cacheFile) ? "there" : "missing");
}

// A process whose cache folder is never set keeps its cache files in a
// folder of its own, never in the folder it was started in (a checkout,
// when a developer runs a test from there), and that folder goes with it.
TEST(CrcCacheFolder, AnUnsetFolderIsNeverTheWorkingFolderAndGoesWithTheProcess) {
    ZorvanTest::TempDir work;
    // "env -C" changes to the empty work folder before starting the program, so a cache file with
    // a relative name would land there. The gtest filter keeps the child to the one writing test.
    ZorvanTest::ChildProcess writer({"env", "-C", work.path(), std::string(unsetFolderRole) + "=write",
                                     ZorvanTest::ownProgramPath(),
                                     "--gtest_filter=CrcCacheFolder.WritesACacheFileWithoutAFolderSet"},
                                    true);
    std::string wrote;
    ASSERT_TRUE(writer.waitForLine("wrote ", wrote, 60000)) << writer.transcript();
    // The exit must come before the checks below, because the child's cache folder is expected to
    // vanish only when its process ends.
    ASSERT_TRUE(writer.waitForExit(60000));
    // The last space divides the path from the final word, so a path that itself contains spaces
    // is still cut correctly.
    const std::string cacheFile = wrote.substr(0, wrote.rfind(' '));
    EXPECT_EQ("there", wrote.substr(wrote.rfind(' ') + 1));
    // The path must be absolute and must not start with the work folder, which together rule out a
    // file placed relative to where the child was started.
    EXPECT_EQ('/', cacheFile[0]) << cacheFile;
    EXPECT_NE(0u, cacheFile.find(work.path())) << cacheFile;
    EXPECT_TRUE(std::filesystem::is_empty(work.path())) << "the working folder holds nothing";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(cacheFile).parent_path()))
        << "the process's own cache folder stays after it";
}

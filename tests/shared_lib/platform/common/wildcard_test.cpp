/*
 * Expands patterns against real files and compares status, flags and entries. The fixture builds a
 * small tree for each test, and expand() makes the call, copies the result into plain values and
 * frees it, so tests hold no pointers into the result. Entries are sorted before comparing
 * wherever several may come back in folder order; the last test checks that order itself.
 */
#include "platform/common/wildcard.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "temp_dir.h"

using namespace Shared::PlatformCommon;

namespace {

// hasBlock is kept apart from entries because an empty list and no list at all are different
// results.
struct Expansion {
    int status = -1;
    int flags = 0;
    bool hasBlock = false;
    std::vector<std::string> entries;
};

Expansion expand(const std::string &pattern, int options = 0) {
    WildcardResult result{};
    Expansion expansion;
    expansion.status = expandWildcards(pattern.c_str(), options, nullptr, &result);
    expansion.flags = result.resultFlags;
    expansion.hasBlock = result.pathList != nullptr;
    if (result.pathList != nullptr) {
        EXPECT_EQ(result.pathCount, result.matchCount);
        // A null pointer follows the last entry, so the list can be walked without its count.
        EXPECT_EQ(nullptr, result.pathList[result.pathCount]);
        expansion.entries.assign(result.pathList, result.pathList + result.pathCount);
    }
    // Runs without a block too, and must leave a null list and a zero count either way. The
    // strings were copied above, so the entries outlive this.
    freeWildcardResult(&result);
    EXPECT_EQ(nullptr, result.pathList);
    EXPECT_EQ(0, result.pathCount);
    return expansion;
}

std::vector<std::string> sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

class WildcardTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tmp.path() + "dir/";
        tmp.write("dir/a.xml", "a");
        tmp.write("dir/b.txt", "b");
        tmp.write("dir/.hidden", "h");
        tmp.write("dir/.git/config", "c");
        tmp.write("dir/sub/inner.txt", "i");
        // This pair tells literal brackets from a character class: as a class, map[1]* would find
        // map1.qvm and miss map[1].qvm.
        tmp.write("dir/map[1].qvm", "m");
        tmp.write("dir/map1.qvm", "m");
        mkdir((tmp.path() + "empty").c_str(), 0755);
    }

    ZorvanTest::TempDir tmp;
    std::string dir;
};

TEST_F(WildcardTest, StarSkipsDotNamesAndDotStarListsThem) {
    const Expansion all = expand(dir + "*");
    EXPECT_EQ(kWildcardFound, all.status);
    EXPECT_EQ(kWildcardPatternHadWildcard, all.flags);
    EXPECT_EQ(sorted({dir + "a.xml", dir + "b.txt", dir + "sub", dir + "map[1].qvm", dir + "map1.qvm"}),
              sorted(all.entries));

    const Expansion dotted = expand(dir + ".*");
    EXPECT_EQ(kWildcardFound, dotted.status);
    // Unlike the star, a pattern that starts with a dot also returns "." and "..".
    EXPECT_EQ(sorted({dir + ".", dir + "..", dir + ".git", dir + ".hidden"}), sorted(dotted.entries));
}

TEST_F(WildcardTest, FoldersOnlyListsSubfoldersWithoutFiles) {
    const Expansion folders = expand(dir + "*", kWildcardFoldersOnly);
    EXPECT_EQ(kWildcardFound, folders.status);
    EXPECT_EQ(std::vector<std::string>{dir + "sub"}, folders.entries);

    // A pattern naming a file finds it, but not as a folder.
    EXPECT_EQ(kWildcardNoMatch, expand(dir + "b.txt", kWildcardFoldersOnly).status);
    EXPECT_EQ(std::vector<std::string>{dir + "sub"}, expand(dir + "sub", kWildcardFoldersOnly).entries);
}

TEST_F(WildcardTest, OnlyStarAndQuestionMarkAreWildcards) {
    struct Case {
        const char *name;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"*.xml", {"a.xml"}},
        {"?.txt", {"b.txt"}},
        {"??.txt", {}},
        {"map[1]*", {"map[1].qvm"}},
        {"map?.qvm", {"map1.qvm"}},
        {"*[1].qvm", {"map[1].qvm"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> expected;
        for (const std::string &name : c.expected) {
            expected.push_back(dir + name);
        }
        const Expansion found = expand(dir + c.name);
        EXPECT_EQ(kWildcardFound, found.status) << c.name;
        EXPECT_EQ(sorted(expected), sorted(found.entries)) << c.name;
    }
}

TEST_F(WildcardTest, PatternWithoutWildcardFindsOneEntryOrNothing) {
    const Expansion file = expand(dir + "map[1].qvm");
    EXPECT_EQ(kWildcardFound, file.status);
    // The brackets do not set the wildcard flag.
    EXPECT_EQ(0, file.flags);
    EXPECT_EQ(std::vector<std::string>{dir + "map[1].qvm"}, file.entries);

    const Expansion missing = expand(dir + "absent.xml");
    EXPECT_EQ(kWildcardNoMatch, missing.status);
    EXPECT_FALSE(missing.hasBlock);
}

// An empty list alone does not tell why: a missing folder and a folder without a fitting name both
// report found, while an empty folder reports no match yet still returns a block.
TEST_F(WildcardTest, EmptyResultsTellMissingFromSkipped) {
    const Expansion missingFolder = expand(tmp.path() + "missing/*.xml");
    EXPECT_EQ(kWildcardFound, missingFolder.status);
    EXPECT_TRUE(missingFolder.entries.empty());

    const Expansion noXml = expand(dir + "sub/*.xml");
    EXPECT_EQ(kWildcardFound, noXml.status);
    EXPECT_TRUE(noXml.entries.empty());

    // Only "." and ".." match, and both are left out.
    const Expansion empty = expand(tmp.path() + "empty/*");
    EXPECT_EQ(kWildcardNoMatch, empty.status);
    EXPECT_TRUE(empty.hasBlock);
    EXPECT_TRUE(empty.entries.empty());

    EXPECT_EQ(kWildcardNoMatch, expand("zorvan_no_such_entry_*").status);
}

TEST_F(WildcardTest, EntriesKeepTheFolderPartAsWritten) {
    tmp.write("data/maps/one.qvm", "1");
    // The backslash separates folders in the search but comes back unchanged in the entry, as does
    // the doubled slash below.
    const std::string pattern = tmp.path() + "data\\maps/*";
    const Expansion found = expand(pattern);
    EXPECT_EQ(std::vector<std::string>{tmp.path() + "data\\maps/one.qvm"}, found.entries);

    const Expansion doubled = expand(tmp.path() + "data//maps/*");
    EXPECT_EQ(std::vector<std::string>{tmp.path() + "data//maps/one.qvm"}, doubled.entries);
}

TEST_F(WildcardTest, EntriesComeInTheOrderTheFolderIsRead) {
    for (int i = 0; i < 40; ++i) {
        // 97 is prime and i stays below it, so the 40 names are distinct but created out of order:
        // f0, f62, f27 and so on.
        tmp.write("many/f" + std::to_string(i * 7919 % 97), "x");
    }
    std::vector<std::string> readOrder;
    DIR *folder = opendir((tmp.path() + "many").c_str());
    ASSERT_NE(nullptr, folder);
    while (const dirent *entry = readdir(folder)) {
        // Leaves out the names the star skips, so both lists cover the same entries.
        if (entry->d_name[0] != '.') {
            readOrder.push_back(tmp.path() + "many/" + entry->d_name);
        }
    }
    closedir(folder);
    EXPECT_EQ(readOrder, expand(tmp.path() + "many/*").entries);
}

}  // namespace

/*
 * Exercises the listing and removal of folders on small trees made in a temporary folder. Flat
 * listings are compared with what readdir returns, while lists merged from several folders must
 * come out sorted. The tree tests share a fixture with hidden entries, links out of the tree and a
 * link back to its root, to show that walking and removing stop at links. Where the order depends
 * on the file system, both sides are sorted before they are compared.
 */
#include "platform/common/folder_listing.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::PlatformCommon;
using Shared::Platform::talvor_runtime_error;

namespace {

typedef std::vector<std::string> Texts;

// The names of a folder in the order the system lists them, dot names left
// out, as the listing under test must keep them.
Texts readdirOrder(const std::string &folder) {
    Texts names;
    // If the folder cannot be opened, the failure is recorded, the loop is skipped and an empty
    // list is returned. The stream is closed when readdir reports the end.
    DIR *dir = opendir(folder.c_str());
    EXPECT_NE(nullptr, dir) << folder;
    while (dir != nullptr) {
        const dirent *entry = readdir(dir);
        if (entry == nullptr) {
            closedir(dir);
            break;
        }
        // Testing the first character drops "." and ".." along with the hidden names.
        if (entry->d_name[0] != '.') {
            names.emplace_back(entry->d_name);
        }
    }
    return names;
}

// lstat: whether the entry itself (a link too) exists.
bool entryExists(const std::string &path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

void makeLink(const std::string &target, const std::string &link) {
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str())) << link;
}

// Takes its argument by value, so the caller's list keeps its own order.
Texts sorted(Texts texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

class FolderListingTest : public ::testing::Test {
protected:
    std::string dir(const std::string &name) const { return tmp.path() + name + "/"; }
    void makeFolder(const std::string &name) const { mkdir((tmp.path() + name).c_str(), 0755); }

    ZorvanTest::TempDir tmp;
};

TEST_F(FolderListingTest, FindAllGivesBareNamesInListingOrder) {
    tmp.write("d/a.xml", "a");
    tmp.write("d/b.tar.xml", "b");
    tmp.write("d/.git/config", "c");
    tmp.write("d/sub/c.xml", "c");
    const Texts order = readdirOrder(dir("d"));
    // a.xml, b.tar.xml and the folder sub; .git is hidden and does not count.
    ASSERT_EQ(3u, order.size());

    // The old entry shows that findAll replaces the contents of the list instead of adding to
    // them.
    Texts results = {"left over"};
    findAll(dir("d") + "*", results);
    EXPECT_EQ(order, results);
    findAll(dir("d") + "*.", results);
    EXPECT_EQ(order, results);
    // The last argument cuts the extension, and only the last one: b.tar.xml becomes b.tar. A name
    // without a dot, like sub, stays as it is.
    findAll(dir("d") + "*", results, true);
    EXPECT_EQ(sorted({"a", "b.tar", "sub"}), sorted(results));
    findAll(dir("d") + "*.xml", results);
    EXPECT_EQ(sorted({"a.xml", "b.tar.xml"}), sorted(results));
}

TEST_F(FolderListingTest, FindAllRaisesOnNothingFoundOnlyWhenAsked) {
    tmp.write("d/a.xml", "a");
    const std::string pattern = dir("d") + "*.none";
    Texts results = {"left over"};
    try {
        findAll(pattern, results, false, true);
        FAIL() << "no error for " << pattern;
    } catch (const talvor_runtime_error &error) {
        // 19 is the length of "No files found in: ", so only the start of the message is compared
        // and more text may follow the pattern.
        EXPECT_EQ("No files found in: " + pattern, std::string(error.what()).substr(0, 19 + pattern.size()));
    }
    findAll(pattern, results, false, false);
    EXPECT_TRUE(results.empty());
    // With errors turned off, a folder that does not exist gives the same empty result as a
    // pattern that matches nothing.
    findAll(dir("missing") + "*", results, false, false);
    EXPECT_TRUE(results.empty());
}

TEST_F(FolderListingTest, PathListsAreMergedAndSorted) {
    tmp.write("one/x.xml", "1");
    tmp.write("one/z.xml", "1");
    tmp.write("one/z.txt", "1");
    tmp.write("two/x.xml", "2");
    tmp.write("two/y.xml", "2");
    tmp.write("one/folder_b/f", "");
    tmp.write("one/folder_a/f", "");
    tmp.write("two/folder_a/f", "");
    tmp.write("outside/f", "");
    // A link to a folder counts as a folder in findFoldersInPaths, so "linked" appears in its
    // results below.
    makeLink(tmp.path() + "outside", tmp.path() + "two/linked");
    // Without trailing separators, later folder first: the result is sorted anyway.
    const Texts folders = {tmp.path() + "two", tmp.path() + "one"};
    Texts results;
    // x.xml exists in both folders but is listed once. With the flags of the next call it is kept
    // twice.
    findAllInPaths(folders, "*.xml", results);
    EXPECT_EQ(Texts({"x.xml", "y.xml", "z.xml"}), results);
    findAllInPaths(folders, "*.xml", results, false, true, true);
    EXPECT_EQ(Texts({"x.xml", "x.xml", "y.xml", "z.xml"}), results);
    findAllInPaths(folders, "*.xml", results, true);
    EXPECT_EQ(Texts({"x", "y", "z"}), results);

    findFoldersInPath(dir("one"), results);
    EXPECT_EQ(Texts({"folder_a", "folder_b"}), results);
    findFoldersInPaths(folders, results);
    EXPECT_EQ(Texts({"folder_a", "folder_b", "linked"}), results);
    findFoldersInPaths(folders, results, true, true);
    EXPECT_EQ(Texts({"folder_a", "folder_a", "folder_b", "linked"}), results);
}

// ---- Tree listing ----

class FolderTreeTest : public FolderListingTest {
protected:
    void SetUp() override {
        tmp.write("tree/a.xml", "");
        tmp.write("tree/b.txt", "");
        tmp.write("tree/.hidden", "");
        tmp.write("tree/name ending in dot.", "");
        tmp.write("tree/sub/c.xml", "");
        tmp.write("tree/sub/.config/d.xml", "");
        tmp.write("tree/sub/deeper/e.txt", "");
        tmp.write("tree/sub/deeper/.f", "");
        tmp.write("outside/kept.txt", "outside the tree");
        makeLink(tmp.path() + "outside", tmp.path() + "tree/sub/outside");
        // Following this link would lead from tree/sub/deeper back to tree again and again, so a
        // walk that enters links would not end by itself.
        makeLink(tmp.path() + "tree", tmp.path() + "tree/sub/deeper/loop");
        makeLink(tmp.path() + "outside/kept.txt", tmp.path() + "tree/file_link");
        makeLink(tmp.path() + "nowhere", tmp.path() + "tree/dangling");
        // Ends in a slash, which relative() counts on: cutting root.size() characters then leaves
        // no leading slash.
        root = dir("tree");
    }

    Texts relative(const Texts &paths) const {
        Texts names;
        for (const std::string &path : paths) {
            EXPECT_EQ(0u, path.find(root)) << path;
            names.push_back(path.substr(root.size()));
        }
        return names;
    }

    std::string root;
};

TEST_F(FolderTreeTest, EveryFolderComesBeforeItsEntriesAndLinksAreNotEntered) {
    // With folders asked for, the links sub/outside and sub/deeper/loop are listed as entries, but
    // nothing below them is.
    const Texts listed = relative(getFolderTreeContentsListRecursively(root + "*", "", true));
    EXPECT_EQ(sorted({"a.xml", "b.txt", "name ending in dot.", "file_link", "dangling", "sub", "sub/c.xml",
                      "sub/outside", "sub/deeper", "sub/deeper/e.txt", "sub/deeper/loop"}),
              sorted(listed));
    for (size_t i = 0; i < listed.size(); ++i) {
        const size_t slash = listed[i].rfind('/');
        if (slash != std::string::npos) {
            // If the parent is missing from the list, find returns end(), whose distance is the
            // list's size. That is larger than any index, so a missing parent fails the check just
            // like a late one.
            const auto folder = std::find(listed.begin(), listed.end(), listed[i].substr(0, slash));
            EXPECT_LT(folder - listed.begin(), static_cast<long>(i)) << listed[i];
        }
    }

    // Without folders the two links to folders disappear too, while file_link and dangling stay as
    // files.
    EXPECT_EQ(sorted({"a.xml", "b.txt", "name ending in dot.", "file_link", "dangling", "sub/c.xml",
                      "sub/deeper/e.txt"}),
              sorted(relative(getFolderTreeContentsListRecursively(root + "*.", "", false))));
    EXPECT_EQ(sorted({"a.xml", "sub/c.xml"}),
              sorted(relative(getFolderTreeContentsListRecursively(root + "*", ".xml"))));
}

TEST_F(FolderTreeTest, HiddenEntriesAreListedWhenAskedForAndPreviousEntriesKept) {
    const Texts previous = {"kept first"};
    // The braces stand for two patterns, "*" and ".*", so hidden names match as well. The same
    // choice holds below the root, where .config is listed and entered.
    const Texts listed = getFolderTreeContentsListRecursively(root + "{,.}*", "", true, &previous);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ("kept first", listed.front());
    // The first element is the entry passed in, which does not begin with root, so it is left out
    // before the paths are made relative.
    const Texts names = relative(Texts(listed.begin() + 1, listed.end()));
    EXPECT_EQ(sorted({"a.xml", "b.txt", ".hidden", "name ending in dot.", "file_link", "dangling", "sub",
                      "sub/c.xml", "sub/.config", "sub/.config/d.xml", "sub/outside", "sub/deeper",
                      "sub/deeper/e.txt", "sub/deeper/.f", "sub/deeper/loop"}),
              sorted(names));
}

// ---- Removal ----

TEST_F(FolderTreeTest, RemoveFolderDeletesHiddenEntriesAndLinksButNotWhatTheyPointTo) {
    removeFolder(root);
    // entryExists uses lstat, so a link left at this path would be noticed even if its target were
    // gone.
    EXPECT_FALSE(entryExists(tmp.path() + "tree"));
    EXPECT_EQ("outside the tree", ZorvanTest::readFileBytes(tmp.path() + "outside/kept.txt"));
    EXPECT_EQ(Texts({"kept.txt"}), readdirOrder(dir("outside")));

    // A second call finds nothing to do and harms nothing.
    removeFolder(root);
    EXPECT_TRUE(entryExists(tmp.path() + "outside/kept.txt"));
}

TEST_F(FolderTreeTest, RemovingALinkRemovesOnlyTheLink) {
    const std::string link = tmp.path() + "link_to_tree";
    makeLink(root, link);
    // A trailing slash normally makes the system follow a link to its folder, so both spellings
    // are tried. Each must delete the link and leave the tree behind it whole, down to its hidden
    // files.
    for (const std::string &path : {link + "/", link}) {
        removeFolder(path);
        EXPECT_FALSE(entryExists(link)) << path;
        EXPECT_TRUE(entryExists(root + "sub/deeper/.f")) << path;
        EXPECT_TRUE(entryExists(root + ".hidden")) << path;
        // Makes the link again, so that the next spelling has something to remove.
        makeLink(root, link);
    }
}

TEST_F(FolderListingTest, RemoveFolderDeletesADeepTree) {
    // path grows by one folder per round: deep, deep/level0, deep/level0/level1 and so on. Each
    // level gets a plain file, a hidden file and a hidden folder with contents, all of which must
    // go before their parent can be removed.
    std::string path = "deep";
    for (int level = 0; level < 6; ++level) {
        tmp.write(path + "/file" + std::to_string(level), "x");
        tmp.write(path + "/.hidden" + std::to_string(level), "x");
        tmp.write(path + "/.hidden_folder/x", "x");
        path += "/level" + std::to_string(level);
    }
    makeFolder(path + "/empty");
    removeFolder(tmp.path() + "deep");
    EXPECT_FALSE(entryExists(tmp.path() + "deep"));
    // The tree was the only thing made in the temporary folder, so no visible entry may remain
    // there.
    EXPECT_TRUE(readdirOrder(tmp.path()).empty());
}

}  // namespace

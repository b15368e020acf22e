/*
 * Runs the renaming of duplicate content folders on real temporary trees and checks both the
 * returned warning and what is left on disk. The tests fill a data folder and a user folder with
 * small content folders and hand the folder list to the renaming call. The cases cover a normal
 * rename, paths that lead to one folder, a target name already taken, a missing definition file
 * and no content at all.
 */
#include "main/content_tools/duplicate_content_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/common/file_utils.h"
#include "temp_dir.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;
using Shared::PlatformCommon::fileExists;
using ZorvanTest::TempDir;

namespace {

// A data folder and a user-data folder of one kind of content.
struct ContentFolders {
    // Has to stay the first member, because the two paths below are built from it.
    TempDir root;
    std::string data = root.file("data/");
    std::string user = root.file("user/");

    // root.write takes a name relative to the root, so the root's path is cut off the front; the
    // folder must therefore lie under it. With the data folder and "fen" this writes
    // data/fen/fen.xml.
    void add(const std::string &folder, const std::string &name) const {
        root.write(folder.substr(root.path().size()) + name + "/" + name + ".xml", "<content/>");
    }
    std::vector<std::string> folders() const { return {data, user}; }
};

}  // namespace

TEST(DuplicateContent, RenamesTheUserCopyAndItsDefinitionFileOnce) {
    for (const DuplicateContentKind kind : {DuplicateContentKind::tileset, DuplicateContentKind::techTree}) {
        ContentFolders content;
        content.add(content.data, "fen");
        content.add(content.user, "fen");
        content.add(content.data, "Moor");
        content.add(content.user, "moor");
        const char *word = kind == DuplicateContentKind::tileset ? "tileset" : "techtree";
        const std::string heading = kind == DuplicateContentKind::tileset
                                        ? "Warning duplicate tilesets were detected and renamed:\n"
                                        : "Warning duplicate techtrees were detected and renamed:\n";
        EXPECT_EQ(renameDuplicateFolders(content.folders(), kind),
                  heading + word + " [fen] in [" + content.user + "fen]\nwas renamed to [" + content.user +
                      "fen_custom]");
        EXPECT_TRUE(fileExists(content.user + "fen_custom/fen_custom.xml"));
        EXPECT_FALSE(fileExists(content.user + "fen"));
        EXPECT_TRUE(fileExists(content.data + "fen/fen.xml"));
        // Names that differ in case are no duplicates; nothing is left to rename.
        EXPECT_TRUE(fileExists(content.user + "moor/moor.xml"));
        // The user folder now holds "fen_custom" and "moor", neither of which equals a name in the
        // data folder, so a second run reports nothing.
        EXPECT_EQ(renameDuplicateFolders(content.folders(), kind), "");
    }
}

TEST(DuplicateContent, RenamesNothingWithoutADistinctUserFolder) {
    ContentFolders content;
    content.add(content.data, "fen");
    ASSERT_EQ(symlink(content.data.c_str(), (content.root.path() + "alias").c_str()), 0);
    // Each list comes down to one real folder: alone, repeated, reached through the link or
    // spelled with "..". If the paths were compared only as text, "fen" could look like its own
    // duplicate and the data copy would be renamed.
    const std::vector<std::vector<std::string>> lists = {
        {content.data}, {content.data, content.data}, {content.data, content.root.path() + "alias/"},
        {content.data, content.root.path() + "data/../data"}};
    for (const auto &folders : lists) {
        EXPECT_EQ(renameDuplicateFolders(folders, DuplicateContentKind::tileset), "") << folders.back();
        EXPECT_TRUE(fileExists(content.data + "fen/fen.xml")) << folders.back();
    }
}

TEST(DuplicateContent, NeverRenamesOntoAnExistingCustomCopy) {
    ContentFolders content;
    content.add(content.data, "fen");
    content.add(content.user, "fen");
    content.root.write("user/fen_custom/keep.txt", "older custom copy");
    try {
        renameDuplicateFolders(content.folders(), DuplicateContentKind::tileset);
        // Reached only when nothing was thrown; FAIL then leaves the test before the checks on
        // disk.
        FAIL() << "the rename onto an existing folder succeeded";
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        EXPECT_NE(std::string(error.what()).find("Could not rename [" + content.user + "fen] to [" + content.user +
                                                 "fen_custom]!"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(fileExists(content.user + "fen/fen.xml"));
    EXPECT_EQ(ZorvanTest::readFileBytes(content.user + "fen_custom/keep.txt"), "older custom copy");
    EXPECT_FALSE(fileExists(content.user + "fen_custom/fen.xml"));
}

TEST(DuplicateContent, ATechTreeWithoutItsDefinitionFileIsStillRenamedAndReported) {
    ContentFolders content;
    content.add(content.data, "iron");
    // The user's tech tree has no iron.xml. Its folder can still be renamed, but the following
    // rename of iron_custom/iron.xml finds no file; that is printed, not thrown, and the warning
    // still comes back.
    content.root.write("user/iron/other.xml", "<content/>");
    testing::internal::CaptureStdout();
    const std::string warning = renameDuplicateFolders(content.folders(), DuplicateContentKind::techTree);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error renaming [" + content.user + "iron_custom/iron.xml] to [" +
                                                          content.user + "iron_custom/iron_custom.xml]\n");
    EXPECT_NE(warning.find("techtree [iron] in [" + content.user + "iron]\nwas renamed to"), std::string::npos);
    EXPECT_TRUE(fileExists(content.user + "iron_custom/other.xml"));
}

TEST(DuplicateContent, NoContentOfAKindIsAnError) {
    // Nothing is added, so neither kind has any content to find.
    ContentFolders content;
    EXPECT_THROW(renameDuplicateFolders(content.folders(), DuplicateContentKind::tileset),
                 Shared::Platform::talvor_runtime_error);
    EXPECT_THROW(renameDuplicateFolders(content.folders(), DuplicateContentKind::techTree),
                 Shared::Platform::talvor_runtime_error);
}

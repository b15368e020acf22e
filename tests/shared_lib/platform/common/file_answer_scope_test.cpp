#include "platform/common/file_answer_scope.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/common/file_utils.h"
#include "temp_dir.h"

using namespace Shared::PlatformCommon;
using ZorvanTest::TempDir;

namespace {

// Changes made behind the program's back (plain C calls) show whether an
// answer was asked anew or kept.
TEST(FileAnswerScope, KeepsAnswersOnlyInsideTheOutermostScope) {
    TempDir tmp;
    const std::string file = tmp.write("model.z3m", "x");
    const std::string later = tmp.file("later.z3m");
    {
        FileAnswerScope scope;
        EXPECT_TRUE(fileExists(file));
        EXPECT_TRUE(isFileReadable(file));
        EXPECT_FALSE(fileExists(later));
        EXPECT_TRUE(isdir(tmp.path()));
        {
            FileAnswerScope inner;
            std::remove(file.c_str());
            std::fclose(std::fopen(later.c_str(), "wb"));
        }
        // The inner scope's end drops nothing: the outer one still answers.
        EXPECT_TRUE(fileExists(file));
        EXPECT_TRUE(isFileReadable(file));
        EXPECT_FALSE(fileExists(later));
        // Another thread has no scope and asks the file system.
        std::thread([&] {
            EXPECT_FALSE(fileExists(file));
            EXPECT_TRUE(fileExists(later));
        }).join();
    }
    EXPECT_FALSE(fileExists(file));
    EXPECT_FALSE(isFileReadable(file));
    EXPECT_TRUE(fileExists(later));
}

TEST(FileAnswerScope, KeepsResolvedPathsToo) {
    TempDir tmp;
    const std::string first = tmp.file("first");
    const std::string second = tmp.file("second");
    const std::string link = tmp.file("link");
    createDirectoryPaths(first + "/");
    createDirectoryPaths(second + "/");
    ASSERT_EQ(symlink(first.c_str(), link.c_str()), 0);
    const std::string throughLink = link + "/./sub/../model.z3m";
    const std::string expected = resolvedPath(first) + "/model.z3m";
    {
        FileAnswerScope scope;
        EXPECT_EQ(resolvedPath(throughLink), expected);
        std::remove(link.c_str());
        ASSERT_EQ(symlink(second.c_str(), link.c_str()), 0);
        EXPECT_EQ(resolvedPath(throughLink), expected);
    }
    EXPECT_EQ(resolvedPath(throughLink), resolvedPath(second) + "/model.z3m");
    EXPECT_EQ(resolvedPath(""), "");
}

TEST(FileAnswerScope, WritingThroughFileUtilsForgetsTheAnswers) {
    TempDir tmp;
    const std::string file = tmp.file("written.xml");
    const std::string folder = tmp.file("made");
    FileAnswerScope scope;
    EXPECT_FALSE(fileExists(file));
    EXPECT_FALSE(isFileReadable(file));
    EXPECT_FALSE(isdir(folder));
    ASSERT_TRUE(replaceFileContents(file, "<a/>"));
    EXPECT_TRUE(fileExists(file));
    EXPECT_TRUE(isFileReadable(file));
    createDirectoryPaths(folder + "/");
    EXPECT_TRUE(isdir(folder));
}

}  // namespace

#include "platform/common/file_answer_scope.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "temp_dir.h"

using namespace Shared::PlatformCommon;
using ZorvanTest::TempDir;

namespace {

// Lists the folders as a content load lists its unit folders, hidden
// entries too.
void listEveryEntryOf(const std::vector<std::string> &folders) {
    std::vector<std::string> names;
    for (const std::string &folder : folders) {
        findAll(folder + "*", names, false, false);
        ASSERT_FALSE(names.empty()) << folder;
        findAll(folder + ".*", names, false, false);
    }
}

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

// Inside a scope the answers are worked out from the kept answers of the
// folders; they must be those a full walk gives, whatever the last step is.
TEST(FileAnswerScope, AnswersWhatTheFileSystemAnswersForEveryKindOfPath) {
    TempDir tmp;
    const std::string folder = tmp.file("folder");
    createDirectoryPaths(folder + "/sub/");
    const std::string file = tmp.write("folder/model.z3m", "x");
    ASSERT_EQ(symlink(folder.c_str(), tmp.file("folderLink").c_str()), 0);
    ASSERT_EQ(symlink(file.c_str(), tmp.file("folder/fileLink").c_str()), 0);
    ASSERT_EQ(symlink(tmp.file("nothing").c_str(), tmp.file("folder/dangling").c_str()), 0);
    const std::string base = tmp.path();
    const std::string paths[] = {
        base + "folder/model.z3m",      base + "folder/model.z3m/",     base + "folder/",
        base + "folder//",              base + "folder/sub",            base + "folderLink/model.z3m",
        base + "folderLink/",           base + "folder/fileLink",       base + "folder/fileLink/",
        base + "folder/dangling",       base + "folder/./model.z3m",    base + "folder/sub/../model.z3m",
        base + "folder/sub/..",         base + "folder/.",              base + "missing/model.z3m",
        base + "folder/missing",        base + "folder//sub///",        base + "folder/model.z3m/more",
        base + "folder\\model.z3m",     base + "folderLink/sub/../../folder/model.z3m",
        "/",                            "/tmp",
    };
    struct Answers {
        std::string resolved;
        bool exists;
        bool folder;
    };
    std::vector<Answers> walked;
    for (const std::string &path : paths) {
        walked.push_back({resolvedPath(path), fileExists(path), isdir(path)});
    }
    // Forwards and backwards, so that folders are asked about both before
    // and after their files; then once more after the folders that hold them
    // were listed, whose listing tells the types of their entries (links
    // among them) before anything is asked.
    const struct {
        bool backwards;
        bool listedFirst;
    } passes[] = {{false, false}, {true, false}, {false, true}};
    for (const auto &pass : passes) {
        FileAnswerScope scope;
        const bool backwards = pass.backwards;
        if (pass.listedFirst) {
            listEveryEntryOf({base, folder + "/", tmp.file("folderLink/")});
        }
        for (std::size_t n = 0; n < walked.size(); ++n) {
            const std::size_t i = backwards ? walked.size() - 1 - n : n;
            SCOPED_TRACE(paths[i]);
            EXPECT_EQ(resolvedPath(paths[i]), walked[i].resolved);
            EXPECT_EQ(fileExists(paths[i]), walked[i].exists);
            EXPECT_EQ(isdir(paths[i]), walked[i].folder);
        }
    }
    EXPECT_EQ(walked[0].resolved, resolvedPath(folder) + "/model.z3m");
    EXPECT_EQ(walked[5].resolved, walked[0].resolved);
    EXPECT_EQ(walked[7].resolved, walked[0].resolved);
    EXPECT_FALSE(walked[9].exists);
}

// Readability is told from the kept entry for files of the running user; it
// must be what the system itself answers, for every mode of the owner's bits
// and for files reached through a link. Under root the files are handed to
// another user, who asks in a child process, since root may read anything.
TEST(FileAnswerScope, ReadabilityIsWhatTheSystemAnswers) {
    TempDir tmp;
    const mode_t modes[] = {0600, 0400, 0200, 0000, 0044, 0640};
    std::vector<std::string> paths;
    for (const mode_t mode : modes) {
        const std::string file = tmp.write("mode" + std::to_string(mode) + ".z3m", "x");
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        paths.push_back(file);
    }
    ASSERT_EQ(symlink(paths[2].c_str(), tmp.file("unreadableLink").c_str()), 0);
    paths.push_back(tmp.file("unreadableLink"));
    paths.push_back(tmp.path());
    paths.push_back(tmp.file("missing.z3m"));
    const bool asRoot = geteuid() == 0;
    const uid_t otherUser = 65534;
    if (asRoot) {
        ASSERT_EQ(chmod(tmp.path().c_str(), 0755), 0);
        for (const std::string &path : paths) {
            ASSERT_EQ(lchown(path.c_str(), otherUser, otherUser) == 0, path != paths.back());
        }
    }
    // 0: the answers agree; 1: they differ; 2: the owner's bits were not heeded.
    const auto compare = [&paths, &tmp]() {
        std::vector<bool> plain;
        for (const std::string &path : paths) {
            plain.push_back(isFileReadable(path));
        }
        // Asked with the entries' own answers, then with those their
        // folder's listing gave.
        for (const bool listedFirst : {false, true}) {
            FileAnswerScope scope;
            if (listedFirst) {
                listEveryEntryOf({tmp.path()});
            }
            for (std::size_t i = 0; i < paths.size(); ++i) {
                if (isFileReadable(paths[i]) != plain[i]) return 1;
            }
        }
        return plain[0] && !plain[2] && !plain[4] && !plain[6] && !plain[7] ? 0 : 2;
    };
    if (!asRoot) {
        EXPECT_EQ(compare(), 0);
        return;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(setgid(otherUser) == 0 && setuid(otherUser) == 0 ? compare() : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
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

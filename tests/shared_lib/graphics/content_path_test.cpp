/*
 * Checks how resolveContentPath turns a file name written in game content into a path on disk. The
 * fixture lays out a unit folder and a separate data root in a temporary directory, each holding
 * its own texture, so a result shows which of the two was used. One test covers names that resolve
 * or fall back, the other names that must raise an error instead of giving a path.
 */
#include "graphics/content_path.h"

#include <gtest/gtest.h>

#include "image_test_tools.h"
#include "platform/common/file_utils.h"
#include "temp_dir.h"

using Shared::Graphics::resolveContentPath;

namespace {

class ContentPaths : public ::testing::Test {
protected:
    void SetUp() override {
        Shared::PlatformCommon::createDirectoryPaths(dir.path() + "techs/units/archer/textures");
        Shared::PlatformCommon::createDirectoryPaths(dir.path() + "data/textures");
        ZorvanTest::writeBytes(dir.path() + "techs/units/archer/textures/skin.bmp", "x");
        ZorvanTest::writeBytes(dir.path() + "data/textures/shared.bmp", "x");
        unit = dir.path() + "techs/units/archer";
        roots = {dir.path() + "data"};
    }
    ZorvanTest::TempDir dir;
    std::string unit;
    std::vector<std::string> roots;
};

TEST_F(ContentPaths, NamesAreFoundBelowTheContentFolderThenTheDataRoots) {
    const struct {
        const char *name;
        std::string expected;
    } cases[] = {
        {"textures/skin.bmp", "/techs/units/archer/textures/skin.bmp"},
        {"textures\\skin.bmp", "/techs/units/archer/textures/skin.bmp"},
        {"./textures//skin.bmp", "/techs/units/archer/textures/skin.bmp"},
        {"textures/shared.bmp", "/data/textures/shared.bmp"},
        // Found nowhere: the content's own path, for the reader's message.
        {"textures/none.bmp", "/techs/units/archer/textures/none.bmp"},
    };
    for (const auto &c : cases) {
        // The expected paths begin with a slash and dir.path() already ends with one, so substr(1)
        // drops the double: "/data/x" is appended as "data/x".
        EXPECT_EQ(dir.path() + c.expected.substr(1), resolveContentPath(unit, c.name, roots)) << c.name;
    }
    // A slash at the end of the folder is not doubled in the result, and the data roots may be
    // left out.
    EXPECT_EQ(unit + "/textures/skin.bmp", resolveContentPath(unit + "/", "textures/skin.bmp"));
}

TEST_F(ContentPaths, NamesThatLeaveTheirFoldersAreRefused) {
    // Both kinds of slash count, and "a/.." is refused although it would only lead back to the
    // folder itself.
    for (const char *name : {"", "/etc/passwd", "\\windows\\x.bmp", "C:\\x.bmp", "c:x.bmp", "../archer/skin.bmp",
                             "textures/../../../../etc/passwd", "textures\\..\\..\\x.bmp", "..", "a/..",
                             "tex\ttures/x.bmp"}) {
        const std::string message = ZorvanTest::errorOf([&] { resolveContentPath(unit, name, roots); });
        EXPECT_NE(std::string::npos, message.find("Refused content file name [")) << name << ": " << message;
    }
}

}  // namespace

#include "facilities/content_file_path.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "types/content_loading.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlAttribute;
using Shared::Xml::XmlNode;
using Zorvan::Game::commonDataTagMap;
using Zorvan::Game::contentFilePath;
using ZorvanTest::TempDir;

namespace {

// A tech tree "tree" with a unit folder and its commondata, and a home folder
// holding a secret, both below one temporary folder; HOME points at the home
// folder while the test runs.
class ContentFilePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char *oldHome = std::getenv("HOME");
        savedHome = oldHome != nullptr ? oldHome : "";
        hadHome = oldHome != nullptr;
        techTree = root.path() + "tree";
        unitFolder = techTree + "/factions/f/units/u/";
        root.write("tree/factions/f/units/u/images/u.bmp", "image");
        root.write("tree/commondata/glow.bmp", "common");
        root.write("home/.ssh/id_rsa", "secret");
        setenv("HOME", (root.path() + "home").c_str(), 1);
    }

    void TearDown() override {
        if (hadHome) {
            setenv("HOME", savedHome.c_str(), 1);
        } else {
            unsetenv("HOME");
        }
    }

    // The path the value of a path attribute in the unit's XML names.
    std::string pathOf(const std::string &value) {
        XmlNode node("image");
        XmlAttribute *attribute = node.addAttribute("path", value, commonDataTagMap(techTree));
        return contentFilePath(*attribute, unitFolder);
    }

    TempDir root;
    std::string techTree;
    std::string unitFolder;
    std::string savedHome;
    bool hadHome = false;
};

TEST_F(ContentFilePathTest, PathsInsideTheTechTreeAreTaken) {
    EXPECT_EQ(pathOf("images/u.bmp"), unitFolder + "images/u.bmp");
    // The placeholder stands for the folder with its slash; the "//" stays.
    EXPECT_EQ(pathOf("$COMMONDATAPATH/glow.bmp"), techTree + "/commondata//glow.bmp");
    // A file that is not there yet is still inside; its reader names it.
    EXPECT_EQ(pathOf("images/missing.bmp"), unitFolder + "images/missing.bmp");
}

TEST_F(ContentFilePathTest, PlaceholdersThatLeaveTheContentFoldersAreRefused) {
    const char *const values[] = {"$HOME/.ssh/id_rsa", "~/.ssh/id_rsa", "{HOMEPATH}/.ssh/id_rsa",
                                  "$COMMONDATAPATH/../../home/.ssh/id_rsa", "../../../../../home/.ssh/id_rsa",
                                  "/etc/passwd"};
    for (const char *value : values) {
        SCOPED_TRACE(value);
        try {
            pathOf(value);
            ADD_FAILURE() << "accepted";
        } catch (const talvor_runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find("Refused content file name"), std::string::npos) << e.what();
        }
    }
}

// A link inside the unit folder that points out of the tree does not make the
// files behind it content.
TEST_F(ContentFilePathTest, ASymbolicLinkOutOfTheTreeIsRefused) {
    ASSERT_EQ(symlink((root.path() + "home/.ssh").c_str(), (unitFolder + "keys").c_str()), 0);
    EXPECT_THROW(pathOf("keys/id_rsa"), talvor_runtime_error);
    // A link that stays inside the tree is fine.
    ASSERT_EQ(symlink((techTree + "/commondata").c_str(), (unitFolder + "shared").c_str()), 0);
    EXPECT_EQ(pathOf("shared/glow.bmp"), unitFolder + "shared/glow.bmp");
}

}  // namespace

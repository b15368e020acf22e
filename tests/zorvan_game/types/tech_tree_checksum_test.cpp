/*
 * Tech tree checksums are compared with sums that a Python script computes in a child process, so
 * the expected value is independent of the code under test. loadSum() clears the folder caches
 * before each load; tests change a file between two calls to see whether it counts. The remaining
 * tests cover the saved node, with accepted and refused values, and the messages about unused
 * resources. python3 must be found on the search path.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tech_tree_test_support.h"
#include "types/tech_tree.h"
#include "util/checksum.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

// POSIX leaves this declaration to the program. It is passed on so that the script runs with the
// environment of the test.
extern char **environ;

using Shared::Util::Checksum;
using Shared::Xml::XmlNode;
using Zorvan::Game::LoadedFileList;
using Zorvan::Game::TechTree;

namespace ZorvanTest {
namespace {

// The sum python3's zlib gives for the tech tree in folder (see
// tech_tree_checksum.py); -1 when the script could not run.
long long pythonTreeSum(const std::string &folder) {
    // Index 0 is the end the test reads, index 1 the end the script writes to.
    int output[2];
    if (pipe(output) != 0) return -1;
    const std::string script = testSourceDir() + "/zorvan_game/types/tech_tree_checksum.py";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the write end becomes standard output. The copy has to come before the closing
    // of output[1], since the actions run in the order they were added.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    char *const argv[] = {const_cast<char *>("python3"), const_cast<char *>(script.c_str()),
                          const_cast<char *>(folder.c_str()), nullptr};
    pid_t pid = -1;
    // On failure pid stays at -1, which skips both the reading and the waiting below and leads to
    // the result -1.
    if (posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The test's own write end must be closed before reading. While it is open, a script that
    // exits without a newline would not cause an end of file, and the loop would sit until its
    // timeout.
    close(output[1]);
    std::string line;
    char c = 0;
    // The loop reads one byte at a time and waits up to 60 seconds for each. It ends at a newline,
    // at the end of the output, on an error or when the time runs out.
    pollfd ready{output[0], POLLIN, 0};
    while (pid > 0 && poll(&ready, 1, 60000) == 1 && read(output[0], &c, 1) == 1 && c != '\n') line += c;
    close(output[0]);
    // Collects the finished child so that it does not remain as a zombie process.
    if (pid > 0) waitpid(pid, nullptr, 0);
    return line.empty() ? -1 : std::stoll(line);
}

class TreeChecksum : public TechTreeFolders {
protected:
    uint32_t loadSum(const std::string &tree) {
        // Sums are cached per folder; without this, a file rewritten between two loads could still
        // count with its old content.
        Shared::Util::resetFolderCrcCaches();
        TechTree techTree({searchPath()});
        Checksum caller;
        LoadedFileList loadedFiles;
        const uint32_t sum = techTree.loadByName(tree, {}, &caller, loadedFiles).getSum();
        // The caller's checksum starts empty, so after one load it must equal the sum of the tree
        // itself.
        EXPECT_EQ(sum, caller.getSum());
        return sum;
    }
};

TEST_F(TreeChecksum, EqualsTheSumOfItsDefinitionFiles) {
    writeSmallTree("war", "<!-- arrows pierce --><damage-multiplier attack=\"arrow\" armor=\"plate\" value=\"3\"/>");
    techs.write("techs/war/resources/gold/images/gold.bmp", "not summed");
    const long long expected = pythonTreeSum(treeFolder("war"));
    // Checked before the cast below, which would turn -1 into 4294967295 and hide that the script
    // failed.
    ASSERT_GE(expected, 0) << "python3 did not answer";
    const uint32_t sum = loadSum("war");
    EXPECT_EQ(static_cast<uint32_t>(expected), sum);

    // Pictures, models and particle files are not part of it.
    techs.write("techs/war/resources/gold/images/gold.bmp", "changed picture");
    EXPECT_EQ(sum, loadSum("war"));

    // One changed byte of a definition changes it.
    std::string wood = tilesetResourceXml();
    // Replaces 300 by 301, so the length stays the same and only the content can change the sum.
    wood.replace(wood.find("300"), 3, "301");
    writeResource("war", "wood", wood);
    const uint32_t changed = loadSum("war");
    EXPECT_NE(sum, changed);
    EXPECT_EQ(static_cast<uint32_t>(pythonTreeSum(treeFolder("war"))), changed);

    // The same files written in the other order, in another search folder,
    // give the same sum.
    TempDir other;
    // Uses the changed wood definition, so the sum to match is the one taken after the change.
    other.write("war/resources/wood/wood.xml", wood);
    other.write("war/resources/housing/housing.xml", staticResourceXml());
    other.write("war/resources/gold/gold.xml", techResourceXml(1));
    other.write("war/war.xml", techTreeXml("<!-- arrows pierce --><damage-multiplier attack=\"arrow\" "
                                           "armor=\"plate\" value=\"3\"/>"));
    // This load does not go through loadSum(), so the caches have to be cleared here as well.
    Shared::Util::resetFolderCrcCaches();
    TechTree elsewhere({other.path()});
    Checksum caller;
    LoadedFileList loadedFiles;
    EXPECT_EQ(changed, elsewhere.loadByName("war", {}, &caller, loadedFiles).getSum());
}

TEST_F(TreeChecksum, SavedNodeReadsBackAndRefusesValuesOutOfRange) {
    writeSmallTree("war");
    TechTree techTree({searchPath()});
    Checksum caller;
    LoadedFileList loadedFiles;
    techTree.loadByName("war", {}, &caller, loadedFiles);
    XmlNode world("World");
    techTree.saveGame(&world);
    const XmlNode *node = world.getChild("TechTree");
    EXPECT_EQ("war", node->getAttribute("name")->getValue());
    // The sum is saved as an unsigned decimal number, the only form that the cases below accept.
    EXPECT_EQ(std::to_string(techTree.getTreeChecksum().getSum()), node->getAttribute("checksumValue")->getValue());
    const TechTree::SavedTechTree saved = TechTree::loadGame(&world);
    EXPECT_EQ("war", saved.name);
    EXPECT_EQ(techTree.getTreeChecksum().getSum(), saved.checksumValue);

    struct Case {
        const char *name;
        const char *value;
        bool accepted;
    };
    // 4294967295 is the largest 32-bit value and passes, while 4294967296 is one too many.
    // 2147483648 shows that the upper half of the range is not taken as negative. Signs, blanks,
    // hexadecimal and empty text are refused, as are names that are empty or contain a path
    // separator.
    const Case cases[] = {
        {"war", "4294967295", true},  {"war", "2147483648", true}, {"war", "0", true},
        {"war", "4294967296", false}, {"war", "-1", false},        {"war", "+5", false},
        {"war", " 5", false},         {"war", "", false},          {"war", "12345678901", false},
        {"war", "0x10", false},       {"../war", "1", false},      {"a/b", "1", false},
        {"", "1", false},
    };
    for (const Case &c : cases) {
        XmlNode parent("World");
        XmlNode *saved = parent.addChild("TechTree");
        saved->addAttribute("name", c.name);
        saved->addAttribute("checksumValue", c.value);
        if (c.accepted) {
            EXPECT_EQ(std::stoull(c.value), TechTree::loadGame(&parent).checksumValue) << c.value;
        } else {
            EXPECT_THROW(TechTree::loadGame(&parent), Shared::Platform::talvor_runtime_error)
                << c.name << " " << c.value;
        }
    }
    // A parent without a TechTree child is an error too, not an empty result.
    XmlNode empty("World");
    EXPECT_THROW(TechTree::loadGame(&empty), Shared::Platform::talvor_runtime_error);
}

TEST_F(TreeChecksum, ResourcesNoFactionUsesAreReportedOnceInListOrder) {
    writeSmallTree("war");
    TechTree techTree({searchPath()});
    Checksum caller;
    LoadedFileList loadedFiles;
    // The empty set of factions means that no unit is loaded, so every resource counts as unused.
    techTree.loadByName("war", {}, &caller, loadedFiles);
    std::vector<std::string> expected;
    // Walks the resources in the tree's own order, so the comparison also fails on a repeated or
    // misplaced message.
    for (int i = 0; i < techTree.getResourceTypeCount(); ++i) {
        expected.push_back("The Resource type [" + techTree.getResourceType(i)->getName() +
                           "] is not used by any units in this techtree!");
    }
    EXPECT_EQ(expected, techTree.validateResourceTypes());
    EXPECT_TRUE(techTree.validateFactionTypes().empty());
}

}  // namespace
}  // namespace ZorvanTest

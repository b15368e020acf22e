/*
 * Writes small resource definitions into the folder of a tech tree named "war", loads them through
 * ResourceType and compares the values, the registered files and the error texts. The fixture
 * turns a name and an XML text into a resource folder, and the load then fills two checksums and
 * one list of loaded files. Those three are shared by the loads within a test, so the final counts
 * depend on how many resources were loaded before them.
 */
#include <gtest/gtest.h>

#include <string>

#include "graphics/object_particle_system_type.h"
#include "tech_tree_test_support.h"
#include "types/resource_type.h"
#include "util/checksum.h"
#include "util/talvor_runtime_error.h"

#include <algorithm>
#include <set>

using Zorvan::Game::LoadedFileList;
using Zorvan::Game::ResourceType;
using Shared::Util::Checksum;

namespace ZorvanTest {
namespace {

class ResourceLoad : public TechTreeFolders {
protected:
    // Writes xml as resource name of tree "war" and returns its folder.
    std::string write(const std::string &name, const std::string &xml) {
        // The XML must be on disk before the load. The folder is returned without a trailing
        // slash, and the loader finds the file in it by the folder's own name, such as
        // gold/gold.xml.
        writeResource("war", name, xml);
        return treeFolder("war") + "resources/" + name;
    }
    void load(ResourceType &type, const std::string &folder) {
        type.load(folder, &checksum, &treeChecksum, loadedFiles, treeFolder("war"));
    }
    // Gives an empty string when the load succeeds. The caller looks for a non-empty prefix, so an
    // unexpected success still fails there.
    std::string loadError(const std::string &name, const std::string &xml) {
        ResourceType type;
        try {
            load(type, write(name, xml));
        } catch (const std::exception &e) {
            return e.what();
        }
        return "";
    }

    // Both checksums go into the same load call, and the tests expect them to collect the same
    // files. Neither is cleared between loads.
    Checksum checksum;
    Checksum treeChecksum;
    LoadedFileList loadedFiles;
};

TEST_F(ResourceLoad, EachClassReadsItsOwnValues) {
    struct Case {
        const char *name;
        std::string xml;
        Zorvan::Game::ResourceClass resourceClass;
        // Numbers that do not belong to a class are expected to stay 0: a tech resource has no
        // interval, for instance, and a static one has no default amount.
        int defaultAmount, resourceNumber, tilesetObject, interval;
        bool recoupCost, displayInHud;
    };
    // Food and stone leave out recoup_cost and display, and both read as true. Energy sets both
    // explicitly to the opposite of what housing yields.
    const Case cases[] = {
        {"gold", techResourceXml(4), Zorvan::Game::rcTech, 1500, 4, 0, 0, true, true},
        {"wood", tilesetResourceXml(), Zorvan::Game::rcTileset, 300, 0, 2, 0, true, true},
        {"housing", staticResourceXml(), Zorvan::Game::rcStatic, 0, 0, 0, 0, true, false},
        {"energy",
         "<r><image path=\"e.bmp\"/><type value=\"static\"><recoup_cost value=\"false\"/></type>"
         "<display value=\"true\"/></r>",
         Zorvan::Game::rcStatic, 0, 0, 0, 0, false, true},
        {"food", "<r><image path=\"f.bmp\"/><type value=\"consumable\"><interval value=\"30\"/></type></r>",
         Zorvan::Game::rcConsumable, 0, 0, 0, 30, true, true},
        // A value the type element lacks is taken from the root.
        {"stone",
         "<r><image path=\"s.bmp\"/><default-amount value=\"77\"/><type value=\"tileset\">"
         "<tileset-object value=\"5\"/></type></r>",
         Zorvan::Game::rcTileset, 77, 0, 5, 0, true, true},
    };
    // The names differ, so the six cases lie side by side in one tree and add six separate entries
    // to the checksums.
    for (const Case &c : cases) {
        ResourceType type;
        load(type, write(c.name, c.xml));
        EXPECT_EQ(c.name, type.getName()) << c.name;
        EXPECT_EQ(c.resourceClass, type.getClass()) << c.name;
        EXPECT_EQ(c.defaultAmount, type.getDefaultAmount()) << c.name;
        EXPECT_EQ(c.resourceNumber, type.getResourceNumber()) << c.name;
        EXPECT_EQ(c.tilesetObject, type.getTilesetObject()) << c.name;
        EXPECT_EQ(c.interval, type.getInterval()) << c.name;
        EXPECT_EQ(c.recoupCost, type.getRecoupCost()) << c.name;
        EXPECT_EQ(c.displayInHud, type.getDisplayInHud()) << c.name;
        EXPECT_EQ(nullptr, type.getImage()) << c.name;  // headless
        EXPECT_EQ(nullptr, type.getModel()) << c.name;
    }
    // One entry per resource means that the images named in the XML are not summed, only the
    // definitions.
    EXPECT_EQ(6u, checksum.getFileList().size());
    EXPECT_EQ(checksum.getFileList(), treeChecksum.getFileList());
}

TEST_F(ResourceLoad, HeadlessLoadStillRegistersPicturesModelsAndParticles) {
    const std::string particleXml = readFileBytes(testSourceDir() + "/fixtures/particles/minimal.xml");
    // The particle file has to exist beforehand, because its type is really built from it, even
    // when headless.
    techs.write("techs/war/resources/gold/glow.xml", particleXml);
    const std::string folder = write("gold",
                                     "<resource><image path=\"images/gold.bmp\"/><type value=\"tech\">"
                                     "<model path=\"models/gold.z3m\"><particles value=\"true\">"
                                     "<particle-file path=\"glow.xml\"/></particles></model>"
                                     "<default-amount value=\"1\"/><resource-number value=\"1\"/></type></resource>");
    ResourceType type;
    load(type, folder);
    const std::string file = folder + "/gold.xml";
    // In a row, the first pair supplies only the key to look up, and its second half is unused.
    // The second pair is the entry expected there, made of the loading file and the path as
    // written. The last row differs: the definition itself is recorded with its folder, slash
    // included, in both halves.
    const std::pair<std::string, std::string> expected[][2] = {
        {{folder + "/images/gold.bmp", ""}, {file, "images/gold.bmp"}},
        {{folder + "/models/gold.z3m", ""}, {file, "models/gold.z3m"}},
        {{folder + "/glow.xml", ""}, {file, "glow.xml"}},
        {{file, ""}, {folder + "/", folder + "/"}},
    };
    for (const auto &entry : expected) {
        const auto found = loadedFiles.find(entry[0].first);
        // The assertion below stops the test before an end iterator could be dereferenced.
        ASSERT_NE(loadedFiles.end(), found) << entry[0].first;
        EXPECT_NE(found->second.end(), std::find(found->second.begin(), found->second.end(), entry[1]))
            << entry[0].first;
    }
    ASSERT_EQ(1u, type.getObjectParticleSystemTypes().size());
    // Particle files are listed only, never summed.
    EXPECT_EQ(std::set<std::string>{file}, checksum.getFileList());

    // No glow.xml is written for iron. The load succeeds regardless, since a particles value of
    // false keeps the listed file from being read or registered.
    const std::string offFolder =
        write("iron", "<resource><image path=\"i.bmp\"/><type value=\"tech\"><model path=\"i.z3m\">"
                      "<particles value=\"false\"><particle-file path=\"glow.xml\"/></particles></model>"
                      "<default-amount value=\"1\"/><resource-number value=\"2\"/></type></resource>");
    ResourceType off;
    load(off, offFolder);
    EXPECT_TRUE(off.getObjectParticleSystemTypes().empty());
    EXPECT_EQ(0u, loadedFiles.count(offFolder + "/glow.xml"));
}

TEST_F(ResourceLoad, FailuresNameTheFileAndTheCause) {
    struct Case {
        const char *name;
        std::string xml;
        const char *cause;
    };
    // "Tech" is turned down for its capital letter before it is compared with the class names,
    // while "mineral" passes that check and fails the conversion. The nonumber case has a default
    // amount but no resource-number.
    const Case cases[] = {
        {"upper", "<r><image path=\"u.bmp\"/><type value=\"Tech\"/></r>", "contains a character that is not allowed"},
        {"unknown", "<r><image path=\"u.bmp\"/><type value=\"mineral\"/></r>",
         "Error converting from string ro resourceClass, found: mineral"},
        {"nonumber",
         "<r><image path=\"n.bmp\"/><type value=\"tech\"><model path=\"n.z3m\"/><default-amount value=\"5\"/></type>"
         "</r>",
         "children named"},
        {"escape", "<r><image path=\"../../../../secret.bmp\"/><type value=\"static\"/></r>", "secret.bmp"},
        {"badbool", "<r><image path=\"b.bmp\"/><type value=\"static\"/><display value=\"yes\"/></r>",
         "Not a valid bool value (true or false): "},
    };
    for (const Case &c : cases) {
        const std::string error = loadError(c.name, c.xml);
        const std::string file = treeFolder("war") + "resources/" + c.name + "/" + c.name + ".xml";
        // A position of 0 makes this a prefix check: the message has to open with the full path of
        // the definition, and the cause may follow anywhere after it.
        EXPECT_EQ(0u, error.find("Error loading resource type: " + file + "\nMessage: ")) << c.name << ": " << error;
        EXPECT_NE(std::string::npos, error.find(c.cause)) << c.name << ": " << error;
    }
    // Nothing was written for this name. Here the exception type itself is checked, whereas
    // loadError accepts anything derived from std::exception.
    ResourceType missing;
    EXPECT_THROW(load(missing, treeFolder("war") + "resources/none"), Shared::Platform::talvor_runtime_error);
}

}  // namespace
}  // namespace ZorvanTest

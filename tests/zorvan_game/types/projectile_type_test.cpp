// Projectile types read from a "projectile" element of an attack skill.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "graphics/particle_system_type_projectile.h"
#include "graphics/renderer.h"
#include "sound/static_sound.h"
#include "temp_dir.h"
#include "types/projectile_type.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Zorvan::Game::ProjectileType;

// Copying is refused at compile time, because two objects holding the same particle pointer would
// both count themselves its owner and free it twice. Construction and assignment are checked
// separately, since either could be allowed without the other.
static_assert(!std::is_copy_constructible<ProjectileType>::value, "a projectile type owns its particle and sounds");
static_assert(!std::is_copy_assignable<ProjectileType>::value, "a projectile type owns its particle and sounds");

namespace {

// A PCM WAV file of a few silent 16-bit mono samples at 8000 Hz.
std::string silentWav() {
    // Four samples of two bytes each. Both size fields below are worked out from this number, so
    // changing it keeps the header and the data in step.
    const uint32_t sampleBytes = 8;
    std::string bytes;
    // WAV numbers are little-endian, so the bytes are pushed lowest first whatever the byte order
    // of the host. For 8000, which is 0x1F40, this gives 40 1F 00 00.
    auto put32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto put16 = [&bytes](uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xff));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    bytes += "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file: 4 for "WAVE", 24 for the fmt chunk
    // with its header and 8 for the data header make 36. With 8 sample bytes the field holds 44
    // and the whole file is 52 bytes long.
    put32(36 + sampleBytes);
    // The trailing space belongs to the text, as a chunk name has four characters. Without it the
    // fields that follow would be read one byte off.
    bytes += "WAVEfmt ";
    // Length of the fmt fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    put32(16);
    put16(1);     // PCM
    put16(1);     // mono
    put32(8000);  // sample rate
    put32(16000); // byte rate
    put16(2);     // block align
    put16(16);    // bits per sample
    bytes += "data";
    put32(sampleBytes);
    // The count constructor is needed here, because appending a "\0" literal would stop at the
    // first zero byte and add nothing.
    bytes += std::string(sampleBytes, '\0');
    return bytes;
}

// The required elements of a straight flight.
const char *const flightXml =
    "<projectile-particle-system><texture value=\"false\"/><primitive value=\"quad\"/>"
    "<offset x=\"0\" y=\"0\" z=\"0\"/><color red=\"1\" green=\"1\" blue=\"1\" alpha=\"1\"/>"
    "<color-no-energy red=\"0\" green=\"0\" blue=\"0\" alpha=\"0\"/><size value=\"1\"/>"
    "<size-no-energy value=\"2\"/><speed value=\"8\"/><gravity value=\"0\"/><emission-rate value=\"4\"/>"
    "<energy-max value=\"100\"/><energy-var value=\"10\"/>"
    "<trajectory type=\"linear\"><speed value=\"10\"/></trajectory></projectile-particle-system>";

// A unit folder "archer" with the flight effect "fly.xml" and three sounds.
class ProjectileTypeTest : public testing::Test {
protected:
    void SetUp() override {
        // The loader is a static setting that outlives a single test, so it is put to null before
        // each one and does not depend on what ran earlier in the process.
        Zorvan::Game::Renderer::setLoaderInterface(nullptr);
        // Kept without a trailing slash, since the expected paths in the tests add their own "/".
        unitDir = folder.path() + "archer";
        folder.write("archer/fly.xml", flightXml);
        // The third sound lies one folder deeper, so that a path with a subfolder is covered too.
        for (const char *name : {"hit1.wav", "hit2.wav", "sounds/hit3.wav"}) {
            folder.write(std::string("archer/") + name, silentWav());
        }
    }

    // Loads the first "projectile" element of xml (a "projectiles" element).
    void load(ProjectileType &projectile, const std::string &xml) {
        // The nodes handed to the projectile belong to the tree, so the tree is kept as a member
        // rather than a local. A second load in the same test replaces it and ends the life of the
        // earlier nodes.
        tree.reset(new Shared::Xml::XmlTree());
        tree->load(folder.write("skill.xml", xml));
        // Relative paths in the element are resolved against unitDir. "archer.xml" is the name
        // under which the files found are recorded in loadedFiles as their loader.
        projectile.load(tree->getRootNode()->getChild("projectile"), unitDir, "/no/tree", loadedFiles, "archer.xml");
    }

    // Returns the message of a load that is expected to throw, using a fresh projectile so that
    // nothing carries over from an earlier case. If nothing is thrown, ADD_FAILURE marks the test
    // as failed but lets it go on, so the remaining cases still run.
    std::string loadError(const std::string &xml) {
        ProjectileType projectile;
        try {
            load(projectile, xml);
        } catch (const std::exception &error) {
            return error.what();
        }
        ADD_FAILURE() << "no error for " << xml;
        return "";
    }

    ZorvanTest::TempDir folder;
    std::string unitDir;
    // Maps the full path of a file to pairs of its loader and the path as written in the XML. It
    // keeps growing over the loads of one test.
    Zorvan::Game::LoadedFileList loadedFiles;
    std::unique_ptr<Shared::Xml::XmlTree> tree;
};

// The particle element is put in every time, so a case that must lack it, or needs another path in
// it, has to write out its XML in full. Attributes and children are inserted as given, without
// escaping.
std::string projectileXml(const std::string &attributes, const std::string &children = "") {
    return "<projectiles><projectile " + attributes + "><particle path=\"fly.xml\"/>" + children +
           "</projectile></projectiles>";
}

}  // namespace

// Fixes the values a projectile has when the optional parts are absent. Shaking is off, yet its
// two visibility conditions start as true, and an empty sound list gives a null hit sound instead
// of an error.
TEST_F(ProjectileTypeTest, APercentageAndAParticleAreAllItNeeds) {
    ProjectileType projectile;
    load(projectile, projectileXml("damage-percentage=\"40\""));
    EXPECT_EQ(40, projectile.getDamagePercentage());
    EXPECT_EQ(0.0f, projectile.getAttackStartTime());
    ASSERT_NE(nullptr, projectile.getProjectileParticleSystemType());
    EXPECT_EQ("", projectile.getSpawnUnit());
    EXPECT_EQ(0, projectile.getSpawnUnitcount());
    EXPECT_FALSE(projectile.getSpawnUnitAtTarget());
    EXPECT_FALSE(projectile.isShake());
    EXPECT_TRUE(projectile.isShakeVisible());
    EXPECT_TRUE(projectile.isShakeInCameraView());
    EXPECT_TRUE(projectile.getHitSounds().getSounds().empty());
    EXPECT_EQ(nullptr, projectile.getHitSound());
    // The at() call throws when the particle file was not registered under its full path, which
    // also fails the test.
    const auto &loaders = loadedFiles.at(unitDir + "/fly.xml");
    EXPECT_NE(loaders.end(), std::find(loaders.begin(), loaders.end(),
                                       std::make_pair(std::string("archer.xml"), std::string("fly.xml"))));
}

TEST_F(ProjectileTypeTest, ReadsLaunchTimeSpawnShakeAndSoundsInDocumentOrder) {
    ProjectileType projectile;
    load(projectile,
         projectileXml("attack-start-time=\"0.5\" damage-percentage=\"60\"",
                       "<unit value=\"wolf\" amount=\"2\" spawnAtTarget=\"true\"/>"
                       "<hitshake enabled=\"true\" intensity=\"30\" duration=\"200\" visible=\"false\" "
                       "in-camera-view=\"false\" camera-distance-affected=\"true\"/>"
                       "<hitsound enabled=\"true\"><sound-file path=\"hit1.wav\"/><sound-file path=\"/hit2.wav\"/>"
                       "<sound-file path=\"sounds/hit3.wav\"/></hitsound>"));
    // 0.5 has an exact binary form, so comparing floats for plain equality is sound here.
    EXPECT_EQ(0.5f, projectile.getAttackStartTime());
    EXPECT_EQ(60, projectile.getDamagePercentage());
    EXPECT_EQ("wolf", projectile.getSpawnUnit());
    EXPECT_EQ(2, projectile.getSpawnUnitcount());
    EXPECT_TRUE(projectile.getSpawnUnitAtTarget());
    EXPECT_TRUE(projectile.isShake());
    EXPECT_EQ(30, projectile.getShakeIntensity());
    EXPECT_EQ(200, projectile.getShakeDuration());
    EXPECT_FALSE(projectile.isShakeVisible());
    EXPECT_FALSE(projectile.isShakeInCameraView());
    EXPECT_TRUE(projectile.isShakeCameraDistanceAffected());

    // A leading slash names the same file below the unit folder.
    const std::string expected[] = {unitDir + "/hit1.wav", unitDir + "/hit2.wav", unitDir + "/sounds/hit3.wav"};
    const auto &sounds = projectile.getHitSounds().getSounds();
    // Must stop the test on failure, as the loop below indexes three entries.
    ASSERT_EQ(3u, sounds.size());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i], sounds[i]->getFileName());
        EXPECT_EQ(1u, loadedFiles.count(expected[i]));
    }
    // The key has its slashes joined into one, while the recorded path keeps the leading slash
    // exactly as the XML had it.
    EXPECT_EQ("/hit2.wav", loadedFiles.at(unitDir + "/hit2.wav").front().second);
    // Only that some sound comes back is checked, not which of the three.
    EXPECT_NE(nullptr, projectile.getHitSound());
}

// Switched-off elements may leave out their other attributes: the same hitshake without an
// intensity fails the load once enabled is true. An amount of 0 is accepted, and a missing
// spawnAtTarget reads as false.
TEST_F(ProjectileTypeTest, DisabledShakeAndSoundsNeedNothingMore) {
    ProjectileType projectile;
    load(projectile, projectileXml("damage-percentage=\"100\"",
                                   "<unit value=\"wolf\" amount=\"0\"/><hitshake enabled=\"false\"/>"
                                   "<hitsound enabled=\"false\"/>"));
    EXPECT_FALSE(projectile.isShake());
    EXPECT_EQ(0, projectile.getShakeIntensity());
    EXPECT_FALSE(projectile.getSpawnUnitAtTarget());
    EXPECT_TRUE(projectile.getHitSounds().getSounds().empty());
}

TEST_F(ProjectileTypeTest, MissingOrBadValuesFailTheLoad) {
    struct Case {
        const char *label;
        std::string xml;
        const char *expectedPart;
    };
    // The expected part is the name of what is missing or the offending value as written, so the
    // paths leading out of the folder are looked for with their dots. The stray note stands
    // between two good sounds, which shows that it is rejected and not skipped.
    const Case cases[] = {
        {"no percentage", projectileXml("attack-start-time=\"0.2\""), "damage-percentage"},
        {"no particle", "<projectiles><projectile damage-percentage=\"100\"/></projectiles>", "particle"},
        {"percentage not a number", projectileXml("damage-percentage=\"half\""), "half"},
        {"shake without intensity",
         projectileXml("damage-percentage=\"100\"",
                       "<hitshake enabled=\"true\" duration=\"1\" visible=\"true\" in-camera-view=\"true\" "
                       "camera-distance-affected=\"true\"/>"),
         "intensity"},
        {"unit without amount", projectileXml("damage-percentage=\"100\"", "<unit value=\"wolf\"/>"), "amount"},
        {"a child of another name among the sounds",
         projectileXml("damage-percentage=\"100\"",
                       "<hitsound enabled=\"true\"><sound-file path=\"hit1.wav\"/><note/>"
                       "<sound-file path=\"hit2.wav\"/></hitsound>"),
         "sound-file"},
        {"particle outside the folder",
         "<projectiles><projectile damage-percentage=\"100\"><particle path=\"../fly.xml\"/></projectile>"
         "</projectiles>",
         "../fly.xml"},
        {"sound outside the folder",
         projectileXml("damage-percentage=\"100\"",
                       "<hitsound enabled=\"true\"><sound-file path=\"../../hit1.wav\"/></hitsound>"),
         "../../hit1.wav"},
        {"missing sound file",
         projectileXml("damage-percentage=\"100\"",
                       "<hitsound enabled=\"true\"><sound-file path=\"gone.wav\"/></hitsound>"),
         "gone.wav"},
    };
    for (const Case &c : cases) {
        // Adds the label to failures raised inside loadError as well, which otherwise would show
        // only the XML.
        SCOPED_TRACE(c.label);
        const std::string message = loadError(c.xml);
        EXPECT_NE(std::string::npos, message.find(c.expectedPart)) << message;
    }
}

TEST_F(ProjectileTypeTest, ANewParticleTypeReplacesTheOneHeld) {
    ProjectileType projectile;
    load(projectile, projectileXml("damage-percentage=\"100\""));
    auto *replacement = new Zorvan::Game::ParticleSystemTypeProjectile();
    // The projectile takes over the pointer, so the test must not delete it.
    projectile.setProjectileParticleSystemType(replacement);
    EXPECT_EQ(replacement, projectile.getProjectileParticleSystemType());
    // Handing in the pointer already held must leave it alive. A setter that freed the old
    // particle without comparing first would keep a dangling pointer.
    projectile.setProjectileParticleSystemType(replacement);
    EXPECT_EQ(replacement, projectile.getProjectileParticleSystemType());
}

// The common particle element and the unit particle type: every element read
// from the fixtures, the overriding elements of referring content, the refused
// values, configured systems, copies and saved games.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "graphics/object_particle_system_type.h"
#include "graphics/unit_particle_system.h"
#include "graphics/unit_particle_system_type.h"
#include "particle_type_test_support.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "xml/xml_node.h"

namespace {

using Shared::Graphics::GameParticleSystem;
using Shared::Graphics::ParticleSystem;
using Shared::Graphics::Texture;
using Shared::Graphics::UnitParticleSystem;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;
using Shared::Xml::XmlNode;
using Zorvan::Game::LoadedFileList;
using Zorvan::Game::ObjectParticleSystemType;
using Zorvan::Game::UnitParticleSystemType;
using ZorvanTest::particleFixture;
using ZorvanTest::particleFixtureDir;
using ZorvanTest::ReferringElement;
using ZorvanTest::TestRenderer;

// Loads particle types from XML fixtures and follows their values through the steps that use them:
// overriding elements, configuring a live system, copying, and saving and restoring. TestRenderer
// keeps the textures and models it makes in lists, so tests can compare pointers, order and scope.
// full.xml describes a chain of type, child and grandchild, and expectFullValues holds its
// expected values for the load, headless and copy tests; minimal.xml is the base that single
// elements are laid over. This constant is the loader name that the file records must carry.
const char *const parentLoader = "unit tank";

// Loads a fixture (optionally through a referring element) into type.
void loadFixture(UnitParticleSystemType &type, const std::string &name, TestRenderer &renderer,
                 LoadedFileList &files, const XmlNode *referring = nullptr) {
    // A null referring element loads the file as it stands; otherwise the element's children take
    // the place of the file's elements of the same name. The fixture folder is passed twice, as
    // the second and as the last argument.
    type.load(referring, particleFixtureDir(), particleFixture(name), &renderer, files, parentLoader,
              particleFixtureDir());
}

void expectVec3(const Vec3f &expected, const Vec3f &actual) {
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.z, actual.z);
}

void expectVec4(const Vec4f &expected, const Vec4f &actual) {
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.z, actual.z);
    EXPECT_FLOAT_EQ(expected.w, actual.w);
}

// Every value that full.xml gives, as the file states it (speeds and times
// turned into per-update values at 40 updates per second).
void expectFullValues(const UnitParticleSystemType &type) {
    EXPECT_EQ("line", type.getPrimitive());
    EXPECT_FLOAT_EQ(2.5f, type.getModelCycle());
    expectVec3(Vec3f(0.5f, 1.25f, -2.0f), type.getOffset());
    expectVec4(Vec4f(1.0f, 0.5f, 0.25f, 0.75f), type.getColor());
    expectVec4(Vec4f(0.1f, 0.2f, 0.3f, 0.0f), type.getColorNoEnergy());
    EXPECT_FLOAT_EQ(0.6f, type.getSize());
    EXPECT_FLOAT_EQ(1.8f, type.getSizeNoEnergy());
    // 4 per second at 40 updates per second gives 4 / 40 = 0.1.
    EXPECT_FLOAT_EQ(0.1f, type.getSpeed());
    EXPECT_FLOAT_EQ(0.05f, type.getSpeedUpRelative());
    EXPECT_FLOAT_EQ(0.125f, type.getSpeedUpConstant());
    EXPECT_FLOAT_EQ(0.05f, type.getGravity());
    EXPECT_FLOAT_EQ(7.5f, type.getEmissionRate());
    EXPECT_EQ(80, type.getEnergyMax());
    EXPECT_EQ(12, type.getEnergyVar());
    EXPECT_TRUE(type.getTeamcolorNoEnergy());
    EXPECT_TRUE(type.getTeamcolorEnergy());
    EXPECT_EQ(4, type.getAlternations());
    EXPECT_EQ(3, type.getParticleSystemStartDelay());
    EXPECT_EQ("black", type.getMode());
    // The shape decides what else is read: a conical one takes an angle and a direction, while the
    // spherical child of this type keeps a zero direction.
    EXPECT_EQ(UnitParticleSystem::sConical, type.getShape());
    EXPECT_FLOAT_EQ(30.0f, type.getAngle());
    // Kept with its own length of about 1.12, not scaled to 1.
    expectVec3(Vec3f(0.0f, 1.0f, 0.5f), type.getDirection());
    EXPECT_FLOAT_EQ(0.02f, type.getEmissionRateFade());
    EXPECT_FLOAT_EQ(1.5f, type.getRadius());
    EXPECT_FLOAT_EQ(0.25f, type.getMinRadius());
    EXPECT_TRUE(type.getRelative());
    EXPECT_EQ("Turret Top", type.getMeshName());
    EXPECT_FALSE(type.getRelativeDirection());
    // Must stay 0 here: a static count above zero switches off emission, speed and direction when
    // a system is configured.
    EXPECT_EQ(0, type.getStaticParticleCount());
    EXPECT_FALSE(type.getIsVisibleAtNight());
    EXPECT_TRUE(type.getIsVisibleAtDay());
    EXPECT_TRUE(type.getIsDaylightAffected());
    EXPECT_FALSE(type.getRadiusBasedStartenergy());
    EXPECT_TRUE(type.getFixed());
    // Times are held in updates: 40 is one second, and the lifetime of 80 is two.
    EXPECT_EQ(40, type.getDelay());
    EXPECT_EQ(80, type.getLifetime());
}

TEST(UnitParticleSystemTypeLoad, ReadsEveryElementWithChildrenTexturesAndModel) {
    TestRenderer renderer;
    LoadedFileList files;
    UnitParticleSystemType type;
    loadFixture(type, "full.xml", renderer, files);

    expectFullValues(type);
    ASSERT_EQ(1, type.getChildCount());
    const UnitParticleSystemType *child = type.getChild(0);
    EXPECT_EQ(UnitParticleSystem::sSpherical, child->getShape());
    expectVec3(Vec3f(0.0f, 0.0f, 0.0f), child->getDirection());  // spherical: no direction read
    EXPECT_EQ("normal", child->getMode());
    // This -1 stands for a lifetime inherited from the parent and was not read as a time: a -1
    // written in a file comes out as -40 updates.
    EXPECT_EQ(-1, child->getLifetime());
    EXPECT_TRUE(child->getRelativeDirection());
    EXPECT_TRUE(child->getRadiusBasedStartenergy());
    ASSERT_EQ(1, child->getChildCount());
    // The grandchild's speed is 1 per second, 1 / 40 = 0.025.
    EXPECT_FLOAT_EQ(0.025f, child->getChild(0)->getSpeed());

    // The luminance texture is an alpha texture of one component; the
    // grandchild's comes from the common data folder with four.
    ASSERT_EQ(2u, renderer.textures.size());
    EXPECT_EQ(type.getTexture(), renderer.textures[0].get());
    EXPECT_EQ(Texture::alpha, renderer.textures[0]->getFormat());
    EXPECT_EQ(1, renderer.textures[0]->getPixmap()->getComponents());
    EXPECT_EQ(2, renderer.textures[0]->getPixmap()->getW());
    EXPECT_EQ(child->getChild(0)->getTexture(), renderer.textures[1].get());
    EXPECT_EQ(4, renderer.textures[1]->getPixmap()->getComponents());
    ASSERT_EQ(1u, renderer.models.size());
    EXPECT_EQ(type.getModel(), renderer.models[0].get());
    EXPECT_EQ(particleFixture("models/shard.z3m"), renderer.models[0]->path);
    // Textures and models, children's included, must all be asked for in the game scope, so that
    // none of them outlives a match in the global one.
    for (Shared::Graphics::ResourceScope scope : renderer.scopes) {
        EXPECT_EQ(Shared::Graphics::rsGame, scope);
    }
}

TEST(UnitParticleSystemTypeLoad, RecordsEveryFileItReadsOrHasRead) {
    TestRenderer renderer;
    LoadedFileList files;
    UnitParticleSystemType type;
    loadFixture(type, "full.xml", renderer, files);

    using Pair = std::pair<std::string, std::string>;
    using Pairs = std::vector<Pair>;
    // The doubled slash belongs to the key. Paths are compared as plain text, so a tidier spelling
    // of the same file would not match.
    const std::string commonTexture = particleFixtureDir() + "/commondata//glow.tga";
    // Each file maps to pairs of loader and the name it was asked for by. A child file has two
    // pairs, one from its own load, like the top file, and one from the element that refers to it.
    // The whole map is compared, so an extra file or pair fails as well as a missing one.
    const LoadedFileList expected = {
        {particleFixture("full.xml"), Pairs{{parentLoader, parentLoader}}},
        {particleFixture("textures/spark.tga"), Pairs{{parentLoader, "textures/spark.tga"}}},
        {particleFixture("models/shard.z3m"), Pairs{{parentLoader, "models/shard.z3m"}}},
        {particleFixture("child.xml"), Pairs{{parentLoader, parentLoader}, {parentLoader, "child.xml"}}},
        {particleFixture("sub/grandchild.xml"),
         Pairs{{parentLoader, parentLoader}, {parentLoader, "sub/grandchild.xml"}}},
        {commonTexture, Pairs{{parentLoader, commonTexture}}},
    };
    EXPECT_EQ(expected, files);
}

TEST(UnitParticleSystemTypeLoad, HeadlessLoadsWithoutTexturesOrModels) {
    Shared::Util::headlessMode = true;  // any pixmap or model made now would refuse
    // The renderer is built with false here, since its pictures and models could not be made in
    // headless mode.
    TestRenderer renderer(false);
    LoadedFileList files;
    UnitParticleSystemType type;
    EXPECT_NO_THROW(loadFixture(type, "full.xml", renderer, files));
    // The flag is shared by the whole process and has to be off again for the tests that follow;
    // the load above is wrapped so that a throw cannot skip this line.
    Shared::Util::headlessMode = false;

    EXPECT_EQ(nullptr, type.getTexture());
    EXPECT_EQ(nullptr, type.getModel());
    EXPECT_EQ(nullptr, type.getChild(0)->getChild(0)->getTexture());
    expectFullValues(type);
    // The texture is not loaded but its file is still recorded, so the list of files is not cut
    // short by headless mode.
    EXPECT_EQ(1u, files.count(particleFixture("textures/spark.tga")));
}

// An overriding element is never mixed with the file's: what it leaves out falls back to a default
// or is an error, even where the file has a value.
TEST(UnitParticleSystemTypeLoad, ReferringElementsReplaceTheFilesElementsAsAWhole) {
    TestRenderer renderer;
    LoadedFileList files;
    UnitParticleSystemType type;
    // The own "color" has no alpha: nothing is taken from the file's color,
    // so the whole load fails.
    ReferringElement partialColor("<particle-file path=\"minimal.xml\"><color red=\"0\" green=\"0\" blue=\"0\"/>"
                                  "</particle-file>");
    // Alpha is required, so the incomplete color makes the load throw. The half-loaded type is
    // then left alone, and the next load uses a new one.
    EXPECT_THROW(loadFixture(type, "minimal.xml", renderer, files, partialColor.node()), std::exception);

    // Overrides of elements the file has and of elements it lacks; the
    // children are referred to by their own file and overridden in turn.
    ReferringElement chained(
        "<particle-file path=\"minimal.xml\">"
        "  <color red=\"0.5\" green=\"0.25\" blue=\"0\" alpha=\"1\"/>"
        "  <speedUp constant=\"2\"/>"
        "  <child-particles value=\"true\">"
        "    <particle-file path=\"child.xml\"><size value=\"9\"/><child-particles value=\"false\"/></particle-file>"
        "  </child-particles>"
        "</particle-file>");
    UnitParticleSystemType overridden;
    loadFixture(overridden, "minimal.xml", renderer, files, chained.node());
    expectVec4(Vec4f(0.5f, 0.25f, 0.0f, 1.0f), overridden.getColor());
    // The overriding speedUp gives only the constant, so the relative part is 0. The constant is
    // not turned into a per-update value: 2 stays 2.
    EXPECT_FLOAT_EQ(0.0f, overridden.getSpeedUpRelative());
    EXPECT_FLOAT_EQ(2.0f, overridden.getSpeedUpConstant());
    // 8 / 40 = 0.2; speed is not overridden and so still comes from the file.
    EXPECT_FLOAT_EQ(0.2f, overridden.getSpeed());  // from the file: 8 per second
    ASSERT_EQ(1, overridden.getChildCount());
    // The child is overridden by the element that names it: size 9 comes from there, the speed of
    // 0.05 from child.xml, and child-particles set to false drops the grandchild that child.xml
    // would bring.
    EXPECT_FLOAT_EQ(9.0f, overridden.getChild(0)->getSize());
    EXPECT_FLOAT_EQ(0.05f, overridden.getChild(0)->getSpeed());
    EXPECT_EQ(0, overridden.getChild(0)->getChildCount());
}

// Values that load, each written as an overriding element on minimal.xml.
struct AcceptedCase {
    // Elements placed inside the particle-file element, where they override those of minimal.xml.
    const char *elements;
    // Run on the type after a successful load; it looks only at the values the case is about.
    std::function<void(const UnitParticleSystemType &)> check;
};

TEST(UnitParticleSystemTypeLoad, EdgeValuesGetTheirDefinedResults) {
    // Limits and defaults that must load. A conical radius of 0 becomes 0.001. A delay counts
    // whole seconds only: 1.5 gives 1 x 40 = 40 updates and 0.5 gives 0. Alternations of 100 are
    // allowed because they equal the energy-max of minimal.xml. Child files are ignored when the
    // value is false, and a switched-off texture does not even have its path checked.
    const AcceptedCase cases[] = {
        {"<shape value=\"conical\"><angle value=\"10\"/></shape><radius value=\"0\"/>",
         [](const UnitParticleSystemType &t) {
             // With no min-radius given, a radius of 0 ends up as 0.001 for both, so the cone
             // never starts from a zero radius.
             EXPECT_FLOAT_EQ(0.001f, t.getMinRadius());
             EXPECT_FLOAT_EQ(0.001f, t.getRadius());
         }},
        {"<shape value=\"conical\"><angle value=\"10\"/></shape><radius value=\"1\"/><min-radius value=\"0.2\"/>",
         [](const UnitParticleSystemType &t) {
             // A min-radius that is given is kept as it is and leaves the radius alone.
             EXPECT_FLOAT_EQ(0.2f, t.getMinRadius());
             EXPECT_FLOAT_EQ(1.0f, t.getRadius());
         }},
        {"<min-radius value=\"0.5\"/>", [](const UnitParticleSystemType &t) { EXPECT_FLOAT_EQ(0.5f, t.getMinRadius()); }},
        {"<delay value=\"1.5\"/>", [](const UnitParticleSystemType &t) { EXPECT_EQ(40, t.getDelay()); }},
        {"<delay value=\"0.5\"/>", [](const UnitParticleSystemType &t) { EXPECT_EQ(0, t.getDelay()); }},
        {"<lifetime value=\"-1\"/>", [](const UnitParticleSystemType &t) { EXPECT_EQ(-40, t.getLifetime()); }},
        {"<speedUp/>",
         [](const UnitParticleSystemType &t) {
             // Exact comparison: an empty speedUp leaves both parts at a plain 0, with no
             // arithmetic in between.
             EXPECT_EQ(0.0f, t.getSpeedUpRelative());
             EXPECT_EQ(0.0f, t.getSpeedUpConstant());
         }},
        {"<child-particles value=\"true\"/>", [](const UnitParticleSystemType &t) { EXPECT_EQ(0, t.getChildCount()); }},
        {"<child-particles value=\"false\"><particle-file path=\"child.xml\"/></child-particles>",
         [](const UnitParticleSystemType &t) { EXPECT_EQ(0, t.getChildCount()); }},
        {"<alternations value=\"100\"/>", [](const UnitParticleSystemType &t) { EXPECT_EQ(100, t.getAlternations()); }},
        {"<texture value=\"false\" path=\"../anything\"/>",
         [](const UnitParticleSystemType &t) { EXPECT_EQ(nullptr, t.getTexture()); }},
    };
    // Renderer, file list and type are made anew for each case, so nothing carries over from the
    // one before.
    for (const AcceptedCase &c : cases) {
        SCOPED_TRACE(c.elements);
        TestRenderer renderer;
        LoadedFileList files;
        UnitParticleSystemType type;
        ReferringElement referring(std::string("<particle-file>") + c.elements + "</particle-file>");
        // Fatal on purpose: after a failed load the check would look at a half-filled type. It
        // ends the whole test, so later cases do not run then.
        ASSERT_NO_THROW(loadFixture(type, "minimal.xml", renderer, files, referring.node()));
        c.check(type);
    }
}

// An overriding element and a part of the error text it must raise. The same pair serves errors at
// load time and errors that only come up when a system is configured.
struct RefusedCase {
    const char *elements;
    const char *message;
};

TEST(UnitParticleSystemTypeLoad, RefusedValuesRaiseAnErrorNamingTheFile) {
    // Many cases sit next to a limit. Alternations of 101 are one over the energy-max of 100. A
    // min-radius of 0.6 is refused where 0.5 loads. A direction of 1e-30 is not zero, but its
    // square is too small for a float, so its length is. A delay of 1e9 seconds is 4e10 updates,
    // more than a 32-bit int holds. Paths are refused for leaving their folder at the start, in
    // the middle or after the common data prefix, and for being absolute; missing.tga has an
    // allowed name and fails only when read.
    const RefusedCase cases[] = {
        {"<color red=\"1.5\" green=\"0\" blue=\"0\" alpha=\"0\"/>", "Xml attribute float out of range: red"},
        {"<mode value=\"Black\"/>", "not allowed"},
        {"<relative value=\"yes\"/>", "Not a valid bool value"},
        {"<model value=\"true\" path=\"m.z3m\"><cycles value=\"-1\"/></model>", "negative model cycle value is bad"},
        {"<texture value=\"true\" path=\"../outside.tga\" luminance=\"false\"/>", "Refused content file name"},
        {"<texture value=\"true\" path=\"/etc/hosts\" luminance=\"false\"/>", "Refused content file name"},
        {"<texture value=\"true\" path=\"$COMMONDATAPATH/../../x.tga\" luminance=\"false\"/>",
         "Refused content file name"},
        {"<model value=\"true\" path=\"models/../../m.z3m\"/>", "Refused content file name"},
        {"<texture value=\"true\" path=\"textures/missing.tga\" luminance=\"false\"/>", "textures/missing.tga"},
        {"<child-particles value=\"true\"><particle-file path=\"../child.xml\"/></child-particles>",
         "Refused content file name"},
        {"<child-particles value=\"true\"><particle-file path=\"child.xml\"/><other/></child-particles>",
         "particle-file"},
        {"<alternations value=\"101\"/>", "alternations (101) cannot be bigger than energy-max (100)"},
        {"<shape value=\"cubic\"/>", "Unknown particle shape: cubic"},
        {"<shape value=\"conical\"><angle value=\"5\"/></shape><direction x=\"0\" y=\"0\" z=\"0\"/>",
         "direction cannot be zero"},
        {"<shape value=\"conical\"><angle value=\"5\"/></shape><direction x=\"0\" y=\"0\" z=\"1e-30\"/>",
         "direction cannot be zero"},
        {"<shape value=\"conical\"/>", "angle"},
        {"<min-radius value=\"0.6\"/>", "min-radius cannot be bigger than radius"},
        {"<delay value=\"-0.1\"/>", "particle effect delay cannot be negative"},
        {"<delay value=\"1e9\"/>", "particle effect delay is too long"},
        {"<lifetime value=\"-0.5\"/>", "lifetime cannot be negative (-1 means inherited from parent particle)"},
        {"<lifetime value=\"-2\"/>", "lifetime cannot be negative"},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.elements);
        TestRenderer renderer;
        LoadedFileList files;
        UnitParticleSystemType type;
        ReferringElement referring(std::string("<particle-file>") + c.elements + "</particle-file>");
        // Caught by hand, because the text of the error is checked and not only that there is one.
        // A case that loads is reported and the loop goes on to the next.
        try {
            loadFixture(type, "minimal.xml", renderer, files, referring.node());
            ADD_FAILURE() << "loaded";
        } catch (const std::exception &e) {
            const std::string text = e.what();
            // The text must begin with this prefix and the path of the file being loaded, closed
            // by a line break; the reason may follow anywhere after it. An error from a child file
            // has to start with the parent's name too.
            EXPECT_EQ(0u, text.find("Error loading ParticleSystem: " + particleFixture("minimal.xml") + "\n"))
                << text;
            EXPECT_NE(std::string::npos, text.find(c.message)) << text;
        }
    }
}

TEST(UnitParticleSystemTypeLoad, AMissingFileIsALoadErrorNamingIt) {
    TestRenderer renderer;
    LoadedFileList files;
    UnitParticleSystemType type;
    try {
        loadFixture(type, "no-such-file.xml", renderer, files);
        // FAIL leaves the test by returning, not by throwing, so the handler below does not
        // swallow it.
        FAIL() << "loaded";
    } catch (const std::exception &e) {
        EXPECT_EQ(0u, std::string(e.what()).find("Error loading ParticleSystem: " +
                                                 particleFixture("no-such-file.xml") + "\n"));
    }
    // A file that could not be opened must not be recorded as loaded.
    EXPECT_TRUE(files.empty());
}

// Compares the system with the numbers from the file, not with the getters of the type, so a value
// lost in both places would still be noticed.
TEST(UnitParticleSystemTypeValues, ConfigureASystemTreeWithTheFilesValues) {
    TestRenderer renderer;
    LoadedFileList files;
    UnitParticleSystemType type;
    loadFixture(type, "full.xml", renderer, files);
    // Start and end time are set in code, as expectFullValues does not cover them; this shows that
    // setValues passes them on as well.
    type.setStartTime(0.25f);
    type.setEndTime(0.75f);

    // Made with new because deleteSystemTree at the end frees the root together with the children
    // that setValues creates. The 300 is the system's own particle count and must survive the
    // configuration.
    UnitParticleSystem *system = new UnitParticleSystem(300);
    type.setValues(system);
    EXPECT_EQ(type.getTexture(), system->getTexture());
    EXPECT_EQ(type.getModel(), system->getModel());
    EXPECT_FLOAT_EQ(2.5f, system->getModelCycle());
    // The type keeps words such as line and black; setValues turns them into the enum values
    // checked here.
    EXPECT_EQ(GameParticleSystem::pLine, system->getPrimitive());
    expectVec3(Vec3f(0.5f, 1.25f, -2.0f), system->getOffset());
    expectVec4(Vec4f(1.0f, 0.5f, 0.25f, 0.75f), system->getColor());
    expectVec4(Vec4f(0.1f, 0.2f, 0.3f, 0.0f), system->getColorNoEnergy());
    EXPECT_FLOAT_EQ(0.1f, system->getSpeed());
    EXPECT_FLOAT_EQ(0.05f, system->getSpeedUpRelative());
    EXPECT_FLOAT_EQ(0.125f, system->getSpeedUpConstant());
    EXPECT_FLOAT_EQ(0.05f, system->getGravity());
    EXPECT_FLOAT_EQ(0.6f, system->getParticleSize());
    EXPECT_FLOAT_EQ(1.8f, system->getSizeNoEnergy());
    EXPECT_FLOAT_EQ(7.5f, system->getEmissionRate());
    EXPECT_EQ(80, system->getMaxParticleEnergy());
    EXPECT_EQ(12, system->getVarParticleEnergy());
    EXPECT_EQ(ParticleSystem::bmBlack, system->getBlendMode());
    EXPECT_TRUE(system->getTeamcolorNoEnergy());
    EXPECT_TRUE(system->getTeamcolorEnergy());
    EXPECT_EQ(4, system->getAlternations());
    EXPECT_EQ(3, system->getParticleSystemStartDelay());
    EXPECT_EQ(UnitParticleSystem::sConical, system->getShape());
    EXPECT_FLOAT_EQ(30.0f, system->getAngle());
    expectVec3(Vec3f(0.0f, 1.0f, 0.5f), system->getDirection());
    EXPECT_FLOAT_EQ(1.5f, system->getRadius());
    EXPECT_FLOAT_EQ(0.25f, system->getMinRadius());
    EXPECT_FLOAT_EQ(0.02f, system->getEmissionRateFade());
    EXPECT_TRUE(system->getRelative());
    EXPECT_FALSE(system->getRelativeDirection());
    EXPECT_TRUE(system->getFixed());
    EXPECT_EQ("Turret Top", system->getMeshName());
    EXPECT_FALSE(system->getIsVisibleAtNight());
    EXPECT_TRUE(system->getIsVisibleAtDay());
    EXPECT_TRUE(system->getIsDaylightAffected());
    EXPECT_FALSE(system->getRadiusBasedStartenergy());
    EXPECT_EQ(40, system->getDelay());
    EXPECT_EQ(80, system->getLifetime());
    EXPECT_FLOAT_EQ(0.25f, system->getStartTime());
    EXPECT_FLOAT_EQ(0.75f, system->getEndTime());
    EXPECT_EQ(300, system->getParticleCount());

    // One child system that has one child system, 2000 particles each, each
    // reading its own type.
    ASSERT_EQ(1, system->getChildCount());
    // getChild returns a more general system type, so the cast is needed to reach the unit
    // system's getters.
    auto *child = static_cast<UnitParticleSystem *>(system->getChild(0));
    EXPECT_EQ(2000, child->getParticleCount());
    // The child system keeps a pointer to its type and not a copy of it, so the type has to
    // outlive the systems configured from it.
    EXPECT_EQ(type.getChild(0), child->getParticleSystemTypeInterface());
    // Child systems are already playing once setValues returns; nothing else has started them
    // here.
    EXPECT_EQ(ParticleSystem::sPlay, child->getState());
    EXPECT_EQ(UnitParticleSystem::sSpherical, child->getShape());
    ASSERT_EQ(1, child->getChildCount());
    auto *grandchild = static_cast<UnitParticleSystem *>(child->getChild(0));
    EXPECT_EQ(2000, grandchild->getParticleCount());
    // The texture is shared by pointer between the type and every system configured from it.
    EXPECT_EQ(type.getChild(0)->getChild(0)->getTexture(), grandchild->getTexture());
    EXPECT_EQ(0, grandchild->getChildCount());
    ZorvanTest::deleteSystemTree(system);
}

TEST(UnitParticleSystemTypeValues, AStaticEffectNeitherEmitsNorMoves) {
    TestRenderer renderer;
    LoadedFileList files;
    UnitParticleSystemType type;
    ReferringElement referring("<particle-file><static-particle-count value=\"5\"/></particle-file>");
    loadFixture(type, "minimal.xml", renderer, files, referring.node());

    UnitParticleSystem system(100);
    type.setValues(&system);
    EXPECT_EQ(5, system.getStaticParticleCount());
    // minimal.xml alone gives a speed of 0.2 per update, so the zero speed here comes from the
    // static particle count.
    EXPECT_EQ(0.0f, system.getEmissionRate());
    EXPECT_EQ(0.0f, system.getSpeed());
    expectVec3(Vec3f(0.0f, 0.0f, 0.0f), system.getDirection());
    // The direction is zero in the type already, not only in the configured system.
    expectVec3(Vec3f(0.0f, 0.0f, 0.0f), type.getDirection());
}

// Loading accepts these words as plain text. They are first looked up when setValues needs the
// matching enum value, so a mistake in a file can pass the load and show up only here.
TEST(UnitParticleSystemTypeValues, UnknownWordsFailWhenASystemIsConfigured) {
    const RefusedCase cases[] = {
        {"<primitive value=\"triangle\"/>", "Unknown particle primitive: triangle"},
        {"<mode value=\"additive\"/>", "Unknown particle mode: additive"},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.elements);
        TestRenderer renderer;
        LoadedFileList files;
        UnitParticleSystemType type;
        // The bad word sits in the child: the parent's configuration fails and
        // leaves no child system behind.
        ReferringElement referring(std::string("<particle-file><child-particles value=\"true\">"
                                               "<particle-file path=\"sub/grandchild.xml\">") +
                                   c.elements + "</particle-file></child-particles></particle-file>");
        // The load has to succeed, or the test would not reach the step it is about.
        ASSERT_NO_THROW(loadFixture(type, "minimal.xml", renderer, files, referring.node()));
        UnitParticleSystem system(10);
        try {
            type.setValues(&system);
            ADD_FAILURE() << "configured";
        } catch (const std::exception &e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.message)) << e.what();
        }
        // The child system fails while it is being configured, before the parent may list it. A
        // count of 1 would mean a half-configured child was left attached.
        EXPECT_EQ(0, system.getChildCount());
    }
}

TEST(UnitParticleSystemTypeCopy, CopiesValuesAndChildrenDeeply) {
    TestRenderer renderer;
    LoadedFileList files;
    UnitParticleSystemType source;
    loadFixture(source, "full.xml", renderer, files);
    // These values are not in the file; they show that the assignment also carries what was set
    // after loading.
    source.setMinmaxEnabled(true);
    source.setMinHp(10);
    source.setStartTime(0.5f);

    // On the heap, so that the copy can be destroyed before the source and the source examined
    // afterwards.
    auto copy = std::make_unique<UnitParticleSystemType>();
    *copy = source;
    expectFullValues(*copy);
    // Texture and model are shared by pointer, while the child types below are cloned and so have
    // to differ.
    EXPECT_EQ(source.getTexture(), copy->getTexture());
    EXPECT_EQ(source.getModel(), copy->getModel());
    EXPECT_TRUE(copy->getMinmaxEnabled());
    EXPECT_EQ(10, copy->getMinHp());
    EXPECT_FLOAT_EQ(0.5f, copy->getStartTime());
    ASSERT_EQ(1, copy->getChildCount());
    EXPECT_NE(source.getChild(0), copy->getChild(0));
    EXPECT_EQ(1, copy->getChild(0)->getChildCount());

    *copy = *copy;  // assigning to itself changes nothing
    // Since assignment appends children, a self-assignment without a check would double them to 2.
    EXPECT_EQ(1, copy->getChildCount());
    *copy = source;  // children already there stay in front
    // One child from the first assignment plus one from this one. Assigning to a type that already
    // has children adds to them and does not replace them.
    EXPECT_EQ(2, copy->getChildCount());

    // Destroys the copy with its children. Had the two shared a child, the reads from the source
    // below would touch freed memory.
    copy.reset();
    expectFullValues(source);
    ASSERT_EQ(1, source.getChildCount());
    EXPECT_FLOAT_EQ(0.05f, source.getChild(0)->getSpeed());
}

// Every value a saved game keeps.
void expectSameSavedValues(const UnitParticleSystemType &a, const UnitParticleSystemType &b) {
    // Texture and model are left out of this comparison, because a restored type has neither.
    EXPECT_EQ(a.getType(), b.getType());
    EXPECT_EQ(a.getPrimitive(), b.getPrimitive());
    EXPECT_EQ(a.getMode(), b.getMode());
    EXPECT_FLOAT_EQ(a.getModelCycle(), b.getModelCycle());
    expectVec3(a.getOffset(), b.getOffset());
    expectVec4(a.getColor(), b.getColor());
    expectVec4(a.getColorNoEnergy(), b.getColorNoEnergy());
    EXPECT_FLOAT_EQ(a.getSize(), b.getSize());
    EXPECT_FLOAT_EQ(a.getSizeNoEnergy(), b.getSizeNoEnergy());
    EXPECT_FLOAT_EQ(a.getSpeed(), b.getSpeed());
    EXPECT_FLOAT_EQ(a.getSpeedUpRelative(), b.getSpeedUpRelative());
    EXPECT_FLOAT_EQ(a.getSpeedUpConstant(), b.getSpeedUpConstant());
    EXPECT_FLOAT_EQ(a.getGravity(), b.getGravity());
    EXPECT_FLOAT_EQ(a.getEmissionRate(), b.getEmissionRate());
    EXPECT_EQ(a.getEnergyMax(), b.getEnergyMax());
    EXPECT_EQ(a.getEnergyVar(), b.getEnergyVar());
    EXPECT_EQ(a.getTeamcolorNoEnergy(), b.getTeamcolorNoEnergy());
    EXPECT_EQ(a.getTeamcolorEnergy(), b.getTeamcolorEnergy());
    EXPECT_EQ(a.getAlternations(), b.getAlternations());
    EXPECT_EQ(a.getParticleSystemStartDelay(), b.getParticleSystemStartDelay());
    EXPECT_EQ(a.getMinmaxEnabled(), b.getMinmaxEnabled());
    EXPECT_EQ(a.getMinHp(), b.getMinHp());
    EXPECT_EQ(a.getMaxHp(), b.getMaxHp());
    EXPECT_EQ(a.getMinmaxIsPercent(), b.getMinmaxIsPercent());
    EXPECT_EQ(a.getShape(), b.getShape());
    EXPECT_FLOAT_EQ(a.getAngle(), b.getAngle());
    EXPECT_FLOAT_EQ(a.getRadius(), b.getRadius());
    EXPECT_FLOAT_EQ(a.getMinRadius(), b.getMinRadius());
    EXPECT_FLOAT_EQ(a.getEmissionRateFade(), b.getEmissionRateFade());
    expectVec3(a.getDirection(), b.getDirection());
    EXPECT_EQ(a.getRelative(), b.getRelative());
    EXPECT_EQ(a.getMeshName(), b.getMeshName());
    EXPECT_EQ(a.getRelativeDirection(), b.getRelativeDirection());
    EXPECT_EQ(a.getFixed(), b.getFixed());
    EXPECT_EQ(a.getStaticParticleCount(), b.getStaticParticleCount());
    EXPECT_EQ(a.getIsVisibleAtNight(), b.getIsVisibleAtNight());
    EXPECT_EQ(a.getIsVisibleAtDay(), b.getIsVisibleAtDay());
    EXPECT_EQ(a.getIsDaylightAffected(), b.getIsDaylightAffected());
    EXPECT_EQ(a.getRadiusBasedStartenergy(), b.getRadiusBasedStartenergy());
    EXPECT_EQ(a.getDelay(), b.getDelay());
    EXPECT_EQ(a.getLifetime(), b.getLifetime());
    EXPECT_FLOAT_EQ(a.getStartTime(), b.getStartTime());
    EXPECT_FLOAT_EQ(a.getEndTime(), b.getEndTime());
    // Fatal, because the loop below uses the count of a to index the children of b.
    ASSERT_EQ(a.getChildCount(), b.getChildCount());
    for (int i = 0; i < a.getChildCount(); ++i) {
        SCOPED_TRACE("child " + std::to_string(i));
        // Calls itself for each child, so the grandchild is compared too; the trace shows the way
        // down to a differing value.
        expectSameSavedValues(*a.getChild(i), *b.getChild(i));
    }
}

TEST(UnitParticleSystemTypeSaveGame, SaveThenLoadGivesTheSameValuesChildrenIncluded) {
    TestRenderer renderer;
    LoadedFileList files;
    UnitParticleSystemType saved;
    loadFixture(saved, "full.xml", renderer, files);
    // Type name, hit point limits and start and end time are set to values of their own, so that a
    // field left out of the save cannot pass by matching its default.
    saved.setType("boost");
    saved.setMinmaxEnabled(true);
    saved.setMinHp(5);
    saved.setMaxHp(60);
    saved.setMinmaxIsPercent(true);
    saved.setStartTime(0.125f);
    saved.setEndTime(0.5f);

    // Through a file, as a saved game goes.
    ZorvanTest::TempDir dir;
    Shared::Xml::XmlTree out;
    out.init("talvor-saved-game");
    saved.saveGame(out.getRootNode());
    const XmlNode *parent = out.getRootNode();
    // One type writes two sibling nodes, the common particle part first and the unit part after
    // it, and not one inside the other.
    ASSERT_EQ(2u, parent->getChildCount());
    EXPECT_EQ("ParticleSystemType", parent->getChildAt(0)->getName());
    EXPECT_EQ("UnitParticleSystemType", parent->getChildAt(1)->getName());
    // Single numbers are written with six decimals, vectors in a shorter form with named
    // components. Both texts are pinned here, so changing the format breaks this test even if
    // saving and loading still agree.
    EXPECT_EQ("0.100000", parent->getChildAt(0)->getAttribute("speed")->getValue());
    EXPECT_EQ("x [1] y [0.5] z [0.25] w [0.75]", parent->getChildAt(0)->getAttribute("color")->getValue());
    out.save(dir.file("save.xml"));

    Shared::Xml::XmlTree in;
    in.load(dir.file("save.xml"));
    UnitParticleSystemType restored;
    // Restores from the tree alone: neither a renderer nor a file list is passed, which is why no
    // texture or model can come back.
    restored.loadGame(in.getRootNode());
    expectSameSavedValues(saved, restored);
    EXPECT_EQ(nullptr, restored.getTexture());
    EXPECT_EQ(nullptr, restored.getModel());
    // The saved grandchild did have a texture, so this null shows that children come back without
    // theirs as well.
    EXPECT_EQ(nullptr, restored.getChild(0)->getChild(0)->getTexture());
}

TEST(UnitParticleSystemTypeSaveGame, DamagedSavesAreRefused) {
    // The first node lacks its attributes; the second has a modelCycle that is not a number.
    const char *const cases[] = {
        "<ParticleSystemType/>",
        "<ParticleSystemType type=\"\" modelCycle=\"x\"/>",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        // The text is wrapped in a root element because loadGame looks for its nodes below the
        // node it is given.
        ReferringElement save(std::string("<talvor-saved-game>") + text + "</talvor-saved-game>");
        UnitParticleSystemType type;
        EXPECT_THROW(type.loadGame(save.node()), std::exception);
    }
    // A well-formed save whose alternations would leave no energy cycle.
    TestRenderer renderer;
    LoadedFileList files;
    UnitParticleSystemType saved;
    loadFixture(saved, "minimal.xml", renderer, files);
    Shared::Xml::XmlTree out;
    out.init("talvor-saved-game");
    saved.saveGame(out.getRootNode());
    // Only this attribute is changed, so the refusal must come from it: 500 is above the
    // energy-max of 100, and 100 / 500 is 0 in whole numbers. The limit checked when reading a
    // file therefore holds for saved games too.
    out.getRootNode()->getChild("ParticleSystemType")->getAttribute("alternations")->setValue("500");
    UnitParticleSystemType restored;
    EXPECT_THROW(restored.loadGame(out.getRootNode()), std::exception);
}

TEST(ObjectParticleSystemType, ReportsItsLifeOnlyInVerboseMode) {
    // The flag is static and shared with the other tests of the process, so its old value is kept
    // and put back at the end.
    const bool verbose = Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED;
    for (const bool on : {false, true}) {
        Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED = on;
        // Capturing starts before the object is made, and the braces below end its life before the
        // output is fetched, so both the constructor's and the destructor's messages fall inside.
        testing::internal::CaptureStdout();
        { ObjectParticleSystemType type; }
        const std::string output = testing::internal::GetCapturedStdout();
        if (on) {
            // The searched text stops right before the line number, so moving code in the type
            // does not break the test.
            EXPECT_NE(std::string::npos,
                      output.find("In [Zorvan::Game::ObjectParticleSystemType::ObjectParticleSystemType Line: "));
            EXPECT_NE(std::string::npos,
                      output.find("In [Zorvan::Game::ObjectParticleSystemType::~ObjectParticleSystemType Line: "));
        } else {
            // With the flag off there must be no output at all, not merely none of these two
            // messages.
            EXPECT_EQ("", output);
        }
    }
    Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED = verbose;
}

}  // namespace

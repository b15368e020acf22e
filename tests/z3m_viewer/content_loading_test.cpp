// What the viewer reads: a unit folder's XML with its skills, particle files
// with or without a unit XML beside them, and broken files, each reported
// without a message box in an unattended run.
#include <gtest/gtest.h>

#include "viewer_process.h"

namespace {

using ViewerTest::ViewerResult;
using ViewerTest::ViewerSettings;

// Each test builds a small unit folder on disk, starts the viewer on it as a separate process, and
// judges the run by its exit code and the text it wrote. The fixture lays down the model, missile
// and sprite first, then a test writes the unit XML or particle files, and only then runs the
// viewer, which reads them from disk. Every run goes through one helper that asks for a
// screenshot, so the viewer closes by itself. A skipped SetUp means the test body does not run.
std::string crossbowman() { return ViewerTest::shippedUnit("highguard", "crossbowman"); }

// A unit folder "archer" of the test's own, with the shipped crossbow model,
// missile and sprite, whose skills the test writes.
class ViewerContentLoading : public ::testing::Test {
protected:
    // The parent folder is made before its subfolders, since mkdir creates one level only. The
    // copies get new names (stop.z3m becomes stand.z3m, missile.xml becomes arrow.xml), and the
    // XML in the tests must use these.
    void SetUp() override {
        if (!ViewerTest::hasDisplay()) GTEST_SKIP() << "needs an X display";
        ::mkdir(folder.file("archer").c_str(), 0755);
        ::mkdir(folder.file("archer/models").c_str(), 0755);
        ::mkdir(folder.file("archer/particles").c_str(), 0755);
        folder.write("archer/models/stand.z3m", ZorvanTest::readFileBytes(crossbowman() + "/models/stop.z3m"));
        folder.write("archer/arrow.xml", ZorvanTest::readFileBytes(crossbowman() + "/missile.xml"));
        folder.write("archer/particles/spark.tga", ZorvanTest::readFileBytes(crossbowman() + "/particles/spark.tga"));
    }

    std::string unit() const { return folder.file("archer"); }

    // The skills go into the XML unescaped, so a test can also pass elements that are not skills.
    void writeUnit(const std::string &skills) {
        folder.write("archer/archer.xml", "<?xml version=\"1.0\"?>\n<unit>\n<parameters><size value=\"1\"/>"
                                          "<height value=\"2\"/></parameters>\n<skills>\n" +
                                              skills + "</skills>\n</unit>\n");
    }

    ViewerResult run(std::vector<std::string> arguments) {
        // The list is taken by value, so this insertion does not reach the caller's list.
        arguments.insert(arguments.begin(), "--auto-screenshot=saveas-" + folder.file("shot.png"));
        return ViewerTest::runViewer(settings, arguments);
    }

    // The skills are a comma-separated list in order of preference: "fly,shoot" gives
    // --load-unit=<folder>/archer,fly,shoot.
    ViewerResult runUnit(const std::string &skills) {
        return run({"--load-unit=" + unit() + "," + skills});
    }

    // The model path is relative to the unit folder; extra lands inside the skill element, after
    // the animation.
    static std::string skill(const std::string &name, const std::string &extra = "") {
        return "<skill><name value=\"" + name + "\"/><animation path=\"models/stand.z3m\"/>" + extra + "</skill>\n";
    }

    ViewerSettings settings;
    ZorvanTest::TempDir folder;
};

// A plain, case-sensitive substring search, so a text holding a line break also checks that two
// lines follow each other directly.
bool shows(const ViewerResult &result, const std::string &text) { return result.output.find(text) != std::string::npos; }

TEST_F(ViewerContentLoading, TheFirstWantedSkillTheUnitHasIsShown) {
    // The file lists walk before shoot, while the wanted list has shoot before walk. Finding shoot
    // shows that the wanted order decides, and that the absent fly is passed over.
    writeUnit(skill("walk") + skill("shoot", "<projectile value=\"true\"><particle value=\"true\" path=\"arrow.xml\"/>"
                                             "</projectile>"));
    const ViewerResult result = runUnit("fly,shoot,walk");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(shows(result, "Loading unit from file [" + unit() + "/archer.xml] fileFound = 1\nFound skill [shoot]\n"))
        << result.output;
    EXPECT_TRUE(shows(result, "Added skill model [" + unit() + "/models/stand.z3m]"));
    EXPECT_TRUE(shows(result, "Added skill projectile particle [" + unit() + "/arrow.xml]"));
    EXPECT_FALSE(shows(result, "Error"));
}

TEST_F(ViewerContentLoading, EffectsSwitchedOffAreNotAdded) {
    // Each effect is switched off in a different place: the whole particles group, the particle
    // inside an enabled projectile, and a splash whose value is "yes" rather than "true".
    writeUnit(skill("shoot", "<particles value=\"false\"><particle-file path=\"arrow.xml\"/></particles>"
                             "<projectile value=\"true\"><particle value=\"false\" path=\"arrow.xml\"/></projectile>"
                             "<splash value=\"yes\"><particle value=\"true\" path=\"arrow.xml\"/></splash>"));
    const ViewerResult result = runUnit("shoot");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(shows(result, "Added skill model ["));
    EXPECT_FALSE(shows(result, "particle ["));
}

TEST_F(ViewerContentLoading, AUnitWithoutTheWantedSkillShowsNothingAndIsNoError) {
    writeUnit(skill("walk"));
    const ViewerResult result = runUnit("fly");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Rules out a missing XML as the reason why no skill was found.
    EXPECT_TRUE(shows(result, "fileFound = 1"));
    EXPECT_FALSE(shows(result, "Found skill"));
}

TEST_F(ViewerContentLoading, BrokenUnitFilesAreReportedAndFailTheUnattendedRun) {
    // The last case differs from the test above only by the extra note element, which turns an
    // absent skill from a normal result into an error.
    const struct {
        const char *name;
        std::string skills;
        std::string wanted;
        std::string reported;
    } cases[] = {
        {"a name that is not portable", skill("Shoot"), "Shoot", "Shoot"},
        {"a skill without its model", "<skill><name value=\"shoot\"/></skill>\n", "shoot", "animation"},
        {"other children and no wanted skill", "<note/>" + skill("walk"), "fly", "skill"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeUnit(c.skills);
        const ViewerResult result = runUnit(c.wanted);
        // Checked first, because exitCode says nothing about a process that did not end by itself.
        ASSERT_TRUE(result.ended) << "a message box would hold the run";
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_TRUE(shows(result, c.reported)) << result.output;
        // This prefix covers the model line and the particle lines alike.
        EXPECT_FALSE(shows(result, "Added skill"));
        // Shows that the viewer left through its unattended exit, even after the error.
        EXPECT_TRUE(shows(result, "Auto exiting app..."));
    }
}

TEST_F(ViewerContentLoading, AParticleFileWithoutAUnitXmlUsesTheDefaultPlace) {
    // A separate folder, so that no unit XML written by the fixture lies near the particle file.
    ZorvanTest::TempDir loose;
    loose.write("arrow.xml", ZorvanTest::readFileBytes(crossbowman() + "/missile.xml"));
    ::mkdir(loose.file("particles").c_str(), 0755);
    loose.write("particles/spark.tga", ZorvanTest::readFileBytes(crossbowman() + "/particles/spark.tga"));
    const ViewerResult result = run({"--load-projectile-particle=" + loose.file("arrow.xml"), "--verbose"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(shows(result, "looking for unit XML [")) << result.output;
    EXPECT_TRUE(shows(result, "unit XML NOT FOUND [")) << result.output;
}

TEST_F(ViewerContentLoading, BrokenParticleFilesAreReportedAndFailTheUnattendedRun) {
    // Cut off inside a tag, so it cannot be parsed. The next file is well-formed but names a
    // sprite that SetUp never creates.
    folder.write("archer/bad.xml", "<projectile-particle-system><texture");
    folder.write("archer/nosprite.xml", "<?xml version=\"1.0\"?>\n<unit-particle-system><texture value=\"true\" "
                                        "path=\"particles/none.tga\"/></unit-particle-system>\n");
    // With a valid unit XML in place, the particle file is what the run fails on.
    writeUnit(skill("walk"));
    const struct {
        const char *option;
        std::string file;
        std::string reported;
    } cases[] = {
        {"--load-projectile-particle=", "archer/bad.xml", "bad.xml"},
        {"--load-splash-particle=", "archer/bad.xml", "bad.xml"},
        {"--load-particle=", "archer/nosprite.xml", "Error loading ParticleSystem: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        const ViewerResult result = run({c.option + folder.file(c.file)});
        ASSERT_TRUE(result.ended) << "a message box would hold the run";
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_TRUE(shows(result, c.reported)) << result.output;
        EXPECT_TRUE(shows(result, "Auto exiting app..."));
    }
}

}  // namespace

// Unattended screenshots of the built viewer: a unit's skill, a model with a
// particle file, the transparent background, the named and the numbered files.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include "viewer_process.h"

namespace {

using ViewerTest::DecodedImage;
using ViewerTest::ViewerResult;
using ViewerTest::ViewerSettings;

const std::string crossbowman() { return ViewerTest::shippedUnit("highguard", "crossbowman"); }

// Names come in the order readdir gives them, which is not sorted, so a comparison with more than
// one expected name would have to sort first. A folder that cannot be opened looks the same as an
// empty one.
std::vector<std::string> folderEntries(const std::string &folder) {
    std::vector<std::string> names;
    DIR *dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Asks ImageMagick's identify, a judge apart from the viewer, for the file's format and size. Its
// error output is merged into the text, so a failed look-up shows up as a text without the
// expected words. The path is put in single quotes and must contain none itself.
std::string identify(const std::string &path) {
    FILE *pipe = ::popen(("identify '" + path + "' 2>&1").c_str(), "r");
    std::string text;
    char buffer[512];
    while (pipe != nullptr && std::fgets(buffer, sizeof(buffer), pipe) != nullptr) text += buffer;
    if (pipe != nullptr) ::pclose(pipe);
    return text;
}

// googletest makes a new fixture object for each test, so every test starts with its own settings
// and an empty shots folder, both gone when it ends. GTEST_SKIP in SetUp keeps the test body from
// running where no display is available.
class ViewerAutoScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ViewerTest::hasDisplay()) GTEST_SKIP() << "needs an X display";
    }
    ViewerResult run(const std::vector<std::string> &arguments) { return ViewerTest::runViewer(settings, arguments); }
    ViewerSettings settings;
    ZorvanTest::TempDir shots;
};

TEST_F(ViewerAutoScreenshot, UnitSkillShowsTheLitModelInTheCanvasOfTheResizedWindow) {
    // The unknown skill stands before the real one, so the test also shows that a name without a
    // match neither stops the search nor counts as an error.
    const ViewerResult result =
        run({"--auto-screenshot=saveas-" + shots.file("unit.png") + ",resize-800x600",
             "--load-unit=" + crossbowman() + ",no_such_skill,attack_skill"});
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Found skill [attack_skill]"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Added skill model [" + crossbowman() + "/models/attack.z3m]"), std::string::npos);
    EXPECT_NE(result.output.find("Added skill projectile particle [" + crossbowman() + "/missile.xml]"),
              std::string::npos);
    EXPECT_EQ(result.output.find("Error"), std::string::npos) << result.output;
    // Only the width is checked here, because the canvas height depends on how tall the menu bar
    // and status line are; the decoded image is held to a range below.
    EXPECT_NE(identify(shots.file("unit.png")).find("PNG 800x"), std::string::npos);

    const DecodedImage image = ViewerTest::decodeImage(shots.path(), "unit.png");
    ASSERT_TRUE(image.valid());
    // The window is 800 x 625; its canvas is the client area below the menu
    // bar and above the status line.
    EXPECT_EQ(image.width, 800);
    EXPECT_GT(image.height, 500);
    EXPECT_LE(image.height, 600);
    EXPECT_EQ(image.channels, 4);
    // The background grey in the top corner, opaque; the model in the middle.
    const uint8_t *corner = image.at(5, 5);
    // The tolerance of 2 leaves room for rounding in the driver's colour conversion; alpha has to
    // be exact.
    EXPECT_NEAR(corner[0], 77, 2);
    EXPECT_NEAR(corner[2], 77, 2);
    EXPECT_EQ(corner[3], 255);
    const int cx = image.width / 2;
    const int cy = image.height / 2;
    // The box is 120 by 240 pixels and reaches further down than up. The threshold of 1500 is
    // about 5 percent of its 28,800 pixels, so small changes in the pose or the lighting do not
    // fail the test.
    EXPECT_GT(ViewerTest::nonBackgroundPixels(image, cx - 60, cy - 100, cx + 60, cy + 140), 1500);
}

TEST_F(ViewerAutoScreenshot, SkillParticlesShowTheirEffectAfterThePreRoll) {
    // The animation value lets the first frame step the particles, as often
    // as the loop value says.
    auto shot = [this](const std::string &name, const std::string &loops) {
        // Apart from the file name the two runs differ only in the loop value, so a difference
        // between the pictures comes from how far the particles have been stepped.
        const ViewerResult result = run({"--auto-screenshot=saveas-" + shots.file(name),
                                         "--load-unit=" + crossbowman() + ",attack_skill",
                                         "--load-model-animation-value=0.5", "--load-particle-loop-value=" + loops});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return ViewerTest::decodeImage(shots.path(), name);
    };
    const DecodedImage still = shot("still.png", "1");
    const DecodedImage flying = shot("flying.png", "8");
    ASSERT_TRUE(still.valid());
    ASSERT_TRUE(flying.valid());
    // The missile's trail and the splash where it starts.
    EXPECT_GT(ViewerTest::differingPixels(still, flying), 500);
}

TEST_F(ViewerAutoScreenshot, ModelWithAParticleFileOfAUnitFolder) {
    const std::string granary = ViewerTest::shippedUnit("highguard", "granary");
    // The model lies in the unit's models folder and the particle file one level above it. The
    // picture only has to decode; the messages checked below tell whether the unit's XML was
    // found.
    const ViewerResult result =
        run({"--auto-screenshot=saveas-" + shots.file("fire.png"), "--load-model=" + granary + "/models/stop.z3m",
             "--load-particle=" + granary + "/fire.xml", "--verbose"});
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output.find("Error"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("unit XML NOT FOUND"), std::string::npos) << result.output;
    EXPECT_TRUE(ViewerTest::decodeImage(shots.path(), "fire.png").valid());
}

TEST_F(ViewerAutoScreenshot, AnExistingNamedFileStaysAndNothingElseIsWritten) {
    // The content is no picture at all, so any write by the viewer would change the bytes compared
    // below.
    const std::string kept = shots.write("existing.png", "these bytes are mine");
    const ViewerResult result = run({"--auto-screenshot=saveas-" + kept + ",saveas-" + shots.file("second.png")});
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Auto exiting app..."), std::string::npos);
    EXPECT_EQ(ZorvanTest::readFileBytes(kept), "these bytes are mine");
    // The exact list shows that the second saveas word was not used as a fallback once the first
    // name turned out to be taken.
    EXPECT_EQ(folderEntries(shots.path()), std::vector<std::string>{"existing.png"});
    // No numbered screenshot takes its place either: the folder for those is not even there.
    EXPECT_FALSE(ViewerTest::fileExists(settings.screens()));
}

TEST_F(ViewerAutoScreenshot, TransparentBackgroundHasAlphaZero) {
    for (const bool transparent : {true, false}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        const std::string name = transparent ? "clear.png" : "solid.png";
        // SAVEAS is in capitals to check that option words are matched whatever their case. With
        // the grid disabled no grid line can cross the corner pixel that is sampled below.
        const ViewerResult result = run({std::string("--auto-screenshot=") + (transparent ? "transparent," : "") +
                                             "disable_grid,SAVEAS-" + shots.file(name),
                                         "--load-model=" + crossbowman() + "/models/stop.z3m"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        const DecodedImage image = ViewerTest::decodeImage(shots.path(), name);
        ASSERT_TRUE(image.valid());
        ASSERT_EQ(image.channels, 4);
        // A pixel near the bottom left corner, away from the model, holds only background, so its
        // alpha is that of the cleared canvas.
        EXPECT_EQ(image.at(3, image.height - 3)[3], transparent ? 0 : 255);
        // The model itself stays opaque where its textures are; over an
        // opaque background every pixel is.
        int opaque = 0;
        // Only the middle third in each direction is counted, where the model stands.
        for (int y = image.height / 3; y < image.height * 2 / 3; ++y) {
            for (int x = image.width / 3; x < image.width * 2 / 3; ++x) {
                if (image.at(x, y)[3] == 255) ++opaque;
            }
        }
        EXPECT_GT(opaque, 300);
        int translucent = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) translucent += image.at(x, y)[3] < 255 ? 1 : 0;
        }
        // The count matters only for the opaque run; in the transparent one the background itself
        // has alpha below 255.
        if (!transparent) {
            EXPECT_EQ(translucent, 0);
        }
    }
}

TEST_F(ViewerAutoScreenshot, NumberedShotsTakeTheFirstFreeNameAndNeverWriteThroughATakenOne) {
    ::mkdir(settings.screens().c_str(), 0755);
    // A name that is taken but cannot be read (a link to nowhere) is skipped:
    // writing there would create a file the link points at.
    ASSERT_EQ(::symlink("victim.png", (settings.screens() + "screen0.png").c_str()), 0);
    // Both runs share one settings folder. The first passes over the link at screen0.png and takes
    // screen1.png; the second finds that taken as well and takes screen2.png.
    for (const char *expected : {"screen1.png", "screen2.png"}) {
        const ViewerResult result = run({"--auto-screenshot"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find("screenShotsPath [" + settings.screens() + "]"), std::string::npos)
            << result.output;
        EXPECT_TRUE(ViewerTest::decodeImage(settings.screens(), expected).valid()) << expected;
    }
    // A relative link is resolved from its own folder, so a write through screen0.png would have
    // created this file.
    EXPECT_FALSE(ViewerTest::fileExists(settings.screens() + "victim.png"));

    const ViewerResult jpeg = run({"--auto-screenshot", "--screenshot-format=jpg"});
    EXPECT_EQ(jpeg.exitCode, 0) << jpeg.output;
    // Each format counts its own names; a JPEG file keeps no alpha.
    EXPECT_NE(identify(settings.screens() + "screen0.jpg").find("JPEG 640x"), std::string::npos);
}

TEST_F(ViewerAutoScreenshot, AnUnknownFormatIsReportedAndFailsTheRun) {
    const ViewerResult result = run({"--auto-screenshot", "--screenshot-format=gif"});
    ASSERT_TRUE(result.ended);
    // Status 1 stands for a run that failed after its command line was accepted; a refused command
    // line ends with 255, as the command line tests expect.
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("Unknown pixmap extension [gif]"), std::string::npos) << result.output;
    EXPECT_FALSE(ViewerTest::fileExists(settings.screens() + "screen0.gif"));
}

TEST_F(ViewerAutoScreenshot, WithoutRavavezoriTheSettingsComeFromTheWorkingFolder) {
    // The working folder belongs to the whole test process and is inherited by the viewer, so it
    // is saved here and set back after each round.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof(previous)), nullptr);
    ZorvanTest::TempDir empty;
    for (const bool withSettings : {true, false}) {
        SCOPED_TRACE(withSettings ? "settings in the working folder" : "no settings");
        ASSERT_EQ(::chdir(withSettings ? settings.path().c_str() : empty.path().c_str()), 0);
        ViewerTest::ScopedEnvironment unset(ViewerTest::viewerEnvironment({{"RAVAVEZORI", ""}}));
        // The viewer is started directly because run() would pass the fixture's settings along,
        // while here the working folder has to be the only place they can come from.
        ZorvanTest::ChildProcess viewer(ViewerTest::viewerCommand({"--auto-screenshot"}), true);
        std::string line;
        // Reads until the output ends or the time limit passes. The lines need no handling here,
        // since transcript() returns them for the checks below.
        while (viewer.readLine(line, ViewerTest::viewerRunMillis)) {
        }
        int exitCode = -1;
        ASSERT_TRUE(viewer.waitForExit(ViewerTest::viewerRunMillis, &exitCode));
        ASSERT_EQ(::chdir(previous), 0);
        if (withSettings) {
            EXPECT_EQ(exitCode, 0) << viewer.transcript();
            // The picture belongs in the same screens folder as when the settings are named by the
            // environment.
            EXPECT_TRUE(ViewerTest::decodeImage(settings.screens(), "screen0.png").valid());
        } else {
            // The main settings file must exist: start-up fails without a window.
            EXPECT_EQ(exitCode, 255) << viewer.transcript();
            EXPECT_NE(viewer.transcript().find("zorvan.ini"), std::string::npos) << viewer.transcript();
        }
    }
}

}  // namespace

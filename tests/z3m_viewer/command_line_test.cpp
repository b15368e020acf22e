// The viewer's command line as a user meets it: every option with its value
// rule, the usage text and the exit statuses, one process per row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "child_process.h"
#include "temp_dir.h"
#include "viewer_process.h"

namespace {

using ViewerTest::ViewerSettings;

// One run of the viewer and what it must show. Each text in shown has to occur somewhere in the
// output and none of notShown may; their order is not checked. environment holds variables set for
// this row alone. The table fills the fields by position, so a new field belongs at the end or
// every row has to change.
struct CommandLineCase {
    const char *name;
    std::vector<std::string> arguments;
    int exitCode;
    std::vector<std::string> shown;
    std::vector<std::string> notShown;
    std::map<std::string, std::string> environment;
};

std::string model() { return ViewerTest::shippedUnit("highguard", "crossbowman") + "/models/attack.z3m"; }

// Automatic mode ends the run by itself once the first frame is drawn.
std::string autoShot(const ViewerSettings &settings) {
    // The file lies in the test's own settings folder, so the rows of the table can share the
    // name.
    return "--auto-screenshot=saveas-" + settings.file("shot.png");
}

// The exit status sorts the rows: 255 for a command line that is refused or asks for help, 0 for a
// run that reaches its end, 1 for an accepted command line whose run then fails.
TEST(ViewerCommandLine, OptionsValuesUsageAndExitStatuses) {
    ViewerSettings settings;
    const std::string shot = autoShot(settings);
    ZorvanTest::TempDir scratch;
    // Used in two ways: as a model it must make the run fail, and as a particle file it must go
    // unread, because a loop value after it cancels the loading. Had it been read, its contents
    // would have led to an error.
    scratch.write("broken.z3m", "not a model at all");
    const std::string brokenModel = scratch.file("broken.z3m");

    // A row that expects 0 or 1 needs an automatic screenshot, or the viewer would stay open until
    // the time limit. Expected texts that begin with a line break also pin the message to the
    // start of a line. The loop value 2000000000 still fits a 32-bit int, so that row tests the
    // cap and not the number conversion. In the row with a second '=', only the text between the
    // two signs may be taken as the model's path.
    const std::vector<CommandLineCase> cases = {
        {"help", {"--help"}, 255, {"Displays this help text.", "\n\nz3mviewer v3.13-dev, [Using wxWidgets 3.", "--load-unit=x  \t\tAuto load the unit", "\n\n                     \tz3mviewer --screenshot-format=jpg\n\n"}, {"--verbose"}, {}},
        {"help in capitals", {"--HELP"}, 255, {"Displays this help text."}, {}, {}},
        {"help by prefix", {"--helpme"}, 255, {"Displays this help text."}, {}, {}},
        {"unknown option", {"-x"}, 255, {"\nInvalid argument: -x\n\nz3mviewer v3.13-dev"}, {}, {}},
        {"two unknown options", {"-x", "--nothing"}, 255, {"\nInvalid argument: -x\nInvalid argument: --nothing"}, {}, {}},
        {"unit without a skill", {"--load-unit=units/archer"}, 255, {"\nInvalid path specified on commandline [--load-unit=units/archer] value [units/archer]\n\n"}, {}, {}},
        {"number without a value", {"--zoom-value"}, 255, {"\nInvalid path specified on commandline [--zoom-value] value []\n\n"}, {}, {}},
        {"model with an empty value", {"--load-model="}, 255, {"Invalid path specified on commandline [--load-model=] value []"}, {}, {}},
        {"empty screenshot format", {"--screenshot-format="}, 255, {"\nInvalid value specified on commandline [--screenshot-format=] value []\n\n"}, {}, {}},
        {"zoom that is no number", {"--zoom-value=big"}, 255, {"Error converting from string to float, found: [big]", "Displays this help text."}, {}, {}},
        {"rotation that is no number", {"--rotate-y-value=1,5"}, 255, {"Error converting from string to float, found: [1,5]"}, {}, {}},
        {"loop value that is no number", {"--load-particle-loop-value=2.5"}, 255, {"Error converting from string to int, found: [2.5]"}, {}, {}},
        {"resize that is no number", {"--auto-screenshot=resize-axb"}, 255, {"Screenshot option [resize-axb]", "Error converting from string to int, found: [a]"}, {}, {}},
        {"automatic screenshot ends normally", {shot, "--load-model=" + model()}, 0, {"Startup Adding model [" + model() + "] list size 1", "Auto exiting app...", "Screenshot option [saveas-"}, {}, {}},
        {"resize with one number is ignored", {shot, "--auto-screenshot=Resize-800"}, 0, {"Auto exiting app..."}, {}, {}},
        {"a resize word without both sizes is ignored", {"--auto-screenshot=resize-800,saveas-" + settings.file("r.png")}, 0, {"Screenshot option [resize-800]", "Ignoring screenshot option [resize-800]", "Auto exiting app..."}, {}, {}},
        {"a resize to no height is ignored", {"--auto-screenshot=resize-800x0,saveas-" + settings.file("z.png")}, 0, {"Ignoring screenshot option [resize-800x0]", "Auto exiting app..."}, {}, {}},
        {"huge loop value is capped", {shot, "--load-particle-loop-value=2000000000"}, 0, {"Particle loop value [2000000000] is above the limit, using 100000", "Auto exiting app..."}, {}, {}},
        {"animation value cancels the model", {shot, "--load-model=" + model(), "--load-model-animation-value=0.5"}, 0, {"newAnimValue = 0.500000", "Auto exiting app..."}, {"Startup Adding model"}, {}},
        {"loop value cancels the particle file", {shot, "--load-particle=" + brokenModel, "--load-particle-loop-value=5"}, 0, {"Auto exiting app..."}, {"Error"}, {}},
        {"zoom outside the usage range is taken", {shot, "--zoom-value=50", "--rotate-x-value=-400"}, 0, {"Auto exiting app..."}, {}, {}},
        {"the value ends at a second '='", {shot, "--load-model=" + model() + "=ignored"}, 0, {"Startup Adding model [" + model() + "] list size 1"}, {}, {}},
        {"verbose traces the size", {shot, "--verbose"}, 0, {" x ", "Auto exiting app..."}, {}, {}},
        {"broken model fails the unattended run", {shot, "--load-model=" + brokenModel}, 1, {"Adding model", "Auto exiting app..."}, {}, {}},
        {"old driver fails the unattended run", {shot}, 1, {"OpenGL extension not supported: GL_ARB_texture_env_crossbar, required for Talvor"}, {"Auto exiting app..."},
         {{"MESA_GL_VERSION_OVERRIDE", "1.3"}, {"MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_env_crossbar"}}},
    };
    for (const CommandLineCase &row : cases) {
        SCOPED_TRACE(row.name);
        // The viewer leaves an existing named file alone, so a picture from the row before would
        // keep this one from being written. Where there is no file, the failed removal does no
        // harm.
        std::remove(settings.file("shot.png").c_str());
        const ViewerTest::ViewerResult result = ViewerTest::runViewer(settings, row.arguments, row.environment);
        // A viewer that does not end stops the whole table, so the time limit is not waited out
        // again for each later row. The other checks let the loop go on, so one test run reports
        // every row that differs.
        ASSERT_TRUE(result.ended) << result.output;
        EXPECT_EQ(result.exitCode, row.exitCode) << result.output;
        for (const std::string &text : row.shown) {
            // The full output is added to the message, because a missing text alone does not tell
            // how far the viewer got.
            EXPECT_NE(result.output.find(text), std::string::npos) << "missing [" << text << "] in\n" << result.output;
        }
        for (const std::string &text : row.notShown) {
            EXPECT_EQ(result.output.find(text), std::string::npos) << "unexpected [" << text << "] in\n" << result.output;
        }
    }
}

}  // namespace

namespace {

// Started where no settings are (a checkout, say) and without RAVAVEZORI,
// the viewer says in one line what to set, and opens no window.
TEST(ViewerCommandLine, WithoutItsSettingsItSaysWhatToSetInOneLine) {
    const char *set = std::getenv("RAVAVEZORI");
    // The value is copied because the pointer from getenv need not stay valid once the variable is
    // removed. From here on set only tells whether there was a value.
    const std::string saved = set != nullptr ? set : "";
    ::unsetenv("RAVAVEZORI");
    ZorvanTest::TempDir elsewhere;
    // The viewer inherits the working folder of this process, so the test itself moves to an empty
    // folder and has to remember the way back.
    const std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(elsewhere.path());
    ViewerTest::ScopedEnvironment scoped(ViewerTest::viewerEnvironment({}));
    ZorvanTest::ChildProcess viewer(ViewerTest::viewerCommand({model()}), true);
    std::string line;
    // Takes in the output until it ends or the time limit passes; transcript() still has the lines
    // afterwards.
    while (viewer.readLine(line, ViewerTest::viewerRunMillis)) {
    }
    int exitCode = -1;
    const bool ended = viewer.waitForExit(ViewerTest::viewerRunMillis, &exitCode);
    // The folder and the variable are put back before the first assertion. A failing ASSERT leaves
    // the function at once, and the tests after it would otherwise run in a folder that has been
    // deleted.
    std::filesystem::current_path(here);
    // A variable that was not set before stays unset rather than becoming an empty one.
    if (set != nullptr) ::setenv("RAVAVEZORI", saved.c_str(), 1);
    ASSERT_TRUE(ended) << viewer.transcript();
    // Which status it is does not matter here, only that a script starting the viewer can tell the
    // failure.
    EXPECT_NE(0, exitCode);
    const std::string told = viewer.transcript();
    EXPECT_NE(std::string::npos, told.find("set RAVAVEZORI to the game's data folder")) << told;
    // The user should see the hint alone, without the stack trace or the plain message about a
    // missing file.
    EXPECT_EQ(std::string::npos, told.find("Stack Trace")) << told;
    EXPECT_EQ(std::string::npos, told.find("File NOT FOUND")) << "the hint stands in its place: " << told;
}

}  // namespace

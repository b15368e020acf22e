// The viewer's window driven by synthetic key, mouse and wheel input
// (xdotool on an X server of the test's own, so that no other test's window
// takes the focus), read back through the screenshots the viewer writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "accessibility_bus.h"
#include "viewer_process.h"

namespace {

using ViewerTest::DecodedImage;
using ViewerTest::ViewerSettings;

std::string granary() { return ViewerTest::shippedUnit("highguard", "granary"); }
std::string granaryModel() { return granary() + "/models/stop.z3m"; }

std::string commandOutput(const std::string &command) {
    std::string text;
    FILE *pipe = ::popen(command.c_str(), "r");
    char buffer[512];
    while (pipe != nullptr && std::fgets(buffer, sizeof(buffer), pipe) != nullptr) text += buffer;
    if (pipe != nullptr) ::pclose(pipe);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// An X server for one test; gone with the object. It takes the first free
// display number and listens on its network namespace's own socket only, so
// that no client of another namespace sharing /tmp/.X11-unix reaches it.
class PrivateDisplay {
public:
    PrivateDisplay()
        : server({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-nolisten", "unix"}) {
        std::string line;
        if (server.readLine(line, 30000) && !line.empty()) name = ":" + line;
    }
    const std::string &getName() const { return name; }

private:
    ZorvanTest::ChildProcess server;
    std::string name;
};

// Pixels whose one channel stands out above the other two.
int pixelsLeaningTo(const DecodedImage &image, int channel) {
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t *p = image.at(x, y);
            const int others = (p[0] + p[1] + p[2] - p[channel]) / 2;
            if (p[channel] > others + 60) ++count;
        }
    }
    return count;
}

int whitePixels(const DecodedImage &image, int y0, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t *p = image.at(x, y);
            if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++count;
        }
    }
    return count;
}

class ViewerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(display.getName().empty()) << "Xvfb did not start";
    }

    void open(const std::vector<std::string> &arguments) {
        ViewerTest::ScopedEnvironment environment(
            ViewerTest::viewerEnvironment({{"RAVAVEZORI", settings.path()}, {"DISPLAY", display.getName()}}));
        viewer.reset(new ZorvanTest::ChildProcess(ViewerTest::viewerCommand(arguments), true));
        // The first frame has loaded the content once the title names it.
        window = xdotool("search --sync --onlyvisible --name '^stop.z3m - Z3M viewer' | head -1");
        ASSERT_FALSE(window.empty()) << viewer->transcript();
        xdotool("windowfocus --sync " + window);
        xdotool("mousemove --window " + window + " 320 240");
        firstSync();
    }

    std::string xdotool(const std::string &arguments) {
        return commandOutput("DISPLAY=" + display.getName() + " timeout 120 xdotool " + arguments);
    }

    // On a loaded machine the first key after the window shows can come
    // before the canvas holds the focus, and is lost: it goes again until the
    // canvas reports it. It is a key of its own (X, which does nothing), so
    // that a late second report cannot pass for a later sync.
    void firstSync() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ViewerTest::viewerRunMillis);
        std::string rest;
        while (std::chrono::steady_clock::now() < until) {
            xdotool("key x");
            if (viewer->waitForLine("pressed 88", rest, 5000)) return;
        }
        FAIL() << "the canvas never reported a key\n" << viewer->transcript();
    }

    // Every input sent before is handled once the canvas reports this key.
    void sync() {
        xdotool("key q");
        std::string rest;
        ASSERT_TRUE(viewer->waitForLine("pressed 81", rest, ViewerTest::viewerRunMillis)) << viewer->transcript();
    }

    void wheel(int button, int events) {
        for (int i = 0; i < events; ++i) {
            xdotool("click " + std::to_string(button));
            sync();
        }
    }

    void key(const std::string &keys) {
        xdotool("key " + keys);
        sync();
    }

    // The windows on screen; an open menu is one more.
    int visibleWindows() {
        const std::string list = xdotool("search --onlyvisible --maxdepth 1 --name ''");
        return list.empty() ? 0 : 1 + static_cast<int>(std::count(list.begin(), list.end(), '\n'));
    }

    bool waitForWindowCount(int wanted) {
        for (int tries = 0; tries < 600; ++tries) {
            if (visibleWindows() == wanted) return true;
        }
        return false;
    }

    // The Mode menu's item by its mnemonic, once the menu is open.
    void modeMenu(const std::string &item) {
        const int closed = visibleWindows();
        xdotool("key alt+m");
        ASSERT_TRUE(waitForWindowCount(closed + 1)) << "the menu did not open";
        xdotool("key " + item);
        ASSERT_TRUE(waitForWindowCount(closed)) << "the menu did not close";
        sync();
        redraw();
    }

    // A menu command shows with the next frame: a right drag along a line of
    // equal x + y zooms by nothing but draws that frame at once.
    void redraw() {
        redrawShift = 1 - redrawShift;
        for (const std::string &input :
             {std::string("mousedown 3"),
              "mousemove --window " + window + " " + std::to_string(320 + redrawShift) + " " +
                  std::to_string(240 - redrawShift),
              std::string("mouseup 3")}) {
            xdotool(input);
            sync();
        }
    }

    // A Mode item chosen by its mnemonic, with the screenshot after it. A key
    // typed while the menu opens can reach the menu bar instead, which closes
    // the menu unchosen: the choice is made again until the frame shows it.
    template <typename Shows>
    DecodedImage switchFromModeMenu(const std::string &item, Shows shows) {
        DecodedImage image;
        for (int tries = 0; tries < 5; ++tries) {
            modeMenu(item);
            image = screenshot();
            if (!image.valid() || shows(image)) break;
        }
        return image;
    }

    DecodedImage screenshot() {
        key("ctrl+v");
        const std::string name = "screen" + std::to_string(shots++) + ".png";
        return ViewerTest::decodeImage(settings.screens(), name);
    }

    // An unattended shot of the same window with the given view values.
    DecodedImage reference(const std::string &name, const std::vector<std::string> &values) {
        std::vector<std::string> arguments = {"--auto-screenshot=saveas-" + settings.file(name),
                                              "--load-model=" + granaryModel()};
        arguments.insert(arguments.end(), values.begin(), values.end());
        const ViewerTest::ViewerResult result =
            ViewerTest::runViewer(settings, arguments, {{"DISPLAY", display.getName()}});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return ViewerTest::decodeImage(settings.path(), name);
    }

    PrivateDisplay display;
    ViewerSettings settings;
    std::unique_ptr<ZorvanTest::ChildProcess> viewer;
    std::string window;
    int shots = 0;
    int redrawShift = 0;
};

// A model that cannot be read: the error box gives the reason, which file and
// what is wrong with it, in a window that fits a 1,024 x 768 screen with its
// button on it (a stack trace once made it 6,983 pixels tall); the whole
// text, trace and all, is on the output.
TEST_F(ViewerWindow, ADamagedModelsErrorBoxFitsTheScreen) {
    // The shipped granary cut short: its header reads, its meshes do not.
    const std::string broken = settings.file("broken.z3m");
    std::ifstream whole(granaryModel(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    std::ofstream(broken, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    const ZorvanTest::AccessibilityBus screenReader;
    ASSERT_TRUE(screenReader.ready()) << screenReader.failure();
    {
        ViewerTest::ScopedEnvironment environment(
            ViewerTest::viewerEnvironment({{"RAVAVEZORI", settings.path()}, {"DISPLAY", display.getName()}}));
        viewer.reset(new ZorvanTest::ChildProcess(ViewerTest::viewerCommand({"--load-model=" + broken}), true));
    }
    const std::string box = xdotool("search --sync --onlyvisible --name '^Error$' | head -1");
    ASSERT_FALSE(box.empty()) << viewer->transcript();
    const std::string geometry = xdotool("getwindowgeometry " + box);
    int x = -1, y = -1, width = 0, height = 0;
    const size_t position = geometry.find("Position: ");
    const size_t size = geometry.find("Geometry: ");
    ASSERT_TRUE(position != std::string::npos && size != std::string::npos) << geometry;
    std::sscanf(geometry.c_str() + position, "Position: %d,%d", &x, &y);
    std::sscanf(geometry.c_str() + size, "Geometry: %dx%d", &width, &height);
    EXPECT_GT(width, 0) << geometry;
    EXPECT_LE(width, 1024) << geometry;
    EXPECT_LE(height, 768) << geometry;
    EXPECT_GE(y, 0) << geometry;
    // What the box says, as a screen reader reads it (its long lines broken
    // at blanks): the file and what is wrong with it, in words.
    std::string shown = screenReader.windowTexts("Error");
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    EXPECT_NE(std::string::npos, shown.find("The model " + broken + " cannot be read: Mesh ")) << shown;
    EXPECT_NE(std::string::npos, shown.find(" vertices, more than the ")) << shown;
    EXPECT_NE(std::string::npos, shown.find(" bytes left in the file hold.")) << shown;
    for (const char *internal : {"Stack Trace", "In [", ".cpp", "Line: ", "errno", "fread", "line: "}) {
        EXPECT_EQ(std::string::npos, shown.find(internal)) << internal << " in the box:\n" << shown;
    }
    xdotool("windowfocus --sync " + box);
    xdotool("key Return");
    std::string rest;
    viewer->readLine(rest, 2000);
    EXPECT_NE(std::string::npos, viewer->transcript().find("Stack Trace"))
        << "the whole text is on the output\n" << viewer->transcript();
    viewer->terminate();
}

TEST_F(ViewerWindow, CtrlVWritesNumberedScreenshotsUnderTheUserDataRoot) {
    ASSERT_NO_FATAL_FAILURE(open({"--load-model=" + granaryModel()}));
    const DecodedImage first = screenshot();
    const DecodedImage second = screenshot();
    ASSERT_TRUE(first.valid());
    ASSERT_TRUE(second.valid());
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(first.channels, 4);
    EXPECT_NE(viewer->transcript().find("screenShotsPath [" + settings.screens() + "]"), std::string::npos);
}

TEST_F(ViewerWindow, GridWireframeAndNormalsSwitchFromTheModeMenu) {
    ASSERT_NO_FATAL_FAILURE(open({"--load-model=" + granaryModel()}));
    const DecodedImage withGrid = screenshot();
    ASSERT_TRUE(withGrid.valid());
    const int lower = withGrid.height * 4 / 5;
    const int x0 = withGrid.width / 3, x1 = withGrid.width * 2 / 3;
    const int y0 = withGrid.height / 3, y1 = withGrid.height * 4 / 5;
    EXPECT_GT(whitePixels(withGrid, lower, withGrid.height), 500);

    const DecodedImage noGrid =
        switchFromModeMenu("g", [&](const DecodedImage &image) { return whitePixels(image, lower, image.height) < 20; });
    ASSERT_TRUE(noGrid.valid());
    EXPECT_LT(whitePixels(noGrid, lower, noGrid.height), 20);

    // Lines only: the textured faces are gone.
    const int faces = ViewerTest::nonBackgroundPixels(noGrid, x0, y0, x1, y1);
    auto onlyLines = [&](const DecodedImage &image) {
        return ViewerTest::nonBackgroundPixels(image, x0, y0, x1, y1) * 2 < faces;
    };
    const DecodedImage wireframe = switchFromModeMenu("w", onlyLines);
    EXPECT_TRUE(onlyLines(wireframe));
    const DecodedImage filled = switchFromModeMenu("w", [&](const DecodedImage &image) { return !onlyLines(image); });
    EXPECT_FALSE(onlyLines(filled));

    // White lines along the normals over the faces.
    const int whiteBefore = whitePixels(noGrid, 0, noGrid.height);
    auto withNormals = [&](const DecodedImage &image) { return whitePixels(image, 0, image.height) > whiteBefore + 50; };
    EXPECT_TRUE(withNormals(switchFromModeMenu("n", withNormals)));
}

TEST_F(ViewerWindow, DragTurnsAndTheWheelZoomsWithinTheLimits) {
    const DecodedImage turned = reference("turned.png", {"--rotate-x-value=-10"});
    const DecodedImage near = reference("near.png", {"--rotate-x-value=-10", "--zoom-value=10"});
    const DecodedImage far = reference("far.png", {"--rotate-x-value=-10", "--zoom-value=0.1"});
    ASSERT_TRUE(turned.valid() && near.valid() && far.valid());
    const int allowed = turned.width * turned.height / 100;

    ASSERT_NO_FATAL_FAILURE(open({"--load-model=" + granaryModel()}));
    // One motion of 200 pixels turns by 10 degrees only. Each input is
    // handled before the next is sent, so that none is merged with another.
    for (const std::string &input : {"mousemove --window " + window + " 320 240", std::string("mousedown 1"),
                                     "mousemove --window " + window + " 520 240", std::string("mouseup 1")}) {
        xdotool(input);
        sync();
    }
    EXPECT_LT(ViewerTest::differingPixels(screenshot(), turned), allowed);

    // 1.1 to the 60th is far above the largest zoom, 0.9 to the 90th far below it.
    wheel(4, 60);
    EXPECT_LT(ViewerTest::differingPixels(screenshot(), near), allowed);
    wheel(5, 90);
    EXPECT_LT(ViewerTest::differingPixels(screenshot(), far), allowed);
}

TEST_F(ViewerWindow, RestartReloadsTheUnitWithoutDoublingIt) {
    ASSERT_NO_FATAL_FAILURE(open({"--load-unit=" + granary() + ",stop_skill"}));
    key("r");
    key("r");
    EXPECT_EQ(xdotool("getwindowname " + window), "stop.z3m - Z3M viewer v3.13-dev");
    const std::string &output = viewer->transcript();
    int added = 0;
    for (std::size_t at = output.find("Added skill model ["); at != std::string::npos;
         at = output.find("Added skill model [", at + 1)) {
        ++added;
    }
    EXPECT_EQ(added, 3);
}

TEST_F(ViewerWindow, DigitKeysChooseTheTeamColour) {
    ASSERT_NO_FATAL_FAILURE(open({"--load-model=" + granaryModel()}));
    const DecodedImage red = screenshot();
    ASSERT_TRUE(red.valid());

    // The team-colour parts of the skin turn from red to blue.
    key("1");
    redraw();
    const DecodedImage blue = screenshot();
    ASSERT_TRUE(blue.valid());
    EXPECT_GT(pixelsLeaningTo(blue, 2), pixelsLeaningTo(red, 2) + 40);
    EXPECT_LT(pixelsLeaningTo(blue, 0) + 40, pixelsLeaningTo(red, 0));
}

namespace {

// A pixel of the model: neither the background's clear grey nor the white
// grid. Dark faces of a model come near the grey, so only the grey itself is
// taken for the background.
bool isModelPixel(const uint8_t *p) {
    const bool background = std::abs(p[0] - 77) <= 2 && std::abs(p[1] - 77) <= 2 && std::abs(p[2] - 77) <= 2;
    const bool grid = p[0] > 240 && p[1] > 240 && p[2] > 240;
    return !background && !grid;
}

int modelPixels(const DecodedImage &image) {
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) count += isModelPixel(image.at(x, y)) ? 1 : 0;
    }
    return count;
}

}  // namespace

// Every part of a shipped unit shows: the team-coloured parts cover a real
// share of it in each team colour, and the head, the weapon and the roofs
// are drawn as they are with a skin that has no transparent pixel at all.
TEST_F(ViewerWindow, ShippedUnitsShowTheirTeamColourAndEveryPart) {
    struct Unit {
        const char *faction;
        const char *name;
        const char *zoom;  // people are small: near enough that a head is more than its edges
    };
    const Unit units[] = {{"highguard", "crossbowman", "3"},
                          {"marshfolk", "slinger", "3"},
                          {"highguard", "kestrel_rider", "1"},
                          {"highguard", "granary", "1"}};
    ZorvanTest::TempDir copies;
    for (const Unit &unit : units) {
        SCOPED_TRACE(unit.name);
        const std::string shipped = ViewerTest::shippedUnit(unit.faction, unit.name);
        const std::string zoom = std::string("--zoom-value=") + unit.zoom;
        ASSERT_NO_FATAL_FAILURE(open({"--load-unit=" + shipped + ",stop_skill", zoom}));
        // Keys 0 to 7: red, blue, green, yellow, white, cyan, orange, pink.
        constexpr int colourCount = 8;
        DecodedImage colours[colourCount];
        for (int colour = 0; colour < colourCount; ++colour) {
            key(std::string(1, char('0' + colour)));
            redraw();
            colours[colour] = screenshot();
            ASSERT_TRUE(colours[colour].valid());
        }
        const int drawn = modelPixels(colours[0]);
        EXPECT_GT(drawn, 1000);
        // Each colour against the next: the pixels that change are the team's.
        for (int colour = 0; colour < colourCount; ++colour) {
            const int teamColoured = ViewerTest::differingPixels(colours[colour], colours[(colour + 1) % colourCount]);
            EXPECT_GE(teamColoured * 10, drawn)
                << "colour " << colour << ": " << teamColoured << " of " << drawn << " pixels take the team colour";
        }
        viewer.reset();

        // The same unit with every pixel of its skin opaque: the transparent
        // ones turn purple, which neither the grid nor the background is.
        const std::string copy = copies.file(unit.name);
        ASSERT_EQ(0, std::system(("cp -r '" + shipped + "' '" + copy + "'").c_str()));
        const std::string skin = copy + "/models/skin.tga";
        ASSERT_EQ(0, std::system(("convert '" + skin + "' -background '#a040c0' -alpha remove -alpha opaque '" + skin + "'").c_str()));
        ASSERT_NO_FATAL_FAILURE(open({"--load-unit=" + copy + ",stop_skill", zoom}));
        key("0");
        redraw();
        const DecodedImage opaque = screenshot();
        ASSERT_TRUE(opaque.valid());
        EXPECT_GE(drawn * 100, modelPixels(opaque) * 98) << drawn << " against " << modelPixels(opaque);
        viewer.reset();
    }
}

TEST_F(ViewerWindow, ClearAllEmptiesTheSceneButShowsAStartUpUnitAgain) {
    ASSERT_NO_FATAL_FAILURE(open({"--load-unit=" + granary() + ",stop_skill"}));
    key("ctrl+c");
    EXPECT_EQ(xdotool("getwindowname " + window), "stop.z3m - Z3M viewer v3.13-dev");
    const std::string &output = viewer->transcript();
    EXPECT_NE(output.find("Added skill model ["), output.rfind("Added skill model [")) << output;
}

}  // namespace

// The map editor as a user meets it: the built program under the X display of
// the test run, driven by synthetic input (xdotool), its frames read back
// from the screen, its files read by the map model and by ImageMagick. The
// file dialogs answer from a file of our own (TALVOR_EDITOR_FILE_ANSWERS),
// or, where a test says so, through the toolkit's own dialog.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../../shared_lib/graphics/program_run.h"
#include "accessibility_bus.h"
#include "child_process.h"
#include "file_size_limit.h"
#include "map/map_preview.h"
#include "temp_dir.h"

using Shared::Map::MapPreview;
using ZorvanTest::ProgramResult;
using ZorvanTest::runProgram;

namespace {

struct Pixel {
    int r = 0, g = 0, b = 0;
};

// The whole screen as ImageMagick reads it.
class Screen {
public:
    bool grab() {
        const ProgramResult result = runProgram({"import", "-window", "root", "-depth", "8", "ppm:-"});
        const std::string &data = result.output;
        if (result.exitStatus != 0 || data.compare(0, 2, "P6") != 0) {
            return false;
        }
        size_t position = 2;
        int values[3] = {0, 0, 0};
        for (int &value : values) {
            while (position < data.size() && std::isspace(static_cast<unsigned char>(data[position]))) {
                ++position;
            }
            value = std::atoi(data.c_str() + position);
            while (position < data.size() && std::isdigit(static_cast<unsigned char>(data[position]))) {
                ++position;
            }
        }
        width = values[0];
        height = values[1];
        pixels = data.substr(position + 1);
        return pixels.size() >= static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    }
    Pixel at(int x, int y) const {
        const size_t offset = 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
        return {static_cast<unsigned char>(pixels[offset]), static_cast<unsigned char>(pixels[offset + 1]),
                static_cast<unsigned char>(pixels[offset + 2])};
    }
    int width = 0;
    int height = 0;

private:
    std::string pixels;
};

bool isNewMapGreen(const Pixel &p) { return p.r == 0 && p.g == 102 && p.b == 0; }

// Moves the mouse by a pixel over the canvas beside the map, as a user's hand
// does: the editor drops a redraw asked for within 30 ms of the last one and
// draws again at the next mouse event, so a check that waits for a frame
// keeps the events coming.
void nudgeMouse(int attempt) {
    runProgram({"xdotool", "mousemove", std::to_string(900 + attempt % 2), "400"});
}

// One run of the editor with a home, settings and dialog answers of its own.
class EditorSession {
public:
    explicit EditorSession(const ZorvanTest::TempDir &temp) : temp(temp) {
        setenv("HOME", temp.path().c_str(), 1);
        setenv("RAVAVEZORI", (std::string(ZorvanTest::testSourceDir()) + "/../data").c_str(), 1);
        setenv("TALVOR_EDITOR_FILE_ANSWERS", temp.file("answers.txt").c_str(), 1);
        answer("");
    }

    // Replaces the dialog answers: one line per dialog.
    void answer(const std::string &lines) const { std::ofstream(temp.file("answers.txt")) << lines; }
    // The editor started next shows the toolkit's own file dialogs.
    void answerInTheDialogs() const { unsetenv("TALVOR_EDITOR_FILE_ANSWERS"); }

    // Starts the editor and, unless told otherwise, waits for its first
    // frame (the clear grey beside the map), so that input reaches a window
    // that is ready for it.
    bool start(const std::vector<std::string> &arguments, bool waitForFrame = true) {
        std::vector<std::string> argv{TALVOR_EDITOR};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        process.reset(new ZorvanTest::ChildProcess(argv, true));
        window = findWindow("Talvor Map Editor");
        return !window.empty() && (!waitForFrame || waitForFirstFrame());
    }
    bool waitForFirstFrame() const {
        return waitForPixel(800, 300, [](const Pixel &p) { return p.r == 128 && p.b == 128; });
    }

    // The id of the first window whose name holds the text, waited for.
    static std::string findWindow(const std::string &name) {
        const ProgramResult found = runProgram({"timeout", "60", "xdotool", "search", "--sync", "--name", name});
        return found.output.substr(0, found.output.find('\n'));
    }
    static std::string windowName(const std::string &id) {
        const std::string name = runProgram({"xdotool", "getwindowname", id}).output;
        return name.substr(0, name.find('\n'));
    }

    void key(const std::string &keys) const { runProgram({"xdotool", "key", "--delay", "60", keys}); }
    // Opens a menu by its mnemonic and picks the item that many rows below
    // the first (which the opened menu selects). The keys for the item go
    // once the menu's pop-up window shows.
    void menuItem(const std::string &menuKey, int rowsBelowFirst) const {
        const size_t shownBefore = visibleWindows();
        key(menuKey);
        for (int attempt = 0; attempt < 200 && visibleWindows() <= shownBefore; ++attempt) {
            runProgram({"sleep", "0.1"});
        }
        for (int row = 0; row < rowsBelowFirst; ++row) {
            key("Down");
        }
        key("Return");
    }
    // The editor's windows on the screen: the frame, and its open menus and
    // dialogs.
    static size_t visibleWindows() {
        const std::string list = runProgram({"xdotool", "search", "--onlyvisible", "--class", "talvor_editor"}).output;
        size_t count = 0;
        for (const char character : list) {
            count += character == '\n' ? 1 : 0;
        }
        return count;
    }
    // Waits for a window of the name and answers it with Return, after
    // typing the text over what its focused field holds when there is one.
    // With a screen reader, the field is read back before Return and typed
    // again until it holds the text: the file dialog completes a typed path
    // on its own, and on a loaded machine its completion can land between
    // the typed keys.
    static bool answerBox(const std::string &name, const std::string &typed = "",
                          const ZorvanTest::AccessibilityBus *reader = nullptr, const std::string &title = "") {
        const std::string box = findWindow(name);
        if (box.empty()) {
            return false;
        }
        runProgram({"xdotool", "windowfocus", "--sync", box});
        if (!typed.empty()) {
            for (int attempt = 0; attempt < 3; ++attempt) {
                runProgram({"xdotool", "key", "ctrl+a"});
                runProgram({"xdotool", "type", "--delay", "30", typed});
                if (reader == nullptr || fieldHolds(*reader, title, typed)) break;
            }
        }
        runProgram({"xdotool", "key", "Return"});
        // The keys that follow are meant for the window under the box, and a
        // second box of the same name must not be taken for this one: wait
        // until this one has gone, which takes a while on a loaded machine.
        for (int attempt = 0; attempt < 200 && isShown(box, name); ++attempt) {
            runProgram({"sleep", "0.1"});
        }
        return true;
    }
    // Whether the box's first text (its focused field) reads the text,
    // asked for a while: the reader's view follows the keys a moment later.
    static bool fieldHolds(const ZorvanTest::AccessibilityBus &reader, const std::string &title,
                           const std::string &text) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const std::string shown = reader.windowTexts(title);
            if (shown.substr(0, shown.find('\n')) == text) return true;
            runProgram({"sleep", "0.25"});
        }
        return false;
    }
    // The window's width and height as the X server has them.
    static std::pair<int, int> windowSize(const std::string &id) {
        const std::string shown = runProgram({"xdotool", "getwindowgeometry", id}).output;
        const size_t at = shown.find("Geometry: ");
        if (at == std::string::npos) return {0, 0};
        int width = 0, height = 0;
        std::sscanf(shown.c_str() + at, "Geometry: %dx%d", &width, &height);
        return {width, height};
    }
    static bool isShown(const std::string &id, const std::string &name) {
        const std::string shown = runProgram({"xdotool", "search", "--onlyvisible", "--name", name}).output;
        return ("\n" + shown).find("\n" + id + "\n") != std::string::npos;
    }
    // Waits for the title to hold the text; returns the last title read.
    std::string waitForTitle(const std::string &part) const {
        std::string title;
        for (int attempt = 0; attempt < 200 && title.find(part) == std::string::npos; ++attempt) {
            runProgram({"sleep", "0.1"});
            title = windowName(window);
        }
        return title;
    }
    void click(int x, int y) const {
        runProgram({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
        // Off the map, so that the brush cursor brightens no cell a test reads.
        runProgram({"xdotool", "mousemove", "900", "400"});
    }

    // Grabs the screen until the pixel matches, for up to 20 seconds.
    template <typename F>
    bool waitForPixel(int x, int y, F matches, Pixel *seen = nullptr) const {
        Screen screen;
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (screen.grab() && matches(screen.at(x, y))) {
                return true;
            }
            if (seen != nullptr) {
                *seen = screen.at(x, y);
            }
            nudgeMouse(attempt);
            runProgram({"sleep", "0.1"});
        }
        return false;
    }

    // A file that never comes is the fault: the bound is a minute, far from
    // a save's time even under the sanitizers on a loaded machine.
    bool waitForFile(const std::string &path) const {
        for (int attempt = 0; attempt < 600; ++attempt) {
            if (std::ifstream(path).good()) {
                return true;
            }
            runProgram({"sleep", "0.1"});
        }
        return false;
    }

    bool running() { return process && !process->waitForExit(0); }

    std::string window;

private:
    const ZorvanTest::TempDir &temp;
    std::unique_ptr<ZorvanTest::ChildProcess> process;
};

// The top-left screen pixel of a new map: the first of its green.
bool findNewMapOrigin(int &left, int &top) {
    Screen screen;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (screen.grab()) {
            for (int y = 0; y < screen.height; ++y) {
                if (isNewMapGreen(screen.at(300, y))) {
                    top = y;
                    left = 0;
                    while (left < 300 && !isNewMapGreen(screen.at(left, y + 20))) {
                        ++left;
                    }
                    return true;
                }
            }
        }
        nudgeMouse(attempt);
        runProgram({"sleep", "0.1"});
    }
    return false;
}

// Each test draws on an X server of its own, so that no other window of a
// test run beside it covers the pixels it reads.
class EditorWindowTest : public testing::Test {
protected:
    void SetUp() override {
        display.reset(new ZorvanTest::ChildProcess(
            {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}));
        std::string number;
        ASSERT_TRUE(display->readLine(number, 30000)) << "Xvfb did not start";
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    std::unique_ptr<ZorvanTest::ChildProcess> display;
    ZorvanTest::TempDir temp;
};

}  // namespace

TEST(EditorCommandLineTest, AnOptionPrintsTheUsageAndEndsWithZero) {
    for (const char *option : {"--help", "-"}) {
        const ProgramResult result = runProgram({TALVOR_EDITOR, option});
        EXPECT_EQ(0, result.exitStatus) << option;
        EXPECT_NE(std::string::npos, result.output.find("\nTalvor map editor v3.13-dev [Using wxWidgets"));
        EXPECT_NE(std::string::npos, result.output.find("Creates or edits talvor/zorvan maps. [.qvm/.xqm]"));
        EXPECT_NE(std::string::npos, result.output.find("Zoom with middle mouse button or mousewheel.\n"));
    }
}

TEST_F(EditorWindowTest, AMapOnTheCommandLineIsDrawn) {
    EditorSession editor(temp);
    const std::string map = std::string(ZorvanTest::testSourceDir()) + "/../maps/twin_fords.qvm";
    ASSERT_TRUE(editor.start({map}));
    EXPECT_NE(std::string::npos, editor.waitForTitle("twin_fords.qvm - Talvor").find("twin_fords.qvm - Talvor"));
    // The 64 x 64 map fills 320 x 320 pixels below the tool bars with lit
    // cells; the background beside it is the clear grey.
    Screen screen;
    int lit = 0;
    for (int attempt = 0; attempt < 100 && lit < 5000; ++attempt) {
        ASSERT_TRUE(screen.grab());
        lit = 0;
        for (int y = 150; y < 400; y += 2) {
            for (int x = 10; x < 310; x += 2) {
                const Pixel p = screen.at(x, y);
                lit += (p.r != p.g || p.g != p.b) ? 1 : 0;
            }
        }
        nudgeMouse(attempt);
        runProgram({"sleep", "0.1"});
    }
    EXPECT_GE(lit, 5000);
    const Pixel beside = screen.at(800, 300);
    EXPECT_EQ(128, beside.r);
    EXPECT_EQ(128, beside.b);
}

TEST_F(EditorWindowTest, AFileThatIsNotAMapLeavesANewMapAndNoCurrentFile) {
    EditorSession editor(temp);
    const std::string broken = temp.write("broken.qvm", std::string(700, '\x7f'));
    ASSERT_TRUE(editor.start({broken}, false));
    const std::string box = EditorSession::findWindow("Exception");
    ASSERT_FALSE(box.empty());
    EXPECT_TRUE(editor.running());
    runProgram({"xdotool", "windowfocus", "--sync", box});
    runProgram({"xdotool", "key", "Return"});
    std::string title;
    for (int attempt = 0; attempt < 200 && title != " - Talvor Map Editor v3.13-dev"; ++attempt) {
        runProgram({"sleep", "0.1"});
        title = EditorSession::windowName(editor.window);
    }
    EXPECT_EQ(" - Talvor Map Editor v3.13-dev", title);
    EXPECT_TRUE(editor.running());
}

TEST_F(EditorWindowTest, StrokesUndoRedoAndSaveAsMakeAMapTheModelReads) {
    EditorSession editor(temp);
    const std::string saved = temp.file("painted");
    editor.answer(saved + "\n");
    ASSERT_TRUE(editor.start({}));
    int left = 0, top = 0;
    ASSERT_TRUE(findNewMapOrigin(left, top));

    // Height 5 from its menu, radius 5 by its accelerator, a stroke at cell
    // (20, 20); then surface 3 (road) by its keys at cell (60, 60).
    editor.menuItem("alt+h", 10);  // "&5"
    editor.key("alt+5");
    const int hillX = left + 20 * 5 + 2, hillY = top + 20 * 5 + 2;
    editor.click(hillX, hillY);
    Pixel seen;
    // Height 15: green 0.8 * 15 / 20.
    EXPECT_TRUE(editor.waitForPixel(hillX, hillY, [](const Pixel &p) { return p.g == 153 && p.r == 0; }, &seen))
        << seen.r << "," << seen.g << "," << seen.b;
    editor.key("S");
    editor.key("3");
    const int roadX = left + 60 * 5 + 2, roadY = top + 60 * 5 + 2;
    editor.click(roadX, roadY);
    EXPECT_TRUE(editor.waitForPixel(roadX, roadY, [](const Pixel &p) { return p.r == 76 && p.g == 38; }, &seen))
        << seen.r << "," << seen.g << "," << seen.b;

    editor.key("ctrl+z");
    EXPECT_TRUE(editor.waitForPixel(roadX, roadY, isNewMapGreen, &seen)) << seen.r << "," << seen.g;
    editor.key("ctrl+y");
    EXPECT_TRUE(editor.waitForPixel(roadX, roadY, [](const Pixel &p) { return p.r == 76; }, &seen)) << seen.r;

    editor.key("ctrl+s");  // no file yet: Save As
    ASSERT_TRUE(editor.waitForFile(saved + ".qvm"));
    std::string title;
    for (int attempt = 0; attempt < 200 && title.find("; " + saved + ".qvm") == std::string::npos; ++attempt) {
        runProgram({"sleep", "0.1"});
        title = EditorSession::windowName(editor.window);
    }
    EXPECT_NE(std::string::npos, title.find("; " + saved + ".qvm")) << title;
    MapPreview map;
    map.readMapFile(saved + ".qvm");
    EXPECT_EQ(128, map.getW());
    EXPECT_EQ(15.0f, map.getHeight(20, 20));
    EXPECT_EQ(11.0f, map.getHeight(24, 20));
    EXPECT_EQ(10.0f, map.getHeight(25, 20));
    EXPECT_EQ(3, map.getSurface(60, 60));
    EXPECT_EQ(3, map.getSurface(64, 60));
    EXPECT_EQ(1, map.getSurface(65, 60));
    EXPECT_EQ(8, map.getMaxFactions());
}

namespace {

// A 64 x 64 map of the heights step(x, y) * 0.5, written by the model's own
// writer.
MapPreview mapOfHeights(const std::string &path, int (*step)(int x, int y)) {
    MapPreview made;
    made.resetGrid(64, 64, 10.0f, 1);
    made.resetStartLocations(2);
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 64; ++y) {
            made.setHeight(x, y, static_cast<float>(step(x, y)) * 0.5f);
        }
    }
    made.writeMapFile(path);
    return made;
}

// A map of many heights in even slopes.
MapPreview terrainMap(const std::string &path) {
    return mapOfHeights(path, [](int x, int y) { return (x * 5 + y * 3) % 41; });
}

}  // namespace

TEST_F(EditorWindowTest, HeightmapsExportAndImportWithinHalfAGreyStep) {
    const std::string mapPath = temp.file("terrain.qvm");
    const MapPreview made = terrainMap(mapPath);
    const std::string image = temp.file("terrain.png");
    EditorSession editor(temp);
    editor.answer(image + "\n" + image + "\n");
    ASSERT_TRUE(editor.start({mapPath}));

    editor.menuItem("alt+e", 10);  // Export Heightsmap
    ASSERT_TRUE(editor.waitForFile(image));
    ProgramResult grey;
    for (int attempt = 0; attempt < 100 && grey.output.size() != 64u * 64u; ++attempt) {
        grey = runProgram({"convert", image, "-depth", "8", "gray:-"});
    }
    ASSERT_EQ(64u * 64u, grey.output.size());
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int expected = static_cast<int>(made.getHeight(x, y) * 255.0f / 20.0f + 0.5f);
            ASSERT_EQ(expected, static_cast<unsigned char>(grey.output[static_cast<size_t>(y * 64 + x)]))
                << x << "," << y;
        }
    }

    editor.menuItem("alt+e", 9);  // Import Heightsmap
    runProgram({"rm", "-f", mapPath});
    editor.key("ctrl+s");  // the map's own file: the image did not become it
    ASSERT_TRUE(editor.waitForFile(mapPath));
    EXPECT_FALSE(std::ifstream(image + ".qvm").good());
    MapPreview imported;
    for (int attempt = 0; attempt < 50; ++attempt) {
        try {
            imported.readMapFile(mapPath);
            break;
        } catch (const std::exception &) {
            runProgram({"sleep", "0.1"});
        }
    }
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_LE(std::fabs(imported.getHeight(x, y) - made.getHeight(x, y)), 20.0f / 510.0f + 1e-5f)
                << x << "," << y;
        }
    }
}

namespace {

// A map whose heights jump from cell to cell, so that no image format packs
// its heightmap into a few bytes.
MapPreview roughMap(const std::string &path) {
    return mapOfHeights(path, [](int x, int y) { return (x * 37 + y * 91 + x * y * 13) % 41; });
}

// Every name pattern the heightmap dialogs' filter offers.
const char *const offeredExtensions[] = {"bmp", "png", "jpg", "jpeg", "gif", "tga", "tiff", "tif"};

std::string grey8(const std::string &image) {
    return runProgram({"convert", image, "-depth", "8", "gray:-"}).output;
}

std::vector<std::string> folderNames(const std::string &folder) {
    const std::string listed = runProgram({"ls", "-A", folder}).output;
    std::vector<std::string> names;
    for (size_t start = 0, end; (end = listed.find('\n', start)) != std::string::npos; start = end + 1) {
        names.push_back(listed.substr(start, end - start));
    }
    return names;
}

}  // namespace

TEST_F(EditorWindowTest, HeightmapsExportInEveryOfferedFormat) {
    const std::string mapPath = temp.file("rough.qvm");
    const MapPreview made = roughMap(mapPath);
    std::string answers;
    for (const char *extension : offeredExtensions) {
        answers += temp.file(std::string("rough.") + extension) + "\n";
    }
    EditorSession editor(temp);
    editor.answer(answers);
    ASSERT_TRUE(editor.start({mapPath}));
    for (const char *extension : offeredExtensions) {
        SCOPED_TRACE(extension);
        const std::string image = temp.file(std::string("rough.") + extension);
        editor.menuItem("alt+e", 10);  // Export Heightsmap
        ASSERT_TRUE(editor.waitForFile(image));
        // Written whole, then renamed into place: readable once it is there.
        const std::string grey = grey8(image);
        ASSERT_EQ(64u * 64u, grey.size()) << runProgram({"identify", image}).output;
        // A JPEG file keeps the greys only nearly.
        const bool lossy = std::string(extension).find("jp") == 0;
        int worst = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const int expected = static_cast<int>(made.getHeight(x, y) * 255.0f / 20.0f + 0.5f);
                const int read = static_cast<unsigned char>(grey[static_cast<size_t>(y * 64 + x)]);
                worst = std::max(worst, std::abs(read - expected));
            }
        }
        EXPECT_LE(worst, lossy ? 3 : 0);
    }
    EXPECT_TRUE(editor.running());
}

TEST_F(EditorWindowTest, AFailedHeightmapExportLeavesTheExistingFileOfEveryFormat) {
    const std::string mapPath = temp.file("rough.qvm");
    roughMap(mapPath);
    const std::string folder = temp.file("images/");
    runProgram({"mkdir", "-p", folder});
    std::string answers;
    std::vector<std::string> before;
    for (const char *extension : offeredExtensions) {
        const std::string image = folder + "old." + extension;
        runProgram({"convert", "-size", "16x16", "gradient:", image});
        before.push_back(ZorvanTest::readFileBytes(image));
        ASSERT_FALSE(before.back().empty()) << image;
        answers += image + "\n";
    }
    const std::vector<std::string> namesBefore = folderNames(folder);
    EditorSession editor(temp);
    editor.answer(answers);
    {
        // The editor may write no file beyond 1 KiB: every heightmap of the
        // rough map is larger, so each export fails while writing. The
        // screen grabs after the start write files of their own.
        ZorvanTest::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.isApplied());
        ASSERT_TRUE(editor.start({mapPath}, false));
    }
    ASSERT_TRUE(editor.waitForFirstFrame());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(offeredExtensions[i]);
        editor.menuItem("alt+e", 10);  // Export Heightsmap
        ASSERT_TRUE(EditorSession::answerBox("Exception"));
        const std::string after = ZorvanTest::readFileBytes(folder + "old." + offeredExtensions[i]);
        EXPECT_TRUE(before[i] == after) << before[i].size() << " bytes became " << after.size();
    }
    EXPECT_EQ(namesBefore, folderNames(folder)) << "a temporary file was left behind";
    EXPECT_TRUE(editor.running());
}

TEST_F(EditorWindowTest, AFailedOpenKeepsTheFileTheTitleAndTheHistory) {
    const std::string mapPath = temp.file("terrain.qvm");
    terrainMap(mapPath);
    // A map of a version the editor does not write: refused, not read as 2.
    MapPreview other;
    other.resetGrid(16, 16, 4.0f, 2);
    other.resetStartLocations(2);
    const std::string newer = temp.file("newer.qvm");
    other.writeMapFile(newer);
    {
        std::fstream file(newer, std::ios::in | std::ios::out | std::ios::binary);
        file.put(3);
    }
    const std::string newerBytes = ZorvanTest::readFileBytes(newer);
    const ZorvanTest::AccessibilityBus screenReader;
    ASSERT_TRUE(screenReader.ready()) << screenReader.failure();
    EditorSession editor(temp);
    editor.answer(newer + "\n");
    ASSERT_TRUE(editor.start({mapPath}));
    ASSERT_FALSE(editor.waitForTitle(" - Talvor").empty());

    // A road stroke at cell (30, 30) of the 64 x 64 map.
    Screen screen;
    ASSERT_TRUE(screen.grab());
    editor.key("S");
    editor.key("3");
    editor.key("alt+3");
    const int roadX = 30 * 5 + 2;
    int mapTop = 0;
    while (mapTop < 300 && screen.at(roadX, mapTop).r > 100) {
        ++mapTop;  // below the light tool bars
    }
    const int roadY = mapTop + 30 * 5 + 2;
    editor.click(roadX, roadY);

    editor.key("ctrl+o");
    // The refusal's box gives the reason in a box that fits a 1,024 x 768
    // screen (the source place and errno stay out of it).
    const std::pair<int, int> boxSize = EditorSession::windowSize(EditorSession::findWindow("Exception"));
    EXPECT_GT(boxSize.first, 0);
    EXPECT_LE(boxSize.first, 1024);
    EXPECT_LE(boxSize.second, 768);
    // What it says, as a screen reader reads it: the file and the version
    // check it failed.
    const std::string shown = screenReader.windowTexts("Exception");
    EXPECT_NE(std::string::npos, shown.find(newer)) << shown;
    EXPECT_NE(std::string::npos, shown.find("header.version")) << shown;
    for (const char *internal : {"Stack Trace", "In [", ".cpp", "Line: ", "errno"}) {
        EXPECT_EQ(std::string::npos, shown.find(internal)) << internal << " in the box:\n" << shown;
    }
    ASSERT_TRUE(EditorSession::answerBox("Exception"));
    EXPECT_NE(std::string::npos, editor.waitForTitle(mapPath + " - Talvor").find(mapPath + " - Talvor"));
    editor.key("ctrl+s");
    MapPreview saved;
    const auto savedSurfaceIs = [&](int surface) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            try {
                saved.readMapFile(mapPath);
                if (saved.getSurface(30, 30) == surface) {
                    return true;
                }
            } catch (const std::exception &) {
            }
            runProgram({"sleep", "0.1"});
        }
        return false;
    };
    EXPECT_TRUE(savedSurfaceIs(3)) << "the stroke was not saved to the map's own file";
    EXPECT_EQ(64, saved.getW());
    EXPECT_EQ(newerBytes, ZorvanTest::readFileBytes(newer)) << "the refused file was written over";

    editor.key("ctrl+z");  // the history survived the failed open
    editor.key("ctrl+s");
    EXPECT_TRUE(savedSurfaceIs(1));
}

TEST_F(EditorWindowTest, AFailedSaveKeepsTheEditorAndItsEdits) {
    const std::string folder = temp.file("gone/");
    runProgram({"mkdir", "-p", folder});
    const std::string mapPath = folder + "terrain.qvm";
    terrainMap(mapPath);
    EditorSession editor(temp);
    ASSERT_TRUE(editor.start({mapPath}));
    editor.key("S");
    editor.key("4");
    editor.click(30 * 5 + 2, 300);
    runProgram({"rm", "-rf", folder});
    editor.key("ctrl+s");
    const std::string box = EditorSession::findWindow("Exception");
    ASSERT_FALSE(box.empty());
    EXPECT_TRUE(editor.running());
    runProgram({"mkdir", "-p", folder});
    runProgram({"xdotool", "windowfocus", "--sync", box});
    runProgram({"xdotool", "key", "Return"});
    runProgram({"sleep", "0.5"});
    editor.key("ctrl+s");
    ASSERT_TRUE(editor.waitForFile(mapPath));  // renamed into place whole
    MapPreview saved;
    saved.readMapFile(mapPath);
    int stone = 0;
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 64; ++y) {
            stone += saved.getSurface(x, y) == 4 ? 1 : 0;
        }
    }
    EXPECT_GT(stone, 0);
}

TEST_F(EditorWindowTest, YesWithACancelledSaveAsKeepsTheWindowOpen) {
    EditorSession editor(temp);
    editor.answer("\n");  // the Save As is cancelled
    ASSERT_TRUE(editor.start({}));
    int left = 0, top = 0;
    ASSERT_TRUE(findNewMapOrigin(left, top));
    editor.key("S");
    editor.key("2");
    editor.click(left + 50, top + 50);
    editor.key("ctrl+q");
    ASSERT_TRUE(EditorSession::answerBox("Question"));  // Yes
    // The cancelled Save As names no file in the title.
    EXPECT_EQ("Talvor Map Editor v3.13-dev; ", editor.waitForTitle("v3.13-dev; "));
    EXPECT_TRUE(editor.running());
    EXPECT_EQ(editor.window, EditorSession::findWindow("Talvor Map Editor"));
}

TEST_F(EditorWindowTest, HeightmapFailuresAreReportedAndChangeNothing) {
    const std::string mapPath = temp.file("terrain.qvm");
    terrainMap(mapPath);
    const std::string notAnImage = temp.write("notes.png", "these are words, not pixels");
    EditorSession editor(temp);
    editor.answer(notAnImage + "\n" + temp.file("terrain.nowriter") + "\n");
    ASSERT_TRUE(editor.start({mapPath}));
    ASSERT_FALSE(editor.waitForTitle(" - Talvor").empty());
    editor.key("S");
    editor.key("5");
    editor.click(30 * 5 + 2, 300);  // a stroke of ground

    editor.menuItem("alt+e", 9);  // Import Heightsmap: an unreadable image
    ASSERT_TRUE(EditorSession::answerBox("Exception"));
    editor.menuItem("alt+e", 10);  // Export Heightsmap: no writer for the name
    ASSERT_TRUE(EditorSession::answerBox("Exception"));
    EXPECT_TRUE(editor.running());

    // The failed import left no undo point: one undo takes the stroke back.
    editor.key("ctrl+z");
    editor.key("ctrl+s");
    bool strokeGone = false;
    MapPreview saved;
    for (int attempt = 0; attempt < 100 && !strokeGone; ++attempt) {
        runProgram({"sleep", "0.1"});
        try {
            saved.readMapFile(mapPath);
            strokeGone = true;
            for (int x = 0; x < 64; ++x) {
                for (int y = 0; y < 64; ++y) {
                    strokeGone = strokeGone && saved.getSurface(x, y) == 1;
                }
            }
        } catch (const std::exception &) {
        }
    }
    EXPECT_TRUE(strokeGone);
    EXPECT_EQ(64, saved.getW());
}

// Peak resident memory of the process that shows the window, in MB.
long peakMegabytes(const std::string &window) {
    const std::string pid = runProgram({"xdotool", "getwindowpid", window}).output;
    std::ifstream status("/proc/" + pid.substr(0, pid.find('\n')) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 7, "VmHWM:\t") == 0) return std::atol(line.c_str() + 7) / 1024;
    }
    return -1;
}

TEST_F(EditorWindowTest, AHeightmapPastTheBoundIsRefusedBeforeItIsDecoded) {
    const std::string mapPath = temp.file("terrain.qvm");
    terrainMap(mapPath);
    // A quarter of a gigapixel that packs into 260 KB: decoded, it took
    // gigabytes.
    const std::string image = temp.file("huge.png");
    ASSERT_EQ(0, runProgram({"/usr/bin/python3", std::string(ZorvanTest::testSourceDir()) + "/support/blank_png.py",
                             "16384", "16384", image})
                     .exitStatus);
    const ZorvanTest::AccessibilityBus screenReader;
    ASSERT_TRUE(screenReader.ready()) << screenReader.failure();
    EditorSession editor(temp);
    editor.answer(image + "\n");
    ASSERT_TRUE(editor.start({mapPath}));
    editor.menuItem("alt+e", 9);  // Import Heightsmap
    // The box breaks its long lines at blanks.
    std::string shown = screenReader.windowTexts("Exception");
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    for (const std::string &part : {image, std::string(" is 16384 x 16384 pixels: "),
                                    std::string("images of at most 8192 pixels on a side are imported")}) {
        EXPECT_NE(std::string::npos, shown.find(part)) << shown;
    }
    std::printf("peak resident memory of the editor after the refusal: %ld MB (bound 300 MB)\n",
                peakMegabytes(editor.window));
    ASSERT_TRUE(EditorSession::answerBox("Exception"));
    EXPECT_TRUE(editor.running());
}

namespace {

// Reads the map file, waiting for the editor to have written it.
bool readSavedMap(MapPreview &map, const std::string &path) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        try {
            map.readMapFile(path);
            return true;
        } catch (const std::exception &) {
            runProgram({"sleep", "0.1"});
        }
    }
    return false;
}

}  // namespace

namespace {

std::string u16le(unsigned value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }

// Image files whose headers lie to a decoder, each with what the box says.
struct DamagedImage {
    const char *name;
    std::string bytes;
    const char *reason;
};

std::vector<DamagedImage> damagedImages() {
    const std::string gifStart = "GIF89a" + u16le(2) + u16le(2) + std::string("\x81\x00\x00", 3) + std::string(12, '\x7f') +
                                 "\x2c" + u16le(0) + u16le(0) + u16le(2) + u16le(2) + std::string(1, '\0');
    const auto jpegFrame = [](unsigned side) {
        return std::string("\xff\xc0\x00\x0b\x08", 5) + static_cast<char>(side >> 8) + static_cast<char>(side & 0xFF) +
               static_cast<char>(side >> 8) + static_cast<char>(side & 0xFF) + std::string("\x01\x01\x11\x00", 4);
    };
    const auto tiffEntry = [](unsigned tag, unsigned type, uint32_t value) {
        return u16le(tag) + u16le(type) + u16le(1) + u16le(0) + u16le(value & 0xFFFF) + u16le(value >> 16);
    };
    return {
        // 30 bytes: the toolkit's decoder wrote past a stack buffer.
        {"size59.gif",
         "GIF89a" + u16le(1) + u16le(1) + std::string("\x80\x00\x00", 3) + std::string(6, '\x7f') + "\x2c" +
             std::string(4, '\0') + u16le(1) + u16le(1) + std::string("\x00\x3b", 2),
         "a GIF frame's code size is 59, not 2 to 8"},
        // Clear, 1, then code 7 where 6 is the next: it read past its table.
        {"table.gif", gifStart + std::string("\x02\x02\xcc\x01\x00\x3b", 6), "a code that stands for nothing yet"},
        // FF 00 is no marker: libjpeg reads the first frame, of 16,384².
        {"stuffed.jpg", std::string("\xff\xd8\xff\x00\x00\x0b", 6) + jpegFrame(16384) + jpegFrame(1) + "\xff\xd9",
         " is 16384 x 16384 pixels: "},
        // An SLONG width, then a SHORT one of 1: libtiff takes the first.
        // Colour-mapped pixels without a colour map: the toolkit's decoder
        // read one through a null pointer.
        {"mapless4x4.tga",
         std::string("\x00\x00\x01\x00\x00\x03\x04\x18\x00\x00\x00\x00\x04\x00\x04\x00\x08\x00", 18) +
             std::string(16, '\0'),
         "its TGA header gives colour-mapped pixels and no colour map"},
        {"signed.tif",
         "II" + u16le(42) + u16le(8) + u16le(0) + u16le(3) + tiffEntry(256, 9, 16384) + tiffEntry(256, 3, 1) +
             tiffEntry(257, 4, 16384) + std::string(4, '\0'),
         " is 16384 x 16384 pixels: "},
    };
}

}  // namespace

// A GIF the editor wrote imports again through its own GIF reader; files
// that crashed the toolkit's decoders or passed the bound each give a box
// with the reason, the editor runs on and the unsaved stroke stays.
TEST_F(EditorWindowTest, DamagedHeightmapsAreRefusedInABoxAndKeepTheEdits) {
    const std::string mapPath = temp.file("terrain.qvm");
    const MapPreview made = terrainMap(mapPath);
    const std::string gif = temp.file("terrain.gif");
    const std::vector<DamagedImage> damaged = damagedImages();
    std::string answers = gif + "\n" + gif + "\n";
    for (const DamagedImage &image : damaged) answers += temp.write(image.name, image.bytes) + "\n";
    const ZorvanTest::AccessibilityBus screenReader;
    ASSERT_TRUE(screenReader.ready()) << screenReader.failure();
    EditorSession editor(temp);
    editor.answer(answers);
    ASSERT_TRUE(editor.start({mapPath}));
    ASSERT_FALSE(editor.waitForTitle(" - Talvor").empty());
    editor.key("S");
    editor.key("5");
    editor.click(30 * 5 + 2, 300);  // a stroke of ground, not saved
    editor.menuItem("alt+e", 10);   // Export Heightsmap
    ASSERT_TRUE(editor.waitForFile(gif));
    editor.menuItem("alt+e", 9);  // Import Heightsmap: the editor's own GIF
    for (const DamagedImage &image : damaged) {
        SCOPED_TRACE(image.name);
        editor.menuItem("alt+e", 9);
        std::string shown = screenReader.windowTexts("Exception");
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        EXPECT_NE(std::string::npos, shown.find(temp.file(image.name))) << shown;
        EXPECT_NE(std::string::npos, shown.find(image.reason)) << shown;
        ASSERT_TRUE(EditorSession::answerBox("Exception"));
        ASSERT_TRUE(editor.running());
    }
    std::printf("peak resident memory of the editor after the refusals: %ld MB\n", peakMegabytes(editor.window));

    runProgram({"rm", "-f", mapPath});
    editor.key("ctrl+s");
    MapPreview saved;
    ASSERT_TRUE(readSavedMap(saved, mapPath));
    bool strokeKept = false;
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 64; ++y) {
            strokeKept = strokeKept || saved.getSurface(x, y) == 5;
            ASSERT_LE(std::fabs(saved.getHeight(x, y) - made.getHeight(x, y)), 20.0f / 510.0f + 1e-5f)
                << x << "," << y;
        }
    }
    EXPECT_TRUE(strokeKept);
}

// A 20-byte TGA whose header gives colour-mapped pixels and no colour map:
// the toolkit's decoder read its colour map through a null pointer and the
// editor vanished with the new map unsaved. The box says why, the editor
// runs on, the map keeps its stroke and its heights, and quitting still asks
// to save it.
TEST_F(EditorWindowTest, ATgaWithoutItsColourMapIsRefusedAndTheUnsavedMapStays) {
    const std::string image = temp.write(
        "mapless.tga", std::string("\0\0\x01\0\0\x01\0\x18\0\0\0\0\x02\0\x01\0\x08\0\0\0", 20));
    const std::string savedPath = temp.file("kept.qvm");
    const ZorvanTest::AccessibilityBus screenReader;
    ASSERT_TRUE(screenReader.ready()) << screenReader.failure();
    EditorSession editor(temp);
    editor.answer(image + "\n" + savedPath + "\n");
    ASSERT_TRUE(editor.start({}));
    int left = 0, top = 0;
    ASSERT_TRUE(findNewMapOrigin(left, top));
    editor.key("S");
    editor.key("2");
    editor.click(left + 50, top + 50);  // a stroke of surface 2, not saved
    editor.menuItem("alt+e", 9);        // Import Heightsmap
    std::string shown = screenReader.windowTexts("Exception");
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    EXPECT_NE(std::string::npos, shown.find(image)) << shown;
    EXPECT_NE(std::string::npos, shown.find("its TGA header gives colour-mapped pixels and no colour map")) << shown;
    ASSERT_TRUE(EditorSession::answerBox("Exception"));
    ASSERT_TRUE(editor.running());

    editor.key("ctrl+q");
    ASSERT_TRUE(EditorSession::answerBox("Question")) << "the map is still unsaved";  // Yes, then Save As
    MapPreview saved;
    ASSERT_TRUE(readSavedMap(saved, savedPath));
    int stroke = 0;
    for (int x = 0; x < saved.getW(); ++x) {
        for (int y = 0; y < saved.getH(); ++y) {
            stroke += saved.getSurface(x, y) == 2 ? 1 : 0;
            ASSERT_EQ(saved.getHeight(0, 0), saved.getHeight(x, y)) << x << "," << y;
        }
    }
    EXPECT_GT(stroke, 0);
}


TEST_F(EditorWindowTest, CtrlAndAltKeysLeaveTheBrushAlone) {
    EditorSession editor(temp);
    const std::string saved = temp.file("first") + ".qvm";
    editor.answer(temp.file("first") + "\n\n");  // Save As, a cancelled Open
    ASSERT_TRUE(editor.start({}));
    int left = 0, top = 0;
    ASSERT_TRUE(findNewMapOrigin(left, top));
    editor.key("O");
    editor.key("1");      // the tree brush
    editor.key("alt+3");  // radius 3, by its accelerator
    editor.key("ctrl+s");  // no file yet: Save As
    ASSERT_TRUE(editor.waitForFile(saved));
    editor.key("ctrl+o");
    editor.key("ctrl+shift+s");
    editor.click(left + 20 * 5 + 2, top + 20 * 5 + 2);
    runProgram({"rm", "-f", saved});
    editor.key("ctrl+s");
    ASSERT_TRUE(editor.waitForFile(saved));
    MapPreview map;
    ASSERT_TRUE(readSavedMap(map, saved));
    EXPECT_EQ(1, map.getObject(20, 20)) << "not a tree";
    EXPECT_EQ(1, map.getObject(22, 20)) << "not radius 3";
    EXPECT_EQ(0, map.getObject(23, 20));
}

TEST_F(EditorWindowTest, TheNextSaveAsStartsAtTheFileSavedAsAndAFailedOneSaysWhyAndKeepsIt) {
    const std::string folder = temp.file("my maps/");
    runProgram({"mkdir", "-p", folder});
    const ZorvanTest::AccessibilityBus screenReader;
    ASSERT_TRUE(screenReader.ready()) << screenReader.failure();
    EditorSession editor(temp);
    // The second answer is a name typed into the folder the dialog shows.
    editor.answer(folder + "first\nsecond\n" + temp.file("gone/third") + "\n");
    ASSERT_TRUE(editor.start({}));
    editor.menuItem("alt+f", 3);  // Save As
    ASSERT_TRUE(editor.waitForFile(folder + "first.qvm"));
    editor.menuItem("alt+f", 3);
    const std::string title = editor.waitForTitle("second.qvm");
    EXPECT_NE(std::string::npos, title.find("; " + folder + "second.qvm")) << title;
    EXPECT_TRUE(editor.waitForFile(folder + "second.qvm"));

    // A Save As that fails says that the file could not be written, and
    // keeps the file the map came from, in the title too.
    editor.menuItem("alt+f", 3);
    std::string shown = screenReader.windowTexts("Exception");
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    EXPECT_NE(std::string::npos,
              shown.find("Could not write the map file " + temp.file("gone/third.qvm") + ": it cannot be created there"))
        << shown;
    ASSERT_TRUE(EditorSession::answerBox("Exception"));
    runProgram({"sleep", "0.5"});
    EXPECT_EQ(title, EditorSession::windowName(editor.window));
}

TEST_F(EditorWindowTest, FourSaveAsInARowEachStartAtTheFileSavedLast) {
    const std::string start = temp.file("start/terrain.qvm");
    const std::string hills = temp.file("hills/");
    const std::string coast = temp.file("coast maps/");
    for (const std::string &folder : {temp.file("start/"), hills, coast}) {
        runProgram({"mkdir", "-p", folder});
    }
    terrainMap(start);
    const ZorvanTest::AccessibilityBus screenReader;
    ASSERT_TRUE(screenReader.ready()) << screenReader.failure();
    EditorSession editor(temp);
    editor.answerInTheDialogs();
    ASSERT_TRUE(editor.start({start}));
    // What is typed into the dialog's name field, and the file it makes: a
    // bare name goes to the folder the dialog opened in.
    const std::pair<std::string, std::string> saves[] = {
        {hills + "one.qvm", hills + "one.qvm"},
        {"two.qvm", hills + "two.qvm"},
        {coast + "three.qvm", coast + "three.qvm"},
        {"four.qvm", coast + "four.qvm"}};
    std::string last = start;
    for (const auto &save : saves) {
        SCOPED_TRACE(save.second);
        editor.menuItem("alt+f", 3);  // Save As
        // The name field, the dialog's first text, offers the last file.
        const std::string shown = screenReader.windowTexts("Select file");
        EXPECT_EQ(last.substr(last.rfind('/') + 1), shown.substr(0, shown.find('\n'))) << shown;
        ASSERT_TRUE(EditorSession::answerBox("^Select file$", save.first, &screenReader, "Select file"));
        ASSERT_TRUE(editor.waitForFile(save.second));
        EXPECT_NE(std::string::npos, editor.waitForTitle("; " + save.second).find("; " + save.second));
        last = save.second;
    }
}

TEST_F(EditorWindowTest, TheStatusLineShowsTheCellUnderTheMouse) {
    EditorSession editor(temp);
    ASSERT_TRUE(editor.start({}));
    int left = 0, top = 0;
    ASSERT_TRUE(findNewMapOrigin(left, top));
    // The status line lies below the canvas, whose clear grey is beside the map.
    Screen screen;
    ASSERT_TRUE(screen.grab());
    int statusTop = screen.height - 1;
    while (statusTop > 400 && !(screen.at(800, statusTop).r == 128 && screen.at(800, statusTop).b == 128)) {
        --statusTop;
    }
    ASSERT_GT(statusTop, 400);
    const auto statusAt = [&](int cellX, int cellY, Screen &grabbed) {
        runProgram({"xdotool", "mousemove", std::to_string(left + cellX * 5 + 2), std::to_string(top + cellY * 5 + 2)});
        runProgram({"sleep", "0.5"});
        return grabbed.grab();
    };
    const auto changedBelow = [&](const Screen &a, const Screen &b) {
        int changed = 0;
        for (int y = statusTop + 1; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                const Pixel p = a.at(x, y), q = b.at(x, y);
                changed += p.r != q.r || p.g != q.g || p.b != q.b ? 1 : 0;
            }
        }
        return changed;
    };
    Screen first, second;
    ASSERT_TRUE(statusAt(1, 1, first));
    ASSERT_TRUE(statusAt(100, 100, second));
    // Only the position field's text changes between the two cells; a
    // loaded machine may draw it a moment later.
    int changed = changedBelow(first, second);
    for (int tries = 0; tries < 20 && changed <= 20; ++tries) {
        runProgram({"sleep", "0.5"});
        ASSERT_TRUE(second.grab());
        changed = changedBelow(first, second);
    }
    EXPECT_GT(changed, 20);
}

namespace {

// The columns of text in the status bar's rows (a run of columns with a dark
// pixel each), as [first, last] pairs.
std::vector<std::pair<int, int>> statusInk(const Screen &screen, int top, int bottom, int right) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < right; ++x) {
        bool ink = false;
        for (int y = top; y < bottom && !ink; ++y) {
            const Pixel p = screen.at(x, y);
            ink = p.r + p.g + p.b < 3 * 128;
        }
        if (ink && (runs.empty() || runs.back().second != x - 1)) {
            runs.push_back({x, x});
        } else if (ink) {
            runs.back().second = x;
        }
    }
    return runs;
}

}  // namespace

TEST_F(EditorWindowTest, TheStatusFieldsShowTheirWholeTextsAtTheFirstSize) {
    // A short file name, which fits beside the longest brush name.
    const std::string mapPath = temp.file("a.qvm");
    terrainMap(mapPath);
    EditorSession editor(temp);
    ASSERT_TRUE(editor.start({mapPath}));
    editor.key("L");  // "Brush: Start Locations", the longest brush name
    runProgram({"xdotool", "mousemove", "1270", "1010"});  // off the window: the texts stay
    runProgram({"sleep", "1"});
    const std::pair<int, int> first = EditorSession::windowSize(editor.window);
    Screen narrow, wide;
    ASSERT_TRUE(narrow.grab());
    int statusTop = first.second - 1;
    while (statusTop > 400 && !(narrow.at(800, statusTop).r == 128 && narrow.at(800, statusTop).b == 128)) {
        --statusTop;
    }
    ASSERT_GT(statusTop, 400);
    runProgram({"xdotool", "windowsize", "--sync", editor.window, "1280", std::to_string(first.second)});
    runProgram({"sleep", "1"});
    ASSERT_TRUE(wide.grab());
    // The file's field takes what the window gains; every other field keeps
    // its width and its text, so each piece of text is where it was or moved
    // by the gain. A text cut at the first size would read differently.
    const int gain = EditorSession::windowSize(editor.window).first - first.first;
    ASSERT_GT(gain, 100);
    const auto before = statusInk(narrow, statusTop + 1, first.second, first.first);
    const auto after = statusInk(wide, statusTop + 1, first.second, first.first + gain);
    ASSERT_EQ(before.size(), after.size());
    ASSERT_GT(before.size(), 20u);
    size_t moved = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const int shift = after[i].first - before[i].first;
        EXPECT_TRUE(shift == 0 || shift == gain) << "text at x " << before[i].first << " moved by " << shift;
        EXPECT_EQ(before[i].second - before[i].first, after[i].second - after[i].first) << "at x " << before[i].first;
        moved += shift == gain ? 1 : 0;
    }
    EXPECT_GT(moved, 0u);
}

TEST_F(EditorWindowTest, PathsStayUtf8FromTheCommandLineToTheTitle) {
    const std::string mapPath = temp.file("F\xc3\xbcrth \xe6\xb2\xb3.qvm");
    terrainMap(mapPath);
    EditorSession editor(temp);
    ASSERT_TRUE(editor.start({mapPath}));
    EXPECT_NE(std::string::npos, editor.waitForTitle(mapPath + " - Talvor").find(mapPath + " - Talvor"));
}

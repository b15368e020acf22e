// The map preview drawn under Xvfb: cell, cliff, object, resource and start
// location colours read back from the frame and compared with colours worked
// out here from the map file's values.

#include "graphics/gl/base_renderer.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "../../platform/sdl/gl_test_window.h"
#include "gl_driver_pin.h"
#include "map/map_preview.h"
#include "written_maps.h"

using Shared::Graphics::BaseRenderer;
using Shared::Map::MapPreview;

namespace {

using Rgb = std::array<int, 3>;

// Clamps as the frame buffer does, then rounds to the nearest byte: 0.5 becomes 127.5 and so 128,
// and 1.2 is held at 255. The clamp matters because water and highlight are added on top of a
// colour.
Rgb rgb(float r, float g, float b) {
    auto byte = [](float c) { return static_cast<int>(std::lround(std::min(std::max(c, 0.0f), 1.0f) * 255.0f)); };
    return {byte(r), byte(g), byte(b)};
}

// What the map file's values make a cell: the colour table of the preview.
struct CellLook {
    // In object and resource 0 means none. At most one of them is set, since look takes both from
    // the same byte of the map file.
    float height = 0;
    int surface = 0;
    int object = 0;
    int resource = 0;
    bool cliff = false;
};

// Height and water level are both divided by 20, and water is the depth above the ground, never
// negative. With height 2 and water level 4, v is 0.1 and water 0.2 - 0.1 = 0.1, so surface 1
// gives (0, 0.08, 0.1) before the highlight.
Rgb fillColour(const CellLook &cell, float waterLevel, bool heightMap, bool hideWater, float highlight) {
    const float v = cell.height / 20.0f;
    const float water = hideWater ? 0.0f : std::max(0.0f, waterLevel / 20.0f - v);
    float r = 0, g = 0, b = 0;
    // The height map ignores the surface number and shows grey, with the water added to blue.
    if (heightMap) {
        r = v, g = v, b = v + water;
    } else if (cell.surface == 1) {
        g = 0.8f * v, b = water;
    } else if (cell.surface == 2) {
        r = 0.4f * v, g = 0.6f * v, b = water;
    } else if (cell.surface == 3) {
        r = 0.6f * v, g = 0.3f * v, b = water;
    } else if (cell.surface == 4) {
        r = 0.7f * v, g = 0.7f * v, b = 0.7f * v + water;
    } else if (cell.surface == 5) {
        r = 0.7f * v, g = 0.5f * v, b = 0.3f * v + water;
    }
    // Tested outside the chain above, so a cliff replaces the surface colour and the height map's
    // grey alike.
    if (cell.cliff) {
        r = 0.95f * v, g = 0.8f * v, b = water;
    }
    return rgb(r + highlight, g + highlight, b + highlight);
}

// Indexed by CellLook::object, 0 to 10. Entry 0 is in use too: it is the black centre mark of a
// cliff cell without an object.
const Rgb objectColours[11] = {rgb(0, 0, 0),     rgb(1, 0, 0),     rgb(1, 1, 1),      rgb(0.5, 0.5, 1),
                               rgb(0, 0, 1),     rgb(0.5, 0.5, 0.5), rgb(1, 0.8f, 0.5f), rgb(0, 1, 1),
                               rgb(0.7f, 0.1f, 0.3f), rgb(0.5f, 1, 0.1f), rgb(1, 0.2f, 0.8f)};
// Indexed by CellLook::resource, which is the file byte less 10, so the table covers bytes up to
// 15.
const Rgb resourceColours[6] = {rgb(0, 0, 0), rgb(1, 1, 0), rgb(0.5, 0.5, 0.5), rgb(1, 0, 0), rgb(0, 0, 1),
                                rgb(0.5, 0.5, 1)};
const Rgb playerColours[8] = {rgb(1, 0, 0), rgb(0, 0, 1), rgb(0, 1, 0),    rgb(1, 1, 0),
                              rgb(1, 1, 1), rgb(0, 1, 0.8f), rgb(1, 0.5f, 0), rgb(1, 0.5f, 1)};

class BaseRendererGlTest : public testing::Test {
protected:
    // At 16 pixels a cell, the 32 by 16 map fills the 512 by 256 window exactly. The map size is
    // also written as plain numbers in look and in the loops, so all of them have to change
    // together.
    static constexpr int cell = 16;
    static constexpr int width = 32 * cell;
    static constexpr int height = 16 * cell;

    void SetUp() override {
        // A skip leaves SetUp at once and the test body is not run, but TearDown still is, so it
        // has to cope with a window that was never made.
        if (!ZorvanTest::hasDisplay()) GTEST_SKIP() << "no display";
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
        ASSERT_TRUE(ZorvanTest::WrittenMaps::instance().ok()) << "python3 wrote no maps";
        Shared::Util::headlessMode = false;
        window = std::make_unique<Shared::Platform::WindowGl>();
        window->setSize(width, height);
        window->initContext(32, 24, 8, false, false, 0.0f);
        // The context must be current before the GL calls that follow.
        window->makeContextCurrent();
        ZorvanTest::pinGlDriverModules();
        // Dithering could shift single pixels away from the plain colour that the comparisons
        // expect.
        glDisable(GL_DITHER);
        // The expected values come from the writer of the map, while the preview reads the file
        // itself, so a reading error shows as a wrong colour.
        expected = ZorvanTest::WrittenMaps::instance().expected("preview");
        map.readMapFile(ZorvanTest::WrittenMaps::instance().path("preview"));
        renderer.initMapSurface(width, height);
    }
    void TearDown() override {
        // The window goes first, while SDL is still running.
        window.reset();
        SDL_Quit();
    }

    // The file's values of a cell, with the cliff test done here on them.
    CellLook look(int x, int y) const {
        const auto &cells = expected.cells;
        auto at = [&](int cx, int cy) { return cells[static_cast<size_t>(cy * 32 + cx)]; };
        CellLook result;
        result.height = at(x, y).height;
        result.surface = at(x, y).surface;
        // One byte holds both kinds: 0 to 10 is an object, anything above is a resource. A byte of
        // 13 gives resource 3 and no object.
        const int byte = at(x, y).objectByte;
        result.object = byte > 10 ? 0 : byte;
        result.resource = byte > 10 ? byte - 10 : 0;
        const int cliffLevel = expected.number("cliffLevel");
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                // The bounds come first so that at is never called outside the map. A cliff needs
                // a step of at least cliffLevel to one of the eight neighbours, up or down, so
                // both sides of a step are cliffs. The difference is cut to a whole number: 2.9
                // counts as 2 and misses a level of 3. A level of 0 means no cliffs.
                if (nx >= 0 && ny >= 0 && nx < 32 && ny < 16 && cliffLevel > 0 &&
                    std::abs(static_cast<int>(result.height - at(nx, ny).height)) >= cliffLevel) {
                    result.cliff = true;
                }
            }
        }
        return result;
    }

    // True for the 3 by 3 block around each start location. The fill checks leave these cells out,
    // and the start colours are checked separately.
    bool nearStart(int x, int y) const {
        for (const auto &start : expected.starts) {
            if (std::abs(start.first - x) <= 1 && std::abs(start.second - y) <= 1) return true;
        }
        return false;
    }

    // A pixel of the cell clear of its edges, its centre mark and its cross.
    Rgb fillPixel(int x, int y, int offsetX = 0) { return pixel(offsetX + x * cell + 14, height - y * cell - 9); }
    // GL counts rows from the bottom and the map from the top, hence the subtraction from height:
    // the centre of cell 0,0 is pixel 8, 248.
    Rgb centrePixel(int x, int y) { return pixel(x * cell + cell / 2, height - y * cell - cell / 2); }
    Rgb pixel(int x, int y) const {
        // Three bytes a pixel, rows without gaps. Nothing checks the range, so callers have to
        // stay inside the window.
        const unsigned char *bytes = &frame[static_cast<size_t>(3 * (y * width + x))];
        return {bytes[0], bytes[1], bytes[2]};
    }
    // The whole picture, read once per drawing.
    void draw(int x, bool heightMap, bool hideWater, const int *brush = nullptr, const int *radius = nullptr) {
        renderer.renderMap(&map, x, 0, width, height, cell, false, heightMap, hideWater, brush, radius);
        // Rows are read without padding, as the index in pixel assumes. The default alignment of 4
        // would add bytes for widths whose rows are not a multiple of 4 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    }
    static void expectColour(const Rgb &expectedColour, const Rgb &actual, const std::string &where) {
        // Two steps out of 255 are allowed for differences in rounding between the driver and rgb.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(expectedColour[c], actual[c], 2) << where << " component " << c;
    }
    static std::string where(int x, int y) { return "cell " + std::to_string(x) + "," + std::to_string(y); }

    std::unique_ptr<Shared::Platform::WindowGl> window;
    ZorvanTest::ExpectedMap expected;
    MapPreview map;
    BaseRenderer renderer;
    // The parentheses matter: in braces the number would be taken as an element and not as the
    // size.
    std::vector<unsigned char> frame = std::vector<unsigned char>(3 * width * height);
};

}  // namespace

TEST_F(BaseRendererGlTest, EveryCellShowsItsSurfaceCliffObjectAndResourceColours) {
    draw(0, false, false);
    const float water = static_cast<float>(expected.number("waterLevel"));
    int cliffs = 0, objects = 0, resources = 0, watery = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (nearStart(x, y)) continue;
            const CellLook cellLook = look(x, y);
            const Rgb fill = fillColour(cellLook, water, false, false, 0.0f);
            expectColour(fill, fillPixel(x, y), where(x, y));
            // The resource cross is drawn over the centre mark.
            if (cellLook.resource != 0) {
                expectColour(resourceColours[cellLook.resource], centrePixel(x, y), where(x, y) + " cross");
            } else if (cellLook.object != 0 || cellLook.cliff) {
                // A cliff cell gets a centre mark even without an object, and its colour is then
                // entry 0, black.
                expectColour(objectColours[cellLook.object], centrePixel(x, y), where(x, y) + " mark");
            } else {
                expectColour(fill, centrePixel(x, y), where(x, y) + " centre");
            }
            // The tallies guard the test itself: on a map without cliffs, objects or resources the
            // loops would pass without having checked a single mark.
            cliffs += cellLook.cliff;
            objects += cellLook.object != 0;
            resources += cellLook.resource != 0;
            // Surfaces 4 and 5 have blue of their own and cliffs are counted apart, so blue in the
            // remaining cells can only come from water.
            watery += fill[2] > 0 && !cellLook.cliff && cellLook.surface < 4;
        }
    }
    // The fixture shows each kind of mark.
    EXPECT_GT(cliffs, 10);
    EXPECT_GT(objects, 10);
    EXPECT_GT(resources, 3);
    EXPECT_GT(watery, 3);
    for (size_t k = 0; k < expected.starts.size(); ++k) {
        // The k-th start is drawn in the k-th colour, so the fixture may hold at most eight
        // starts.
        expectColour(playerColours[k], centrePixel(expected.starts[k].first, expected.starts[k].second),
                     "start " + std::to_string(k));
    }
}

TEST_F(BaseRendererGlTest, HiddenWaterAndTheHeightMapChangeOnlyTheFill) {
    const float water = static_cast<float>(expected.number("waterLevel"));
    for (bool heightMap : {false, true}) {
        for (bool hideWater : {false, true}) {
            SCOPED_TRACE(std::string(heightMap ? "height map" : "surfaces") + (hideWater ? ", water hidden" : ""));
            draw(0, heightMap, hideWater);
            // With four drawings to check, every third row and every second column is sampled.
            for (int y = 0; y < 16; y += 3) {
                for (int x = 0; x < 32; x += 2) {
                    if (nearStart(x, y)) continue;
                    const CellLook cellLook = look(x, y);
                    expectColour(fillColour(cellLook, water, heightMap, hideWater, 0.0f), fillPixel(x, y), where(x, y));
                    if (heightMap) {
                        // No marks at all: the centre shows the fill too.
                        expectColour(fillColour(cellLook, water, true, hideWater, 0.0f), centrePixel(x, y), where(x, y));
                    }
                }
            }
        }
    }
}

TEST_F(BaseRendererGlTest, TheBrushLightensCellsWithinItsRadiusAndAScrolledMapShowsWhatOverlaps) {
    const int brush[2] = {20, 8};
    const int radius = 3;
    draw(0, false, false, brush, &radius);
    const float water = static_cast<float>(expected.number("waterLevel"));
    // The block reaches four cells from the brush, past its radius of 3, so cells that must stay
    // unlit are checked as well.
    for (int y = 4; y < 13; ++y) {
        for (int x = 16; x < 25; ++x) {
            if (nearStart(x, y)) continue;
            const double distance = std::sqrt(double((x - 20) * (x - 20) + (y - 8) * (y - 8)));
            // The distance is rounded to the nearest whole number and must be below the radius.
            // Cell 22,9 is 2.24 away, rounds to 2 and is lit; cell 22,10 is 2.83 away, rounds to 3
            // and is not.
            const float lift = static_cast<int>(distance + 0.5) < radius ? 0.15f : 0.0f;
            expectColour(fillColour(look(x, y), water, false, false, lift), fillPixel(x, y), where(x, y));
        }
    }

    // Shifted left by five and a half cells: column 5 is cut in half, and the
    // columns left of it are not drawn over the cleared (black) picture.
    const int shift = -(5 * cell + cell / 2);
    // Set before drawing, since the grey is what the last check looks for beyond the map. The
    // shifted map ends at 512 - 88 = 424, and the pixel tested there is 508.
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    draw(shift, false, false);
    for (int y = 0; y < 16; y += 5) {
        // Starts at the first column that is wholly visible; the halved column 5 is checked on its
        // own after the loop.
        for (int x = 6; x < 32; x += 5) {
            if (nearStart(x, y)) continue;
            expectColour(fillColour(look(x, y), water, false, false, 0.0f), fillPixel(x, y, shift), where(x, y));
        }
        if (!nearStart(5, y)) expectColour(fillColour(look(5, y), water, false, false, 0.0f), fillPixel(5, y, shift),
                                           where(5, y) + " half outside");
    }
    // Past the map's right end (26.5 cells drawn) the clear colour shows.
    expectColour(rgb(0.5f, 0.5f, 0.5f), pixel(width - 4, height / 2), "past the map");
}

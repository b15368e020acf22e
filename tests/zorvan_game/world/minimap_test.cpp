// The minimap: its sizes, the fog of war pixmaps through a sequence of fog
// steps, the fog texture fading towards them, the copies for fog-of-war
// skills, the terrain colours, headless use, and the "Minimap" node of saved
// games read back to the same fog.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../global/lang_fixture.h"
#include "../graphics/particle_type_test_support.h"
#include "global/game_settings.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "runtime_error_text.h"
#include "tileset_test_support.h"
#include "type_instances/object.h"
#include "types/object_type.h"
#include "util/headless_mode.h"
#include "world/map.h"
#include "world/minimap.h"
#include "world/surface_cell.h"
#include "world/tileset.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"
#include "xml_node_text.h"

using Shared::Graphics::Pixmap2D;
using Shared::Graphics::Vec3f;
using Shared::Xml::XmlNode;
using Zorvan::Game::Minimap;
using Zorvan::Game::Vec2i;
using ZorvanTest::errorOf;
using ZorvanTest::xmlNodeText;

namespace {

// The levels the fog settles on, next to 0 for a cell never seen. The tests compare bytes exactly,
// so 0.5 has to be stored as 127, cut down from 127.5 and not rounded up to 128.
const uint8_t seen = 255;
const uint8_t seenBefore = 127;  // 0.5 as a byte

// Holds only for pixmaps of one byte per pixel, such as the fog pixmaps, since the index does not
// count components. There is no bounds check, so x and y have to lie on the pixmap.
uint8_t at(const Pixmap2D *pixmap, int x, int y) { return pixmap->getPixels()[x + y * pixmap->getW()]; }

// Takes a copy, so a result kept from before a call still shows the old state after the minimap
// has changed.
std::vector<uint8_t> bytesOf(const Pixmap2D *pixmap) {
    return std::vector<uint8_t>(pixmap->getPixels(), pixmap->getPixels() + pixmap->getPixelByteCount());
}

class MinimapTest : public testing::Test {
protected:
    void SetUp() override {
        Zorvan::Game::Renderer::setLoaderInterface(&renderer);
        // The grid is counted in surface cells: 64 a side make 128 map cells a side. Minimap::init
        // halves that again, so the fog pixmaps of this fixture are 64 x 64 and their last pixel
        // is (63, 63).
        map.initGrid(64, 64);
    }
    // The loader is set through a static call and outlasts the fixture, while the renderer it
    // points to is a member. Without this reset the pointer would dangle once the fixture is
    // destroyed.
    void TearDown() override { Zorvan::Game::Renderer::setLoaderInterface(nullptr); }

    template <typename List>
    void expectListsRaiseAsTheirCellsOneByOne(const std::vector<List> &lists, const Vec2i &seenAt);

    void init(Minimap &target, bool fogOfWar = true, bool explored = false) {
        // The settings are shared by all minimaps of a test and the flags are written anew on each
        // call. An init without explored therefore also clears the flag that an earlier init of
        // another minimap had set.
        settings.setFlagTypes1(explored ? static_cast<uint32_t>(Zorvan::Game::flagMapExplored) : 0u);
        target.init(map.getW(), map.getH(), &map, nullptr, &settings, fogOfWar);
    }

    const Pixmap2D *fowTexPixmap() const { return minimap.getFowTexture()->getPixmap(); }

    ZorvanTest::TestRenderer renderer;
    Zorvan::Game::Map map;
    Zorvan::Game::GameSettings settings;
    // Declared last and so destroyed first, while the map and the settings handed to its init
    // still exist.
    Minimap minimap;
};

TEST_F(MinimapTest, PixmapsArePowersOfTwoOfHalfTheMap) {
    struct Case {
        int mapSide, scaled, pot;
    };
    // Half the side is a whole-number division, so 3 gives 1. Only the fog pixmaps grow to a power
    // of two: a side of 130 gives 65, which the terrain texture keeps while the fog takes 128.
    for (const Case &c : {Case{128, 64, 64}, Case{130, 65, 128}, Case{2, 1, 1}, Case{3, 1, 1}}) {
        SCOPED_TRACE(c.mapSide);
        Minimap sized;
        sized.init(c.mapSide, c.mapSide, nullptr, nullptr, &settings, true);
        EXPECT_EQ(c.pot, sized.getFowPixmap0()->getW());
        EXPECT_EQ(c.pot, sized.getFowPixmap1()->getH());
        EXPECT_EQ(c.pot, sized.getFowTexture()->getPixmap()->getW());
        EXPECT_EQ(c.scaled, sized.getTexture()->getPixmap()->getW());
        EXPECT_EQ(c.scaled, sized.getTexture()->getPixmap()->getH());
    }
}

TEST_F(MinimapTest, AnExploredMapStartsSeenBeforeButForItsFrame) {
    init(minimap, true, true);
    const Pixmap2D *target = minimap.getFowPixmap1();
    ASSERT_EQ(64, target->getW());
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The outermost ring of pixels stays unseen even on an explored map, which leaves 62 x
            // 62 pixels at 127.
            const bool frame = x == 0 || y == 0 || x == 63 || y == 63;
            ASSERT_EQ(frame ? 0 : seenBefore, at(target, x, y)) << x << " " << y;
            ASSERT_EQ(0, at(minimap.getFowPixmap0(), x, y));
            // The texture differs from its target here: it starts at 127 on the frame too.
            ASSERT_EQ(seenBefore, at(fowTexPixmap(), x, y));
        }
    }
    EXPECT_FALSE(minimap.getFowTexture()->getMipmap());
    EXPECT_FALSE(minimap.getFowTexture()->getUploadPixels());
    EXPECT_EQ(Shared::Graphics::Texture::alpha, minimap.getFowTexture()->getFormat());

    Minimap unexplored;
    init(unexplored);
    EXPECT_EQ(std::vector<uint8_t>(64 * 64, 0), bytesOf(unexplored.getFowPixmap1()));
    EXPECT_EQ(std::vector<uint8_t>(64 * 64, 0), bytesOf(unexplored.getFowTexture()->getPixmap()));
}

TEST_F(MinimapTest, FogStepsKeepWhatIsSeenAndFadeTheRestToSeenBefore) {
    init(minimap);
    // a: seen half, then fully; b: seen in both steps; c: seen before in
    // both; d: never.
    const Vec2i a(1, 1), b(2, 1), c(3, 1), d(4, 1);
    // Each reset closes one step and opens the next. The step just finished becomes the start
    // state in pixmap 0, and the target in pixmap 1 is set to what the pixels fall back to unless
    // they are raised again.
    minimap.resetFowTex();
    minimap.raiseFowAlpha(a, 0.5f);
    minimap.raiseFowAlpha(b, 1.0f);
    minimap.raiseFowAlpha(c, 0.5f);
    minimap.resetFowTex();
    minimap.raiseFowAlpha(a, 1.0f);
    minimap.raiseFowAlpha(b, 1.0f);
    minimap.raiseFowAlpha(c, 0.5f);
    minimap.resetFowTex();
    const Pixmap2D *target = minimap.getFowPixmap1();
    EXPECT_EQ(seen, at(target, a.x, a.y)) << "1 after 0.5 starts the step at 1";
    EXPECT_EQ(seenBefore, at(target, b.x, b.y)) << "1 in both starts at 0.5";
    EXPECT_EQ(seenBefore, at(target, c.x, c.y));
    EXPECT_EQ(0, at(target, d.x, d.y));
    EXPECT_EQ(seen, at(minimap.getFowPixmap0(), a.x, a.y)) << "the finished step is the start state";

    // Steps where nothing is seen leave "seen before" exactly where it is:
    // a value moved through its float form would lose a step each time.
    for (int step = 0; step < 20; ++step) {
        // Pixel a enters with 255 in both pixmaps. The first empty step lowers its target to 127
        // and the second carries that into pixmap 0; the steps after that must change nothing.
        minimap.resetFowTex();
    }
    for (const Vec2i &pos : {a, b, c}) {
        EXPECT_EQ(seenBefore, at(minimap.getFowPixmap1(), pos.x, pos.y));
        EXPECT_EQ(seenBefore, at(minimap.getFowPixmap0(), pos.x, pos.y));
    }
    // Fading to "seen before" must not lift a pixel that was never seen.
    EXPECT_EQ(0, at(minimap.getFowPixmap1(), d.x, d.y));
}

TEST_F(MinimapTest, WithoutFogOfWarEveryPixelKeepsTheLargerValue) {
    init(minimap, false);
    minimap.resetFowTex();
    minimap.raiseFowAlpha(Vec2i(1, 1), 1.0f);
    minimap.raiseFowAlpha(Vec2i(2, 1), 0.5f);
    for (int step = 0; step < 3; ++step) {
        // No pixel is raised in these steps. With fog of war the pixel at 255 would have dropped
        // to 127 by the last of them.
        minimap.resetFowTex();
    }
    EXPECT_EQ(seen, at(minimap.getFowPixmap1(), 1, 1));
    EXPECT_EQ(seenBefore, at(minimap.getFowPixmap1(), 2, 1));
}

TEST_F(MinimapTest, RaisingNeverLowersAndTheCopiesComeBack) {
    init(minimap, true, true);
    // The explored start already holds 127 here, and 0.3 is about 76 as a byte, so the lower value
    // has to be ignored.
    minimap.raiseFowAlpha(Vec2i(5, 5), 0.3f);
    EXPECT_EQ(seenBefore, at(minimap.getFowPixmap1(), 5, 5));
    EXPECT_EQ(std::string(""), errorOf([&] { minimap.raiseFowAlpha(Vec2i(5, 5), 7.0f); }));
    EXPECT_EQ(seen, at(minimap.getFowPixmap1(), 5, 5)) << "held to 1";

    // A fog-of-war skill's override: the saved state is raised alongside
    // and is what comes back.
    minimap.saveFowPixmaps();
    // The last argument chooses whether the saved copy is raised as well. Pixel (6, 6) is raised
    // in both and stays seen after the restore, while (7, 7) is raised in the target only and
    // falls back to 127.
    minimap.raiseFowAlpha(Vec2i(6, 6), 1.0f, true);
    minimap.raiseFowAlpha(Vec2i(7, 7), 1.0f, false);
    minimap.restoreFowPixmaps();
    EXPECT_EQ(seen, at(minimap.getFowPixmap1(), 6, 6));
    EXPECT_EQ(seenBefore, at(minimap.getFowPixmap1(), 7, 7));

    // The cache has to cover the saved copy as well as the target. The next raise writes 255 to
    // both, so if only the target came back, the later restoreFowPixmaps would bring the 255 in
    // again.
    minimap.cacheFowPixmaps();
    minimap.raiseFowAlpha(Vec2i(8, 8), 1.0f, true);
    minimap.restoreCachedFowPixmaps();
    EXPECT_EQ(seenBefore, at(minimap.getFowPixmap1(), 8, 8));
    minimap.restoreFowPixmaps();
    EXPECT_EQ(seenBefore, at(minimap.getFowPixmap1(), 8, 8)) << "the saved copy came back from its cache too";
}

// A unit's whole list raises the pixmaps as its cells raised one by one
// would, the saved pixmap too when asked, and a cell off the pixmap fails
// the same way.
TEST_F(MinimapTest, AUnitsListRaisesAsItsCellsOneByOne) {
    Minimap single;
    init(minimap);
    init(single);
    minimap.saveFowPixmaps();
    single.saveFowPixmaps();
    // The alphas include 0, which must leave its pixel alone, and values between the fog levels.
    // The last cell is the final byte of the pixmap, index 63 + 63 * 64 = 4095.
    const Zorvan::Game::FogCellAlphas cells = {
        {Vec2i(1, 1), 0.3f}, {Vec2i(1, 2), 1.0f}, {Vec2i(2, 1), 0.0f}, {Vec2i(9, 4), 0.7f}, {Vec2i(63, 63), 0.5f}};
    minimap.raiseFowAlphas(cells, true);
    for (const auto &cell : cells) {
        single.raiseFowAlpha(cell.first, cell.second, true);
    }
    // Checked by value first, because the comparison below would also hold if neither minimap had
    // been raised at all.
    EXPECT_EQ(seen, at(minimap.getFowPixmap1(), 1, 2));
    EXPECT_EQ(bytesOf(single.getFowPixmap1()), bytesOf(minimap.getFowPixmap1()));
    // The saved copies were taken while all pixels were 0, so anything seen after this restore
    // came from raising the saved pixmap.
    minimap.restoreFowPixmaps();
    single.restoreFowPixmaps();
    EXPECT_EQ(seen, at(minimap.getFowPixmap1(), 1, 2)) << "the saved pixmap was raised too";
    EXPECT_EQ(bytesOf(single.getFowPixmap1()), bytesOf(minimap.getFowPixmap1()));

    // One past the last column. The flat index 64 + 3 * 64 = 256 would still fall inside the
    // pixmap, on pixel (0, 4), so the answer shows whether both ways judge x itself alike.
    const Zorvan::Game::FogCellAlphas offThePixmap = {{Vec2i(64, 3), 1.0f}};
    EXPECT_EQ(errorOf([&] { single.raiseFowAlpha(Vec2i(64, 3), 1.0f); }),
              errorOf([&] { minimap.raiseFowAlphas(offThePixmap, false); }));
}

// The lists handed over together, with and without the saved pixmap, raise
// the pixmaps as their cells raised one by one would; the pixel at seenAt
// ends seen.
template <typename List>
void MinimapTest::expectListsRaiseAsTheirCellsOneByOne(const std::vector<List> &lists, const Vec2i &seenAt) {
    // Holds pointers to the elements of lists, which stay valid because that vector is not changed
    // during the call.
    std::vector<const List *> handedOver;
    for (const auto &list : lists) {
        handedOver.push_back(&list);
    }
    // Both minimaps are made anew for each mode. Raising never lowers a pixel, so fog left over
    // from the first mode would hide cells missed in the second.
    for (const bool alsoSaved : {false, true}) {
        SCOPED_TRACE(alsoSaved ? "with the saved pixmap" : "target only");
        Minimap together;
        Minimap single;
        init(together);
        init(single);
        together.saveFowPixmaps();
        single.saveFowPixmaps();
        together.raiseFowAlphaLists(handedOver.data(), handedOver.size(), alsoSaved);
        for (const auto &list : lists) {
            for (const auto &cell : list) {
                single.raiseFowAlpha(cell.first, cell.second, alsoSaved);
            }
        }
        // Keeps the comparison from passing on two blank pixmaps. The lists of a caller must
        // therefore raise seenAt to 1.
        EXPECT_EQ(seen, at(together.getFowPixmap1(), seenAt.x, seenAt.y));
        EXPECT_EQ(bytesOf(single.getFowPixmap1()), bytesOf(together.getFowPixmap1()));
        together.restoreFowPixmaps();
        single.restoreFowPixmaps();
        // Without the saved pixmap both must be back at all zeros here; with it both must show the
        // raised fog again.
        EXPECT_EQ(bytesOf(single.getFowPixmap1()), bytesOf(together.getFowPixmap1()));
    }
}

// Overlapping or empty lists among them.
TEST_F(MinimapTest, ListsTogetherRaiseAsTheirCellsOneByOne) {
    Zorvan::Game::FogCellAlphas longList;
    for (int i = 0; i < 40; ++i) {
        // Fills rows of 13 pixels from row 20 on; the last cell, i = 39, stands alone at (0, 23).
        // The alphas run through 0, 1/6 and so on up to 1, so neighbours differ.
        longList.push_back({Vec2i(i % 13, 20 + i / 13), static_cast<float>(i % 7) / 6.0f});
    }
    const std::vector<Zorvan::Game::FogCellAlphas> lists = {
        longList,
        {},
        {{Vec2i(3, 21), 1.0f}, {Vec2i(3, 20), 0.1f}, {Vec2i(30, 30), 0.5f}},
        longList,
        {{Vec2i(30, 30), 0.2f}, {Vec2i(63, 0), 0.9f}},
    };
    // The long list gives (3, 21) only 2/6, from i = 16, so the pixel is seen only if the third
    // list takes effect among the others.
    expectListsRaiseAsTheirCellsOneByOne(lists, Vec2i(3, 21));
}

// The units' kept alphas: shared tables moved to each unit and lists of
// their own, mixed. The table has rows with gaps, a seen stretch between
// fading cells and cells listed twice, the higher value first or last; two
// moved to the pixmap's last row end there, one of them in its last bytes;
// one moved off the pixmap fails as its first cell off it does, the cells
// before it raised.
TEST_F(MinimapTest, KeptUnitAlphasRaiseAsTheirCellsOneByOne) {
    // Each entry is an x offset, a y offset and an alpha. The entries at (-1, 0) have the higher
    // value last and those at (1, 0) have it first, so the result must not depend on which comes
    // later.
    const Zorvan::Game::FogSurfaceOffsets table = {{-1, 0, 0.4f}, {-1, 0, 0.9f}, {0, -1, 1.0f}, {0, 0, 1.0f},
                                                   {0, 1, 0.6f},  {0, 3, 0.8f},  {1, 0, 1.0f},  {1, 0, 0.5f},
                                                   {2, 0, 0.3f},  {2, 1, 0.2f}};
    std::vector<Zorvan::Game::UnitFogCells> kept(5);
    kept[0].share(table, Vec2i(5, 5));
    // A unit's own cells hold map positions, not offsets. The first one falls on (4, 5), which the
    // table of kept[0] also reaches from (5, 5).
    kept[1].ownCells() = {{Vec2i(4, 5), 0.9f}, {Vec2i(40, 41), 0.6f}};
    kept[2].share(table, Vec2i(6, 5));
    kept[3].share(table, Vec2i(1, 60));
    // The offset (0, 3) lands on (61, 63), in the pixmap's last bytes, and the offsets with x 2
    // land on the last column, 63.
    kept[4].share(table, Vec2i(61, 60));
    // Pixel (5, 4) is (5, 5) moved by the table's offset (0, -1), whose alpha is 1.
    expectListsRaiseAsTheirCellsOneByOne(kept, Vec2i(5, 4));

    Minimap single;
    init(minimap);
    init(single);
    std::vector<Zorvan::Game::UnitFogCells> offThePixmap(1);
    // Only the sixth entry, offset (0, 3), leaves the pixmap, at y = 64. The five before it are
    // raised and the four after it, such as (10, 61), must stay untouched.
    offThePixmap[0].share(table, Vec2i(9, 61));
    const Zorvan::Game::UnitFogCells *handedOver = &offThePixmap[0];
    const std::string expected = errorOf([&] {
        for (const auto &cell : offThePixmap[0]) {
            single.raiseFowAlpha(cell.first, cell.second);
        }
    });
    EXPECT_NE(std::string(""), expected);
    EXPECT_EQ(expected, errorOf([&] { minimap.raiseFowAlphaLists(&handedOver, 1, false); }));
    // A failing call is not undone: what was raised before the bad cell stays, the same in both
    // minimaps.
    EXPECT_EQ(bytesOf(single.getFowPixmap1()), bytesOf(minimap.getFowPixmap1()));
}

TEST_F(MinimapTest, TheFogTextureFadesToTheTargetAndReachesIt) {
    init(minimap);
    minimap.resetFowTex();
    minimap.raiseFowAlpha(Vec2i(1, 1), 1.0f);
    minimap.raiseFowAlpha(Vec2i(2, 2), 0.5f);
    // The argument is how far the texture has gone from the start state to the target: from 0, a
    // quarter of the way to 1 is 0.25 and to 0.5 is 0.125. Bytes cannot hold these exactly, hence
    // the tolerance of one step.
    minimap.updateFowTex(0.25f);
    EXPECT_NEAR(0.25f, fowTexPixmap()->getComponentf(1, 1), 1.0f / 255.0f);
    EXPECT_NEAR(0.125f, fowTexPixmap()->getComponentf(2, 2), 1.0f / 255.0f);
    minimap.updateFowTex(1.0f);
    // At the end of the step no tolerance is allowed; a rounding difference would leave the
    // texture short of its target.
    EXPECT_EQ(bytesOf(minimap.getFowPixmap1()), bytesOf(fowTexPixmap()));

    // Next step: the seen pixel stays, the other one fades back to 0.5.
    minimap.resetFowTex();
    minimap.raiseFowAlpha(Vec2i(1, 1), 1.0f);
    minimap.updateFowTex(0.5f);
    // Start and target are both 255 for this pixel, so halfway through the step it must not dip.
    EXPECT_EQ(seen, at(fowTexPixmap(), 1, 1));
    minimap.updateFowTex(1.0f);
    EXPECT_EQ(bytesOf(minimap.getFowPixmap1()), bytesOf(fowTexPixmap()));
}

TEST_F(MinimapTest, TerrainShowsObjectsSurfaceHeightAndWater) {
    map.initGrid(4, 4);
    map.setWaterLevel(0.5f);
    // Changes the height alone and keeps the x and z that the grid gave the vertex.
    const auto setHeight = [&](int x, int y, float height) {
        Zorvan::Game::SurfaceCell *cell = map.getSurfaceCell(x, y);
        cell->setVertex(Vec3f(cell->getVertex().x, height, cell->getVertex().z));
    };
    setHeight(0, 0, 0.0f);  // under water
    setHeight(1, 0, 3.0f);  // half of the ground's white
    setHeight(2, 0, 12.0f);
    setHeight(3, 0, 3.0f);
    setHeight(0, 1, 3.0f);
    Zorvan::Game::ObjectType rock;  // a kind without model: black
    map.getSurfaceCell(3, 0)->setObject(
        std::unique_ptr<Zorvan::Game::Object>(new Zorvan::Game::Object(&rock, Vec3f(6, 3, 0), Vec2i(6, 0))));
    map.getSurfaceCell(0, 1)->setObject(
        std::unique_ptr<Zorvan::Game::Object>(new Zorvan::Game::Object(nullptr, Vec3f(0, 3, 2), Vec2i(0, 2))));
    // The terrain is painted from the map during this call, so heights, water and objects have to
    // be set before it.
    init(minimap);
    const Pixmap2D *terrain = minimap.getTexture()->getPixmap();
    ASSERT_EQ(4, terrain->getW());
    ASSERT_EQ(3, terrain->getComponents());
    const auto expectColour = [&](int x, int y, const Vec3f &colour) {
        const Vec3f shown = terrain->getPixel3f(x, y);
        EXPECT_NEAR(colour.x, shown.x, 1.0f / 255.0f) << x << " " << y;
        EXPECT_NEAR(colour.y, shown.y, 1.0f / 255.0f) << x << " " << y;
        EXPECT_NEAR(colour.z, shown.z, 1.0f / 255.0f) << x << " " << y;
    };
    expectColour(0, 0, Vec3f(0.5f, 0.5f, 1.0f));
    expectColour(1, 0, Vec3f(0.5f, 0.5f, 0.5f));
    // Ground brightness is height / 6, so 3 gives 0.5, and 12 would give 2 but is held at 1.
    expectColour(2, 0, Vec3f(1.0f, 1.0f, 1.0f));
    expectColour(3, 0, Vec3f(0.0f, 0.0f, 0.0f));
    expectColour(0, 1, Vec3f(0.5f, 0.5f, 0.5f));  // a resource patch has no kind: its ground shows
    EXPECT_FALSE(minimap.getTexture()->getMipmap());
    // The rock is local to this test while the map is a member that outlives it, so the object
    // must not be left pointing to a destroyed kind.
    map.getSurfaceCell(3, 0)->setObject(nullptr);  // before the kind goes
}

// The terrain over a tileset of our own, whose first ground image is one
// colour (its loading lines need the language texts).
class MinimapTerrainTest : public ZorvanTest::LanguageFolders {
protected:
    void SetUp() override {
        LanguageFolders::SetUp();
        writeLanguage("english", "LogScreenGameLoadingTileset=Loading tileset %s\n");
        Zorvan::Game::Lang::getInstance().loadLanguage("english", false, false);
        // A failure here skips the test body, but TearDown still runs and clears the loader set or
        // not.
        ASSERT_TRUE(ZorvanTest::WrittenTileset::instance().ok()) << "the tileset writer failed";
        Zorvan::Game::Renderer::setLoaderInterface(&renderer);
        Shared::Util::Checksum checksum;
        Zorvan::Game::LoadedFileList files;
        tileset.loadTileset({ZorvanTest::WrittenTileset::instance().dataFolder()}, "meadow", &checksum, files);
    }
    void TearDown() override {
        Zorvan::Game::Renderer::setLoaderInterface(nullptr);
        LanguageFolders::TearDown();
    }

    ZorvanTest::TestRenderer renderer;
    Zorvan::Game::Tileset tileset;
};

TEST_F(MinimapTerrainTest, GroundShowsItsSurfaceColourScaledByHeight) {
    Zorvan::Game::Map map;
    map.initGrid(2, 2);
    map.setWaterLevel(0.5f);
    const auto setGround = [&](int x, int y, int surfaceType, float height) {
        Zorvan::Game::SurfaceCell *cell = map.getSurfaceCell(x, y);
        cell->setSurfaceType(surfaceType);
        cell->setVertex(Vec3f(cell->getVertex().x, height, cell->getVertex().z));
    };
    setGround(0, 0, 0, 3.0f);
    setGround(1, 0, 0, 0.0f);
    setGround(0, 1, 0, 9.0f);
    setGround(1, 1, 0, 6.0f);
    Minimap minimap;
    // Here a tileset is given, so the ground takes the colour of its surface type instead of
    // white. The settings may be null.
    minimap.init(map.getW(), map.getH(), &map, &tileset, nullptr, true);
    const Pixmap2D *terrain = minimap.getTexture()->getPixmap();
    const ZorvanTest::Colour grass = ZorvanTest::WrittenTileset::instance().colour("grass_a");
    const auto expectBytes = [&](int x, int y, float r, float g, float b) {
        uint8_t pixel[3] = {0, 0, 0};
        terrain->getPixel(x, y, pixel);
        EXPECT_NEAR(r, pixel[0], 1.0f) << x << " " << y;
        EXPECT_NEAR(g, pixel[1], 1.0f) << x << " " << y;
        EXPECT_NEAR(b, pixel[2], 1.0f) << x << " " << y;
    };
    expectBytes(0, 0, grass.r * 0.5f, grass.g * 0.5f, grass.b * 0.5f);
    expectBytes(1, 0, 127.5f, 127.5f, 255.0f);  // under water: nothing of the ground
    // Height 9 gives a factor of 1.5, and each channel is capped by itself: 200 would become 300
    // and stay at 255, while 100 becomes 150.
    expectBytes(0, 1, std::min(255.0f, grass.r * 1.5f), std::min(255.0f, grass.g * 1.5f),
                std::min(255.0f, grass.b * 1.5f));
    expectBytes(1, 1, grass.r, grass.g, grass.b);
}

TEST_F(MinimapTest, HeadlessThereIsNothingToDrawAndEveryCallIsQuiet) {
    Zorvan::Game::Renderer::setLoaderInterface(nullptr);
    // A global flag that other tests see too. It is put back before the first expectation, and
    // errorOf catches what loadGame raises so that the reset is still reached.
    Shared::Util::headlessMode = true;
    Minimap headless;
    init(headless, true, true);
    headless.resetFowTex();
    headless.raiseFowAlpha(Vec2i(1, 1), 1.0f, true);
    headless.updateFowTex(1.0f);
    headless.saveFowPixmaps();
    headless.restoreCachedFowPixmaps();
    XmlNode world("World");
    headless.saveGame(&world);
    // This index lies far off a 64 x 64 pixmap and would fail in a normal load. It shows that a
    // headless load does not look at the pixels, and that the headless save still wrote its node.
    world.getChild("Minimap")->addChild("fowPixmap1")->addAttribute("index", "99999999");
    world.getChild("Minimap")->getChild("fowPixmap1")->addAttribute("pixel", "1");
    const std::string error = errorOf([&] { headless.loadGame(&world); });
    Shared::Util::headlessMode = false;
    EXPECT_EQ("", error);
    EXPECT_EQ(nullptr, headless.getFowPixmap0());
    EXPECT_EQ(nullptr, headless.getFowPixmap1());
    EXPECT_EQ(nullptr, headless.getTexture());
    EXPECT_EQ(nullptr, headless.getFowTexture());
}

TEST_F(MinimapTest, ALoadedGameShowsTheFogItWasSavedWith) {
    XmlNode unexplored("World");
    Minimap fresh;
    init(fresh);
    fresh.saveGame(&unexplored);
    // Only pixels above 0 are written, so unseen fog leaves an empty node.
    EXPECT_EQ("<World><Minimap></Minimap></World>", xmlNodeText(&unexplored));

    init(minimap, true, true);
    minimap.resetFowTex();
    minimap.raiseFowAlpha(Vec2i(3, 4), 1.0f);
    minimap.raiseFowAlpha(Vec2i(63, 63), 1.0f);
    // Stops halfway through the fade, so that the texture differs from the target when the game is
    // saved.
    minimap.updateFowTex(0.5f);
    XmlNode saved("World");
    minimap.saveGame(&saved);
    const XmlNode *node = saved.getChild("Minimap");
    // The corner (63, 63) belongs to the unseen frame, so raising it adds one node, while (3, 4)
    // was already among the 62 x 62 = 3844 inside.
    ASSERT_EQ(62u * 62u + 1u, node->getChildCount()) << "the explored inside and the corner";
    // The index is 3 + 4 * 64 = 259. Nodes are written row by row: rows 1 to 3 give 62 each and x
    // = 1 and 2 come before it, so this is child 188.
    EXPECT_EQ("<fowPixmap1 index=\"259\" pixel=\"255\"></fowPixmap1>",
              xmlNodeText(node->getChild("fowPixmap1", 3 * 62 + 2))) << "pixel (3, 4)";

    // Read into a minimap set up without the explored flag: the saved fog
    // is what it shows, at once.
    Minimap loaded;
    init(loaded);
    loaded.loadGame(&saved);
    EXPECT_EQ(bytesOf(minimap.getFowPixmap1()), bytesOf(loaded.getFowPixmap1()));
    // The start state equals the target too, so the loaded minimap has no fade left to run.
    EXPECT_EQ(bytesOf(minimap.getFowPixmap1()), bytesOf(loaded.getFowPixmap0()));
    EXPECT_EQ(bytesOf(minimap.getFowPixmap1()), bytesOf(loaded.getFowTexture()->getPixmap()));
    XmlNode again("World");
    loaded.saveGame(&again);
    EXPECT_EQ(xmlNodeText(&saved), xmlNodeText(&again));

    // A world node without the minimap (an older save) changes nothing.
    const XmlNode none("World");
    loaded.loadGame(&none);
    EXPECT_EQ(bytesOf(minimap.getFowPixmap1()), bytesOf(loaded.getFowPixmap1()));
}

TEST_F(MinimapTest, ABrokenMinimapNodeFailsClearlyAndChangesNothing) {
    struct Case {
        const char *index;
        const char *pixel;
        const char *error;
    };
    // The pixmap has 64 * 64 = 4096 pixels, so 4095 is the last valid index, and a value has to
    // fit a byte.
    const Case cases[] = {
        {"4096", "1", "Saved minimap pixel index out of range: 4096 (pixels: 4096)"},
        {"-1", "1", "Saved minimap pixel index out of range: -1"},
        {"7", "256", "Saved minimap pixel value out of range: 256"},
        {"7", "-3", "Saved minimap pixel value out of range: -3"},
        {"seven", "1", "seven"},
    };
    init(minimap, true, true);
    const std::vector<uint8_t> before = bytesOf(minimap.getFowPixmap1());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        XmlNode world("World");
        XmlNode *node = world.addChild("Minimap");
        // A valid pixel ahead of the broken one. Index 0 is on the frame and holds 0, so a load
        // that wrote pixels while still reading would leave 255 there and fail the last check.
        XmlNode *good = node->addChild("fowPixmap1");
        good->addAttribute("index", "0");
        good->addAttribute("pixel", "255");
        XmlNode *bad = node->addChild("fowPixmap1");
        bad->addAttribute("index", c.index);
        bad->addAttribute("pixel", c.pixel);
        const std::string error = errorOf([&] { minimap.loadGame(&world); });
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        EXPECT_EQ(before, bytesOf(minimap.getFowPixmap1()));
    }
}

}  // namespace

// The lobby's map preview of a shipped map drawn under Xvfb: straight onto
// the screen in a 128-unit square whose top-left corner is where it was
// asked for, or into a 750-texel texture with the cell size of the map's
// side; each plain cell in the colour its surface and height give.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/gl/texture2d_gl.h"
#include "graphics/texture2d.h"
#include "map/map_preview.h"
#include "renderer_gl_fixture.h"

namespace {

using Shared::Graphics::Vec3f;
using Shared::Map::MapPreview;

class MapPreviewGl : public ZorvanTest::RendererGlFixture {
protected:
    void SetUp() override {
        RendererGlFixture::SetUp();
        if (IsSkipped()) return;
        map.readMapFile(ZorvanTest::shippedRoot() + "maps/twin_fords.qvm");
        ASSERT_EQ(64, map.getW());
        ASSERT_EQ(64, map.getH());
    }

    // The colour of a cell by its surface and height, as 0..255 values.
    std::vector<int> expectedColor(int x, int y) const {
        const float k = map.getHeight(x, y) / 20.0f;
        const float w = std::max(0.0f, map.getWaterLevel() / 20.0f - k);
        Vec3f c;
        switch (map.getSurface(x, y)) {
        case 1: c = Vec3f(0, k * 0.8f, w); break;
        case 2: c = Vec3f(k * 0.4f, k * 0.6f, w); break;
        case 3: c = Vec3f(k * 0.6f, k * 0.3f, w); break;
        case 4: c = Vec3f(k * 0.7f, k * 0.7f, k * 0.7f + w); break;
        case 5: c = Vec3f(k * 0.7f, k * 0.5f, k * 0.3f + w); break;
        default: c = Vec3f(0, 0, 0);
        }
        const auto channel = [](float v) { return std::min(255, static_cast<int>(v * 255.0f + 0.5f)); };
        return {channel(c.x), channel(c.y), channel(c.z)};
    }

    // Cells with no height step to any neighbour and no start location mark near.
    bool plain(int x, int y) const {
        if (x < 1 || y < 1 || x >= map.getW() - 1 || y >= map.getH() - 1) return false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (map.getHeight(x + dx, y + dy) != map.getHeight(x, y)) return false;
            }
        }
        for (int i = 0; i < map.getMaxFactions(); ++i) {
            if (std::abs(map.getStartLocationX(i) - x) <= 4 && std::abs(map.getStartLocationY(i) - y) <= 4) return false;
        }
        return true;
    }

    MapPreview map;
};

TEST_F(MapPreviewGl, DrawnOnTheScreenItFillsA128SquareFromItsTopLeftCorner) {
    clearTo2d();
    renderer->renderMapPreview(&map, false, 300, 600);
    const Frame frame = readFrame();
    int checked = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (!plain(x, y)) continue;
            // Two units a cell, rows downwards from y 600.
            const uint8_t *p = frame.at(300 + 2 * x + 1, 600 - 2 * y - 2);
            const std::vector<int> expected = expectedColor(x, y);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(expected[c], p[c], 3) << x << "," << y << " channel " << c;
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
    // Nothing outside the square.
    for (const auto &outside : {std::pair<int, int>{298, 560}, {430, 560}, {360, 602}, {360, 470}}) {
        EXPECT_FALSE(frame.inked(outside.first, outside.second)) << outside.first << "," << outside.second;
    }
}

TEST_F(MapPreviewGl, IntoATextureA64CellMapTakes12TexelsACell) {
    const Shared::Graphics::Gl::Texture2DGl probe;
    if (!probe.isFrameBufferSupported()) GTEST_SKIP() << "no frame buffers";
    clearTo2d();
    Shared::Graphics::Texture2D *texture = nullptr;
    renderer->renderMapPreview(&map, true, 300, 600, &texture);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(750, texture->getTextureWidth());
    // The screen itself stays untouched.
    EXPECT_FALSE(readFrame().inked(360, 560));

    std::vector<uint8_t> texels(750 * 750 * 4);
    glBindTexture(GL_TEXTURE_2D, dynamic_cast<Shared::Graphics::Gl::TextureGl *>(texture)->getHandle());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    int checked = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (!plain(x, y) || map.getObject(x, y) != 0 || map.getResource(x, y) != 0) continue;
            const int tx = 12 * x + 3;
            const int ty = 750 - 12 * y - 3;
            const uint8_t *p = &texels[4 * (static_cast<size_t>(ty) * 750 + tx)];
            const std::vector<int> expected = expectedColor(x, y);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(expected[c], p[c], 3) << x << "," << y << " channel " << c;
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
    texture->end();
    delete texture;
}

}  // namespace

// The marks drawn over a drawn match: rings under the selected units, in the
// colour of their side, and the status bars over units, filled to their
// health, read back at the pixels that projectToScreen gives for the points
// of the ring and the bars.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "types/health_bar_visibility.h"
#include "world_drawing_gl_fixture.h"

namespace {

using namespace ZorvanTest::WorldView;

class SelectionEffectsGl : public WorldDrawingGl {
protected:
    // Eight points around the middle of a unit's ring of size 1 drawn with
    // radius factor 0.7 and thickness 0.2 (between its inner rim at 0.3 above
    // the unit and its outer rim 0.2 lower).
    static std::vector<Vec3f> ringPoints(const Unit *unit) {
        std::vector<Vec3f> points;
        const float radius = (0.56f + 0.7f) / 2.0f;
        for (int k = 0; k < 8; ++k) {
            const float angle = 6.2831853f * static_cast<float>(k) / 8.0f;
            points.push_back(unit->getCurrVector() +
                             Vec3f(radius * std::cos(angle), 0.2f, radius * std::sin(angle)));
        }
        return points;
    }

    // How many of the points turned more (red, green) than they were.
    int shifted(const std::vector<uint8_t> &before, const std::vector<uint8_t> &after,
                const std::vector<Vec3f> &points, bool red) {
        int count = 0;
        for (const Vec3f &point : points) {
            const Vec2i at = pixelOf(point);
            const Rgb a = pixel(before, at.x, at.y);
            const Rgb b = pixel(after, at.x, at.y);
            const float gain = red ? (b.r - a.r) - (b.g - a.g) : (b.g - a.g) - (b.r - a.r);
            if (gain > 12.0f) ++count;
        }
        return count;
    }

    std::vector<uint8_t> frameWithSelectionEffects() {
        drawFrame();
        renderer->loadGameCameraMatrix();
        renderer->renderSelectionEffects(hbvOff);
        return readFrame();
    }
};

TEST_F(SelectionEffectsGl, SelectedUnitsAreRingedInTheColourOfTheirSide) {
    startMatch("Disabled");
    drawFrame();
    const std::vector<uint8_t> plain = readFrame();
    ASSERT_EQ(6u, table.size());
    // Even entries of the table are the local player's, odd ones the enemy's.
    for (const int side : {0, 1}) {
        SCOPED_TRACE(side);
        match.game->getSelection()->clear();
        // An enemy unit is only ever selected alone; the player's own units
        // join a group.
        const bool enemy = side == 1;
        ASSERT_TRUE(match.game->addUnitToSelection(table[side]));
        if (!enemy) {
            ASSERT_TRUE(match.game->addUnitToSelection(table[side + 2]));
        }
        const std::vector<uint8_t> ringed = frameWithSelectionEffects();
        for (int i = 0; i < 6; ++i) {
            const bool selected = i == side || (!enemy && i == side + 2);
            const int count = shifted(plain, ringed, ringPoints(table[i]), enemy);
            if (selected) {
                EXPECT_GE(count, 6) << "unit " << i << " has no ring";
            } else {
                EXPECT_EQ(0, shifted(plain, ringed, ringPoints(table[i]), false)) << "unit " << i;
                EXPECT_EQ(0, shifted(plain, ringed, ringPoints(table[i]), true)) << "unit " << i;
            }
        }
    }
    // Nothing selected: no rings at all.
    match.game->getSelection()->clear();
    const std::vector<uint8_t> unselected = frameWithSelectionEffects();
    for (const Unit *unit : table) {
        EXPECT_EQ(0, shifted(plain, unselected, ringPoints(unit), false));
    }
}

// The bar stack of a unit: its middle, and the camera's right and up axes
// that the billboard is drawn along.
struct BarStack {
    Vec3f middle;
    Vec3f right;
    Vec3f up;
    float halfWidth;
    float thickness;
    int count;
};

class StatusBarsGl : public SelectionEffectsGl {
protected:
    BarStack stackOf(const Unit *unit) {
        const FactionType &factionType = *unit->getFaction()->getType();
        const UnitType &type = *unit->getType();
        float height = factionType.getHealthBarHeight();
        if (height == -100.0f) height = static_cast<float>(type.getHeight());
        BarStack stack;
        stack.middle = unit->getCurrVector() + Vec3f(0.0f, height + 1.0f, 0.0f);
        renderer->loadGameCameraMatrix();
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        stack.right = Vec3f(m[0], m[4], m[8]);
        stack.up = Vec3f(m[1], m[5], m[9]);
        stack.halfWidth = static_cast<float>(type.getSize()) / 6.0f + 0.25f;
        stack.thickness = factionType.getHealthBarThickness();
        stack.count = 1 + (type.getMaxEp() != 0 ? 1 : 0);
        return stack;
    }

    // A point on the health bar (the top one) at a fraction -1 .. 1 of its
    // half width.
    static Vec3f onHealthBar(const BarStack &stack, float along) {
        const float middleOfTop = static_cast<float>(stack.count) * stack.thickness / 2.0f - stack.thickness / 2.0f;
        return stack.middle + stack.right * (along * stack.halfWidth) + stack.up * middleOfTop;
    }

    std::vector<uint8_t> frameWithBars(int healthbarMode) {
        drawFrame();
        renderer->loadGameCameraMatrix();
        renderer->renderUnitStatusBars(healthbarMode);
        return readFrame();
    }

    Rgb change(const std::vector<uint8_t> &before, const std::vector<uint8_t> &after, const Vec3f &point) {
        const Vec2i at = pixelOf(point);
        const Rgb a = pixel(before, at.x, at.y);
        const Rgb b = pixel(after, at.x, at.y);
        return Rgb{b.r - a.r, b.g - a.g, b.b - a.b};
    }
};

TEST_F(StatusBarsGl, BarsShowOverUnitsFilledToTheirHealthAndFollowTheMode) {
    startMatch("Disabled");
    // Whole at first; then the second unit at 30 % of its health. The camera
    // comes close enough for a bar to be several pixels thick.
    Unit *whole = table[0];
    Unit *hurt = table[2];
    const Vec3f between = (whole->getCurrVector() + hurt->getCurrVector()) * 0.5f;
    GameCamera *camera = match.game->getGameCamera();
    camera->setPos(Vec3f(between.x, between.y + 8.0f, between.z + 7.0f));
    camera->setHAng(0.0f);
    camera->setVAng(-45.0f);
    drawFrame();
    const std::vector<uint8_t> plain = readFrame();
    hurt->setHp(hurt->getType()->getMaxHp() * 3 / 10);

    const std::vector<uint8_t> off = frameWithBars(hbvOff);
    for (const Unit *unit : {whole, hurt}) {
        const Rgb c = change(plain, off, onHealthBar(stackOf(unit), -0.6f));
        EXPECT_LT(std::fabs(c.r) + std::fabs(c.g) + std::fabs(c.b), 6.0f) << "bars while off";
    }

    const std::vector<uint8_t> always = frameWithBars(hbvAlways);
    // A whole unit's bar is yellow-green (0.4, 0.8, 0) at 0.4 alpha from end
    // to end: green gains more than red.
    const BarStack wholeStack = stackOf(whole);
    for (const float along : {-0.6f, 0.0f, 0.6f}) {
        const Rgb c = change(plain, always, onHealthBar(wholeStack, along));
        EXPECT_GT(c.g - c.b, 15.0f) << along;
        EXPECT_GT(c.g, c.r) << along;
    }
    // At 30 % the bar is red (0.8, 0.08, 0) and fills the left 30 % of its
    // width only: the right end shows what was there.
    const BarStack hurtStack = stackOf(hurt);
    const Rgb filled = change(plain, always, onHealthBar(hurtStack, -0.8f));
    EXPECT_GT(filled.r - filled.g, 15.0f);
    const Rgb empty = change(plain, always, onHealthBar(hurtStack, 0.6f));
    EXPECT_LT(std::fabs(empty.r) + std::fabs(empty.g) + std::fabs(empty.b), 6.0f);

    // When selected: only the selected unit carries bars.
    ASSERT_TRUE(match.game->addUnitToSelection(whole));
    const std::vector<uint8_t> selected = frameWithBars(hbvSelected);
    const Rgb onSelected = change(plain, selected, onHealthBar(wholeStack, 0.0f));
    EXPECT_GT(onSelected.g - onSelected.b, 15.0f);
    const Rgb onOther = change(plain, selected, onHealthBar(hurtStack, -0.8f));
    EXPECT_LT(std::fabs(onOther.r) + std::fabs(onOther.g) + std::fabs(onOther.b), 6.0f);

    // Photo mode hides every bar.
    ZorvanTest::shippedGameConfig().setString("PhotoMode", "true", true);
    const std::vector<uint8_t> photo = frameWithBars(hbvAlways);
    ZorvanTest::shippedGameConfig().setString("PhotoMode", "false", true);
    const Rgb inPhoto = change(plain, photo, onHealthBar(wholeStack, 0.0f));
    EXPECT_LT(std::fabs(inPhoto.r) + std::fabs(inPhoto.g) + std::fabs(inPhoto.b), 6.0f);
}

}  // namespace

// The small billboards over units in view: health, energy and production
// bars stacked, with an optional frame line, background and border texture.
// Whether a unit shows them follows the match's health-bar mode, its
// faction type's and its unit type's visibility flags.

#include <GL/glew.h>

#include <algorithm>

#include "game/game.h"
#include "global/config.h"
#include "global/core_data.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "gui/selection.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/faction_type.h"
#include "types/health_bar_visibility.h"
#include "types/unit_type.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec3f;

namespace {

// The flags that decide a unit's bars: the match's mode overrides the
// types; a unit type that sets its own flags (other than off) overrides the
// faction type's.
int effectiveBarFlags(const Unit &unit, int healthbarMode) {
    const int base = healthbarMode != 0 ? healthbarMode : unit.getFaction()->getType()->getHealthBarVisible();
    const int typeFlags = unit.getType()->getHealthBarVisible();
    // A match mode other than zero settles the matter before the unit type is heard. An undefined
    // result is turned into hbvOff, so showsStatusBars gets a definite answer.
    if (typeFlags == hbvUndefined || typeFlags == hbvOff || healthbarMode != 0) {
        return base != hbvUndefined ? base : hbvOff;
    }
    return typeFlags;
}

// True when something is worth showing: missing hit points, missing energy or production under
// way. A healthy, idle unit gives false.
bool needsBars(const Unit &unit) {
    const UnitType &type = *unit.getType();
    // Compared with the maximum after upgrades, so a unit at its base maximum still counts as hurt
    // once an upgrade has raised the limit.
    if (unit.getHp() < type.getTotalMaxHp(unit.getTotalUpgrade())) return true;
    if (type.getMaxEp() > 0 && unit.getEp() < type.getTotalMaxEp(unit.getTotalUpgrade())) return true;
    return unit.getProductionPercent() > 0;
}

// The three bars' fills: health always, energy (-1 for none) and production
// percent (-1 for none).
struct BarFills {
    float health;
    float energy;
    int production;
    // From 1 to 3. The tests for -1 must agree with those in renderStatusBarStack, or the stack is
    // centred for the wrong number of bars.
    int count() const { return 1 + (energy > -1.0f ? 1 : 0) + (production != -1 ? 1 : 0); }
};

BarFills barFills(const Unit &unit) {
    BarFills fills{unit.getHpRatio(), -1.0f, unit.getProductionPercent()};
    // Energy keeps its -1 marker when the upgraded maximum is zero, so a unit without energy gets
    // no empty bar.
    if (unit.getType()->getTotalMaxEp(unit.getTotalUpgrade()) != 0) fills.energy = unit.getEpRatio();
    return fills;
}

// A textured frame twice as wide and four times as tall as the bar stack.
void renderBarFrameTexture(const Vec3f &v, float w, float stackHeight, const Vec3f &right, const Vec3f &up) {
    // Both vectors are half extents. A stack 1.0 wide and 0.2 tall has w 0.5, so the frame becomes
    // 2.0 wide and 0.8 tall, leaving room for artwork around the bars.
    const Vec3f across = right * (2.0f * w);
    const Vec3f along = up * (2.0f * stackHeight);
    // Top left, bottom left, bottom right, top right: a walk around the outline, as GL_QUADS
    // needs, in step with the texture coordinates below.
    const Vec3f corners[4] = {v - (across - along), v - (across + along), v + (across - along), v + (across + along)};
    const float texCoords[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    // White keeps the colour of the last bar from tinting the texture. It stays current
    // afterwards, so whatever is drawn next must set its own.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(texCoords[i][0], texCoords[i][1]);
        glVertex3f(corners[i].x, corners[i].y, corners[i].z);
    }
    glEnd();
}

}  // namespace

// The flags are tested by rank: off beats everything, then always, then if needed, then selected.
bool Renderer::showsStatusBars(const Unit &unit, int healthbarMode) const {
    const int flags = effectiveBarFlags(unit, healthbarMode);
    if ((flags & hbvOff) != 0) return false;
    if ((flags & hbvAlways) != 0) return true;
    // A unit that needs no bars falls through to the selection test, so with both flags set a
    // healthy unit still shows its bars while selected.
    if ((flags & hbvIfNeeded) != 0 && needsBars(unit)) return true;
    if ((flags & hbvSelected) != 0) {
        const Selection *selection = localSelection();
        return selection != nullptr && selection->hasUnit(&unit);
    }
    return false;
}

void Renderer::renderUnitStatusBars(int healthbarMode) {
    if (Shared::Util::headlessMode) return;
    const Config &config = Config::getInstance();
    // Both modes want a clean picture, so all bars are left out before any GL state is pushed.
    if (config.getBool("RecordMode", "false") || config.getBool("PhotoMode", "false")) return;
    pushOverlayState();
    CoreData &coreData = CoreData::getInstance();
    for (const Unit *unit : getVisibleAreaCache().getQuadUnits()) {
        if (!unit->isAlive() || !showsStatusBars(*unit, healthbarMode)) continue;
        const FactionType &factionType = *unit->getFaction()->getType();
        const UnitType &type = *unit->getType();
        float height = factionType.getHealthBarHeight();
        float thickness = factionType.getHealthBarThickness();
        const Texture2D *border = nullptr;
        if (factionType.isHealthBarBorderTextureEnabled()) {
            // The faction's own texture comes first and the shared one from CoreData second. The
            // pointer stays null when the option is off, which tells renderStatusBarStack to draw
            // no border.
            border = factionType.getHealthBarTexture() != nullptr ? factionType.getHealthBarTexture()
                                                                   : coreData.getHealthbarTexture();
        }
        const Texture2D *background = nullptr;
        if (factionType.isHealthBarBackgroundTextureEnabled()) {
            background = factionType.getHealthBarBackgroundTexture() != nullptr
                             ? factionType.getHealthBarBackgroundTexture()
                             : coreData.getHealthbarBackgroundTexture();
        }
        const int typeFlags = type.getHealthBarVisible();
        // A unit type's measures count only if it also sets its own visibility flags. Within that,
        // -100 for the height and -1 for the thickness mean not given and leave the faction's
        // value standing.
        if (typeFlags != hbvUndefined && typeFlags != hbvOff) {
            if (type.getHealthBarHeight() != -100.0f) height = type.getHealthBarHeight();
            if (type.getHealthBarThickness() != -1.0f) thickness = type.getHealthBarThickness();
        }
        Vec3f position = unit->getCurrVector();
        // If neither type gives a height, the unit's own height is used: for a unit 3 high the
        // bars start from 3 above its position, before the further 1.0 added in
        // renderStatusBarStack.
        if (height == -100.0f) height = static_cast<float>(type.getHeight());
        position.y += height;
        renderStatusBarStack(position, unit, thickness, factionType.isHealthBarLineBorder(), border, background);
    }
    glPopAttrib();
}

// Expects the state from pushOverlayState. With the depth comparison off, the order of drawing
// gives the layers: background, bars, line, then border texture on top.
void Renderer::renderStatusBarStack(Vec3f v, const Unit *unit, float h, bool lineBorder, const Texture2D *border,
                                    const Texture2D *background) {
    if (Shared::Util::headlessMode) return;
    const BarFills fills = barFills(*unit);
    const int n = fills.count();
    v.y += 1.0f;
    // Half the bar's width, growing slowly with the unit: about 0.42 for size 1 and 0.75 for size
    // 3.
    const float w = static_cast<float>(unit->getType()->getSize()) / 6.0f + 0.25f;

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    GLfloat m[16];
    // OpenGL stores matrices by column, so elements 0, 4, 8 and 1, 5, 9 are the first two rows.
    // They are the camera's right and up axes in world space as long as the matrix holds only the
    // view, without scaling.
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // The camera's own axes, so that the billboard faces the viewer.
    const Vec3f right(m[0], m[4], m[8]);
    const Vec3f up(m[1], m[5], m[9]);

    const float hp = fills.health;
    // Health runs from green through yellow to red. Full health gives red 0.5 and green 1.0, three
    // quarters gives 1.0 for both, half gives green 0.5, and a quarter brings green to zero. Below
    // that green goes negative, which OpenGL clamps to zero.
    const float red = hp >= 0.75f ? std::min(1.0f, 2.5f - 2.0f * hp) : 1.0f;
    const float green = hp >= 0.75f ? 1.0f : std::min(1.0f, 2.0f * hp - 0.5f);
    const float stackHeight = static_cast<float>(n) * h;

    // Texturing is on only around the frame; left on, it would colour the plain bars with the
    // bound texture.
    if (background != nullptr && bindTexture(background)) {
        glEnable(GL_TEXTURE_2D);
        renderBarFrameTexture(v, w, stackHeight, right, up);
        glDisable(GL_TEXTURE_2D);
    }
    glColor4f(0.8f * red, 0.8f * green, 0.0f, 0.4f);
    renderStatusBar(n, 1, hp, v, w, h, right, up);
    if (fills.energy > -1.0f) {
        glColor4f(0.12f, 0.24f, 0.64f, 0.7f);
        renderStatusBar(n, 2, fills.energy, v, w, h, right, up);
    }
    if (fills.production != -1) {
        glColor4f(0.8f, 0.0f, 0.8f, 0.6f);
        // Production moves up to the second slot when there is no energy bar, so the stack has no
        // gap. The percentage becomes a fraction: 40 gives 0.4.
        renderStatusBar(n, fills.energy > -1.0f ? 3 : 2, static_cast<float>(fills.production) / 100.0f, v, w, h,
                        right, up);
    }
    if (lineBorder) {
        glColor4f(0.8f * red, 0.8f * green, 0.08f, 0.5f);
        const Vec3f across = right * w;
        // Half the stack's height, so the line runs exactly along the outer edges of the bars,
        // which are centred on v.
        const Vec3f along = up * (stackHeight / 2.0f);
        const Vec3f corners[4] = {v - (across - along), v - (across + along), v + (across - along),
                                  v + (across + along)};
        glBegin(GL_LINE_LOOP);
        for (const Vec3f &corner : corners) glVertex3f(corner.x, corner.y, corner.z);
        glEnd();
    }
    if (border != nullptr && bindTexture(border)) {
        glEnable(GL_TEXTURE_2D);
        renderBarFrameTexture(v, w, stackHeight, right, up);
        glDisable(GL_TEXTURE_2D);
    }
    glPopMatrix();
}

// Places one bar in a stack centred on v, counting barIndex from 1 at the top. With three bars of
// height 0.2 the tops lie at 0.3, 0.1 and -0.1, and the last bar ends at -0.3.
void Renderer::renderStatusBar(int barCount, int barIndex, float fill, const Vec3f &v, float w, float h,
                               const Vec3f &right, const Vec3f &up) {
    const float top = static_cast<float>(barCount) * h / 2.0f - static_cast<float>(barIndex - 1) * h;
    const float bottom = top - h;
    // The bar grows from the left edge: fill 0 puts the right edge at -w and gives no width, 0.5
    // puts it in the middle and 1 at +w. The fill is not clamped, so a value above 1 reaches past
    // the frame line.
    const float edge = (2.0f * fill - 1.0f) * w;
    const Vec3f corners[4] = {v - right * w + up * top, v - right * w + up * bottom, v + right * edge + up * bottom,
                              v + right * edge + up * top};
    glBegin(GL_QUADS);
    for (const Vec3f &corner : corners) glVertex3f(corner.x, corner.y, corner.z);
    glEnd();
}

}}  // namespace Zorvan::Game

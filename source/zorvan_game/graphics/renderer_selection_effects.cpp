// The feedback the interface lays over the 3D world: rings under selected,
// highlighted and scripted units, energy rings, meeting-point and order
// arrows, resource rings, team-colour rings and planes, and the pulsing rings
// of units that morph into something larger.

#include <GL/glew.h>

#include <cmath>

#include "game/game.h"
#include "global/config.h"
#include "global/core_data.h"
#include "graphics/gl/texture_gl.h"
#include "graphics/particle_math.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "gui/selection.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "types/attack_boost.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/morph_command_type.h"
#include "types/resource_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/headless_mode.h"
#include "world/map.h"
#include "world/tileset.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;

namespace {

// Written out because M_PI is not part of standard C++ and may be absent. The ring angles in
// renderGroundRing use it.
constexpr float pi = 3.14159265358979f;
// Thirty slices make a step of 12 degrees, fine enough for small rings to look round. The wide
// attack-boost rings are drawn with the same count.
constexpr int ringSlices = 30;

// Asked on every call, with false as the fallback. It silences renderSelectionEffects and
// renderDirectionArrow; the highlight rings, team-colour marks and morph markers do not test it.
bool recordMode() { return Config::getInstance().getBool("RecordMode", "false"); }

// A faction's colour is taken from the single pixel at (0, 0) of its texture, so that texture is
// expected to be one flat colour. The pixels must still be in main memory; once the pixmap or its
// data is gone the result is white, not an error.
Vec3f factionColour(const Faction *faction) {
    const Shared::Graphics::Texture2D *texture = faction->getTexture();
    if (texture == nullptr || texture->getPixmap() == nullptr || texture->getPixmap()->getPixels() == nullptr) {
        return Vec3f(1.0f, 1.0f, 1.0f);
    }
    return texture->getPixmap()->getPixel3f(0, 0);
}

// A map cell's position at its ground height as geometry places it.
Vec3f groundPoint(const Map &map, Vec2i cell) {
    // Clamping comes before the height lookup, so a command or meeting position off the map is
    // drawn at the nearest cell instead of indexing outside the grid. The cell is passed by value,
    // so the caller's position stays as it was.
    map.clampPos(cell);
    const float height = Shared::Graphics::truncateDecimal(map.getCell(cell)->getHeight());
    return Vec3f(static_cast<float>(cell.x), height, static_cast<float>(cell.y));
}

// The orders whose arrow shows where the unit is headed: those given with a
// second click on a target.
bool takesTarget(CommandClass commandClass) {
    switch (commandClass) {
        case ccMove:
        case ccAttack:
        case ccBuild:
        case ccHarvest:
        case ccRepair:
        case ccHarvestEmergencyReturn:
            return true;
        // ccAttackStopped, morphing, production and the rest end here, so renderSelectionEffects
        // draws no arrow for them.
        default:
            return false;
    }
}

// Move is green and attack is red; build, harvest, repair and the emergency return that
// takesTarget lets through all come out yellow.
Vec3f focusArrowColour(CommandClass commandClass) {
    if (commandClass == ccMove) return Vec3f(0.0f, 1.0f, 0.0f);
    if (commandClass == ccAttack || commandClass == ccAttackStopped) return Vec3f(1.0f, 0.0f, 0.0f);
    return Vec3f(1.0f, 1.0f, 0.0f);
}

// Gives the type a unit is turning into, but only while the morph is under way and only when it
// needs different room: a bigger footprint or another field. Going from size 2 to size 2 on the
// same field gives null, while size 2 on land to size 2 in the air gives the target. Null means
// that renderMorphMarkers draws nothing for the unit.
const UnitType *largerMorphTarget(const Unit *unit) {
    const SkillType *skill = unit->getCurrSkill();
    // The command count is tested before getCurrCommand is called, the same order the other
    // methods here use.
    if (skill == nullptr || skill->getClass() != scMorph || unit->getCommandSize() == 0) return nullptr;
    const Command *command = unit->getCurrCommand();
    if (command == nullptr || command->getCommandType()->getClass() != ccMorph) return nullptr;
    // The static_cast has no runtime check; it rests on the ccMorph test just above and must stay
    // behind it.
    const auto *morph = static_cast<const MorphCommandType *>(command->getCommandType());
    const UnitType *target = morph->getMorphUnit();
    if (target == nullptr) return nullptr;
    const bool larger = target->getSize() > unit->getType()->getSize();
    const bool otherField = target->getField() != unit->getType()->getField();
    return larger || otherField ? target : nullptr;
}

}  // namespace

// Lights, textures, stencil and culling off, every fragment drawn over what
// is there and blended: the marks must show on any slope, whatever the depth
// buffer holds. The texture group is saved too, for the passes that bind one.
void Renderer::pushOverlayState() {
    // Each call needs exactly one glPopAttrib from the caller on every way out. The bits match
    // what is changed below: depth function, line width, blend function, enables, and the current
    // colour the callers set afterwards. A new state change here needs its group added to this
    // mask, or it leaks into later passes.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT |
                 GL_TEXTURE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // Only the comparison changes. The depth test and the depth mask stay as the caller had them,
    // so draw order alone decides which mark ends on top.
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(2.0f);
}

// The dynamic_cast gives null both for a null texture and for one that is not a GL texture. In
// those cases the old binding stays and false is returned, which renderStatusBarStack uses to skip
// the frame altogether.
bool Renderer::bindTexture(const Shared::Graphics::Texture2D *texture) {
    const auto *glTexture = dynamic_cast<const Shared::Graphics::Gl::TextureGl *>(texture);
    if (glTexture == nullptr) return false;
    glBindTexture(GL_TEXTURE_2D, glTexture->getHandle());
    return true;
}

// Null until a game is attached, so callers test the result before using it.
const Selection *Renderer::localSelection() const { return game != nullptr ? game->getSelection() : nullptr; }

// Draws in whatever colour and state are current, so the caller sets glColor first. With size 2,
// factor 0.7 and thickness 0.2 the inner radius is (2 - 0.2) * 0.7 = 1.26 and the outer 1.4. The
// factor scales the width of the band too, but not its drop, which stays at the plain thickness.
void Renderer::renderGroundRing(const Vec3f &position, int size, float radiusFactor, float thickness) {
    if (Shared::Util::headlessMode) return;
    // A thin conical band hanging from the point: its inner rim at the
    // point's height, its outer rim thickness lower.
    const float inner = (static_cast<float>(size) - thickness) * radiusFactor;
    const float outer = static_cast<float>(size) * radiusFactor;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i <= ringSlices; ++i) {
        // The strip needs one pair of vertices more than there are slices to close. The modulo
        // sends the last pair back to angle 0, so it matches the first pair exactly and rounding
        // leaves no gap.
        const float angle = 2.0f * pi * static_cast<float>(i % ringSlices) / static_cast<float>(ringSlices);
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        glVertex3f(inner * c, 0.0f, inner * s);
        glVertex3f(outer * c, -thickness, outer * s);
    }
    glEnd();
    glPopMatrix();
}

// Sets its own colour but relies on the blending set up by pushOverlayState, as its alpha never
// exceeds 0.25. Width is a half width, measured to each side of the line.
void Renderer::renderDirectionArrow(const Vec3f &from, const Vec3f &to, const Vec3f &colour, float width) {
    if (Shared::Util::headlessMode || recordMode()) return;
    const Vec3f span = to - from;
    const float length = std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z);
    // A unit standing on its target gives length 0, and the division below would yield infinities.
    // Written as a negation, the test also turns away NaN.
    if (!(length > 0.0f)) return;
    const Vec3f dir = span * (1.0f / length);
    // Horizontal and at right angles to the arrow. Its length is that of dir's horizontal part, so
    // a steep arrow gets narrower: dir (0.6, 0.8, 0) gives side (0, 0, 0.6).
    const Vec3f side(-dir.z, 0.0f, dir.x);
    // On level ground with width 0.3 the shaft is 0.25 to each side at the head, set back 0.18
    // from the target, and 0.35 to each side at the tail.
    const Vec3f headLeft = to + side * (width - 0.05f) - dir * (0.6f * width);
    const Vec3f headRight = to - side * (width - 0.05f) - dir * (0.6f * width);
    const Vec3f tailLeft = from + side * (width + 0.05f);
    const Vec3f tailRight = from - side * (width + 0.05f);

    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 4; ++i) {
        const float r = static_cast<float>(i) / 3.0f;
        // The shaft fades in from the unit: the four rows get alpha 0.04, about 0.083, about 0.167
        // and 0.25. The lower limit keeps the tail from vanishing.
        glColor4f(colour.x, colour.y, colour.z, std::max(0.25f * r, 0.04f));
        const Vec3f left = tailLeft + (headLeft - tailLeft) * r;
        const Vec3f right = tailRight + (headRight - tailRight) * r;
        glVertex3f(left.x, left.y, left.z);
        glVertex3f(right.x, right.y, right.z);
    }
    glEnd();
    // The head is half a unit wider than the shaft on each side, and its tip passes the target by
    // half a unit. No colour is set for it, so it keeps the 0.25 alpha of the last row.
    const Vec3f tipLeft = headLeft + side * 0.5f;
    const Vec3f tipRight = headRight - side * 0.5f;
    const Vec3f tip = to + dir * 0.5f;
    glBegin(GL_TRIANGLES);
    glVertex3f(tipLeft.x, tipLeft.y, tipLeft.z);
    glVertex3f(tipRight.x, tipRight.y, tipRight.z);
    glVertex3f(tip.x, tip.y, tip.z);
    glEnd();
}

// Draws, in order, the selected units' marks, the selected resource, the order arrow, the
// highlighted unit and the highlighted resource. Later marks lie over earlier ones. The early
// returns come before the state is pushed, and none may be added between the push and the pop at
// the end.
void Renderer::renderSelectionEffects(int healthbarMode, const WorldMarkTargets &marks) {
    if (Shared::Util::headlessMode || recordMode()) return;
    if (game == nullptr || game->getWorld() == nullptr) return;
    const World &world = *game->getWorld();
    const Map &map = *world.getMap();
    const Selection *selection = localSelection();
    // A missing selection counts as zero. That is what allows the code below to use the selection
    // pointer without another null test wherever the count is above zero.
    const int selectedCount = selection != nullptr ? selection->getCount() : 0;
    pushOverlayState();
    for (int i = 0; i < selectedCount; ++i) {
        const Unit *unit = selection->getUnit(i);
        if (unit != nullptr) renderSelectedUnitMarks(*unit, healthbarMode);
    }
    // Selected units take precedence: the resource ring appears only when no unit is selected.
    if (selectedCount == 0 && marks.selectedResourceObject != nullptr) {
        const Resource *resource = marks.selectedResourceObject->getResource();
        if (resource != nullptr && resource->getType() != nullptr) {
            const int full = resource->getType()->getDefaultAmount();
            // The blue fades as the resource is used up: 250 left of a default 1000 gives 0.25. A
            // default amount of zero would divide by zero, so such a type shows full blue.
            const float left = full > 0 ? static_cast<float>(resource->getAmount()) / static_cast<float>(full) : 1.0f;
            glColor4f(0.1f, 0.1f, left, 0.4f);
            renderGroundRing(marks.selectedResourceObject->getPos(), 2, 0.7f, 0.2f);
        }
    }
    // The order arrow is for a single selected unit, so that a group does not cover the ground
    // with arrows, and it depends on the FocusArrows option read in loadConfig.
    if (selectedCount == 1 && focusArrows) {
        const Unit *unit = selection->getUnit(0);
        const Command *command = unit != nullptr && unit->getCommandSize() > 0 ? unit->getCurrCommand() : nullptr;
        if (command != nullptr && takesTarget(command->getCommandType()->getClass())) {
            const Unit *target = command->getUnit();
            // A target unit's current position is preferred over the command's cell, so the arrow
            // follows a target that moves.
            const Vec3f to = target != nullptr ? target->getCurrVector() : groundPoint(map, command->getPos());
            renderDirectionArrow(unit->getCurrVector(), to, focusArrowColour(command->getCommandType()->getClass()),
                                 0.3f);
        }
    }
    const Unit *highlighted = marks.highlightedUnit;
    if (highlighted != nullptr && highlighted->getHighlight() > 0.0f) {
        // The highlight value drives both opacity and size. At 1.0 the ring has factor 0.9 and
        // full alpha, at 0.5 it has factor 0.7 and half alpha, so it shrinks as it fades.
        const float h = highlighted->getHighlight();
        const bool own = highlighted->getFactionIndex() == world.getThisFactionIndex();
        // Two colours only: green for the player's own units and red for all others, allies
        // included. The selection ring tells allies apart with yellow.
        glColor4f(own ? 0.0f : 1.0f, own ? 1.0f : 0.0f, 0.0f, h);
        renderGroundRing(highlighted->getCurrVector() + Vec3f(0.0f, 0.3f, 0.0f), highlighted->getType()->getSize(),
                         0.4f * h + 0.5f, 0.2f);
    }
    const Object *resourceObject = marks.highlightedResourceObject;
    if (resourceObject != nullptr && resourceObject->getHighlight() > 0.0f) {
        const float h = resourceObject->getHighlight();
        glColor4f(0.1f, 0.1f, 1.0f, h);
        // The resource object gets a fixed footprint of 2, and its factor runs from just above 0.4
        // up to 0.8 at full highlight.
        renderGroundRing(resourceObject->getPos() + Vec3f(0.0f, 0.3f, 0.0f), 2, 0.4f * h + 0.4f, 0.2f);
    }
    glPopAttrib();
}

// The caller must have pushed the overlay state and checked that game and its world exist; neither
// is tested again here.
void Renderer::renderSelectedUnitMarks(const Unit &unit, int healthbarMode) {
    const World &world = *game->getWorld();
    const UnitType &type = *unit.getType();
    // The lift of 0.3 keeps the ring's outer rim, which hangs up to 0.2 lower, still 0.1 above the
    // unit's position.
    const Vec3f p = unit.getCurrVector() + Vec3f(0.0f, 0.3f, 0.0f);
    const int flags = healthbarMode != 0 ? healthbarMode : unit.getFaction()->getType()->getHealthBarVisible();
    // When bars show the health, the ring only marks the selection.
    const bool barsCarryHealth = (flags & (hbvAlways | hbvIfNeeded | hbvSelected)) != 0;
    // Without bars the ring's brightness shows the health: an own unit at a quarter of its hit
    // points gets green 0.25, nearly black. With bars the ring is thin and at full brightness.
    const float value = barsCarryHealth ? 1.0f : unit.getHpRatio();
    const float thickness = barsCarryHealth ? 0.05f : 0.2f;
    const bool own = unit.getFactionIndex() == world.getThisFactionIndex();
    const bool debugBuilds = showDebugUI && (debugUILevel & 2) != 0;
    if (own) {
        const Command *command = unit.getCommandSize() > 0 ? unit.getCurrCommand() : nullptr;
        // With the second bit of debugUILevel set, own units carrying out a build order get a
        // white ring in place of the green one.
        const bool building = debugBuilds && command != nullptr && command->getCommandType()->getClass() == ccBuild;
        glColor4f(building ? value : 0.0f, value, building ? value : 0.0f, 0.3f);
    } else if (unit.getFaction()->getTeam() == world.getThisTeamIndex()) {
        glColor4f(value, value, 0.0f, 0.3f);
    } else {
        glColor4f(value, 0.0f, 0.0f, 0.3f);
    }
    renderGroundRing(p, type.getSize(), 0.7f, thickness);

    // Energy is shown for own units only, and only when no bars are in use. Factor 1.0 places this
    // ring outside the health ring at 0.7.
    if (!barsCarryHealth && own && type.getMaxEp() > 0) {
        const float e = unit.getEpRatio();
        glColor4f(0.5f * e, e, e, 0.5f);
        renderGroundRing(p, type.getSize(), 1.0f, 0.2f);
    }
    if (showDebugUI) renderAttackBoostRings(unit, p);
    // Needs only a type with a meeting point, so the blue arrow appears whatever faction the
    // selected unit belongs to.
    if (type.hasMeetingPoint()) {
        const Vec3f meeting = groundPoint(*world.getMap(), unit.getMeetingPos());
        renderDirectionArrow(unit.getCurrVector(), meeting, Vec3f(0.0f, 0.0f, 1.0f), 0.25f);
    }
}

// A debug aid: one magenta ring for the reach of the boost, then a ring in the same colour around
// each unit it currently affects.
void Renderer::renderAttackBoostRings(const Unit &unit, const Vec3f &p) {
    const SkillType *skill = unit.getAttackBoostOriginator().getSkillType();
    if (skill == nullptr || !skill->isAttackBoostEnabled()) return;
    const int boostRadius = skill->getAttackBoost()->getRadius();
    // The radius is used as a divisor below, so zero must not get past this line.
    if (boostRadius <= 0) return;
    const float radius = static_cast<float>(boostRadius);
    glColor4f(1.0f, 0.0f, 1.0f, 1.0f);
    // The thickness is divided by the radius because renderGroundRing multiplies it back in. For
    // radius 5 it is 0.05, giving an inner radius of 4.75 and an outer of 5, so the band is 0.25
    // wide at any radius above a quarter.
    renderGroundRing(p, 1, radius, 0.25f / radius);
    for (int id : unit.getAttackBoostOriginator().getBoostedUnitIds()) {
        const Unit *boosted = game->getWorld()->findUnitById(id);
        // An id that findUnitById cannot resolve is passed over, and the remaining units still get
        // their rings.
        if (boosted == nullptr) continue;
        renderGroundRing(boosted->getCurrVector() + Vec3f(0.0f, 0.3f, 0.0f), boosted->getType()->getSize(), 1.0f,
                         0.2f);
    }
}

void Renderer::renderHighlightedUnits(std::map<int, UnitHighlight> highlightList) {
    if (Shared::Util::headlessMode || highlightList.empty()) return;
    const std::vector<Unit *> &units = getVisibleAreaCache().getQuadUnits();
    if (units.empty()) return;
    pushOverlayState();
    // The loop runs over the units in view and looks each one up in the list, so entries for units
    // out of view cost nothing and draw nothing.
    for (const Unit *unit : units) {
        const auto found = highlightList.find(unit->getId());
        if (found == highlightList.end()) continue;
        const UnitHighlight &record = found->second;
        // A negative red component asks for the faction's colour; green and blue are not tested.
        // Alpha has its own negative marker and falls back to 0.65.
        const Vec3f colour = record.colour.x >= 0.0f ? Vec3f(record.colour.x, record.colour.y, record.colour.z)
                                                     : factionColour(unit->getFaction());
        const float alpha = record.colour.w >= 0.0f ? record.colour.w : 0.65f;
        glColor4f(colour.x, colour.y, colour.z, alpha);
        // Zero or negative values count as not given and become radius factor 1.0 and thickness
        // 0.1.
        renderGroundRing(unit->getCurrVector(), unit->getType()->getSize(),
                         record.radius > 0.0f ? record.radius : 1.0f,
                         record.thickness > 0.0f ? record.thickness : 0.1f);
    }
    glPopAttrib();
}

void Renderer::renderTeamColorRings() {
    if (Shared::Util::headlessMode) return;
    const std::vector<Unit *> &units = getVisibleAreaCache().getQuadUnits();
    if (units.empty()) return;
    pushOverlayState();
    for (const Unit *unit : units) {
        const Vec3f colour = factionColour(unit->getFaction());
        glColor4f(colour.x, colour.y, colour.z, 0.7f);
        // A thin line just outside the selection ring at 0.7: for size 1 it runs from 0.76 to 0.8.
        renderGroundRing(unit->getCurrVector(), unit->getType()->getSize(), 0.8f, 0.05f);
    }
    glPopAttrib();
}

void Renderer::renderTeamColorPlanes() {
    if (Shared::Util::headlessMode) return;
    const std::vector<Unit *> &units = getVisibleAreaCache().getQuadUnits();
    if (units.empty()) return;
    const Shared::Graphics::Texture2D *texture = CoreData::getInstance().getTeamColorTexture();
    // These planes do not use pushOverlayState: they need texturing, and they keep the caller's
    // depth test, so the scene can hide them. The blend function is left alone too, which is why
    // its group is not in the mask.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glEnable(GL_COLOR_MATERIAL);
    // Counted by index because the height stagger needs it: unit 0 lies 0.5 above its position,
    // unit 24 at 0.596, and unit 25 starts again at 0.5.
    for (std::size_t j = 0; j < units.size(); ++j) {
        const Unit *unit = units[j];
        if (!unit->isAlive()) continue;
        const Vec3f colour = factionColour(unit->getFaction());
        glColor4f(colour.x, colour.y, colour.z, 1.0f);
        // Staggered so that overlapping planes do not fight in depth.
        const float h = static_cast<float>(j % 25) * 0.004f + 0.5f;
        // Used as a half extent, so the plane is twice the unit's size across: 4 for a unit of
        // size 2.
        const float s = static_cast<float>(unit->getType()->getSize());
        const Vec3f at = unit->getCurrVector();
        glPushMatrix();
        bindTexture(texture);
        glBegin(GL_TRIANGLE_STRIP);
        glTexCoord2f(0.0f, 1.0f);
        glVertex3f(at.x - s, at.y + h, at.z + s);
        glTexCoord2f(0.0f, 0.0f);
        glVertex3f(at.x - s, at.y + h, at.z - s);
        glTexCoord2f(1.0f, 1.0f);
        glVertex3f(at.x + s, at.y + h, at.z + s);
        glTexCoord2f(1.0f, 0.0f);
        glVertex3f(at.x + s, at.y + h, at.z - s);
        glEnd();
        glPopMatrix();
    }
    glDisable(GL_COLOR_MATERIAL);
    glPopAttrib();
}

void Renderer::renderMorphMarkers() {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return;
    const std::vector<Unit *> &units = getVisibleAreaCache().getQuadUnits();
    // The overlay state is pushed only once the first morphing unit turns up, so frames without
    // one touch no GL state.
    bool begun = false;
    int phase = 0;
    for (const Unit *unit : units) {
        const UnitType *target = largerMorphTarget(unit);
        if (target == nullptr) continue;
        if (!begun) {
            // One phase from 0 to 39 serves all markers of the frame, so they pulse together. It
            // follows the world's frame count and so stands still whenever that does.
            phase = game->getWorld()->getFrameCount() % 40;
            pushOverlayState();
            begun = true;
        }
        Vec3f p = unit->getCurrVector() + Vec3f(0.0f, 0.3f, 0.0f);
        const float airHeight = game->getWorld()->getTileset()->getAirHeight();
        // The ring is drawn at the level where the unit will end up: raised by the air height for
        // land to air, lowered for air to land, unchanged for other pairs.
        if (target->getField() == fAir && unit->getType()->getField() == fLand) p.y += airHeight;
        if (target->getField() == fLand && unit->getType()->getField() == fAir) p.y -= airHeight;
        glColor4f(0.01f * static_cast<float>(phase), 0.01f * static_cast<float>(phase), 0.4f, 0.4f);
        // The target's size is used, so the ring hints at the room the new form takes. It grows
        // from nothing at phase 0 through factor 0.425 at phase 20 to about 0.83 at phase 39,
        // brightens along the way, then starts over.
        renderGroundRing(p, target->getSize(), 0.85f * static_cast<float>(phase) / 40.0f, 0.2f);
    }
    // Popping without a matching push would undo state that belongs to the caller, or underflow
    // the attribute stack.
    if (begun) glPopAttrib();
}

}}  // namespace Zorvan::Game

// The resource bar along the top edge of a match: each shown resource's
// icon and amount, its store and, for consumables, the running balance,
// with a warning colour that blinks while a consumable runs out. With team
// sharing it shows team totals and the player's own lines, in one or two
// lines of rows.

#include <GL/glew.h>

#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "game/game.h"
#include "global/core_data.h"
#include "global/metrics.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/renderer.h"
#include "graphics/team_color.h"
#include "gui/display.h"
#include "gui/selection.h"
#include "type_instances/faction.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "types/faction_personality_type.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "util/headless_mode.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;

namespace {

// Resource number 7, counted from 0, stands in column 7 % 6 = 1 of the pass's second row. Its icon
// then starts at 100 + 200 = 300 and its text at 100 + 220 = 320.
constexpr int resourcesPerRow = 6;
constexpr int columnWidth = 100;
constexpr int iconLeft = 200;
constexpr int textLeft = 220;
constexpr int iconSize = 16;

// The warning of a consumable that runs out within one, three or five
// balance steps; none (null) when it lasts longer. Computed in 64 bits, so
// that an amount near the top of the range cannot wrap.
const Vec4f *consumableWarning(int amount, int balance) {
    // Static, because the function returns a pointer to one of the colours, which must outlive the
    // call.
    static const Vec4f red(1.0f, 0.0f, 0.0f, 1.0f);
    static const Vec4f orange(1.0f, 0.7f, 0.0f, 1.0f);
    static const Vec4f yellow(1.0f, 1.0f, 0.0f, 1.0f);
    const int64_t a = amount;
    const int64_t b = balance;
    // The nearest shortage is tested first. A balance of -2 gives red for an amount of 1 (1 - 2 <
    // 0), orange for 5 (5 - 6 < 0), yellow for 8 (8 - 6 = 2, but 8 - 10 < 0) and no warning for
    // 10.
    if (a + 5 * b >= 0) return nullptr;
    if (a + b < 0) return &red;
    if (a + 3 * b < 0) return &orange;
    return &yellow;
}

}  // namespace

int Renderer::calendarSecond() const {
    // A clock that has been set replaces the system time, which makes the blinking predictable.
    // Otherwise localtime_r fills the local struct, so no static buffer is shared with other
    // threads.
    if (calendarClock) return calendarClock();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_sec;
}

// Chooses whose resources are shown and in how many passes; renderResourcePass and renderResource
// do the layout and the drawing. Without a match, a world or a local faction nothing is drawn.
void Renderer::renderResourceStatus(const Display &display) {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return;
    const Faction *faction = localFaction();
    if (faction == nullptr) return;
    const Selection *selection = game->getSelection();
    const Unit *firstSelected = selection->getUnit(0);
    // An observer reads the resources of the faction whose unit it selected.
    if (faction->getPersonalityType() == fptObserver && firstSelected != nullptr) {
        faction = firstSelected->getFaction();
    }
    const Vec4f color = display.getColor();
    // The passes switch texturing on and off and change the current colour, so both are saved here
    // and restored once after the last pass.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    const bool sharedUnits = game->isFlagType1Set(Game::flagTeamUnitSharing);
    const bool sharedResources = game->isFlagType1Set(Game::flagTeamResourceSharing);
    const bool twoLines = twoLineTeamResources;
    // The denser rows are used only when two lines are wanted and the team shares something;
    // otherwise the single pass keeps the wide spacing.
    const bool twoLineLayout = twoLines && (sharedResources || sharedUnits);
    // The ally pass shows the selected unit's faction when it is an ally.
    const Faction *allyFaction =
        firstSelected != nullptr && faction->isAlly(firstSelected->getFaction()) ? firstSelected->getFaction()
                                                                                  : faction;
    int lastRow = 0;
    bool drewAny = false;
    if (sharedResources) {
        renderResourcePass(faction, true, false, twoLineLayout, 0, lastRow, drewAny, color);
        if (twoLines) {
            // The second pass starts below the last row the first one used. Eight resources fill
            // rows 0 and 1, so it starts at row 2; if the first pass drew nothing, it starts at
            // row 0.
            const int nextRow = lastRow + (drewAny ? 1 : 0);
            // Team mode here chooses which resources appear, while the amounts are the faction's
            // own. For a faction of the same team both passes list the same resources, so the
            // columns line up.
            renderResourcePass(allyFaction, twoLineLayout, true, twoLineLayout, nextRow, lastRow, drewAny, color);
        }
    } else if (sharedUnits && !twoLines) {
        renderResourcePass(allyFaction, twoLineLayout, true, twoLineLayout, 0, lastRow, drewAny, color);
    } else if (sharedUnits) {
        renderResourcePass(faction, twoLineLayout, true, twoLineLayout, 0, lastRow, drewAny, color);
        const int nextRow = drewAny ? 1 : 0;
        renderResourcePass(allyFaction, twoLineLayout, true, twoLineLayout, nextRow, lastRow, drewAny, color);
    } else {
        renderResourcePass(faction, twoLineLayout, true, twoLineLayout, 0, lastRow, drewAny, color);
    }
    glPopAttrib();
}

// The count starts at 0 in each pass, so columns begin at the left again. The flag drewAny is
// reset here, but lastRow changes only when a resource is shown, so the caller must read the two
// together.
void Renderer::renderResourcePass(const Faction *faction, bool teamMode, bool localFactionOnly,
                                  bool twoResourceLines, int startRow, int &lastRow, bool &drewAny,
                                  const Vec4f &displayColor) {
    const World *world = game->getWorld();
    const TechTree *techTree = world->getTechTree();
    if (techTree == nullptr) return;
    int resourceCount = 0;
    drewAny = false;
    for (int i = 0; i < techTree->getResourceTypeCount(); ++i) {
        const ResourceType *type = techTree->getResourceType(i);
        if (!type->getDisplayInHud()) continue;
        const bool shown =
            teamMode ? world->teamUsesResource(type, faction->getTeam()) : world->factionUsesResource(faction, type);
        if (!shown) continue;
        lastRow = renderResource(faction, localFactionOnly, twoResourceLines, type, startRow, resourceCount,
                                 displayColor);
        drewAny = true;
    }
}

// Draws one resource, advances the count that sets the next one's place and returns the row used.
int Renderer::renderResource(const Faction *faction, bool localFactionOnly, bool twoResourceLines,
                             const ResourceType *resourceType, int startRow, int &resourceCount,
                             const Vec4f &displayColor) {
    const Metrics &metrics = Metrics::getInstance();
    // Rows go down from the top edge, and y grows upwards. With a virtual height of 768 and two
    // resource lines, row 0 lies at 746 and row 1 at 746 - 16 = 730.
    const int baseY = metrics.getVirtualH() - (twoResourceLines ? 22 : 30);
    const int rowStep = twoResourceLines ? 16 : 30;
    const int count = resourceCount;
    // Each full set of six moves down one row: with a start row of 2, a count of 5 stays in row 2
    // and a count of 6 gives row 3.
    const int row = count < 1 ? startRow : startRow + count / resourcesPerRow;
    if (Shared::Util::headlessMode) {
        // Without a display the count and the row still advance, so the layout can be followed
        // with no OpenGL call.
        ++resourceCount;
        return row;
    }

    // The triangle marks rows of one faction's own resources (not team totals).
    glDisable(GL_TEXTURE_2D);
    if (localFactionOnly) {
        const Vec3f teamColor = teamColorOf(faction);
        // Uses the start row and not this resource's row, so the triangle stays beside the first
        // row of the pass, however many rows follow.
        const int m = baseY - rowStep * startRow;
        glColor3f(teamColor.x, teamColor.y, teamColor.z);
        glBegin(GL_TRIANGLES);
        glVertex2i(190, m + 16);
        glVertex2i(190, m);
        glVertex2i(198, m + 8);
        glEnd();
    }
    const Resource *resource = faction->getResource(resourceType, localFactionOnly);
    // A faction without an entry for this type is shown with zeros.
    const int amount = resource != nullptr ? resource->getAmount() : 0;
    const int balance = resource != nullptr ? resource->getBalance() : 0;

    glEnable(GL_TEXTURE_2D);
    Vec4f textColor = displayColor;
    Vec4f iconColor(1.0f, 1.0f, 1.0f, 1.0f);
    const bool consumable = resourceType->getClass() == rcConsumable;
    // The warning shows during even seconds and the normal colours during odd ones, which makes
    // the blinking.
    if (consumable && calendarSecond() % 2 == 0) {
        if (const Vec4f *warning = consumableWarning(amount, balance)) {
            textColor = *warning;
            iconColor = *warning;
        }
    }
    const int column = (count % resourcesPerRow) * columnWidth;
    const int y = baseY - rowStep * row;
    glColor4f(iconColor.x, iconColor.y, iconColor.z, iconColor.w);
    renderQuad(column + iconLeft, y, iconSize, iconSize, resourceType->getImage());

    // Formatted into a fixed buffer: the bar is drawn every frame.
    char text[96];
    int length = std::snprintf(text, sizeof(text), "%d", amount);
    // Static resources show no store. An amount of 250 with a store of 1000 reads "250/1000", and
    // a consumable with a balance of 5 reads "250/1000(+5)". Three integers with their signs stay
    // far below 96 characters, so length never passes the end of the buffer.
    if (resourceType->getClass() != rcStatic) {
        length += std::snprintf(text + length, sizeof(text) - length, "/%d",
                                faction->getStore(resourceType, localFactionOnly));
    }
    if (consumable) {
        // Only a positive balance needs a sign added; a negative one brings its own, and zero has
        // none.
        std::snprintf(text + length, sizeof(text) - length, "(%s%d)", balance > 0 ? "+" : "", balance);
    }
    resourceText.assign(text);
    glDisable(GL_TEXTURE_2D);
    CoreData &coreData = CoreData::getInstance();
    if (font3DRenderingEnabled) {
        auto *font = static_cast<Shared::Graphics::Font3D *>(coreData.getDisplayFontSmall3D());
        if (font != nullptr) renderTextShadow3D(resourceText, font, textColor, column + textLeft, y, false);
    } else {
        auto *font = static_cast<Shared::Graphics::Font2D *>(coreData.getDisplayFontSmall());
        if (font != nullptr) renderTextShadow(resourceText, font, textColor, column + textLeft, y, false);
    }
    ++resourceCount;
    return row;
}

}}  // namespace Zorvan::Game

/*
 * Lays out a header and one button per entry on a fixed 1000 by 750 screen and tells which button
 * a click hits. init measures the entries, sizes and centres the frame around them and fills the
 * button list from the top down; setX and setY then move the frame and lay the same buttons out
 * again from its corner. The mouse methods walk the list in entry order and stop at the first hit,
 * so a button's place in the list is also the index reported.
 */
#include "facilities/popup_menu.h"

#include "global/core_data.h"
#include "graphics/font.h"
#include "graphics/font_metrics.h"

namespace Zorvan { namespace Game {

namespace {
// The virtual screen the interface is laid out in (the screen's own size plays
// no part, so menus are placed before any window exists).
constexpr int virtualScreenW = 1000;
constexpr int virtualScreenH = 750;
constexpr int buttonWidth = 90;
constexpr int buttonHeight = 22;
constexpr int entryStep = 28;
constexpr int firstEntryDrop = 44;
constexpr int cornerEntryStep = 25;
}  // namespace

PopupMenu::PopupMenu(const std::string &containerName, const std::string &instanceName)
    : GraphicComponent(containerName, instanceName, false) {
    setInstanceNames(containerName, instanceName);
    w = 350;
    h = 240;
}

int PopupMenu::measureItem(const std::string &item) const {
    const Shared::Graphics::Font *measuring =
        font3D != nullptr && !Shared::Graphics::Font::forceLegacyFonts ? font3D : font;
    if (measuring == nullptr) return -1;
    return static_cast<int>(measuring->getMetrics()->getTextWidth(item));
}

void PopupMenu::init(const std::string &menuHeader, const std::vector<std::string> &menuItems) {
    header = menuHeader;
    CoreData &coreData = CoreData::getInstance();
    setFont(coreData.getMenuFontNormal());
    setFont3D(coreData.getMenuFontNormal3D());
    buttons.clear();
    const int screenW = virtualScreenW;
    const int screenH = virtualScreenH;
    x = (screenW - w) / 2;
    y = (screenH - h) / 2;
    int maxItemWidth = -1;
    for (const std::string &item : menuItems) {
        const int width = measureItem(item);
        if (maxItemWidth < 0 || maxItemWidth < width) maxItemWidth = width + 6;
    }
    int textY = y + h - firstEntryDrop;
    if (maxItemWidth >= w) {
        w = maxItemWidth + 6;
        x = (screenW - maxItemWidth - 6) / 2;
    }
    // The frame grows from three entries on: with h 240, two entries give 240 + 56 - 72 = 224 and
    // change nothing, five give 308, so y becomes 221 and the first button sits at 221 + 308 - 44
    // = 485.
    const int newH = h + entryStep * static_cast<int>(menuItems.size()) - 72;
    if (newH >= h) {
        h = newH;
        y = (screenH - newH) / 2;
        textY = y + newH - firstEntryDrop;
    }
    for (const std::string &item : menuItems) {
        GraphicButton button(containerName, instanceName + "_Popup_Button_" + item, false);
        button.init(x + (w - maxItemWidth) / 2, textY, buttonWidth, buttonHeight);
        button.setText(item);
        // All buttons take the width of the widest entry, the one their x was centred for above.
        button.setW(maxItemWidth);
        buttons.push_back(button);
        textY -= entryStep;
    }
}

// Entry 0 gets the lowest y here, while init gives it the highest.
void PopupMenu::layoutFromCorner() {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i].init(x + (w - buttonWidth) / 4, y + 25 + cornerEntryStep * static_cast<int>(i), buttonWidth,
                        buttonHeight);
    }
}

void PopupMenu::setX(int value) {
    x = value;
    layoutFromCorner();
}

void PopupMenu::setY(int value) {
    y = value;
    layoutFromCorner();
}

bool PopupMenu::mouseMove(int px, int py) {
    if (!visible) return false;
    for (GraphicButton &button : buttons) {
        if (button.mouseMove(px, py)) return true;
    }
    return false;
}

bool PopupMenu::mouseClick(int px, int py) {
    if (!visible) return false;
    for (GraphicButton &button : buttons) {
        if (button.mouseClick(px, py)) return true;
    }
    return false;
}

PopupMenu::MenuItem PopupMenu::mouseClickedMenuItem(int px, int py) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].mouseClick(px, py)) return MenuItem(static_cast<int>(i), buttons[i].getText());
    }
    // Index 0 is also the first entry's, so the empty text is what marks a miss.
    return MenuItem(0, "");
}

}}  // namespace Zorvan::Game

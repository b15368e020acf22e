#pragma once

#include <string>
#include <utility>
#include <vector>

#include "facilities/graphic_button.h"
#include "facilities/graphic_component.h"

namespace Zorvan { namespace Game {

// A header over a centred column of buttons (the in-game menu, the language
// switch, the top menu) that tells which entry was clicked. Neither the menu
// nor its buttons (copies, named the menu's instance name + "_Popup_Button_"
// + the entry) are in the widget registry.
class PopupMenu : public GraphicComponent {
public:
    typedef std::pair<int, std::string> MenuItem;

    explicit PopupMenu(const std::string &containerName = "", const std::string &instanceName = "");

    // Centres the menu with its current size, grown by 28 per entry beyond
    // two; callers that show it again set the size back first.
    void init(const std::string &menuHeader, const std::vector<std::string> &menuItems);

    // Lays the buttons out afresh from the corner, a quarter of the spare
    // width in and 25 apart upwards.
    void setX(int value) override;
    void setY(int value) override;
    bool mouseMove(int px, int py) override;
    bool mouseClick(int px, int py) override;
    // Whether a click there lands on the shown menu (its frame, its title,
    // its face or an entry): whoever shows the menu passes no such click on
    // behind it.
    bool covers(int px, int py) const { return visible && enabled && isOnOrInside(px, py); }
    // The first entry hit, with its text; (0, "") on a miss. The menu's own
    // visibility is the caller's to test.
    MenuItem mouseClickedMenuItem(int px, int py);

    const std::string &getHeader() const { return header; }
    const std::vector<GraphicButton> &getButtons() const { return buttons; }

private:
    int measureItem(const std::string &item) const;
    void layoutFromCorner();

    std::vector<GraphicButton> buttons;
    std::string header;
};

}}  // namespace Zorvan::Game

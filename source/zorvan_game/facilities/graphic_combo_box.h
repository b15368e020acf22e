#pragma once

#include <memory>
#include <string>
#include <vector>

#include "facilities/chooser_items.h"
#include "facilities/graphic_button.h"
#include "facilities/graphic_component.h"
#include "facilities/graphic_scroll_bar.h"
#include "graphics/vec.h"

namespace Zorvan { namespace Game {

// The selected value beside a "v" button that opens a scrolling list of all
// values: upwards for a box in the lowest 200 virtual units, downwards
// otherwise. The list opens only through the button and only with a
// selection; any click while it is open closes it. Items and translated texts
// as for the list box; an index outside the list is ignored unless the caller
// asks for the check.
class GraphicComboBox : public GraphicComponent {
public:
    explicit GraphicComboBox(const std::string &containerName = "", const std::string &instanceName = "");
    GraphicComboBox(const GraphicComboBox &) = delete;
    GraphicComboBox &operator=(const GraphicComboBox &) = delete;
    ~GraphicComboBox() override;

    void init(int x, int y, int w, int h,
              const Shared::Graphics::Vec3f &textColor = Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f));

    const std::string &getTranslatedText() const override;
    void setX(int value) override;
    void setY(int value) override;
    void setEditable(bool value) override;
    bool mouseMove(int px, int py) override;
    // The wheel scrolls the open list wherever the mouse is.
    bool mouseWheel(int px, int py, int zDelta) override;
    bool mouseClick(int px, int py) override;
    virtual bool mouseDrag(int px, int py);
    // A pointer move; with the left button held while the list is open, its
    // scroll bar follows the pointer.
    void mouseMoveOrDrag(int px, int py, bool leftHeld);
    virtual void mouseUp(int px, int py);
    virtual const std::string &getTranslatedItem(int index) const;
    virtual void toggleDropDown();

    void setItems(const std::vector<std::string> &newItems,
                  const std::vector<std::string> &newTranslatedItems = std::vector<std::string>());
    void clearItems();
    bool hasItem(const std::string &value) const;
    void setSelectedItem(const std::string &value, bool errorOnMissing = true);
    // -1 selects nothing.
    void setSelectedItemIndex(int index, bool errorOnMissing = true);
    // Empty with nothing selected.
    const std::string &getSelectedItem() const;
    int getSelectedItemIndex() const { return selectedItemIndex; }
    int getItemCount() const { return itemList.count(); }
    int getHoveredItemIndex() const { return hoveredItemIndex; }
    void setPopupLineCount(int count);
    int getPopupLineCount() const { return popupLineCount; }
    int getPopupLineHeight() const { return popupLineHeight; }
    bool getDropDownOpen() const { return dropDownOpen; }
    bool getLighted() const { return lighted; }
    void setLighted(bool value) { lighted = value; }
    const Shared::Graphics::Vec3f &getTextColor() const { return textColor; }
    GraphicButton &getButton() { return button; }
    const GraphicButton &getButton() const { return button; }
    GraphicScrollBar &getScrollBar() { return scrollBar; }
    const GraphicScrollBar &getScrollBar() const { return scrollBar; }
    int getPopupButtonCount() const { return static_cast<int>(popupButtons.size()); }
    GraphicButton &getPopupButton(int index) { return *popupButtons.at(index); }
    const GraphicButton &getPopupButton(int index) const { return *popupButtons.at(index); }

private:
    bool isIndexInside(int index) const { return itemList.isInside(index); }
    void placeScrollBar();
    void addPopupButton(const std::string &item);
    void layoutPopupButtons();
    bool mouseMovePopupButtons(int px, int py);

    GraphicScrollBar scrollBar;
    std::vector<std::unique_ptr<GraphicButton>> popupButtons;
    GraphicButton button;
    bool dropDownOpen = false;
    int hoveredItemIndex = -1;
    int popupLineCount = 15;
    int popupLineHeight = 20;
    ChooserItems itemList;
    int selectedItemIndex = -1;
    bool lighted = false;
    Shared::Graphics::Vec3f textColor = Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f);
};

}}  // namespace Zorvan::Game

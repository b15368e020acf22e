#pragma once

#include <string>
#include <vector>

#include "facilities/chooser_items.h"
#include "facilities/graphic_button.h"
#include "facilities/graphic_component.h"
#include "graphics/vec.h"

namespace Zorvan { namespace Game {

// One value at a time between a "<" and a ">" button; each click steps to
// the previous or next value, wrapping around, or to the next one that starts
// with a typed text. Translated texts, when there is one per item, are shown
// and searched in place of the items; text always holds the untranslated
// selected item. An index outside the list is ignored unless the caller asks
// for the check, which then raises.
class GraphicListBox : public GraphicComponent {
public:
    explicit GraphicListBox(const std::string &containerName = "", const std::string &instanceName = "");

    void init(int x, int y, int w, int h,
              const Shared::Graphics::Vec3f &textColor = Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f));

    const std::string &getTranslatedText() const override;
    // The shown value as it fits the room its buttons leave, in the font it
    // is drawn in: cut with "…" where it is wider. Measured again only when
    // the value, the font or the width changed, never on every frame.
    const std::string &getShownText() const;
    void setX(int value) override;
    void setY(int value) override;
    void setEditable(bool value) override;
    bool mouseMove(int px, int py) override;
    using GraphicComponent::mouseClick;
    // True when either button was clicked.
    virtual bool mouseClick(int px, int py, const std::string &advanceToItemStartingWith);

    void setItems(const std::vector<std::string> &newItems,
                  const std::vector<std::string> &newTranslatedItems = std::vector<std::string>());
    void pushBackItem(const std::string &item, const std::string &translatedItem = "");
    void clearItems();
    bool hasItem(const std::string &value) const;
    void setSelectedItem(const std::string &value, bool errorOnMissing = true);
    void setSelectedItemIndex(int index, bool errorOnMissing = true);
    // Empty with nothing selected.
    const std::string &getSelectedItem() const;
    int getSelectedItemIndex() const { return selectedItemIndex; }
    int getItemCount() const { return itemList.count(); }
    // Empty for an index outside the list.
    const std::string &getItem(int index) const;
    const std::vector<std::string> &getItems() const { return itemList.getItems(); }
    bool getLighted() const { return lighted; }
    void setLighted(bool value) { lighted = value; }
    const Shared::Graphics::Vec3f &getTextColor() const { return textColor; }
    void setTextColor(const Shared::Graphics::Vec3f &value) { textColor = value; }
    bool getArrowsAtLeft() const { return arrowsAtLeft; }
    void setArrowsAtLeft(bool on);
    GraphicButton &getButton1() { return button1; }
    const GraphicButton &getButton1() const { return button1; }
    GraphicButton &getButton2() { return button2; }
    const GraphicButton &getButton2() const { return button2; }

private:
    bool isIndexInside(int index) const { return itemList.isInside(index); }
    const std::string &searchTextOf(int index) const;
    bool matches(int index, const std::string &lowerSearch) const;
    void stepBack(const std::string &lowerSearch);
    void stepForward(const std::string &lowerSearch);

    GraphicButton button1;
    GraphicButton button2;
    ChooserItems itemList;
    int selectedItemIndex = 0;
    bool lighted = false;
    Shared::Graphics::Vec3f textColor = Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f);
    bool arrowsAtLeft = false;
    // What getShownText measured last, and what from.
    mutable std::string shownText;
    mutable std::string shownSource;
    mutable const Shared::Graphics::Font *shownFont = nullptr;
    mutable int shownRoom = -1;
};

}}  // namespace Zorvan::Game

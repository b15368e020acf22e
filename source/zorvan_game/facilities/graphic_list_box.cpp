#include "facilities/graphic_list_box.h"

#include <algorithm>
#include <exception>

#include "facilities/text_fit.h"
#include "graphics/font.h"
#include "graphics/font_metrics.h"
#include "graphics/scoped_resource_renderer.h"

namespace Zorvan { namespace Game {

GraphicListBox::GraphicListBox(const std::string &containerName, const std::string &instanceName)
    : GraphicComponent(containerName, instanceName),
      button1(containerName, instanceName + "_button1"),
      button2(containerName, instanceName + "_button2") {}

void GraphicListBox::init(int newX, int newY, int newW, int newH, const Shared::Graphics::Vec3f &newTextColor) {
    GraphicComponent::init(newX, newY, newW, newH);
    textColor = newTextColor;
    button1.init(newX, newY, newH, newH);
    button2.init(newX + newW - newH, newY, newH, newH);
    button1.setText("<");
    button2.setText(">");
    selectedItemIndex = -1;
    lighted = false;
}

const std::string &GraphicListBox::getTranslatedText() const {
    return itemList.translatedOr(selectedItemIndex, text);
}

namespace {

// The room a button's face leaves beside its centred arrow: a value drawn
// centred over the whole box may run over that blank, not over the arrow.
float blankBesideArrow(const GraphicButton &button) {
    const Shared::Graphics::Font *font = font3DRenderingEnabled ? button.getFont3D() : button.getFont();
    if (font == nullptr || font->getMetrics() == nullptr) return 0.0f;
    try {
        const float arrow = font->getMetrics()->getTextWidth(button.getText());
        return std::max(0.0f, (static_cast<float>(button.getW()) - arrow) / 2.0f);
    } catch (const std::exception &) {
        // An arrow the font cannot measure keeps its whole button.
        return 0.0f;
    }
}

// True when the text is measured and fits the room.
bool fits(const Shared::Graphics::Font *font, const std::string &text, int room) {
    if (font == nullptr || font->getMetrics() == nullptr) return false;
    try {
        return font->getMetrics()->getTextWidth(text) <= static_cast<float>(room);
    } catch (const std::exception &) {
        return false;
    }
}

// "Name (Translation)", the form a faction takes where its translated name
// differs from its own: the name alone is what is left when both do not fit.
bool isNameWithTranslation(const std::string &shown, const std::string &item) {
    return !item.empty() && shown.size() > item.size() + 2 && shown.compare(0, item.size(), item) == 0 &&
           shown.compare(item.size(), 2, " (") == 0 &&
           shown.back() == ')';
}

}  // namespace

const std::string &GraphicListBox::getShownText() const {
    const std::string &value = getTranslatedText().empty() ? text : getTranslatedText();
    const Shared::Graphics::Font *font = font3DRenderingEnabled ? getFont3D() : getFont();
    // Beside the arrows the value starts after both and a gap. Between them
    // it is centred over the whole box and may reach up to each arrow: the
    // blank of a button's face beside its arrow is room for the value too,
    // so that "1.0" shows whole in the 70 units of a multiplier box (the
    // arrow's advance already holds the glyph's own side space).
    const int room = arrowsAtLeft ? w - button1.getW() - button2.getW() - 2
                                  : static_cast<int>(static_cast<float>(w - button1.getW() - button2.getW()) +
                                                     blankBesideArrow(button1) + blankBesideArrow(button2));
    if (value != shownSource || font != shownFont || room != shownRoom) {
        shownSource = value;
        shownFont = font;
        shownRoom = room;
        if (isNameWithTranslation(value, text) && !fits(font, value, room) && fits(font, text, room)) {
            shownText = text;
        } else {
            shownText = cutToWidth(font, value, room);
        }
    }
    return shownText;
}

void GraphicListBox::setX(int value) {
    x = value;
    button1.setX(value);
    button2.setX(arrowsAtLeft ? value + button1.getW() : value + w - button2.getW());
}

void GraphicListBox::setY(int value) {
    y = value;
    button1.setY(value);
    button2.setY(value);
}

void GraphicListBox::setEditable(bool value) {
    button1.setEditable(value);
    button2.setEditable(value);
    editable = value;
}

bool GraphicListBox::mouseMove(int px, int py) {
    if (!visible) return false;
    // The second button is only asked when the first misses.
    return button1.mouseMove(px, py) || button2.mouseMove(px, py);
}

void GraphicListBox::setItems(const std::vector<std::string> &newItems,
                              const std::vector<std::string> &newTranslatedItems) {
    itemList.set(newItems, newTranslatedItems);
    if (itemList.empty()) {
        selectedItemIndex = -1;
        text.clear();
    } else {
        setSelectedItemIndex(0, true);
    }
}

void GraphicListBox::pushBackItem(const std::string &item, const std::string &translatedItem) {
    itemList.push(item, translatedItem);
    setSelectedItemIndex(0, true);
}

void GraphicListBox::clearItems() {
    itemList.clear();
    selectedItemIndex = -1;
    text.clear();
}

bool GraphicListBox::hasItem(const std::string &value) const { return itemList.has(value); }

void GraphicListBox::setSelectedItem(const std::string &value, bool errorOnMissing) {
    const int index = itemList.indexToSelect(instanceName, value, errorOnMissing);
    if (index >= 0) setSelectedItemIndex(index, true);
}

void GraphicListBox::setSelectedItemIndex(int index, bool errorOnMissing) {
    if (!isIndexInside(index)) {
        if (errorOnMissing) itemList.throwIndexNotFound(instanceName, index);
        return;
    }
    selectedItemIndex = index;
    text = itemList.at(index);
}

const std::string &GraphicListBox::getSelectedItem() const { return getItem(selectedItemIndex); }

const std::string &GraphicListBox::getItem(int index) const {
    return itemList.at(index);
}

void GraphicListBox::setArrowsAtLeft(bool on) {
    if (arrowsAtLeft == on) return;
    arrowsAtLeft = on;
    const int change = on ? -4 : 4;
    button2.setX(on ? x + button1.getW() - 4 : x + w - button2.getW() + 4);
    for (GraphicButton *button : {&button1, &button2}) {
        button->setW(button->getW() + change);
        button->setH(button->getH() + change);
        button->setY(button->getY() - change / 2);
    }
}

const std::string &GraphicListBox::searchTextOf(int index) const {
    return itemList.searchText(index);
}

bool GraphicListBox::matches(int index, const std::string &lowerSearch) const {
    return startsWithLowerCase(searchTextOf(index), lowerSearch);
}

void GraphicListBox::stepBack(const std::string &lowerSearch) {
    const int last = getItemCount() - 1;
    int found = -1;
    if (!lowerSearch.empty()) {
        for (int i = selectedItemIndex - 1; i >= 0 && found < 0; --i) {
            if (matches(i, lowerSearch)) found = i;
        }
        for (int i = last; i >= selectedItemIndex && i >= 0 && found < 0; --i) {
            if (matches(i, lowerSearch)) found = i;
        }
    }
    selectedItemIndex = found >= 0 ? found : selectedItemIndex - 1;
    if (selectedItemIndex < 0) selectedItemIndex = last;
}

void GraphicListBox::stepForward(const std::string &lowerSearch) {
    const int last = getItemCount() - 1;
    int found = -1;
    if (!lowerSearch.empty()) {
        for (int i = selectedItemIndex + 1; i <= last && found < 0; ++i) {
            if (matches(i, lowerSearch)) found = i;
        }
        for (int i = 0; i <= selectedItemIndex && i <= last && found < 0; ++i) {
            if (matches(i, lowerSearch)) found = i;
        }
    }
    selectedItemIndex = found >= 0 ? found : selectedItemIndex + 1;
    if (selectedItemIndex > last) selectedItemIndex = 0;
}

bool GraphicListBox::mouseClick(int px, int py, const std::string &advanceToItemStartingWith) {
    if (!visible || itemList.empty()) return false;
    const bool backClicked = button1.mouseClick(px, py);
    const bool forwardClicked = button2.mouseClick(px, py);
    const std::string lowerSearch = toLowerCaseBytes(advanceToItemStartingWith);
    if (backClicked) {
        stepBack(lowerSearch);
    } else if (forwardClicked) {
        stepForward(lowerSearch);
    }
    if (!isIndexInside(selectedItemIndex)) selectedItemIndex = 0;
    text = itemList.at(selectedItemIndex);
    return backClicked || forwardClicked;
}

}}  // namespace Zorvan::Game

/*
 * Drives a drop-down chooser built from a button, a scroll bar and one button per item. setItems
 * fills the item list, selects the first item and then makes the lines, so a line and its item
 * share one index. A click on the button scrolls to the selection and opens the list; wheel and
 * drag move the visible range. After a scroll the lines must be laid out again, since hit tests
 * use each line's own rectangle. Run init before setItems, because lines take their x and width
 * from the box when they are made.
 */
#include "facilities/graphic_combo_box.h"

#include <algorithm>
#include <cstdio>

#include "global/core_data.h"
#include "graphics/texture2d.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

namespace {
// A box this low opens its list upwards, where the screen has room.
constexpr int opensUpwardsAtOrBelowY = 200;
}  // namespace

// The button registers beside the box under its own name, so a box "filter" has a "filter_button"
// that a saved layout can move separately.
GraphicComboBox::GraphicComboBox(const std::string &containerName, const std::string &instanceName)
    : GraphicComponent(containerName, instanceName), button(containerName, instanceName + "_button") {}

GraphicComboBox::~GraphicComboBox() = default;

void GraphicComboBox::init(int newX, int newY, int newW, int newH, const Shared::Graphics::Vec3f &newTextColor) {
    GraphicComponent::init(newX, newY, newW, newH);
    textColor = newTextColor;
    // A square as high as the box at its right end: x 100, w 140 and h 22 put it at x 218.
    button.init(newX + newW - newH, newY, newH, newH);
    button.setText("v");
    popupLineCount = 15;
    popupLineHeight = 20;
    const int defaultListLength = 300;
    scrollBar.init(newX + newW - newH, newY <= opensUpwardsAtOrBelowY ? newY + newH : newY - defaultListLength,
                   false, defaultListLength, 20);
    scrollBar.setVisibleSize(popupLineCount);
    scrollBar.setVisibleStart(0);
    scrollBar.setVisible(true);
    placeScrollBar();
    selectedItemIndex = -1;
    dropDownOpen = false;
    lighted = false;
    hoveredItemIndex = -1;
}

void GraphicComboBox::placeScrollBar() {
    const int listLength = popupLineCount * popupLineHeight;
    // With 15 lines of 20 units, a box at y 100 and h 22 gets a list from 122 up to 422, while one
    // at y 400 gets a list from 100 up to 400, ending at its lower edge.
    scrollBar.setY(y <= opensUpwardsAtOrBelowY ? y + h : y - listLength);
    scrollBar.setLength(listLength);
    scrollBar.setVisibleSize(popupLineCount);
    scrollBar.setVisibleStart(scrollBar.getVisibleStart());
}

void GraphicComboBox::setPopupLineCount(int count) {
    popupLineCount = count;
    placeScrollBar();
}

const std::string &GraphicComboBox::getTranslatedText() const { return getTranslatedItem(selectedItemIndex); }

const std::string &GraphicComboBox::getTranslatedItem(int index) const {
    return itemList.translatedOr(index, text);
}

void GraphicComboBox::setX(int value) {
    x = value;
    button.setX(value + w - button.getW());
}

void GraphicComboBox::setY(int value) {
    y = value;
    button.setY(value);
}

void GraphicComboBox::setEditable(bool value) {
    // Opening goes through the button's own click test, so the flag has to reach the button to
    // lock the list.
    button.setEditable(value);
    editable = value;
}

void GraphicComboBox::setItems(const std::vector<std::string> &newItems,
                               const std::vector<std::string> &newTranslatedItems) {
    clearItems();
    itemList.set(newItems, newTranslatedItems);
    if (itemList.empty()) {
        selectedItemIndex = -1;
        text.clear();
    } else {
        setSelectedItemIndex(0, true);
    }
    for (const std::string &item : itemList.getItems()) addPopupButton(item);
}

void GraphicComboBox::clearItems() {
    popupButtons.clear();
    scrollBar.setElementCount(0);
    itemList.clear();
    selectedItemIndex = -1;
    text.clear();
}

bool GraphicComboBox::hasItem(const std::string &value) const { return itemList.has(value); }

void GraphicComboBox::setSelectedItem(const std::string &value, bool errorOnMissing) {
    const int index = itemList.indexToSelect(instanceName, value, errorOnMissing);
    // A negative index leaves the present selection as it was.
    if (index >= 0) setSelectedItemIndex(index, true);
}

void GraphicComboBox::setSelectedItemIndex(int index, bool errorOnMissing) {
    if (!isIndexInside(index)) {
        // With the check off, index 7 of 5 items changes nothing, while -1 goes on and clears both
        // selection and hover.
        if (errorOnMissing) itemList.throwIndexNotFound(instanceName, index);
        if (index != -1) return;
    }
    selectedItemIndex = index;
    hoveredItemIndex = index;
    text = itemList.at(index);
}

const std::string &GraphicComboBox::getSelectedItem() const {
    return itemList.at(selectedItemIndex);
}

void GraphicComboBox::addPopupButton(const std::string &item) {
    // Held by pointer, so a growing vector does not copy widgets and references from
    // getPopupButton stay valid until the items are cleared. Without an instance name the line
    // stays out of the registry.
    std::unique_ptr<GraphicButton> line(new GraphicButton());
    line->init(x, scrollBar.getY(), w - scrollBar.getW(), popupLineHeight);
    line->setText(item);
    line->setUseCustomTexture(true);
    line->setCustomTexture(CoreData::getInstance().getCustomTexture());
    popupButtons.push_back(std::move(line));
    scrollBar.setElementCount(static_cast<int>(popupButtons.size()));
    layoutPopupButtons();
}

void GraphicComboBox::layoutPopupButtons() {
    if (scrollBar.getElementCount() == 0) return;
    const int start = scrollBar.getVisibleStart();
    for (int i = start; i < scrollBar.getVisibleEnd(); ++i) {
        // The bar's element count and the number of lines must agree; this stops a mismatch before
        // it indexes past the vector.
        if (i >= static_cast<int>(popupButtons.size())) {
            char message[160];
            std::snprintf(message, sizeof(message), "i >= popupButtons.size(), i = %d, popupButtons.size() = %d", i,
                          static_cast<int>(popupButtons.size()));
            throw Shared::Platform::talvor_runtime_error(message);
        }
        // Lines hang from the top of the list, as y grows upwards. With the bar at y 122 and
        // length 300, the first visible line sits at 402 and the fifteenth at 122.
        popupButtons[i]->setY(scrollBar.getY() + scrollBar.getLength() - (i - start + 1) * popupLineHeight);
    }
}

void GraphicComboBox::toggleDropDown() {
    dropDownOpen = !dropDownOpen;
    scrollBar.setVisible(dropDownOpen);
    if (dropDownOpen) layoutPopupButtons();
}

bool GraphicComboBox::mouseClick(int px, int py) {
    if (!visible || itemList.empty()) return false;
    if (button.mouseClick(px, py) && selectedItemIndex >= 0) {
        // The range must move before toggleDropDown, which lays the lines out from the bar's
        // visible start.
        scrollBar.setVisibleStart(selectedItemIndex);
        popupButtons[selectedItemIndex]->setLighted(true);
        toggleDropDown();
        return true;
    }
    // A click taken by the bar leaves the list open and still returns false, so false does not
    // mean that nothing changed.
    if (scrollBar.mouseClick(px, py)) {
        layoutPopupButtons();
        return false;
    }
    if (!dropDownOpen) return false;
    // Only lines in the visible range are tested; those scrolled out keep old positions and could
    // otherwise take the click.
    for (int i = scrollBar.getVisibleStart(); i < scrollBar.getVisibleEnd(); ++i) {
        if (popupButtons[i]->mouseClick(px, py)) {
            setSelectedItemIndex(i, true);
            layoutPopupButtons();
            toggleDropDown();
            return true;
        }
    }
    // A click anywhere else closes the list.
    toggleDropDown();
    hoveredItemIndex = selectedItemIndex;
    return true;
}

bool GraphicComboBox::mouseMovePopupButtons(int px, int py) {
    if (!dropDownOpen) return false;
    bool hit = false;
    for (int i = scrollBar.getVisibleStart(); i < scrollBar.getVisibleEnd(); ++i) {
        if (popupButtons[i]->mouseMove(px, py)) {
            hoveredItemIndex = i;
            layoutPopupButtons();
            hit = true;
        } else if (!hit) {
            hoveredItemIndex = selectedItemIndex;
        }
    }
    return hit;
}

bool GraphicComboBox::mouseMove(int px, int py) {
    if (!visible) return false;
    // Both parts are called before either result is tested, so the button refreshes its light even
    // when the bar is hit.
    const bool overBar = scrollBar.mouseMove(px, py);
    const bool overButton = button.mouseMove(px, py);
    if (overBar || overButton) return true;
    return mouseMovePopupButtons(px, py);
}

bool GraphicComboBox::mouseWheel(int px, int py, int zDelta) {
    if (!dropDownOpen) return false;
    scrollBar.mouseWheel(px, py, zDelta, true);
    // The lines move under a resting pointer, so they are placed first and the hover is then
    // worked out from their new positions.
    layoutPopupButtons();
    mouseMovePopupButtons(px, py);
    return true;
}

bool GraphicComboBox::mouseDrag(int px, int py) {
    if (!scrollBar.mouseDrag(px, py)) return false;
    layoutPopupButtons();
    return true;
}

void GraphicComboBox::mouseMoveOrDrag(int px, int py, bool leftHeld) {
    mouseMove(px, py);
    if (dropDownOpen && leftHeld) mouseDrag(px, py);
}

void GraphicComboBox::mouseUp(int px, int py) { scrollBar.mouseUp(px, py); }

}}  // namespace Zorvan::Game

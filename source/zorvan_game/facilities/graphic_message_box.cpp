#include "facilities/graphic_message_box.h"

#include "global/core_data.h"
#include "graphics/font_metrics.h"

namespace Zorvan { namespace Game {

namespace {
// The virtual screen the interface is laid out in (the screen's own size plays
// no part, so boxes are placed before any window exists).
constexpr int virtualScreenW = 1000;
constexpr int virtualScreenH = 750;
constexpr int defaultBoxWidth = 350;
constexpr int defaultBoxHeight = 280;
constexpr int buttonWidth = 90;
constexpr int buttonHeight = 22;
constexpr int buttonGap = 5;
constexpr int buttonRowLift = 25;
}  // namespace

GraphicMessageBox::GraphicMessageBox(const std::string &containerName, const std::string &instanceName)
    : GraphicComponent(containerName, instanceName) {}

GraphicMessageBox::~GraphicMessageBox() { removeButtons(); }

void GraphicMessageBox::removeButtons() {
    while (!buttons.empty()) buttons.pop_back();
}

void GraphicMessageBox::centre(int width, int height) {
    CoreData &coreData = CoreData::getInstance();
    setFont(coreData.getMenuFontNormal());
    setFont3D(coreData.getMenuFontNormal3D());
    h = height < 0 ? defaultBoxHeight : height;
    w = width < 0 ? defaultBoxWidth : width;
    x = (virtualScreenW - w) / 2;
    y = (virtualScreenH - h) / 2;
    removeButtons();
}

void GraphicMessageBox::init(const std::string &button1Text, int width, int height) {
    centre(width, height);
    addButton(button1Text);
}

void GraphicMessageBox::init2(const std::string &button1Text, const std::string &button2Text, int width,
                              int height) {
    centre(width, height);
    addButton(button1Text);
    addButton(button2Text);
}

void GraphicMessageBox::addButton(const std::string &buttonText, int width, int height) {
    std::unique_ptr<GraphicButton> button(new GraphicButton(containerName, instanceName + "_Button_" + buttonText));
    button->init(0, 0, buttonWidth, buttonHeight);
    button->setText(buttonText);
    if (width != -1) button->setW(width);
    if (height != -1) button->setH(height);
    buttons.push_back(std::move(button));
    arrangeButtons();
}

void GraphicMessageBox::arrangeButtons() {
    if (buttons.empty()) return;
    int total = 0;
    for (const auto &button : buttons) total += button->getW();
    const int count = static_cast<int>(buttons.size());
    int nextX = w / 2 + x - (total + buttonGap * count - buttonGap) / 2;
    for (const auto &button : buttons) {
        button->setY(y + buttonRowLift);
        button->setX(nextX);
        nextX += button->getW() + buttonGap;
    }
}

void GraphicMessageBox::setX(int value) {
    x = value;
    arrangeButtons();
}

void GraphicMessageBox::setY(int value) {
    y = value;
    arrangeButtons();
}

bool GraphicMessageBox::mouseMove(int px, int py) {
    if (!visible) return false;
    for (const auto &button : buttons) {
        if (button->mouseMove(px, py)) return true;
    }
    return false;
}

bool GraphicMessageBox::mouseClick(int px, int py) {
    int ignored = 0;
    return mouseClick(px, py, ignored);
}

bool GraphicMessageBox::mouseClick(int px, int py, int &clickedButtonIndex) {
    if (!visible) return false;
    for (int index = 0; index < getButtonCount(); ++index) {
        if (buttons[index]->mouseClick(px, py)) {
            clickedButtonIndex = index;
            return true;
        }
    }
    return false;
}

const std::string &GraphicMessageBox::getWrappedText(const Shared::Graphics::FontMetrics &metrics, int maxWidth) const {
    const std::string &current = getText();
    if (wrappedMetrics != &metrics || wrappedWidth != maxWidth || wrappedFrom != current) {
        wrappedText = metrics.wordWrapText(current, maxWidth);
        wrappedFrom = current;
        wrappedWidth = maxWidth;
        wrappedMetrics = &metrics;
    }
    return wrappedText;
}

GraphicButton *GraphicMessageBox::getButton(int index) const {
    return index >= 0 && index < getButtonCount() ? buttons[index].get() : nullptr;
}

}}  // namespace Zorvan::Game

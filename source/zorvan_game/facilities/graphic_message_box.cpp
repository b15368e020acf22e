/*
 * Lays out a modal box in a fixed virtual screen whose y grows upward, so y is the box's bottom
 * edge. The init calls centre the box, drop the old buttons and add new ones; each change of place
 * or of the row leads to arrangeButtons, which derives button positions from the box. fitText
 * wraps the text, grows the box where needed and remembers what it measured from, while the
 * setters and centre reset that memory.
 */
#include "facilities/graphic_message_box.h"

#include "global/core_data.h"
#include "facilities/text_fit.h"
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
// Above the text the header's strip; below it the button row.
constexpr int textTop = 50;
// 25 + 22 + 10 = 57, so the strips above and below the text take 107 of the height.
constexpr int textBottom = buttonRowLift + buttonHeight + 10;
constexpr int screenMargin = 10;
const char *const cutMark = "\xe2\x80\xa6";

// The line with "…" after it, characters taken off its end until it fits.
std::string cutLine(const Shared::Graphics::FontMetrics &metrics, std::string line, int maxWidth) {
    // The mark is measured together with the line, so the result fits with it. When no character
    // fits, the mark alone is returned.
    while (!line.empty() && metrics.getTextWidth(line + cutMark) > static_cast<float>(maxWidth)) {
        // UTF-8 continuation bytes have the form 10xxxxxx; stepping back over them finds the
        // character's first byte, so no partial character is left.
        size_t last = line.size() - 1;
        while (last > 0 && (static_cast<unsigned char>(line[last]) & 0xC0) == 0x80) --last;
        line.erase(last);
    }
    return line + cutMark;
}
}  // namespace

GraphicMessageBox::GraphicMessageBox(const std::string &containerName, const std::string &instanceName)
    : GraphicComponent(containerName, instanceName) {}

GraphicMessageBox::~GraphicMessageBox() { removeButtons(); }

void GraphicMessageBox::removeButtons() {
    while (!buttons.empty()) buttons.pop_back();
}

void GraphicMessageBox::centre(int width, int height) {
    // The growth is dropped without restoring ownH and ownY, because h and y are set afresh below.
    // A fittedWidth of -1 makes the next fitText measure again even for an unchanged text.
    grown = false;
    fittedWidth = -1;
    CoreData &coreData = CoreData::getInstance();
    setFont(coreData.getMenuFontNormal());
    setFont3D(coreData.getMenuFontNormal3D());
    h = height < 0 ? defaultBoxHeight : height;
    w = width < 0 ? defaultBoxWidth : width;
    // The default 350 x 280 box lands at x 325, y 235.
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
    // One gap fewer than there are buttons. In the default box two 90 wide buttons give 500 - (180
    // + 10 - 5) / 2 = 408 for the first and 503 for the second.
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
    // A box placed anew is fitted to its text again from its own size.
    if (grown) {
        grown = false;
        // Only the height is given back; the own y is replaced by the new value.
        h = ownH;
    }
    fittedWidth = -1;
    y = value;
    arrangeButtons();
}

// Only the buttons count: a point on the box's face beside them gives false, unlike covers.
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

// The returned reference is to a member that the next refit overwrites. Metrics are compared by
// address, the text by content.
const std::string &GraphicMessageBox::fitText(const Shared::Graphics::FontMetrics &metrics, float lineHeight) {
    const std::string &current = getText();
    if (fittedMetrics == &metrics && fittedLineHeight == lineHeight && fittedFrom == current &&
        fittedWidth == getTextWidth()) {
        return fittedText;
    }
    // Must come before the measuring below, or needed would be compared with the height grown for
    // the previous text.
    if (grown) {
        grown = false;
        h = ownH;
        y = ownY;
    }
    // A step of at least 1 keeps the division by it below from dividing by zero.
    const float step = lineHeight > 1.0f ? lineHeight : 1.0f;
    std::vector<std::string> lines = wrappedLines(metrics, current, getTextWidth());
    const int needed = textTop + textBottom + static_cast<int>(step * static_cast<float>(lines.size()) + 0.5f);
    if (needed > h) {
        grown = true;
        ownH = h;
        ownY = y;
        const int tallest = virtualScreenH - 2 * screenMargin;
        const int centreY = y + h / 2;
        h = needed < tallest ? needed : tallest;
        y = centreY - h / 2;
        if (y < screenMargin) y = screenMargin;
        if (y + h > virtualScreenH - screenMargin) y = virtualScreenH - screenMargin - h;
    }
    const size_t room = static_cast<size_t>(static_cast<float>(h - textTop - textBottom) / step);
    if (lines.size() > room && room > 0) {
        lines.resize(room);
        lines.back() = cutLine(metrics, lines.back(), getTextWidth());
    }
    fittedText.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) fittedText += '\n';
        fittedText += lines[i];
    }
    // The buttons hang on y, which growing or shrinking may have moved.
    arrangeButtons();
    fittedFrom = current;
    fittedMetrics = &metrics;
    fittedLineHeight = lineHeight;
    fittedWidth = getTextWidth();
    return fittedText;
}

// The box keeps ownership; the pointer dies when init or init2 replaces the buttons.
GraphicButton *GraphicMessageBox::getButton(int index) const {
    return index >= 0 && index < getButtonCount() ? buttons[index].get() : nullptr;
}

}}  // namespace Zorvan::Game

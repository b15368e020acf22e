/*
 * Maps a window of visibleSize out of elementCount elements onto the bar's length. A click
 * activates the bar and jumps to that point, and drags then move the window until mouseUp. Clicks,
 * drags, wheel steps and changed counts all go through setVisibleStart, which clamps the start and
 * recomputes both ends of the visible part.
 */
#include "facilities/graphic_scroll_bar.h"

#include <algorithm>

namespace Zorvan { namespace Game {

void GraphicScrollBar::init(int newX, int newY, bool newHorizontal, int length, int thickness) {
    x = newX;
    y = newY;
    horizontal = newHorizontal;
    w = horizontal ? length : thickness;
    h = horizontal ? thickness : length;
    reloadFonts();
    visibleCompPosEnd = length;
    visibleCompPosStart = 0;
    activated = false;
    lighted = false;
    enabled = true;
    elementCount = 1;
    visibleSize = 1;
    visibleStart = 0;
}

bool GraphicScrollBar::mouseMove(int px, int py) {
    const bool over = GraphicComponent::mouseMove(px, py);
    // An activated bar stays lit when a drag leaves it.
    lighted = activated || over;
    return over;
}

bool GraphicScrollBar::mouseClick(int px, int py) {
    const bool clicked = GraphicComponent::mouseClick(px, py);
    if (clicked) {
        activated = true;
        lighted = true;
        // Needs activated set first, since mouseDrag refuses an inactive bar.
        mouseDrag(px, py);
    }
    return clicked;
}

bool GraphicScrollBar::mouseDrag(int px, int py) {
    if (!visible || !enabled || !editable || !activated || elementCount <= 0 || visibleSize >= elementCount) {
        return false;
    }
    // Distance from the left end or, as y grows upward, from the top.
    const int position = horizontal ? px - x : h + y - py;
    const float size = elementSize();
    // Centres the window on the mouse: 100 elements on a length of 200 with 10 visible give a size
    // of 2, so position 100 starts at (100 - 10) / 2 = 45.
    setVisibleStart(static_cast<int>((position - visibleSize * size * 0.5f) / size));
    return true;
}

bool GraphicScrollBar::mouseWheel(int px, int py, int zDelta) { return mouseWheel(px, py, zDelta, false); }

bool GraphicScrollBar::mouseWheel(int px, int py, int zDelta, bool ignoreHover) {
    if (!ignoreHover && !mouseMove(px, py)) return false;
    // A zDelta of 240 moves the start back by two; one below 120 in size moves nothing.
    setVisibleStart(std::max(0, visibleStart - zDelta / 120));
    return true;
}

void GraphicScrollBar::mouseUp(int, int) {
    activated = false;
    lighted = false;
}

void GraphicScrollBar::setElementCount(int count) {
    elementCount = count;
    // Clamps again, as a shorter list may end before the old start.
    setVisibleStart(visibleStart);
}

void GraphicScrollBar::setVisibleSize(int size) {
    visibleSize = size;
    setVisibleStart(visibleStart);
}

float GraphicScrollBar::elementSize() const {
    return elementCount > 0 ? static_cast<float>(getLength()) / elementCount : 0.0f;
}

void GraphicScrollBar::setVisibleStart(int start) {
    visibleStart = start;
    if (visibleStart > elementCount - visibleSize) visibleStart = elementCount - visibleSize;
    // Must follow the upper bound, which is negative when all fits: 3 elements with 5 visible give
    // -2, then 0.
    if (visibleStart < 0) visibleStart = 0;
    const float size = elementSize();
    const int length = getLength();
    visibleCompPosStart = static_cast<int>(visibleStart * size);
    visibleCompPosEnd = std::min(length, static_cast<int>(visibleStart * size + visibleSize * size));
    if (!horizontal) {
        // Vertical ends are measured from the bottom, so the start becomes the larger: 90 and 110
        // of 200 become 110 and 90.
        visibleCompPosStart = length - visibleCompPosStart;
        visibleCompPosEnd = length - visibleCompPosEnd;
    }
}

int GraphicScrollBar::getVisibleEnd() const { return std::min(elementCount, visibleStart + visibleSize); }

void GraphicScrollBar::setLength(int length) {
    if (horizontal) {
        w = length;
    } else {
        h = length;
    }
}

void GraphicScrollBar::arrangeComponents(const std::vector<GraphicComponent *> &components) const {
    if (elementCount == 0) return;
    // The list may hold fewer components than elementCount says.
    const int end = std::min(getVisibleEnd(), static_cast<int>(components.size()));
    for (int i = visibleStart; i < end; ++i) {
        GraphicComponent *component = components[i];
        const int step = i - visibleStart;
        if (horizontal) {
            component->setX(x + w - step * component->getW() - component->getW());
        } else {
            // The first visible component sits at the top: with y 100, h 200 and components 20
            // high, they go to 280, 260 and so on.
            component->setY(y + h - step * component->getH() - component->getH());
        }
    }
}

}}  // namespace Zorvan::Game

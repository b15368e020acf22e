/*
 * Flips the value on clicks the base class accepts, so a hidden, disabled or non-editable box
 * keeps its value; hover light follows the base hit test.
 */
#include "facilities/graphic_check_box.h"

namespace Zorvan { namespace Game {

void GraphicCheckBox::init(int newX, int newY, int newW, int newH) {
    GraphicComponent::init(newX, newY, newW, newH);
    value = true;
    lighted = false;
}

bool GraphicCheckBox::mouseMove(int px, int py) {
    lighted = GraphicComponent::mouseMove(px, py);
    return lighted;
}

bool GraphicCheckBox::mouseClick(int px, int py) {
    const bool clicked = GraphicComponent::mouseClick(px, py);
    if (clicked) value = !value;
    return clicked;
}

}}  // namespace Zorvan::Game

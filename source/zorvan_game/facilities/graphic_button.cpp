/*
 * Resets the hover light whenever the button is placed, then keeps it equal to the latest hit
 * test.
 */
#include "facilities/graphic_button.h"

namespace Zorvan { namespace Game {

void GraphicButton::init(int newX, int newY, int newW, int newH) {
    GraphicComponent::init(newX, newY, newW, newH);
    lighted = false;
}

bool GraphicButton::mouseMove(int px, int py) {
    lighted = GraphicComponent::mouseMove(px, py);
    return lighted;
}

}}  // namespace Zorvan::Game

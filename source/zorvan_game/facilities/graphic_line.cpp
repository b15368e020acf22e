/*
 * Places the line through the base init and makes it horizontal again.
 */
#include "facilities/graphic_line.h"

namespace Zorvan { namespace Game {

void GraphicLine::init(int newX, int newY, int newW, int newH) {
    GraphicComponent::init(newX, newY, newW, newH);
    horizontal = true;
}

}}  // namespace Zorvan::Game

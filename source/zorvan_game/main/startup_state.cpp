/*
 * Draws one start-up frame: frame cap check first, then the count, then the drawing.
 */
#include "main/startup_state.h"

#include "main/frame_drawing.h"

namespace Zorvan { namespace Game {

void StartupState::render() {
    checkFrameCap(true);
    countFrame();
    drawBaseFrame(program, *this, clearRed, clearGreen, clearBlue, true);
}

}}  // namespace Zorvan::Game

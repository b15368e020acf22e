#pragma once

namespace Zorvan { namespace Game {

class GraphicMessageBox;
class Program;
class ProgramState;

// The frame of a screen with nothing of its own: cleared to the colour, then
// in the 2D set-up the frame rate (with withFps, while the debug overlay is
// on), the program's message box and the state's pointer, then shown.
// Nothing is drawn headless or before the renderer is set up.
void drawBaseFrame(Program *program, const ProgramState &state, unsigned char red, unsigned char green,
                   unsigned char blue, bool withFps = false);

// The program's box, drawn by the widget drawing while it is shown.
void drawProgramMessageBox(GraphicMessageBox &box);

}}  // namespace Zorvan::Game

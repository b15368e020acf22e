#pragma once

namespace Zorvan { namespace Game {

class Program;
class ProgramState;

// The one place the program states draw through until the game renderer
// takes over: clears the frame to the colour, draws the program's message box
// and the state's pointer, and shows the frame. Nothing is drawn headless.
void drawBaseFrame(Program *program, const ProgramState &state, unsigned char red, unsigned char green,
                   unsigned char blue);

}}  // namespace Zorvan::Game

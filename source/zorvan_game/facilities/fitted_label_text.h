#pragma once

#include <string>

namespace Zorvan { namespace Game {

class GraphicLabel;

// Shows a label's text cut to the room its column leaves (ending in "…")
// while its text, the whole name the rest of the screen reads and sends,
// stays as it is. Measured only when the text or the room changed, never
// per frame; a label being typed into shows its whole text.
class FittedLabelText {
public:
    void apply(GraphicLabel &label, int maxWidth, bool editing);
    // The next apply measures again (after a change of font or language).
    void forget() { measured = false; }

private:
    bool measured = false;
    std::string measuredText;
    int measuredWidth = 0;
};

}}  // namespace Zorvan::Game

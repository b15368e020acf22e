#pragma once

namespace Zorvan { namespace Game {

// The in-game input as the selection reaches it: the owner of the selection,
// told of each change so that it can rebuild its panel. The input handling
// itself (clicks, keys, the panel) comes with the in-game interface.
class Gui {
public:
    Gui() = default;
    virtual ~Gui() = default;
    Gui(const Gui &) = delete;
    Gui &operator=(const Gui &) = delete;

    virtual void onSelectionChanged() { ++selectionChangeCount; }
    int getSelectionChangeCount() const { return selectionChangeCount; }

private:
    int selectionChangeCount = 0;
};

}}  // namespace Zorvan::Game

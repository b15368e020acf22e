#pragma once

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class Game;
class World;

// The in-game input as the selection and the match reach it: the owner of
// the selection, told of each change so that it can rebuild its panel. The
// input handling itself (clicks, keys, the panel) comes with the in-game
// interface; the match's calls below do nothing until then.
class Gui {
public:
    Gui() = default;
    virtual ~Gui() = default;
    Gui(const Gui &) = delete;
    Gui &operator=(const Gui &) = delete;

    virtual void onSelectionChanged() { ++selectionChangeCount; }
    int getSelectionChangeCount() const { return selectionChangeCount; }

    // The match starts and ends (the selection is let go before any unit).
    virtual void init(Game *game) { (void)game; }
    virtual void end() {}
    // Once per world step.
    virtual void update() {}
    // Once a second: the panel is rebuilt.
    virtual void onSelectionStateChanged() {}
    // The interface's part of a saved game.
    virtual void loadGame(const Shared::Xml::XmlNode *rootNode, World *world) {
        (void)rootNode;
        (void)world;
    }

private:
    int selectionChangeCount = 0;
};

}}  // namespace Zorvan::Game

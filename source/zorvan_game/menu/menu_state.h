#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "game/console/console.h"
#include "graphics/camera.h"
#include "platform/sdl/window.h"

namespace Zorvan { namespace Game {

class GraphicLabel;
class GraphicMessageBox;
class MainMenu;
class Program;

// The base of every menu screen. MainMenu owns the current screen and hands
// it the input, the update tick and the frame. The base reads the screen's
// backdrop camera from the menu description file under its screen name,
// keeps a console for message lines and the container under which the
// screen's widgets are registered, and turns any label into a one-line text
// field: the active field's text ends with the cursor mark "_", and each
// screen keeps one pointer to its active field, whose address it passes to
// the text-entry operations.
class MenuState {
public:
    static const char cursorMark = '_';

    // Raises talvor_runtime_error when the description file, its camera
    // entries for screenName or the "SoundVolumeMusic" setting is missing.
    MenuState(Program *program, MainMenu *mainMenu, const std::string &screenName);
    virtual ~MenuState();
    MenuState(const MenuState &) = delete;
    MenuState &operator=(const MenuState &) = delete;

    virtual void mouseClick(int x, int y, Shared::Platform::MouseButton button) = 0;
    virtual void mouseDoubleClick(int x, int y, Shared::Platform::MouseButton button) = 0;
    virtual void mouseUp(int, int, Shared::Platform::MouseButton) {}
    virtual void mouseMove(int x, int y, const void *mouseState) = 0;
    virtual void eventMouseWheel(int, int, int) {}
    virtual void render() = 0;
    virtual void update() {}
    // True when the text was used.
    virtual bool textInput(const std::string &) { return false; }
    virtual void keyDown(SDL_KeyboardEvent) {}
    virtual void keyPress(SDL_KeyboardEvent) {}
    virtual void keyUp(SDL_KeyboardEvent) {}
    // True makes MainMenu draw nothing at all.
    virtual bool isHeadlessServerMode() const { return false; }
    // True while the screen wants every key (a field or chat line open), so
    // that the window applies no global hot key.
    virtual bool isCapturingKeys() { return false; }
    virtual void consoleAddLine(const std::string &line);
    virtual void reloadUI() {}
    virtual bool isPreviewVideoPlaying() { return false; }

    // ---- Text entry ----
    // Makes newLabel (or none) the active field: the new one gets the mark
    // and edit mode, the old one loses both. Re-activating the active label
    // changes nothing.
    static void switchActiveInputLabel(GraphicLabel *newLabel, GraphicLabel **activeInputLabel);
    // Typed text into the active field, before the mark; false (dropped)
    // when there is no field or it is full.
    static bool editLabelTextInput(const std::string &text, GraphicLabel **activeInputLabel);
    // Backspace (with any modifier) removes the last typed entry whole.
    static bool editLabelKeyDown(SDL_KeyboardEvent key, GraphicLabel **activeInputLabel);
    // Escape or Return without a modifier ends the edit.
    static bool editLabelKeyPress(SDL_KeyboardEvent key, GraphicLabel **activeInputLabel);
    // One entry per character of text, its byte count.
    static std::vector<int> extractTextCharLengths(const std::string &text);

    const Shared::Graphics::Camera *getCamera() const { return &camera; }
    const char *getContainerName() const { return containerName; }
    const Console &getConsole() const { return console; }

protected:
    // Whether the key is the one the key bindings give the action ("ExitKey",
    // "SaveGUILayout"), modifiers allowed.
    static bool isBoundKey(const char *action, SDL_KeyboardEvent key);
    // The layout-save key: stores the layout of the screen's widgets.
    bool handleLayoutSaveKey(SDL_KeyboardEvent key) const;
    // The language text of a key.
    static std::string text(const std::string &key);
    // Shows the box with the text and header; with toggle a box already
    // shown is closed instead.
    static void showMessageBox(GraphicMessageBox &box, const std::string &message, const std::string &header,
                               bool toggle);
    // A console line broken into lines of at most width units in the
    // console's font (at a blank where there is one); the sound with the
    // first.
    void addWrappedConsoleLine(const std::string &line, bool playSound, int width);
    // Keeps the console's lines under a prompt drawn at promptY (the chat
    // line's, whose letters reach a little below it) and, with a right edge
    // above 0, left of it: the screen's widgets there are never drawn over.
    void keepConsoleUnder(int promptY, int rightEdge = 0);
    // The console line that names the key silencing the menu music.
    static std::string musicHintLine();
    // Silences the menu music, or plays it at the configured volume again
    // (not the one it had before it was off); the console line saying
    // which, empty without music.
    static std::string toggleMenuMusic();

    Program *program;
    MainMenu *mainMenu;
    Shared::Graphics::Camera camera;
    const char *containerName;
    Console console;
};

}}  // namespace Zorvan::Game

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "facilities/graphic_button.h"
#include "facilities/graphic_component.h"

namespace Shared { namespace Graphics {
class FontMetrics;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// The modal box of the menus, the lobbies, the scenario messages and the
// match: a header, a text and a row of buttons centred 25 above its bottom
// edge, 5 apart. The box and each button sit in the widget registry, a button
// under the box's instance name + "_Button_" + its text. The box owns its
// buttons; replacing them (init, init2) also takes their registry entries.
class GraphicMessageBox : public GraphicComponent {
public:
    explicit GraphicMessageBox(const std::string &containerName = "", const std::string &instanceName = "");
    GraphicMessageBox(const GraphicMessageBox &) = delete;
    GraphicMessageBox &operator=(const GraphicMessageBox &) = delete;
    ~GraphicMessageBox() override;

    // Centres a box of the size (350 x 280 for -1) with the buttons named.
    void init(const std::string &button1Text, int width = -1, int height = -1);
    void init2(const std::string &button1Text, const std::string &button2Text, int width = -1, int height = -1);
    // A 90 x 22 button unless a size is given; the row is centred again.
    void addButton(const std::string &buttonText, int width = -1, int height = -1);
    void arrangeButtons();

    void setX(int value) override;
    void setY(int value) override;
    // Answered by the first button that answers.
    bool mouseMove(int px, int py) override;
    bool mouseClick(int px, int py) override;
    // Also tells which button took the click; left alone on a miss.
    bool mouseClick(int px, int py, int &clickedButtonIndex);
    // Whether a click there lands on the box (its face, its header or a
    // button): whoever shows the box passes no such click on behind it.
    bool covers(int px, int py) const { return visible && isInside(px, py, w, h); }

    const std::string &getHeader() const { return header; }
    void setHeader(const std::string &value) { header = value; }
    bool getAutoWordWrap() const { return autoWordWrap; }
    // The text wrapped to maxWidth in the metrics' font. Kept until the text,
    // the width or the metrics change: the box is drawn every frame, and
    // wrapping measures every word.
    const std::string &getWrappedText(const Shared::Graphics::FontMetrics &metrics, int maxWidth) const;
    void setAutoWordWrap(bool on) { autoWordWrap = on; }
    int getButtonCount() const { return static_cast<int>(buttons.size()); }
    // Null for an index outside the row.
    GraphicButton *getButton(int index) const;

private:
    void centre(int width, int height);
    void removeButtons();

    std::vector<std::unique_ptr<GraphicButton>> buttons;
    std::string header;
    bool autoWordWrap = true;
    mutable std::string wrappedText;
    mutable std::string wrappedFrom;
    mutable int wrappedWidth = -1;
    mutable const Shared::Graphics::FontMetrics *wrappedMetrics = nullptr;
};

}}  // namespace Zorvan::Game

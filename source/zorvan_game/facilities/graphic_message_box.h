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
    // Whether a click there lands on the box (its frame, its face, its
    // header or a button): whoever shows the box passes no such click on
    // behind it.
    bool covers(int px, int py) const { return visible && isOnOrInside(px, py); }

    const std::string &getHeader() const { return header; }
    void setHeader(const std::string &value) { header = value; }
    bool getAutoWordWrap() const { return autoWordWrap; }
    void setAutoWordWrap(bool on) { autoWordWrap = on; }
    // The text as the box shows it: wrapped to the box's text width (a word
    // too long for a line is broken), the box grown about its centre to hold
    // it and its buttons, up to the virtual screen less a margin; what still
    // does not fit ends with "…". Lines are lineHeight apart. Kept until the
    // text, the width or the metrics change: the box is drawn every frame, and
    // wrapping measures every word. A new text gives the box back its own size
    // first.
    const std::string &fitText(const Shared::Graphics::FontMetrics &metrics, float lineHeight);
    // The width the text is wrapped to.
    int getTextWidth() const { return static_cast<int>(w * 0.9f); }
    int getButtonCount() const { return static_cast<int>(buttons.size()); }
    // Null for an index outside the row.
    GraphicButton *getButton(int index) const;

private:
    void centre(int width, int height);
    void removeButtons();

    std::vector<std::unique_ptr<GraphicButton>> buttons;
    std::string header;
    bool autoWordWrap = true;
    std::string fittedText;
    std::string fittedFrom;
    const Shared::Graphics::FontMetrics *fittedMetrics = nullptr;
    float fittedLineHeight = 0.0f;
    int fittedWidth = -1;
    // The box's own place and height while it is grown for a long text.
    bool grown = false;
    int ownY = 0;
    int ownH = 0;
};

}}  // namespace Zorvan::Game

#pragma once

#include <string>

namespace Zorvan { namespace Game {

// A modal box with a header, a text and one button, as the scenario scripts'
// messages use it. This form keeps what the box shows and draws nothing; the
// in-game interface's issue replaces it with the drawn widget.
class GraphicMessageBox {
public:
    GraphicMessageBox(const std::string &containerName = "", const std::string &objName = "")
        : containerName(containerName), instanceName(objName) {}

    // One button with that label; a size of -1 takes the default.
    void init(const std::string &button, int width = -1, int height = -1);

    bool getEnabled() const { return enabled; }
    void setEnabled(bool value) { enabled = value; }
    const std::string &getText() const { return text; }
    void setText(const std::string &value) { text = value; }
    const std::string &getHeader() const { return header; }
    void setHeader(const std::string &value) { header = value; }
    const std::string &getButtonText() const { return buttonText; }

    // Whether a click at (x, y) hit a button, and which; nothing is drawn yet,
    // so nothing is hit.
    bool mouseClick(int x, int y, int &clickedButton) const;

private:
    std::string containerName;
    std::string instanceName;
    std::string text;
    std::string header;
    std::string buttonText;
    int width = -1;
    int height = -1;
    bool enabled = true;
};

}}  // namespace Zorvan::Game

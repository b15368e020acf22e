#pragma once

#include <string>

namespace Zorvan { namespace Game {

// A button of the loading screen, in virtual screen units. The loading screen
// is drawn while no menu exists, so it places and hit-tests its two buttons
// itself. A point on the edge is outside.
class LoadingScreenButton {
public:
    void place(int newX, int newY, int newW, int newH) {
        x = newX;
        y = newY;
        w = newW;
        h = newH;
    }
    bool contains(int pointX, int pointY) const {
        return pointX > x && pointX < x + w && pointY > y && pointY < y + h;
    }
    // Whether an enabled button takes the click.
    bool mouseClick(int pointX, int pointY) const { return enabled && contains(pointX, pointY); }

    int getX() const { return x; }
    int getY() const { return y; }
    int getW() const { return w; }
    int getH() const { return h; }
    const std::string &getText() const { return text; }
    void setText(const std::string &newText) { text = newText; }
    bool getEnabled() const { return enabled; }
    void setEnabled(bool value) { enabled = value; }

private:
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::string text;
    bool enabled = false;
};

}}  // namespace Zorvan::Game

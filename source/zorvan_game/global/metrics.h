#pragma once

namespace Zorvan { namespace Game {

// The virtual screen in which menus and the in-game interface are laid out:
// 1000 x 750 units whatever the window size, with the fixed rectangles of the
// minimap and the display panel. Built and rebuilt on the main thread.
class Metrics {
public:
    // Built on first use from the settings "ScreenWidth" and "ScreenHeight".
    static Metrics &getInstance();

    // Rebuilds the object; a size of 0 or less is taken from the settings
    // (required keys).
    void reload(int screenWidth, int screenHeight);

    int getVirtualW() const { return virtualWidth; }
    int getVirtualH() const { return virtualHeight; }
    int getScreenW() const { return screenW; }
    int getScreenH() const { return screenH; }
    int getMinimapX() const { return minimapLeft; }
    int getMinimapY() const { return minimapTop; }
    int getMinimapW() const { return minimapWidth; }
    int getMinimapH() const { return minimapHeight; }
    int getDisplayX() const { return panelLeft; }
    int getDisplayY() const { return panelTop; }
    int getDisplayH() const { return panelHeight; }
    int getDisplayW() const { return panelWidth; }

    // screenW / screenH; raises talvor_runtime_error when screenH is 0.
    float getAspectRatio() const;

    // Pixel position to virtual units, truncating; raise talvor_runtime_error
    // when the screen size they divide by is 0.
    int toVirtualX(int x) const;
    int toVirtualY(int y) const;

    // The virtual point under the centre of a pointer's pixel: x counted
    // from the window's left, rowFromBottom from its bottom. Everything the
    // menus fill is drawn on the pixels whose centre lies on it, so a pixel
    // that shows a widget gives a point of that widget at any window size
    // (truncating the pixel's corner gives the unit left of a widget's left
    // edge whenever a virtual unit is narrower than a pixel). Raise
    // talvor_runtime_error when the screen size they divide by is 0.
    int pointerToVirtualX(int x) const;
    int pointerToVirtualY(int rowFromBottom) const;

    // Strictly inside the display panel / the minimap, in virtual units.
    bool isInDisplay(int x, int y) const;
    bool isInMinimap(int x, int y) const;

private:
    Metrics();
    Metrics(const Metrics &) = delete;
    Metrics &operator=(const Metrics &) = delete;

    int virtualWidth = 1000;
    int virtualHeight = 750;
    int screenW = 0;
    int screenH = 0;
    int minimapLeft = 10;
    int minimapTop = 608;
    int minimapWidth = 128;
    int minimapHeight = 128;
    int panelLeft = 800;
    int panelTop = 250;
    int panelHeight = 480;
    int panelWidth = 128;
};

}}  // namespace Zorvan::Game

/*
 * Holds the fixed 1000 x 750 layout and converts window pixels into its units. The conversions
 * divide by the screen size that reload() last stored, so it has to be called again when the
 * window changes.
 */
#include "global/metrics.h"

#include <cstdint>

#include "global/config.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

// Never deleted, so the reference stays valid while other static objects are destroyed. The first
// call reads the settings.
Metrics &Metrics::getInstance() {
    static Metrics *const metrics = new Metrics();
    return *metrics;
}

Metrics::Metrics() { reload(-1, -1); }

void Metrics::reload(int screenWidth, int screenHeight) {
    virtualWidth = 1000;
    virtualHeight = 750;
    minimapLeft = 10;
    minimapTop = 608;
    minimapWidth = 128;
    minimapHeight = 128;
    panelLeft = 800;
    panelTop = 250;
    panelHeight = 480;
    panelWidth = 128;
    const Config &config = Config::getInstance();
    // Each side is decided on its own, so a given width can be combined with the height from the
    // settings.
    screenW = screenWidth > 0 ? screenWidth : config.getInt("ScreenWidth");
    screenH = screenHeight > 0 ? screenHeight : config.getInt("ScreenHeight");
}

float Metrics::getAspectRatio() const {
    if (screenH == 0) {
        throw talvor_runtime_error("div by 0 screenH == 0");
    }
    return static_cast<float>(screenW) / static_cast<float>(screenH);
}

// At a screen width of 1920, pixel 960 gives 960 * 1000 / 1920 = 500.
int Metrics::toVirtualX(int x) const {
    if (screenW == 0) {
        throw talvor_runtime_error("div by 0 screenW == 0");
    }
    // Wide product: a wild pixel value must not overflow the multiplication.
    return static_cast<int>(static_cast<int64_t>(x) * virtualWidth / screenW);
}

int Metrics::toVirtualY(int y) const {
    if (screenH == 0) {
        throw talvor_runtime_error("div by 0 screenH == 0");
    }
    return static_cast<int>(static_cast<int64_t>(y) * virtualHeight / screenH);
}

namespace {

// floor((2 * pixel + 1) * units / (2 * pixels)): the unit under the pixel's
// centre, pointers left of or below the window included.
int unitUnderPixelCentre(int pixel, int units, int pixels) {
    // Doubling both sides keeps the half pixel in whole numbers: on a 500 pixel wide window, pixel
    // 0 gives 1000 / 1000 = unit 1, where its corner would give 0.
    const int64_t numerator = (2 * static_cast<int64_t>(pixel) + 1) * units;
    const int64_t denominator = 2 * static_cast<int64_t>(pixels);
    const int64_t quotient = numerator / denominator;
    // Integer division rounds towards zero, so a negative remainder needs one step down: pixel -1
    // of 2000 gives -1000 / 4000 = 0, corrected to -1.
    return static_cast<int>(numerator % denominator < 0 ? quotient - 1 : quotient);
}

}  // namespace

int Metrics::pointerToVirtualX(int x) const {
    if (screenW == 0) {
        throw talvor_runtime_error("div by 0 screenW == 0");
    }
    return unitUnderPixelCentre(x, virtualWidth, screenW);
}

int Metrics::pointerToVirtualY(int rowFromBottom) const {
    if (screenH == 0) {
        throw talvor_runtime_error("div by 0 screenH == 0");
    }
    return unitUnderPixelCentre(rowFromBottom, virtualHeight, screenH);
}

// The edges are outside: x runs from 801 to 927 and y from 251 to 729.
bool Metrics::isInDisplay(int x, int y) const {
    return x > panelLeft && x < panelLeft + panelWidth && y > panelTop && y < panelTop + panelHeight;
}

// Here x runs from 11 to 137 and y from 609 to 735.
bool Metrics::isInMinimap(int x, int y) const {
    return x > minimapLeft && x < minimapLeft + minimapWidth && y > minimapTop && y < minimapTop + minimapHeight;
}

}}  // namespace Zorvan::Game

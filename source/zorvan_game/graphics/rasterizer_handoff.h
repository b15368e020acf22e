#pragma once

namespace Zorvan { namespace Game {

// Hands the draws sent so far to the driver's rasterizer in the middle of a
// frame. A driver that fills pixels on the CPU (Mesa's llvmpipe) sorts a
// frame's triangles into screen tiles on the calling thread and lets its own
// threads fill the tiles only when the draws are flushed: with the one flush
// of the swap, its threads wait while the main thread sends the frame, and
// the main thread then waits while they fill it. Flushed after each pass of
// the 3D view, the terrain is filled while the units are sent, the units
// while the particles are. A GPU starts on its own, and a flush there costs a
// submission: it is left out.
class RasterizerHandoff {
public:
    // Whether a driver of this GL_RENDERER text fills pixels on the CPU
    // from tiles binned until a flush; false for no text.
    static bool isTiledSoftwareRasterizer(const char *rendererName);

    // Looks at the current context's driver.
    void detectDriver();
    bool isEnabled() const { return enabled; }
    void setEnabled(bool handOver) { enabled = handOver; }

    // Starts the rasterizer on what was sent, when that pays.
    void handOver() const;

private:
    bool enabled = false;
};

}}  // namespace Zorvan::Game

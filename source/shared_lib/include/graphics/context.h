#pragma once

namespace Shared { namespace Graphics {

// The back-end-neutral rendering context: the frame buffer the window asks for
// and the four operations the rest of the program needs. The setters only
// store; the values take effect at the next init.
class Context {
public:
    virtual ~Context() = default;

    virtual void init() = 0;
    virtual void end() = 0;
    virtual void reset() = 0;
    virtual void makeCurrent() = 0;
    virtual void swapBuffers() = 0;

    int getColorBits() const { return colorBits; }
    int getDepthBits() const { return depthBits; }
    int getStencilBits() const { return stencilBits; }
    bool getHardwareAcceleration() const { return hardwareAcceleration; }
    bool getFullscreenAntiAliasing() const { return fullscreenAntiAliasing; }
    float getGammaValue() const { return gammaValue; }

    void setColorBits(int value) { colorBits = value; }
    void setDepthBits(int value) { depthBits = value; }
    void setStencilBits(int value) { stencilBits = value; }
    void setHardwareAcceleration(bool value) { hardwareAcceleration = value; }
    void setFullscreenAntiAliasing(bool value) { fullscreenAntiAliasing = value; }
    void setGammaValue(float value) { gammaValue = value; }

protected:
    int colorBits = 32;
    int depthBits = 24;
    int stencilBits = 0;
    bool hardwareAcceleration = false;
    bool fullscreenAntiAliasing = false;
    float gammaValue = 0.0f;  // 0 leaves the display's gamma alone
};

}}  // namespace Shared::Graphics

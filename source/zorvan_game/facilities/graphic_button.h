/*
 * Adds hover and texture state to the basic widget. The light follows mouse moves through the base
 * hit test, while the other settings are stored for outside readers and change only through their
 * setters.
 */
#pragma once

#include <string>

#include "facilities/graphic_component.h"

namespace Shared { namespace Graphics {
class Texture;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// A push button; it lights while the mouse is over it.
class GraphicButton : public GraphicComponent {
public:
    explicit GraphicButton(const std::string &containerName = "", const std::string &instanceName = "",
                           bool registerControl = true)
        : GraphicComponent(containerName, instanceName, registerControl) {}

    void init(int x, int y, int w, int h) override;
    bool mouseMove(int px, int py) override;

    bool getLighted() const { return lighted; }
    void setLighted(bool value) { lighted = value; }
    bool getAlwaysLighted() const { return alwaysLighted; }
    void setAlwaysLighted(bool value) { alwaysLighted = value; }
    bool getUseCustomTexture() const { return useCustomTexture; }
    void setUseCustomTexture(bool value) { useCustomTexture = value; }
    Shared::Graphics::Texture *getCustomTexture() const { return customTexture; }
    void setCustomTexture(Shared::Graphics::Texture *value) { customTexture = value; }

private:
    bool lighted = false;
    // Kept apart from lighted, so init and mouse moves leave it as set.
    bool alwaysLighted = false;
    bool useCustomTexture = false;
    // Not owned: nothing here deletes it, so the texture must outlive its use through this
    // pointer.
    Shared::Graphics::Texture *customTexture = nullptr;
};

}}  // namespace Zorvan::Game

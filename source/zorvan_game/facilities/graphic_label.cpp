/*
 * Places a text label and answers whether the mouse is over it, using the measured text rather
 * than the box.
 */
#include "facilities/graphic_label.h"

#include <algorithm>

#include "graphics/font.h"
#include "graphics/font_text.h"

namespace Zorvan { namespace Game {

GraphicLabel::GraphicLabel(const std::string &containerName, const std::string &instanceName,
                           bool registerControl)
    : GraphicComponent(containerName, instanceName, registerControl) {
    editable = false;
}

void GraphicLabel::init(int newX, int newY, int newW, int newH, bool newCentered,
                        const Shared::Graphics::Vec3f &newTextColor, bool newWordWrap) {
    GraphicComponent::init(newX, newY, newW, newH);
    centered = newCentered;
    textColor = newTextColor;
    wordWrap = newWordWrap;
}

// The text's scaled advance replaces w, so the hot area can be narrower or wider than the box.
// With no text, or no 3D font that can measure it, w stands. An editable field stays hot over at
// least maxEditRenderWidth, so an empty one can still be hit.
int GraphicLabel::hitWidth() const {
    int width = w;
    if (!text.empty() && font3D != nullptr && font3D->getTextHandler() != nullptr) {
        width = static_cast<int>(font3D->getTextHandler()->Advance(text.c_str()) *
                                 Shared::Graphics::Font::scaleFontValue);
    }
    if (editable) width = std::max(width, maxEditRenderWidth);
    return width;
}

bool GraphicLabel::mouseMove(int px, int py) { return visible && isInside(px, py, hitWidth(), h); }

}}  // namespace Zorvan::Game

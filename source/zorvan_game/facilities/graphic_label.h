#pragma once

#include <string>
#include <vector>

#include "facilities/graphic_component.h"
#include "graphics/vec.h"

namespace Shared { namespace Graphics {
class Texture2D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// A text, optionally a text-entry field (editable), with an optional
// background box and picture. Hot only over its text when a 3D font measures
// it, so a wide label with a short text does not take the mouse beside it.
class GraphicLabel : public GraphicComponent {
public:
    explicit GraphicLabel(const std::string &containerName = "", const std::string &instanceName = "",
                          bool registerControl = true);

    void init(int x, int y, int w = 70, int h = 20, bool centered = false,
              const Shared::Graphics::Vec3f &textColor = Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f),
              bool wordWrap = false);

    bool mouseMove(int px, int py) override;

    // Horizontal and vertical centring as the drawing applies them.
    bool isCenteredHorizontally() const { return centered || centeredW == 1; }
    bool isCenteredVertically() const { return centered || centeredH == 1; }

    bool getCentered() const { return centered; }
    void setCentered(bool value) { centered = value; }
    const Shared::Graphics::Vec3f &getTextColor() const { return textColor; }
    void setTextColor(const Shared::Graphics::Vec3f &value) { textColor = value; }
    bool getWordWrap() const { return wordWrap; }
    void setWordWrap(bool value) { wordWrap = value; }
    int getCenteredW() const { return centeredW; }
    void setCenteredW(int value) { centeredW = value; }
    int getCenteredH() const { return centeredH; }
    void setCenteredH(int value) { centeredH = value; }
    bool getEditModeEnabled() const { return editModeEnabled; }
    void setEditModeEnabled(bool value) { editModeEnabled = value; }
    int getMaxEditWidth() const { return maxEditWidth; }
    void setMaxEditWidth(int value) { maxEditWidth = value; }
    int getMaxEditBytes() const { return maxEditBytes; }
    void setMaxEditBytes(int value) { maxEditBytes = value; }
    int getMaxEditRenderWidth() const { return maxEditRenderWidth; }
    void setMaxEditRenderWidth(int value) { maxEditRenderWidth = value; }
    bool getRenderBackground() const { return renderBackground; }
    void setRenderBackground(bool value) { renderBackground = value; }
    const Shared::Graphics::Vec4f &getBackgroundColor() const { return backgroundColor; }
    void setBackgroundColor(const Shared::Graphics::Vec4f &value) { backgroundColor = value; }
    std::vector<int> &getTextCharLength() { return textCharLength; }
    const std::vector<int> &getTextCharLength() const { return textCharLength; }
    void setTextCharLength(const std::vector<int> &value) { textCharLength = value; }
    bool getIsPassword() const { return isPassword; }
    void setIsPassword(bool value) { isPassword = value; }
    Shared::Graphics::Texture2D *getTexture() const { return texture; }
    void setTexture(Shared::Graphics::Texture2D *value) { texture = value; }

private:
    int hitWidth() const;

    bool centered = false;
    Shared::Graphics::Vec3f textColor = Shared::Graphics::Vec3f(0.0f, 0.0f, 0.0f);
    bool wordWrap = false;
    int centeredW = -1;
    int centeredH = 1;
    bool editModeEnabled = false;
    // The most characters that may be typed into the field (-1 none); the
    // cursor mark of the field being edited is none of them.
    int maxEditWidth = -1;
    int maxEditRenderWidth = -1;
    // The field's room in bytes where a wire record bounds it (-1 none): a
    // character that would pass it is refused whole.
    int maxEditBytes = -1;
    bool renderBackground = false;
    Shared::Graphics::Vec4f backgroundColor = Shared::Graphics::Vec4f(0.2f, 0.2f, 0.2f, 0.6f);
    // Bytes of each character typed so far, so that a backspace takes a whole
    // UTF-8 character.
    std::vector<int> textCharLength;
    bool isPassword = false;
    Shared::Graphics::Texture2D *texture = nullptr;
};

}}  // namespace Zorvan::Game

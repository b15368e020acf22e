#pragma once

#include <vector>

namespace Shared { namespace Graphics {

class Font;
class Font2D;
class Font3D;

// Owns the fonts of one resource scope. Fonts are made through the current
// graphics factory with their back end already loaded from the default font;
// callers hold plain pointers that stay valid until the font is ended here.
// Not to be made in a headless server.
class FontManager {
public:
    FontManager();
    virtual ~FontManager();
    FontManager(const FontManager &) = delete;
    FontManager &operator=(const FontManager &) = delete;

    // A new font, not initialised; talvor_runtime_error when no graphics factory
    // is set. Null when the factory makes no fonts.
    Font2D *newFont2D();
    Font3D *newFont3D();
    // init of every font, in order (legacy fonts build their display lists).
    void init();
    // Ends and deletes every font.
    void end();
    // Ends and deletes a font of this manager. One it does not hold raises
    // std::runtime_error "found == false in endFont" when mustExistInList, and is
    // otherwise left alone: it stays the caller's. Null does nothing.
    void endFont(Font *font, bool mustExistInList = false);

    const std::vector<Font *> &getFonts() const { return fonts; }

private:
    std::vector<Font *> fonts;
};

}}  // namespace Shared::Graphics

/*
 * Cuts a text to a pixel width by a binary search over its character count, measuring each
 * candidate with the ellipsis already attached. The widget overload only picks the font and hands
 * over to the font overload. Counting goes by UTF-8 characters and is turned into bytes just
 * before a cut, so no character is split.
 */
#include "facilities/fitted_text.h"

#include <exception>

#include "facilities/graphic_component.h"
#include "graphics/font.h"
#include "graphics/scoped_resource_renderer.h"

namespace Zorvan { namespace Game {

namespace {

const char *const ellipsis = "\xe2\x80\xa6";

// In UTF-8 the second and later bytes of a character have the top bits 10.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The byte count of the first `characters` characters.
std::size_t bytesOfCharacters(const std::string &text, std::size_t characters) {
    // For "né", 2 characters give 3 bytes; asking for more than the text has gives its full size.
    std::size_t bytes = 0;
    for (std::size_t counted = 0; bytes < text.size() && counted < characters; ++counted) {
        ++bytes;
        while (bytes < text.size() && isContinuationByte(text[bytes])) ++bytes;
    }
    return bytes;
}

std::size_t characterCount(const std::string &text) {
    std::size_t count = 0;
    for (char c : text) {
        if (!isContinuationByte(c)) ++count;
    }
    return count;
}

}  // namespace

std::string fittedText(const GraphicComponent &widget, const std::string &text, int maxWidth) {
    return fittedText(font3DRenderingEnabled ? widget.getFont3D() : widget.getFont(), text, maxWidth);
}

std::string fittedText(const Shared::Graphics::Font *font, const std::string &text, int maxWidth) {
    if (font == nullptr || font->getMetrics() == nullptr || maxWidth <= 0) return text;
    const Shared::Graphics::FontMetrics &metrics = *font->getMetrics();
    try {
        if (metrics.getTextWidth(text) <= maxWidth) return text;
        // The longest start that fits with the ellipsis after it.
        std::size_t fits = 0;
        std::size_t tooLong = characterCount(text);
        // fits is a length taken as fitting, tooLong one known not to. With 10 characters of which
        // 6 fit, the middles are 5, 7 and 6, and the loop ends at 6 and 7. When not even one
        // character fits, the ellipsis alone is returned.
        while (tooLong - fits > 1) {
            const std::size_t middle = (fits + tooLong) / 2;
            if (metrics.getTextWidth(text.substr(0, bytesOfCharacters(text, middle)) + ellipsis) <= maxWidth) {
                fits = middle;
            } else {
                tooLong = middle;
            }
        }
        return text.substr(0, bytesOfCharacters(text, fits)) + ellipsis;
    } catch (const std::exception &) {
        // A font that cannot measure the text draws it as it is.
        return text;
    }
}

}}  // namespace Zorvan::Game

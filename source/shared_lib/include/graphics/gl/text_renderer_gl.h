#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "graphics/vec.h"

namespace Shared { namespace Graphics {
class Font;
}}  // namespace Shared::Graphics

namespace Shared { namespace Graphics { namespace Gl {

// What the 2D and the 3D OpenGL text renderers share: the colour of one text,
// the cutting of a text at line breaks and tabs, the tab stop, right-to-left
// reversal and the legacy display-list call for multibyte text.

// Sets the colour for one text when one is given and restores the previous one.
class TextColorScope {
public:
    explicit TextColorScope(const Vec3f *color);
    ~TextColorScope();
    TextColorScope(const TextColorScope &) = delete;
    TextColorScope &operator=(const TextColorScope &) = delete;

private:
    bool pushed;
};

// Whether the text holds a line break or a tab, and so is drawn piece by piece.
bool hasLayoutBreaks(const std::string &text);

// Calls onPiece(start, length) for every piece of the text in order: each "\n"
// and each "\t" is a piece of its own, each run of other bytes one piece.
template <typename OnPiece>
void forEachTextPiece(const std::string &text, OnPiece onPiece) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\t') {
            if (i > start) onPiece(text.data() + start, i - start);
            onPiece(text.data() + i, size_t(1));
            start = i + 1;
        }
    }
    if (start < text.size()) onPiece(text.data() + start, text.size() - start);
}

// The pen x after a tab: three font sizes further on. Measured from the pen x
// before the text that preceded the tab, since drawn text does not move the pen.
inline float tabStop(float penX, int fontSize) { return penX + 3.0f * static_cast<float>(fontSize); }

// Whether the text is to be reversed before drawing: a multibyte right-to-left
// language, a font with a TrueType back end and a text that is not pure ASCII.
bool needsRightToLeftReversal(const Font &font, const std::string &text);

// The text, or its character-reversed copy in `buffer` when it needs reversal.
const std::string &rightToLeftText(const Font &font, const std::string &text, std::string &buffer);

// Draws a UTF-8 text with the legacy display lists starting at listBase: one
// 16-bit list index per character, in one glCallLists. Characters without a
// list (code point not below listCount) and malformed bytes draw as '?'. Each
// byte of the text is read once, never beyond its end. Right-to-left languages
// draw the characters in reverse order. `indexes` is a reused buffer.
void callLegacyListsUtf8(unsigned int listBase, int listCount, const std::string &text, bool rightToLeft,
                         std::vector<unsigned short> &indexes);

}}}  // namespace Shared::Graphics::Gl

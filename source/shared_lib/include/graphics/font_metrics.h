#pragma once

#include <string>
#include <vector>

namespace Shared { namespace Graphics {

class Text;

// Measures text in one font. With a TrueType back end the back end measures;
// in legacy mode the table of per-character widths and the height that the
// display-list builder filled do.
class FontMetrics {
public:
    // The width table gets Font::charCount zeroes (the count at this moment).
    FontMetrics();

    // The width of the longest line (the first of the longest when several are
    // equally long, by byte count), scaled by Font::scaleFontValue with a back
    // end. In legacy mode a byte that has no entry in the width table raises
    // talvor_runtime_error "str[i] >= Font::charCount, [line] i = N"; bytes 128 to
    // 255 count as 'a' in single-byte tables.
    float getTextWidth(const std::string &text) const;
    // The back end's line height of the text (unscaled), or the legacy height.
    float getHeight(const std::string &text) const;
    // The text with a line break before every word that would make its line wider
    // than maxWidth; explicit line breaks are kept. Words are never split, and
    // the result ends with a blank after its last word.
    std::string wordWrapText(const std::string &text, int maxWidth) const;

    // Used by the legacy builders; an index outside the table is ignored.
    void setWidth(int index, float value);
    void setHeight(float value) { height = value; }
    const std::vector<float> &getWidths() const { return widths; }

    // Not owned; null in legacy mode.
    void setTextHandler(Text *handler) { textHandler = handler; }
    Text *getTextHandler() const { return textHandler; }

private:
    float legacyLineWidth(const std::string &line) const;

    std::vector<float> widths;
    float height = 0.0f;
    Text *textHandler = nullptr;
};

}}  // namespace Shared::Graphics

/*
 * Measures the width and height of text and wraps text to a width. A text handler does the
 * measuring when one is set; otherwise widths come from a table with one entry per character,
 * filled through setWidth(), and the height is a stored value. wordWrapText() takes its widths
 * from getTextWidth(), so it works the same way with either source.
 */
#include "graphics/font_metrics.h"

#include <algorithm>

#include "graphics/font.h"
#include "graphics/font_text.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Graphics {

namespace {

// Bytes 128 to 255 of single-byte text are measured as this character.
const int standInCharacter = 'a';

struct LineSpan {
    size_t start;
    size_t length;
};

// The first line of the greatest byte length.
LineSpan longestLine(const std::string &text) {
    LineSpan longest{0, 0};
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const size_t length = (end == std::string::npos ? text.size() : end) - start;
        // The strict comparison keeps the earlier of two equal lines: "ab\ncd" gives {0, 2}, not
        // {3, 2}. Empty text gives {0, 0}.
        if (length > longest.length) longest = LineSpan{start, length};
        if (end == std::string::npos) return longest;
        start = end + 1;
    }
}

[[noreturn]] void throwNoWidth(const std::string &line, size_t index) {
    throw Shared::Platform::talvor_runtime_error("str[i] >= Font::charCount, [" + line + "] i = " +
                                                 std::to_string(index));
}

}  // namespace

// The count is raised to 0 before the cast, because a negative one would become a huge size_t.
FontMetrics::FontMetrics() : widths(static_cast<size_t>(std::max(0, Font::charCount)), 0.0f) {}

float FontMetrics::getTextWidth(const std::string &text) const {
    const LineSpan line = longestLine(text);
    if (textHandler != nullptr) {
        return textHandler->Advance(text.data() + line.start, static_cast<int>(line.length)) * Font::scaleFontValue;
    }
    return legacyLineWidth(text.substr(line.start, line.length));
}

// Sums the table entries of the line's bytes. Both the current character count
// and the table's own size bound the lookup: the count may have changed since
// the table was made, and no entry outside the table is ever read.
float FontMetrics::legacyLineWidth(const std::string &line) const {
    const int tableSize = static_cast<int>(std::min(widths.size(), static_cast<size_t>(std::max(0, Font::charCount))));
    const size_t measured = std::min(line.size(), static_cast<size_t>(std::max(0, Font::charCount)));
    float width = 0.0f;
    for (size_t i = 0; i < measured; ++i) {
        // Going through signed char makes bytes 128 to 255 negative whether or not plain char is
        // signed: byte 0xE9 becomes -23 and is measured with the entry of 'a', 97. If the table
        // has no entry 97, such a byte throws.
        const int code = static_cast<signed char>(line[i]);
        const int entry = code < 0 ? standInCharacter : code;
        if (code >= tableSize || entry >= tableSize) throwNoWidth(line, i);
        width += widths[static_cast<size_t>(entry)];
    }
    return width;
}

float FontMetrics::getHeight(const std::string &text) const {
    if (textHandler != nullptr) {
        return textHandler->LineHeight(text.c_str(), static_cast<int>(text.size()));
    }
    return height;
}

std::string FontMetrics::wordWrapText(const std::string &text, int maxWidth) const {
    std::string spaced;
    spaced.reserve(text.size() * 2);
    for (char c : text) {
        if (c == '\n') {
            // The added spaces make the split below yield each line break as a word of its own:
            // "a\nb" becomes "a \n b" and splits into a, the break, and b.
            spaced += " \n ";
        } else {
            spaced += c;
        }
    }
    std::string result;
    float lineWidth = 0.0f;
    size_t start = 0;
    while (true) {
        const size_t end = spaced.find(' ', start);
        const std::string word = spaced.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (word == "\n") {
            result += "\n";
            lineWidth = 0.0f;
        } else {
            // The word is tested without its trailing space but added with it, so a space that
            // would stick out at the end of a line does not force a break. A word wider than
            // maxWidth is not split.
            if (getTextWidth(word) + lineWidth > static_cast<float>(maxWidth)) {
                result += "\n";
                lineWidth = 0.0f;
            }
            lineWidth += getTextWidth(word + " ");
            result += word;
            result += " ";
        }
        if (end == std::string::npos) return result;
        start = end + 1;
    }
}

void FontMetrics::setWidth(int index, float value) {
    if (index >= 0 && static_cast<size_t>(index) < widths.size()) {
        widths[static_cast<size_t>(index)] = value;
    }
}

}}  // namespace Shared::Graphics

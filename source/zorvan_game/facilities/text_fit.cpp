#include "facilities/text_fit.h"

#include <exception>

#include "facilities/graphic_component.h"
#include "facilities/graphic_label.h"
#include "graphics/font.h"
#include "graphics/font_metrics.h"
#include "graphics/scoped_resource_renderer.h"
#include "util/string_utils.h"

namespace Zorvan { namespace Game {

namespace {

const char *const ellipsis = "\xe2\x80\xa6";

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The byte length of the UTF-8 character that starts at text[at].
size_t characterLength(const std::string &text, size_t at) {
    size_t length = 1;
    while (at + length < text.size() && isContinuationByte(text[at + length])) ++length;
    return length;
}

// A line wider than maxWidth broken between characters; lines that fit stay.
void appendBrokenLine(const Shared::Graphics::FontMetrics &metrics, const std::string &line, int maxWidth,
                      std::vector<std::string> &lines) {
    std::string current;
    for (size_t at = 0; at < line.size();) {
        const size_t length = characterLength(line, at);
        const std::string next = current + line.substr(at, length);
        if (!current.empty() && metrics.getTextWidth(next) > static_cast<float>(maxWidth)) {
            lines.push_back(current);
            current = line.substr(at, length);
        } else {
            current = next;
        }
        at += length;
    }
    lines.push_back(current);
}

// A finished line without its trailing blanks, broken between characters
// when it is still too wide (a single word wider than the room).
void appendFinishedLine(const Shared::Graphics::FontMetrics &metrics, std::string line, int maxWidth,
                        std::vector<std::string> &lines) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (metrics.getTextWidth(line) > static_cast<float>(maxWidth)) {
        appendBrokenLine(metrics, line, maxWidth, lines);
    } else {
        lines.push_back(line);
    }
}

// One of the text's own lines broken between words: a word joins the line
// while the line with it fits. A line starts with its first word however wide
// that is, so that a long first word never leaves an empty row before it.
void appendWrappedLine(const Shared::Graphics::FontMetrics &metrics, const std::string &line, int maxWidth,
                       std::vector<std::string> &lines) {
    std::string current;
    bool started = false;
    size_t from = 0;
    while (true) {
        const size_t end = line.find(' ', from);
        const std::string word = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
        const std::string joined = started ? current + ' ' + word : word;
        if (!started || metrics.getTextWidth(joined) <= static_cast<float>(maxWidth)) {
            current = joined;
            started = true;
        } else {
            appendFinishedLine(metrics, current, maxWidth, lines);
            current = word;
        }
        if (end == std::string::npos) break;
        from = end + 1;
    }
    appendFinishedLine(metrics, current, maxWidth, lines);
}

std::size_t characterCount(const std::string &text) {
    std::size_t count = 0;
    for (char c : text) {
        if (!isContinuationByte(c)) ++count;
    }
    return count;
}

}  // namespace

std::vector<std::string> wrappedLines(const Shared::Graphics::FontMetrics &metrics, const std::string &text,
                                      int maxWidth) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (true) {
        const size_t end = text.find('\n', from);
        appendWrappedLine(metrics, text.substr(from, end == std::string::npos ? std::string::npos : end - from),
                          maxWidth, lines);
        if (end == std::string::npos) break;
        from = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string wrappedText(const Shared::Graphics::FontMetrics &metrics, const std::string &text, int maxWidth) {
    const std::vector<std::string> lines = wrappedLines(metrics, text, maxWidth);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += lines[i];
    }
    return joined;
}

std::string cutToWidth(const GraphicComponent &widget, const std::string &text, int maxWidth) {
    return cutToWidth(font3DRenderingEnabled ? widget.getFont3D() : widget.getFont(), text, maxWidth);
}

std::string cutToWidth(const Shared::Graphics::Font *font, const std::string &text, int maxWidth) {
    if (font == nullptr || font->getMetrics() == nullptr || maxWidth <= 0) return text;
    const Shared::Graphics::FontMetrics &metrics = *font->getMetrics();
    try {
        if (metrics.getTextWidth(text) <= maxWidth) return text;
        // The longest start that fits with the ellipsis after it.
        std::size_t fits = 0;
        std::size_t tooLong = characterCount(text);
        while (tooLong - fits > 1) {
            const std::size_t middle = (fits + tooLong) / 2;
            if (metrics.getTextWidth(text.substr(0, Shared::Util::utf8PrefixBytes(text, middle)) + ellipsis) <= maxWidth) {
                fits = middle;
            } else {
                tooLong = middle;
            }
        }
        return text.substr(0, Shared::Util::utf8PrefixBytes(text, fits)) + ellipsis;
    } catch (const std::exception &) {
        // A font that cannot measure the text draws it as it is.
        return text;
    }
}

void setTextsEndingBefore(const std::vector<std::pair<GraphicLabel *, std::string>> &labels, int right) {
    for (const auto &entry : labels) {
        GraphicLabel &label = *entry.first;
        label.setText(cutToWidth(label, entry.second, right - label.getX()));
    }
}

}}  // namespace Zorvan::Game

#include "facilities/text_fit.h"

#include "graphics/font_metrics.h"

namespace Zorvan { namespace Game {

namespace {

// The byte length of the UTF-8 character that starts at text[at].
size_t characterLength(const std::string &text, size_t at) {
    size_t length = 1;
    while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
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

}  // namespace

std::vector<std::string> fittedLines(const Shared::Graphics::FontMetrics &metrics, const std::string &text,
                                     int maxWidth) {
    const std::string wrapped = metrics.wordWrapText(text, maxWidth);
    std::vector<std::string> lines;
    size_t from = 0;
    while (true) {
        const size_t end = wrapped.find('\n', from);
        std::string line = wrapped.substr(from, end == std::string::npos ? std::string::npos : end - from);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (metrics.getTextWidth(line) > static_cast<float>(maxWidth)) {
            appendBrokenLine(metrics, line, maxWidth, lines);
        } else {
            lines.push_back(line);
        }
        if (end == std::string::npos) break;
        from = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string fittedText(const Shared::Graphics::FontMetrics &metrics, const std::string &text, int maxWidth) {
    const std::vector<std::string> lines = fittedLines(metrics, text, maxWidth);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += lines[i];
    }
    return joined;
}

}}  // namespace Zorvan::Game

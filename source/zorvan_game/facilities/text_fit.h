#pragma once

#include <string>
#include <vector>

namespace Shared { namespace Graphics {
class FontMetrics;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// A text in lines no wider than maxWidth in the metrics' font: broken between
// words, and between the characters of a word too long for a line (a path, a
// file name); its own line breaks are kept, trailing blanks and empty last
// lines dropped.
std::vector<std::string> fittedLines(const Shared::Graphics::FontMetrics &metrics, const std::string &text,
                                     int maxWidth);
// The same lines joined with line breaks.
std::string fittedText(const Shared::Graphics::FontMetrics &metrics, const std::string &text, int maxWidth);

}}  // namespace Zorvan::Game

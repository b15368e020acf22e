#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Shared { namespace Graphics {
class Font;
class FontMetrics;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

class GraphicComponent;
class GraphicLabel;

// A text in lines no wider than maxWidth in the metrics' font: broken between
// words, and between the characters of a word too long for a line (a path, a
// file name); its own line breaks are kept, trailing blanks and empty last
// lines dropped.
std::vector<std::string> wrappedLines(const Shared::Graphics::FontMetrics &metrics, const std::string &text,
                                      int maxWidth);
// The same lines joined with line breaks.
std::string wrappedText(const Shared::Graphics::FontMetrics &metrics, const std::string &text, int maxWidth);

// The text as it fits maxWidth on one line in the widget's font (the 3D one
// when texts are drawn in 3D): whole when it fits, else cut at a character
// boundary and ended with "…", so that a long title or name never runs over
// the next column. Measured when a text is set, never per frame.
std::string cutToWidth(const GraphicComponent &widget, const std::string &text, int maxWidth);
// The same in the given font (as it is when the font is null).
std::string cutToWidth(const Shared::Graphics::Font *font, const std::string &text, int maxWidth);

// Gives each label its text cut to end before x `right` (a column of
// labels beside the screen's edge).
void setTextsEndingBefore(const std::vector<std::pair<GraphicLabel *, std::string>> &labels, int right);

}}  // namespace Zorvan::Game

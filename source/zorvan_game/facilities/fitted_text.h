#pragma once

#include <string>

namespace Shared { namespace Graphics {
class Font;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

class GraphicComponent;

// The text as it fits maxWidth in the widget's font (the 3D one when texts
// are drawn in 3D): whole when it fits, else cut at a character boundary and
// ended with "…", so that a long title or name never runs over the next
// column. Measured when a text is set, never per frame.
std::string fittedText(const GraphicComponent &widget, const std::string &text, int maxWidth);
// The same in the given font (as it is when the font is null).
std::string fittedText(const Shared::Graphics::Font *font, const std::string &text, int maxWidth);

}}  // namespace Zorvan::Game

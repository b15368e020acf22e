#pragma once

#include <wx/bitmap.h>

namespace MapEditor {

// The 16 x 16 pictures of the tools and the Player menu, drawn here from the
// colours the map view uses for the same things, so the bar reads like the
// map.
namespace ToolImages {

wxBitmap forTool(int id);
wxBitmap playerColour(int player);
wxBitmap programIcon();

}  // namespace ToolImages

}  // namespace MapEditor

/*
 * Draws the editor's tool pictures in code, so that no image files are needed. forTool maps a
 * command id to a shape and a colour: the brush ranges are tested first and give a value or a
 * table index by subtraction, then a switch handles single commands. Every shape goes through
 * picture, which supplies the bitmap and the grey ground. The colour tables must keep one entry
 * for each id of their range, since the ranges in menu_ids.h are what bounds the index.
 */
#include "window/tool_images.h"

#include <wx/dcmemory.h>

#include "window/menu_ids.h"

namespace MapEditor { namespace ToolImages {

namespace {

// Width and height of each picture in pixels; the shapes place their middle at 8.
const int side = 16;

// Eight entries, matching the modulus in playerColour.
const wxColour playerColours[] = {wxColour(255, 0, 0),   wxColour(0, 0, 255),   wxColour(0, 255, 0),
                                  wxColour(255, 255, 0), wxColour(255, 255, 255), wxColour(0, 255, 204),
                                  wxColour(255, 128, 0), wxColour(255, 128, 255)};
const wxColour surfaceColours[] = {wxColour(0, 204, 0), wxColour(102, 153, 0), wxColour(153, 77, 0),
                                   wxColour(178, 178, 178), wxColour(178, 128, 77)};
const wxColour objectColours[] = {wxColour(0, 0, 0),       wxColour(255, 0, 0),     wxColour(255, 255, 255),
                                  wxColour(128, 128, 255), wxColour(0, 0, 255),     wxColour(128, 128, 128),
                                  wxColour(255, 204, 128), wxColour(0, 255, 255),   wxColour(178, 26, 77),
                                  wxColour(128, 255, 26),  wxColour(255, 51, 204)};
const wxColour resourceColours[] = {wxColour(255, 255, 0), wxColour(128, 128, 128), wxColour(255, 0, 0),
                                    wxColour(0, 0, 255), wxColour(128, 128, 255)};

// A picture on a grey ground, drawn by the given function.
template <typename F>
wxBitmap picture(F draw) {
    wxBitmap bitmap(side, side, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(160, 160, 160)));
    dc.Clear();
    draw(dc);
    // Takes the bitmap out of the drawing context before it is returned, as a bitmap should not be
    // used elsewhere while still selected.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmap square(const wxColour &colour) {
    return picture([&](wxDC &dc) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(2, 2, side - 4, side - 4);
    });
}

wxBitmap dot(const wxColour &colour) {
    return picture([&](wxDC &dc) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(colour));
        dc.DrawCircle(side / 2, side / 2, 5);
    });
}

wxBitmap cross(const wxColour &colour) {
    return picture([&](wxDC &dc) {
        dc.SetPen(wxPen(colour, 3));
        dc.DrawLine(3, 3, side - 3, side - 3);
        dc.DrawLine(side - 3, 3, 3, side - 3);
    });
}

// A bar that rises with the value -5..5, blue for heights, red for gradients.
wxBitmap step(int value, const wxColour &colour) {
    return picture([&](wxDC &dc) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(colour));
        // y grows downwards, so a larger value gives a smaller top: 5 starts at 3 and is 13 high,
        // -5 starts at 13 and is 3 high. The black line at 8 marks the value 0.
        const int level = 8 - value;
        dc.DrawRectangle(3, level, side - 6, side - level);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawLine(0, 8, side, 8);
    });
}

wxBitmap ring(int radius) {
    return picture([&](wxDC &dc) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        // Capped at 7 to stay inside the picture, so the radii 7, 8 and 9 look alike.
        dc.DrawCircle(side / 2, side / 2, radius < 7 ? radius : 7);
    });
}

wxBitmap arrow(bool back) {
    return picture([&](wxDC &dc) {
        dc.SetPen(wxPen(*wxBLACK, 2));
        const int tip = back ? 3 : side - 3;
        const int tail = back ? side - 3 : 3;
        dc.DrawLine(tail, side / 2, tip, side / 2);
        // The head's two strokes end halfway between tip and middle: for back, the tip is at 3 and
        // (3 + 8) / 2 gives 5.
        dc.DrawLine(tip, side / 2, (tip + side / 2) / 2, 4);
        dc.DrawLine(tip, side / 2, (tip + side / 2) / 2, side - 4);
    });
}

}  // namespace

wxBitmap forTool(int id) {
    if (id >= idHeightFirst && id <= idHeightLast) {
        return step(id - idHeightZero, wxColour(0, 0, 255));
    }
    if (id >= idGradientFirst && id <= idGradientLast) {
        return step(id - idGradientZero, wxColour(255, 0, 0));
    }
    if (id >= idSurfaceFirst && id <= idSurfaceLast) {
        return square(surfaceColours[id - idSurfaceFirst]);
    }
    if (id >= idObjectFirst && id <= idObjectLast) {
        return dot(objectColours[id - idObjectFirst]);
    }
    // The lower bound is exclusive, unlike in the ranges above: id 77 would give the index -1. Id
    // 78 takes entry 0.
    if (id > idResourceBase && id <= idResourceLast) {
        return cross(resourceColours[id - idResourceBase - 1]);
    }
    if (id > idRadiusBase && id <= idRadiusLast) {
        return ring(id - idRadiusBase);
    }
    switch (id) {
    case idUndo:
        return arrow(true);
    case idRedo:
        return arrow(false);
    case idRandomizeHeights:
        return step(3, wxColour(0, 160, 0));
    case idSwitchSurfaces:
        return picture([](wxDC &dc) {
            dc.SetPen(*wxBLACK_PEN);
            dc.SetBrush(wxBrush(surfaceColours[0]));
            dc.DrawRectangle(1, 1, 9, 9);
            dc.SetBrush(wxBrush(surfaceColours[2]));
            dc.DrawRectangle(6, 6, 9, 9);
        });
    case idToolPlayer:
        return cross(playerColours[0]);
    default:
        // Ids without a picture of their own still get one, a black square.
        return square(*wxBLACK);
    }
}

// Colours repeat after eight players, so player 9 looks like player 1. The number must not be
// negative, as the remainder would be too.
wxBitmap playerColour(int player) { return square(playerColours[player % 8]); }

wxBitmap programIcon() { return step(2, wxColour(0, 204, 0)); }

}}  // namespace MapEditor::ToolImages

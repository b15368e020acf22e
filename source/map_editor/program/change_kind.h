#pragma once

namespace MapEditor {

// What a change touches. The numbers are the main window's brush kinds, so a
// stroke passes its brush kind; whole-map commands pass All.
enum ChangeKind {
    ctHeight = 0,
    ctSurface = 1,
    ctObject = 2,
    ctResource = 3,
    ctStartLocation = 4,
    ctGradient = 5,
    ctAll = 6
};

}  // namespace MapEditor

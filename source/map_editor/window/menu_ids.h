#pragma once

namespace MapEditor {

// The identifiers of the editor's commands; a tool sends the id of its menu
// item. The brush ranges give the value by subtraction.
enum MenuId {
    idUndo = 4,
    idRedo = 5,
    idResetPlayers = 7,
    idResize = 8,
    idFlipDiagonal = 9,
    idFlipX = 10,
    idFlipY = 11,
    idCopyLeftToRight = 12,
    idCopyTopToBottom = 13,
    idCopyBottomLeftToTopRight = 14,
    idRotateLeftToRight = 15,
    idRotateTopToBottom = 16,
    idRotateBottomLeftToTopRight = 17,
    idRotateTopLeftCornerToTopRight = 18,
    idMirror = 19,
    idRandomizeHeights = 20,
    idImportHeightmap = 21,
    idExportHeightmap = 22,
    idRandomizePlayers = 23,
    idSwitchSurfaces = 24,
    idInfo = 25,
    idAdvanced = 26,
    idResetZoomAndPos = 27,
    idGrid = 28,
    idHeightMap = 29,
    idHideWater = 30,
    idAbout = 31,
    idHelp = 32,
    idToolPlayer = 33,
    idHeightFirst = 35,
    idHeightZero = 40,
    idHeightLast = 45,
    idGradientFirst = 47,
    idGradientZero = 52,
    idGradientLast = 57,
    idSurfaceBase = 58,
    idSurfaceFirst = 59,
    idSurfaceLast = 63,
    idObjectFirst = 65,
    idObjectLast = 75,
    idResourceBase = 77,  // resource 0: reached by the keyboard only
    idResourceLast = 82,
    idPlayerBase = 83,
    idPlayerFirst = 84,
    idPlayerLast = 91,
    idRadiusBase = 92,
    idRadiusLast = 101
};

}  // namespace MapEditor

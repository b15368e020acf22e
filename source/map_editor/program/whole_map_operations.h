#pragma once

namespace Shared { namespace Map { class MapPreview; }}

namespace MapEditor {

// Transformations of the whole map: flips, the mirror copies and turns that
// make a map symmetric, and shifts by one cell. The copies give each placed
// start location of the source part its image in the destination part, in
// the first free entry; an entry at (0, 0) counts as not placed.
namespace WholeMapOperations {

void flipDiagonal(Shared::Map::MapPreview &map);
void copyLeftToRight(Shared::Map::MapPreview &map);
void copyTopToBottom(Shared::Map::MapPreview &map);
void copyBottomLeftToTopRight(Shared::Map::MapPreview &map);
void rotateLeftToRight(Shared::Map::MapPreview &map);
void rotateTopToBottom(Shared::Map::MapPreview &map);
void rotateBottomLeftToTopRight(Shared::Map::MapPreview &map);
void rotateTopLeftCornerToTopRight(Shared::Map::MapPreview &map);
void shiftLeft(Shared::Map::MapPreview &map);
void shiftRight(Shared::Map::MapPreview &map);
void shiftUp(Shared::Map::MapPreview &map);
void shiftDown(Shared::Map::MapPreview &map);

}  // namespace WholeMapOperations

}  // namespace MapEditor

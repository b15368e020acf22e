#include "world/minimap.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "global/game_settings.h"
#include "global/lang.h"
#include "global/logger.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "type_instances/object.h"
#include "types/object_type.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/minimap_fog_rows.h"
#include "world/surface_cell.h"
#include "world/tileset.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Graphics::Pixmap2D;
using Shared::Graphics::Texture;
using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec3f;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

const char *const minimapNodeName = "Minimap";
const char *const fowPixelNodeName = "fowPixmap1";

uint8_t fogByte(float value) { return MinimapFogRows::pixelValue(value); }

const uint8_t exploredFog = fogByte(0.5f);

int powerOfTwoAtLeast(int size) {
    int pot = 1;
    while (pot < size) {
        pot *= 2;
    }
    return pot;
}

std::size_t byteCount(const Pixmap2D &pixmap) { return static_cast<std::size_t>(pixmap.getPixelByteCount()); }

void fill(Pixmap2D &pixmap, uint8_t value) { std::memset(pixmap.getPixels(), value, byteCount(pixmap)); }

std::unique_ptr<Pixmap2D> newFogPixmap(int width, int height) {
    return std::unique_ptr<Pixmap2D>(new Pixmap2D(width, height, 1));
}

// Copies when both exist (they are made with one size).
void copyPixmap(const std::unique_ptr<Pixmap2D> &target, const std::unique_ptr<Pixmap2D> &source) {
    if (target && source) {
        target->copy(*source);
    }
}

// Raises the pixel to alpha, never lowering it. The fog pixmaps hold one
// byte a pixel and the fog step raises thousands of pixels each second: a
// pixel on the pixmap is raised in place, anything else goes through the
// checked accessors and their errors.
void raisePixel(Pixmap2D &pixmap, const Vec2i &pos, uint8_t alpha) {
    if (pixmap.getComponents() == 1 && pixmap.getPixels() != nullptr && pos.x >= 0 && pos.y >= 0 &&
        pos.x < pixmap.getW() && pos.y < pixmap.getH()) {
        uint8_t &pixel = pixmap.getPixels()[pos.x + static_cast<std::size_t>(pos.y) * pixmap.getW()];
        if (alpha > pixel) {
            pixel = alpha;
        }
        return;
    }
    uint8_t current = 0;
    pixmap.getPixel(pos.x, pos.y, &current);
    if (alpha > current) {
        pixmap.setPixel(pos.x, pos.y, &alpha, 1);
    }
}

// Whether a pixel of the pixmap is raised in place: one byte a pixel.
bool raisesInPlace(const Pixmap2D &pixmap) { return pixmap.getComponents() == 1 && pixmap.getPixels() != nullptr; }

// Asks the processor for a list ahead of its walk, a line every few cells.
// The fog step raises every unit's list one after the other, each in a block
// of its own that no step since the last fog step has read: a raise that
// waited on memory for each list was most of the fog step's time.
class ListPrefetcher {
public:
    explicit ListPrefetcher(const FogCellAlphas *list)
        : at(list != nullptr ? reinterpret_cast<const char *>(list->data()) : nullptr),
          end(list != nullptr ? reinterpret_cast<const char *>(list->data() + list->size()) : nullptr) {}
    // Called once per cell walked: every cellsPerLine cells, one more line;
    // a line holds more cells than that, so a list of the same length as the
    // one walked is asked for whole before the walk ends.
    void step() {
        if (at < end && ++walked == cellsPerLine) {
            walked = 0;
            __builtin_prefetch(at);
            at += lineBytes;
        }
    }
    // step() for each of cells walked at once.
    void advance(std::size_t cells) {
        walked += cells;
        while (at < end && walked >= cellsPerLine) {
            walked -= cellsPerLine;
            __builtin_prefetch(at);
            at += lineBytes;
        }
    }

private:
    static const int lineBytes = 64;
    static const std::size_t cellsPerLine = 4;
    const char *at;
    const char *end;
    std::size_t walked = 0;
};

// Where a listed cell lies and its alpha: a cell of a unit's own list, or
// an offset of a shared table from the unit's surface cell.
Vec2i posOf(const FogCellAlpha &cell, const Vec2i &) { return cell.first; }
float alphaOf(const FogCellAlpha &cell) { return cell.second; }
Vec2i posOf(const FogSurfaceOffset &offset, const Vec2i &origin) {
    return Vec2i(origin.x + offset.dsx, origin.y + offset.dsy);
}
float alphaOf(const FogSurfaceOffset &offset) { return offset.alpha; }

// raisePixel for a unit's list on one pixmap, or on two of one size at once
// (second may be null): the fog step raises some hundred thousand pixels a
// second, nearly all of them already as high, so each cell is converted and
// bounds-checked once for both pixmaps. The cells are a unit's own list or
// a shared table moved to origin; next (may be null) is the own list to be
// raised after this one.
template <typename Cells>
void raisePixels(Pixmap2D &first, Pixmap2D *second, const Cells &cells, const Vec2i &origin,
                 const FogCellAlphas *next) {
    const bool together = second == nullptr || (raisesInPlace(*second) && second->getW() == first.getW() &&
                                                second->getH() == first.getH());
    if (!raisesInPlace(first) || !together) {
        for (const auto &cell : cells) {
            const Vec2i pos = posOf(cell, origin);
            const uint8_t value = fogByte(alphaOf(cell));
            raisePixel(first, pos, value);
            if (second != nullptr) {
                raisePixel(*second, pos, value);
            }
        }
        return;
    }
    uint8_t *firstPixels = first.getPixels();
    uint8_t *secondPixels = second != nullptr ? second->getPixels() : nullptr;
    const unsigned w = static_cast<unsigned>(first.getW());
    const unsigned h = static_cast<unsigned>(first.getH());
    ListPrefetcher prefetcher(next);
    for (const auto &cell : cells) {
        prefetcher.step();
        const Vec2i pos = posOf(cell, origin);
        const uint8_t value = fogByte(alphaOf(cell));
        if (static_cast<unsigned>(pos.x) >= w || static_cast<unsigned>(pos.y) >= h) {
            // Off the pixmap: the checked accessors raise their error.
            raisePixel(first, pos, value);
            if (second != nullptr) {
                raisePixel(*second, pos, value);
            }
            continue;
        }
        const std::size_t at = static_cast<unsigned>(pos.x) + static_cast<std::size_t>(pos.y) * w;
        if (value > firstPixels[at]) {
            firstPixels[at] = value;
        }
        if (secondPixels != nullptr && value > secondPixels[at]) {
            secondPixels[at] = value;
        }
    }
}

// A lane of pixels raised at once, as the compiler's vector extension does
// it on every processor it builds for.
typedef uint8_t PixelLane __attribute__((vector_size(MinimapFogRows::laneBytes)));

// Raises the run's pixels, side by side from at, never lowering one: whole
// lanes while they end in the pixmap (its zeros leave the pixels after the
// run as they are), else cell by cell.
void raiseRun(uint8_t *at, const uint8_t *pixmapEnd, const MinimapFogRows::Run &run, const uint8_t *values) {
    const std::size_t laneBytes = MinimapFogRows::laneBytes;
    if (static_cast<std::size_t>(pixmapEnd - at) < run.laneCount * laneBytes) {
        for (std::uint32_t i = 0; i < run.count; ++i) {
            at[i] = std::max(at[i], values[i]);
        }
        return;
    }
    for (std::uint32_t lane = 0; lane < run.laneCount; ++lane, at += laneBytes, values += laneBytes) {
        PixelLane pixels;
        PixelLane raised;
        std::memcpy(&pixels, at, laneBytes);
        std::memcpy(&raised, values, laneBytes);
        pixels = pixels > raised ? pixels : raised;
        std::memcpy(at, &pixels, laneBytes);
    }
}

// Whether the table's reach moved to origin lies on the pixmap.
bool reachesOnlyPixmap(const MinimapFogRows &rows, const Vec2i &origin, const Pixmap2D &pixmap) {
    return origin.x + rows.getMinDsx() >= 0 && origin.y + rows.getMinDsy() >= 0 &&
           origin.x + rows.getMaxDsx() < pixmap.getW() && origin.y + rows.getMaxDsy() < pixmap.getH();
}

// raisePixels for a shared table's rows moved to origin, on pixmaps that
// raisePixels raises in place together, the table reaching only the pixmap.
void raiseRows(Pixmap2D &first, Pixmap2D *second, const MinimapFogRows &rows, const Vec2i &origin,
               ListPrefetcher &prefetcher) {
    uint8_t *firstPixels = first.getPixels();
    uint8_t *secondPixels = second != nullptr ? second->getPixels() : nullptr;
    const std::size_t w = static_cast<std::size_t>(first.getW());
    const std::size_t size = byteCount(first);
    for (const MinimapFogRows::Run &run : rows.getRuns()) {
        prefetcher.advance(run.count);
        const std::size_t at = static_cast<std::size_t>(origin.x + run.firstDsx) +
                               static_cast<std::size_t>(origin.y + run.dsy) * w;
        raiseRun(firstPixels + at, firstPixels + size, run, rows.valuesOf(run));
        if (secondPixels != nullptr) {
            raiseRun(secondPixels + at, secondPixels + size, run, rows.valuesOf(run));
        }
    }
}

// The next list in memory to ask for ahead: a unit's own list; the shared
// tables are in the caches already.
const FogCellAlphas *ownListOf(const UnitFogCells &cells) {
    return cells.getSharedTable() == nullptr ? &cells.getOwnCells() : nullptr;
}

float cutToSixDecimals(float value) {
    return static_cast<float>(static_cast<double>(static_cast<int64_t>(value * 1000000.0f)) / 1000000.0);
}

Vec3f terrainColour(const SurfaceCell *cell, const Tileset *tileset, float waterLevel) {
    const Object *object = cell->getObject();
    if (object != nullptr && object->getType() != nullptr) {
        return object->getType()->getColor();
    }
    const Pixmap2D *surface = tileset != nullptr ? tileset->getSurfacePixmap(cell->getSurfaceType(), 0) : nullptr;
    Vec3f colour = surface != nullptr ? surface->getPixel3f(surface->getW() / 2, surface->getH() / 2)
                                      : Vec3f(1.0f, 1.0f, 1.0f);
    colour = colour * (cell->getHeight() / 6.0f);
    if (cell->getHeight() <= waterLevel) {
        colour += Vec3f(0.5f, 0.5f, 1.0f);
    }
    colour.x = std::min(colour.x, 1.0f);
    colour.y = std::min(colour.y, 1.0f);
    colour.z = std::min(colour.z, 1.0f);
    return colour;
}

}  // namespace

Minimap::Minimap() = default;

Minimap::~Minimap() {
    // A destructor must not raise: without its language texts (or settings)
    // the loading screen simply misses this line.
    try {
        Logger::getInstance().add(Lang::getInstance().getString("LogScreenGameUnLoadingMiniMap"), true);
    } catch (const std::exception &) {
    }
}

void Minimap::init(int mapW, int mapH, const Map *map, const Tileset *tileset, const GameSettings *settings,
                   bool fogOfWarOn) {
    const int scaledW = mapW / 2;
    const int scaledH = mapH / 2;
    const int potW = powerOfTwoAtLeast(scaledW);
    const int potH = powerOfTwoAtLeast(scaledH);
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] scaledW = %d, scaledH = %d, potW = %d, potH = %d\n", __FILE__,
                                 "Zorvan::Game::Minimap::init", __LINE__, scaledW, scaledH, potW, potH);
    }
    fogOfWar = fogOfWarOn;
    gameSettings = settings;
    const bool explored = settings != nullptr && (settings->getFlagTypes1() & flagMapExplored) != 0;

    if (!Shared::Util::headlessMode) {
        fowPixmap0 = newFogPixmap(potW, potH);
        fowPixmap0Saved = newFogPixmap(potW, potH);
        fowPixmap1 = newFogPixmap(potW, potH);
        fowPixmap1Cache = newFogPixmap(potW, potH);
        fowPixmap1Saved = newFogPixmap(potW, potH);
        fowPixmap1SavedCache = newFogPixmap(potW, potH);
        // The copies start as the fog does: all unexplored.
        for (Pixmap2D *pixmap : {fowPixmap0.get(), fowPixmap0Saved.get(), fowPixmap1.get(), fowPixmap1Cache.get(),
                                 fowPixmap1Saved.get(), fowPixmap1SavedCache.get()}) {
            fill(*pixmap, 0);
        }
        if (explored) {
            // An explored map shows everything as seen before, but for a
            // frame one pixel wide.
            for (int y = 1; y <= scaledH - 2; ++y) {
                for (int x = 1; x <= scaledW - 2; ++x) {
                    fowPixmap1->setPixel(x, y, &exploredFog, 1);
                }
            }
        }
    }

    Shared::Graphics::RendererInterface *renderer = Renderer::getLoaderInterface();
    fowTex = renderer != nullptr ? renderer->newTexture2D(Shared::Graphics::rsGame) : nullptr;
    if (fowTex != nullptr) {
        fowTex->setMipmap(false);
        fowTex->setUploadPixels(false);
        fowTex->setFormat(Texture::alpha);
        fowTex->getPixmap()->init(potW, potH, 1);
        fill(*fowTex->getPixmap(), explored ? exploredFog : 0);
    }
    terrainTex = renderer != nullptr ? renderer->newTexture2D(Shared::Graphics::rsGame) : nullptr;
    if (terrainTex != nullptr) {
        terrainTex->getPixmap()->init(scaledW, scaledH, 3);
        terrainTex->setMipmap(false);
    }
    computeTerrainTexture(map, tileset);
}

void Minimap::computeTerrainTexture(const Map *map, const Tileset *tileset) {
    if (terrainTex == nullptr || map == nullptr) {
        return;
    }
    Pixmap2D *pixmap = terrainTex->getPixmap();
    const float white[] = {1.0f, 1.0f, 1.0f};
    pixmap->setPixels(white, 3);
    const float waterLevel = cutToSixDecimals(map->getWaterLevel());
    for (int y = 0; y < pixmap->getH(); ++y) {
        for (int x = 0; x < pixmap->getW(); ++x) {
            pixmap->setPixel(x, y, terrainColour(map->getSurfaceCell(x, y), tileset, waterLevel));
        }
    }
}

void Minimap::resetFowTex() {
    if (fowTex == nullptr || !fowPixmap0 || !fowPixmap1) {
        return;
    }
    std::swap(fowPixmap0, fowPixmap1);
    const uint8_t *finished = fowPixmap0->getPixels();
    uint8_t *target = fowPixmap1->getPixels();
    const std::size_t count = std::min(byteCount(*fowPixmap1), byteCount(*fowTex->getPixmap()));
    // A lane of bytes at a time, the bytes past the last whole lane one by
    // one. What is not seen again fades to "seen before"; the fog
    // computation raises what is seen now.
    const std::size_t laneBytes = MinimapFogRows::laneBytes;
    const PixelLane explored = PixelLane{} + exploredFog;
    std::size_t i = 0;
    for (; i + laneBytes <= count; i += laneBytes) {
        PixelLane a;
        PixelLane b;
        std::memcpy(&a, finished + i, laneBytes);
        std::memcpy(&b, target + i, laneBytes);
        const PixelLane kept = fogOfWar ? (b < explored ? b : explored) : b;
        b = a > b ? a : kept;
        std::memcpy(target + i, &b, laneBytes);
    }
    for (; i < count; ++i) {
        const uint8_t a = finished[i];
        const uint8_t b = target[i];
        const uint8_t kept = fogOfWar ? std::min(b, exploredFog) : b;
        target[i] = a > b ? a : kept;
    }
}

void Minimap::raiseFowAlpha(const Vec2i &surfacePos, float alpha, bool alsoSaved) {
    if (!fowPixmap1) {
        return;
    }
    const uint8_t value = fogByte(alpha);
    raisePixel(*fowPixmap1, surfacePos, value);
    if (alsoSaved && fowPixmap1Saved) {
        raisePixel(*fowPixmap1Saved, surfacePos, value);
    }
}

void Minimap::raiseFowAlphas(const FogCellAlphas &cells, bool alsoSaved) {
    if (!fowPixmap1) {
        return;
    }
    // Each pixmap takes the highest alpha: raising both in one walk ends as
    // raising them cell by cell.
    raisePixels(*fowPixmap1, alsoSaved ? fowPixmap1Saved.get() : nullptr, cells, Vec2i(), nullptr);
}

void Minimap::raiseFowAlphaLists(const FogCellAlphas *const *lists, std::size_t count, bool alsoSaved) {
    if (!fowPixmap1) {
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        raisePixels(*fowPixmap1, alsoSaved ? fowPixmap1Saved.get() : nullptr, *lists[i], Vec2i(),
                    i + 1 < count ? lists[i + 1] : nullptr);
    }
}

void Minimap::raiseFowAlphaLists(const UnitFogCells *const *lists, std::size_t count, bool alsoSaved) {
    if (!fowPixmap1) {
        return;
    }
    Pixmap2D *saved = alsoSaved ? fowPixmap1Saved.get() : nullptr;
    const bool byRows = raisesInPlace(*fowPixmap1) &&
                        (saved == nullptr || (raisesInPlace(*saved) && saved->getW() == fowPixmap1->getW() &&
                                              saved->getH() == fowPixmap1->getH()));
    // The lists lie in their units, far apart: the walk asks for the one a
    // few places on while it raises this one, and reads the next one's own
    // list (when it has one) to fetch that too.
    const std::size_t listAhead = 4;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + listAhead < count) {
            __builtin_prefetch(lists[i + listAhead]);
        }
        const UnitFogCells &cells = *lists[i];
        const FogCellAlphas *next = i + 1 < count ? ownListOf(*lists[i + 1]) : nullptr;
        const MinimapFogRows *rows =
            cells.getSharedTable() != nullptr && byRows ? &rowsOf(*cells.getSharedTable()) : nullptr;
        if (rows != nullptr && reachesOnlyPixmap(*rows, cells.getSharedOrigin(), *fowPixmap1)) {
            ListPrefetcher prefetcher(next);
            raiseRows(*fowPixmap1, saved, *rows, cells.getSharedOrigin(), prefetcher);
        } else if (cells.getSharedTable() != nullptr) {
            // Cell by cell in the table's order, each off the pixmap
            // failing as raisePixel does.
            raisePixels(*fowPixmap1, saved, *cells.getSharedTable(), cells.getSharedOrigin(), next);
        } else {
            raisePixels(*fowPixmap1, saved, cells.getOwnCells(), Vec2i(), next);
        }
    }
}

const MinimapFogRows &Minimap::rowsOf(const FogSurfaceOffsets &table) {
    // Units of one sight and place in their surface cell come in runs.
    if (lastRowsTable != &table) {
        lastRows = &fogRows.try_emplace(&table, table).first->second;
        lastRowsTable = &table;
    }
    return *lastRows;
}

void Minimap::updateFowTex(float t) {
    if (fowTex == nullptr || !fowPixmap0 || !fowPixmap1) {
        return;
    }
    const float fraction = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
    const uint8_t *start = fowPixmap0->getPixels();
    const uint8_t *end = fowPixmap1->getPixels();
    uint8_t *shown = fowTex->getPixmap()->getPixels();
    const std::size_t count = std::min(byteCount(*fowPixmap1), byteCount(*fowTex->getPixmap()));
    for (std::size_t i = 0; i < count; ++i) {
        if (end[i] != shown[i]) {
            const float s = start[i];
            shown[i] = static_cast<uint8_t>(s + (end[i] - s) * fraction);
        }
    }
}

void Minimap::saveFowPixmaps() {
    copyPixmap(fowPixmap0Saved, fowPixmap0);
    copyPixmap(fowPixmap1Saved, fowPixmap1);
}

void Minimap::restoreFowPixmaps() {
    copyPixmap(fowPixmap0, fowPixmap0Saved);
    copyPixmap(fowPixmap1, fowPixmap1Saved);
}

void Minimap::cacheFowPixmaps() {
    copyPixmap(fowPixmap1Cache, fowPixmap1);
    copyPixmap(fowPixmap1SavedCache, fowPixmap1Saved);
}

void Minimap::restoreCachedFowPixmaps() {
    copyPixmap(fowPixmap1, fowPixmap1Cache);
    copyPixmap(fowPixmap1Saved, fowPixmap1SavedCache);
}

void Minimap::saveGame(XmlNode *worldNode) const {
    XmlNode *node = worldNode->addChild(minimapNodeName);
    if (!fowPixmap1) {
        return;
    }
    const uint8_t *pixels = fowPixmap1->getPixels();
    const std::size_t count = byteCount(*fowPixmap1);
    for (std::size_t i = 0; i < count; ++i) {
        if (pixels[i] != 0) {
            XmlNode *pixel = node->addChild(fowPixelNodeName);
            pixel->addAttribute("index", std::to_string(i));
            pixel->addAttribute("pixel", std::to_string(pixels[i]));
        }
    }
}

bool Minimap::loadGame(const XmlNode *worldNode) {
    if (!fowPixmap1 || !worldNode->hasChild(minimapNodeName)) {
        return false;
    }
    const std::vector<XmlNode *> pixels = worldNode->getChild(minimapNodeName)->getChildList(fowPixelNodeName);
    if (pixels.empty()) {
        return false;
    }
    const std::size_t count = byteCount(*fowPixmap1);
    // Read whole before anything is kept, so a broken node leaves the fog
    // as it was.
    std::vector<uint8_t> target(count, 0);
    for (const XmlNode *pixel : pixels) {
        const int index = pixel->getAttribute("index")->getIntValue();
        const int value = pixel->getAttribute("pixel")->getIntValue();
        if (index < 0 || static_cast<std::size_t>(index) >= count) {
            throw talvor_runtime_error("Saved minimap pixel index out of range: " + std::to_string(index) +
                                       " (pixels: " + std::to_string(count) + ")");
        }
        if (value < 0 || value > 255) {
            throw talvor_runtime_error("Saved minimap pixel value out of range: " + std::to_string(value));
        }
        target[static_cast<std::size_t>(index)] = static_cast<uint8_t>(value);
    }
    std::memcpy(fowPixmap1->getPixels(), target.data(), count);
    // The minimap shows the saved state at once instead of fading in from
    // an unexplored map.
    showFowTarget();
    return true;
}

void Minimap::showFowTarget() {
    if (!fowPixmap0 || !fowPixmap1) {
        return;
    }
    const std::size_t count = byteCount(*fowPixmap1);
    std::memcpy(fowPixmap0->getPixels(), fowPixmap1->getPixels(), count);
    if (fowTex != nullptr && byteCount(*fowTex->getPixmap()) == count) {
        std::memcpy(fowTex->getPixmap()->getPixels(), fowPixmap1->getPixels(), count);
    }
}

}}  // namespace Zorvan::Game

/*
 * Holds the map model's basic state and reads map files into it, either whole or only as far as
 * the header. A full read checks the counts and the file size, then takes start locations,
 * heights, surfaces and objects in that order, the order in which mapFileBytes writes them.
 * loadMapInfo stops after the same size check and fills a short summary, which listMapFiles uses
 * to separate valid maps from broken ones. getMapPath turns a map name into a path for that
 * listing. Methods that change the grid set hasChanged, and a finished load clears it.
 */
#include "map/map_preview.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "map/map_file_header.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "util/byte_order.h"
#include "util/formatted_text.h"
#include "util/path_component.h"
#include "util/streflop_math.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::PlatformByteOrder;
using Shared::Util::SystemFlags;
using Shared::Util::formatText;

namespace Shared { namespace Map {

namespace {

using FileHandle = MapFileHandle;

void logError(const std::string &text) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugError, "%s", text.c_str());
    }
}

// The comparison is case-sensitive, so a name ending in ".QVM" does not count as having an
// extension.
bool hasMapExtension(const std::string &name) {
    const auto endsWith = [&name](const char *extension) {
        const size_t length = std::strlen(extension);
        return name.size() >= length && name.compare(name.size() - length, length, extension) == 0;
    };
    return endsWith(".qvm") || endsWith(".xqm");
}

void checkPlayerCount(int players) {
    if (players < MapPreview::MIN_MAP_FACTIONCOUNT || players > MapPreview::MAX_MAP_FACTIONCOUNT) {
        throw talvor_runtime_error(formatText("Max Players must be in the range %d-%d",
                                              MapPreview::MIN_MAP_FACTIONCOUNT, MapPreview::MAX_MAP_FACTIONCOUNT));
    }
}

// A name of exactly 35 bytes stays whole; one of 40 bytes becomes its first 35 plus three dots.
std::string summaryAuthor(const std::string &author) {
    const size_t shownLength = 35;
    return author.size() > shownLength ? author.substr(0, shownLength) + "..." : author;
}

// Empty when the file holds a grid of a size a map may have and every byte
// its header promises; otherwise why not.
std::string shortFileText(const MapFileHeader &header, FILE *file, const std::string &path) {
    // The exception becomes a text here, so that loadMapInfo can answer false for a bad size
    // instead of throwing. The size check also has to come first: a negative width or height would
    // make the promised byte count meaningless.
    try {
        MapPreview::checkGridSize(header.width, header.height);
    } catch (const talvor_runtime_error &error) {
        return "Map file [" + path + "]: " + error.message();
    }
    const int64_t promised = mapFileSizePromised(header);
    const int64_t actual = mapFileSize(file);
    // Extra bytes after the promised ones are accepted. A file that cannot be measured gives -1
    // and so counts as too short.
    if (actual >= promised) return "";
    return formatText("Map file is shorter than its header says: %lld bytes of %lld [%s]",
                      static_cast<long long>(actual), static_cast<long long>(promised), path.c_str());
}

}  // namespace

// Both limits are inclusive and hold for each side separately. Loading, resetGrid and resize all
// call this before they allocate or replace cells.
void MapPreview::checkGridSize(int width, int height) {
    if (width < MapPreview::MIN_MAP_CELL_DIMENSION || height < MapPreview::MIN_MAP_CELL_DIMENSION) {
        throw talvor_runtime_error(formatText("Size of map must be at least %dx%d", MapPreview::MIN_MAP_CELL_DIMENSION,
                                              MapPreview::MIN_MAP_CELL_DIMENSION));
    }
    if (width > MapPreview::MAX_MAP_CELL_DIMENSION || height > MapPreview::MAX_MAP_CELL_DIMENSION) {
        throw talvor_runtime_error(formatText("Size of map can be at most %dx%d", MapPreview::MAX_MAP_CELL_DIMENSION,
                                              MapPreview::MAX_MAP_CELL_DIMENSION));
    }
}

MapPreview::MapPreview() {
    resetGrid(DEFAULT_MAP_CELL_WIDTH, DEFAULT_MAP_CELL_LENGTH, static_cast<float>(DEFAULT_MAP_CELL_HEIGHT),
              DEFAULT_MAP_CELL_SURFACE);
    // Room for the largest number of players is made first and the count is zeroed afterwards, so
    // startLocations is never shorter than maxFactions, which the loops over players rely on.
    resetStartLocations(MAX_MAP_FACTIONCOUNT);
    // A new model has no players until a file is read or a count is set.
    maxFactions = 0;
    // Both resets above set the flag, so it is cleared last; a new model has nothing to save.
    hasChanged = false;
}

// Every argument is checked before the first member changes, so a throw leaves the old grid in
// place. Start locations are not touched; a caller that changes the size has to set them itself.
void MapPreview::resetGrid(int width, int height, float initialHeight, int initialSurface) {
    checkGridSize(width, height);
    if (initialHeight < MIN_MAP_CELL_HEIGHT || initialHeight > MAX_MAP_CELL_HEIGHT) {
        throw talvor_runtime_error(
            formatText("Height must be in the range %d-%d", MIN_MAP_CELL_HEIGHT, MAX_MAP_CELL_HEIGHT));
    }
    if (initialSurface < MIN_MAP_SURFACE || initialSurface > MAX_MAP_SURFACE) {
        throw talvor_runtime_error(formatText("Surface must be in the range %d-%d", MIN_MAP_SURFACE, MAX_MAP_SURFACE));
    }
    MapPreviewCell initial;
    initial.height = initialHeight;
    initial.surface = initialSurface;
    // The outer vector holds columns and the inner one the rows of a column, hence cells[x][y]
    // everywhere. w and h must change together with it, since the loops take their bounds from
    // them.
    cells.assign(static_cast<size_t>(width), std::vector<MapPreviewCell>(static_cast<size_t>(height), initial));
    w = width;
    h = height;
    hasChanged = true;
}

// Discards all earlier positions, even when the count stays the same. The count and the vector
// change together, after the check.
void MapPreview::resetStartLocations(int players) {
    checkPlayerCount(players);
    maxFactions = players;
    startLocations.assign(static_cast<size_t>(players), MapPreviewStartLocation());
    hasChanged = true;
}

void MapPreview::readMapFile(const std::string &path) {
    // Read into a second model, so that a broken file leaves this one whole.
    // The texts a version 1 or unknown version file does not hold keep their
    // values, as a read in place would.
    MapPreview loaded;
    // The whole model is replaced by the move below, so what the file does not supply has to be
    // carried over first: the generator's state and the reference height would otherwise fall back
    // to those of a new model.
    loaded.random = random;
    loaded.desc = desc;
    loaded.cameraHeight = cameraHeight;
    loaded.referenceHeight = referenceHeight;
    loaded.readMapFileInto(path);
    *this = std::move(loaded);
}

// Members are assigned while the file is still being checked, so an exception can leave this
// object half filled. readMapFile therefore calls it on a temporary model.
void MapPreview::readMapFileInto(const std::string &path) {
    // Cleared so that the value saved after fopen belongs to that call and not to some earlier
    // failure; it is saved at once because later library calls may change it.
    errno = 0;
    FileHandle file(std::fopen(path.c_str(), "rb"));
    const int openError = errno;
    if (!file) {
        throw talvor_runtime_error("[#5] Could not open file, result: " + std::to_string(openError) + " - " +
                                   std::to_string(openError) + " " + std::strerror(openError) + " [" + path + "]");
    }

    MapFileHeader header;
    // One item of the header's size is requested, so the count is 1 for a complete header and 0
    // for anything shorter.
    const size_t headerCount = std::fread(&header, sizeof(MapFileHeader), 1, file.get());
    if (headerCount != 1) {
        raiseMapShortRead(headerCount, __LINE__);
    }
    fromEndianMapFileHeader(header);

    heightFactor = header.heightFactor;
    waterLevel = header.waterLevel;
    title = mapHeaderText(header.title, MAP_TITLE_LENGTH);
    author = mapHeaderText(header.author, MAP_AUTHOR_LENGTH);
    // Only version 2 stores a cliff level; for other versions 0 makes isCliff answer false for
    // every cell.
    cliffLevel = 0;
    if (header.version == mapver_1) {
        desc = mapHeaderText(header.description, MAP_DESCRIPTION_LENGTH);
    } else if (header.version == mapver_2) {
        desc = mapHeaderText(header.version2.short_desc, MAP_V2_DESCRIPTION_LENGTH);
        cliffLevel = PlatformByteOrder::fromCommonEndian(header.version2.cliffLevel);
        cameraHeight = PlatformByteOrder::fromCommonEndian(header.version2.cameraHeight);
    }

    // Every count is checked, and the file must hold every byte they promise,
    // before anything is allocated for it.
    checkPlayerCount(header.maxFactions);
    const std::string sizeProblem = shortFileText(header, file.get(), path);
    if (!sizeProblem.empty()) {
        throw talvor_runtime_error(sizeProblem);
    }

    resetStartLocations(header.maxFactions);
    int player = 0;
    for (MapPreviewStartLocation &location : startLocations) {
        int32_t position[2];
        readMapValues(file.get(), position, 2, __LINE__);
        // The number in the message counts from 1, while startLocations is indexed from 0. The
        // bounds come from the header because w and h still describe the default grid at this
        // point.
        checkMapStartLocation(++player, position[0], position[1], header.width, header.height);
        location.x = position[0];
        location.y = position[1];
    }

    // Sets w and h to the file's size, which the cell count and the loops below depend on. The
    // default height and surface are then overwritten for every cell.
    resetGrid(header.width, header.height, static_cast<float>(DEFAULT_MAP_CELL_HEIGHT), DEFAULT_MAP_CELL_SURFACE);
    const size_t cellCount = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Each layer is read whole into a flat buffer, since the file keeps all heights, then all
    // surfaces, then all objects, rather than cell by cell.
    std::vector<float> heights(cellCount);
    readMapValues(file.get(), heights.data(), cellCount, __LINE__);
    std::vector<uint8_t> surfaces(cellCount);
    readMapValues(file.get(), surfaces.data(), cellCount, __LINE__);
    std::vector<int8_t> objects(cellCount);
    readMapValues(file.get(), objects.data(), cellCount, __LINE__);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The layers run row by row while cells is ordered by column, so the index is worked
            // out here: with w = 64, the cell x = 3, y = 2 is entry 2 * 64 + 3 = 131.
            const size_t index = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            MapPreviewCell &cell = cells[x][y];
            cell.height = heights[index];
            cell.surface = surfaces[index];
            // Bytes above 10 are resource numbers + 10.
            if (objects[index] > 10) {
                // A stored 13 becomes resource 3 without an object, a stored 7 becomes object 7
                // without a resource. Zeroing the other field keeps a cell from holding both.
                cell.resource = objects[index] - 10;
                cell.object = 0;
            } else {
                cell.object = objects[index];
                cell.resource = 0;
            }
        }
    }

    file.reset();
    fileLoaded = true;
    mapFileLoaded = path;
    // The resets above marked the model as changed; after loading it equals the file, so the mark
    // is removed.
    hasChanged = false;
}

// Answers false only for a file that opens but fails a check, and only when errorOnInvalidMap is
// off. A file that cannot be opened throws whatever that flag says. On failure mapInfo keeps its
// old contents.
bool MapPreview::loadMapInfo(const std::string &path, MapInfo *mapInfo, const std::string &playersLabel,
                             const std::string &sizeLabel, bool errorOnInvalidMap) {
    static const char *const function = "Shared::Map::MapPreview::loadMapInfo";
    bool valid = false;
    try {
        FileHandle file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            throw talvor_runtime_error("Can't open file", true);  // the guard below adds the trace
        }
        MapFileHeader header;
        const size_t readCount = std::fread(&header, sizeof(MapFileHeader), 1, file.get());
        std::string invalidText;
        if (readCount != 1) {
            invalidText = formatText(
                "In [%s::%s Line: %d]\nfile [%s]\nreadBytes != sizeof(MapFileHeader) [%zu] [%zu]\n", __FILE__,
                function, __LINE__, path.c_str(), readCount, sizeof(MapFileHeader));
        } else {
            fromEndianMapFileHeader(header);
            // Stricter than the full read, which accepts an unknown version and merely skips its
            // description. The player count is tested by hand here because checkPlayerCount would
            // throw, and this path has to be able to return false.
            if (header.version < mapver_1 || header.version >= mapver_MAX) {
                invalidText = formatText(
                    "In [%s::%s Line: %d]\nfile [%s]\nheader.version < mapver_1 || header.version >= mapver_MAX "
                    "[%d] [%d]\n",
                    __FILE__, function, __LINE__, path.c_str(), header.version, mapver_MAX);
            } else if (header.maxFactions <= 0 || header.maxFactions > MAX_MAP_FACTIONCOUNT) {
                invalidText = formatText(
                    "In [%s::%s Line: %d]\nfile [%s]\nheader.maxFactions <= 0 || header.maxFactions > "
                    "MAX_MAP_FACTIONCOUNT [%d] [%d]\n",
                    __FILE__, function, __LINE__, path.c_str(), header.maxFactions, MAX_MAP_FACTIONCOUNT);
            } else {
                // A map cut short passes a header check; the full read that
                // a lobby or a match makes of it would fail. The size its
                // header promises is checked here, without reading the cells.
                invalidText = shortFileText(header, file.get(), path);
            }
        }
        if (!invalidText.empty()) {
            if (errorOnInvalidMap) {
                logError(invalidText);
                // Caught by the handler below, which logs it and throws a new error carrying the
                // path and errno, so callers see that wrapped message.
                throw talvor_runtime_error(invalidText, true);
            }
            return false;
        }
        // A null mapInfo is allowed and turns the call into a pure validity check.
        if (mapInfo != nullptr) {
            mapInfo->size.x = header.width;
            mapInfo->size.y = header.height;
            mapInfo->players = header.maxFactions;
            // With the labels "Players" and "Size", a 128 x 128 map for four gives the lines
            // "Players: 4" and "Size: 128 x 128", followed by the shortened author.
            mapInfo->desc = playersLabel + ": " + std::to_string(header.maxFactions) + "\n" + sizeLabel + ": " +
                            std::to_string(header.width) + " x " + std::to_string(header.height) + "\n" +
                            summaryAuthor(mapHeaderText(header.author, MAP_AUTHOR_LENGTH));
        }
        valid = true;
    } catch (const std::exception &error) {
        // Saved before logging, since the calls made there may overwrite errno.
        const int errorNumber = errno;
        logError(formatText("In [%s::%s Line: %d] Error [%s] loading map [%s]\n", __FILE__, function, __LINE__,
                            error.what(), path.c_str()));
        throw talvor_runtime_error("Error loading map file: [" + path + "] msg: " + error.what() + " errno [" +
                                   std::to_string(errorNumber) + "] [" + std::strerror(errorNumber) + "]");
    }
    return valid;
}

// Collects the names found for both extensions, then checks each through loadMapInfo. The result
// is sorted and free of duplicates because the names pass through a set; scenarioDir only travels
// on to getMapPath.
std::vector<std::string> MapPreview::listMapFiles(const std::vector<std::string> &folders,
                                                  const std::string &scenarioDir, bool userDataOnly,
                                                  bool cutExtension, std::vector<std::string> *invalidMapList) {
    using Shared::PlatformCommon::findAll;
    using Shared::PlatformCommon::findAllInPaths;
    std::set<std::string> names;
    std::vector<std::string> found;
    for (const char *filter : {"*.xqm", "*.qvm"}) {
        if (userDataOnly) {
            // The second folder is taken as the user's own. Without one, a user-only listing is
            // empty rather than an error.
            if (folders.size() < 2) {
                continue;
            }
            std::string userFolder = folders[1];
            Shared::PlatformCommon::ensureTrailingSlash(userFolder);
            findAll(userFolder + filter, found, cutExtension, false);
        } else {
            findAllInPaths(folders, filter, found, cutExtension, false);
        }
        names.insert(found.begin(), found.end());
    }

    std::vector<std::string> valid;
    for (const std::string &name : names) {
        // The name is resolved again through getMapPath, so the file checked is the first match in
        // folder order. With extensions cut, a .qvm and a .xqm of one name in the same folder give
        // one entry, and the .qvm is the one checked.
        const std::string path = getMapPath(folders, name, scenarioDir, false);
        bool readable = false;
        try {
            MapInfo scratch;
            readable = !path.empty() && loadMapInfo(path, &scratch, "", "", false);
        } catch (const talvor_runtime_error &) {
            // One unreadable file makes that map invalid, not the whole list.
            readable = false;
        }
        if (readable) {
            valid.push_back(name);
        } else if (invalidMapList != nullptr) {
            // Receives paths, whereas the returned list holds names. The path is empty when the
            // lookup found no readable file.
            invalidMapList->push_back(path);
        }
    }
    return valid;
}

// Earlier folders win over later ones. Within a folder the name is tried as given if it already
// has an extension, then with .qvm, then with .xqm. An unacceptable name is handled like a missing
// map: an exception or an empty string, depending on errorOnNotFound. scenarioDir serves only the
// error text.
std::string MapPreview::getMapPath(const std::vector<std::string> &folders, const std::string &mapName,
                                   const std::string &scenarioDir, bool errorOnNotFound) {
    using Shared::PlatformCommon::isFileReadable;
    // Map names reach here from hosts and scenarios: only a plain file name
    // is looked for, so the result cannot leave the map folders.
    if (Shared::Util::isSafePathComponent(mapName)) {
        for (std::string folder : folders) {
            Shared::PlatformCommon::ensureTrailingSlash(folder);
            const std::string base = folder + mapName;
            if (hasMapExtension(base) && isFileReadable(base)) {
                return base;
            }
            if (isFileReadable(base + ".qvm")) {
                return base + ".qvm";
            }
            if (isFileReadable(base + ".xqm")) {
                return base + ".xqm";
            }
        }
    }
    if (errorOnNotFound) {
        throw talvor_runtime_error("Map [" + mapName + "] not found, scenarioDir [" + scenarioDir + "]");
    }
    return "";
}

// Compares the cell with its up to eight neighbours; positions beyond the edge are skipped. At
// cliff level 5, heights 10 and 15 make both cells cliffs, while 10 and 14.9 do not. The given
// cell itself must lie inside the map, as it is indexed without a check.
bool MapPreview::isCliff(int x, int y) const {
    if (cliffLevel == 0) {
        return false;
    }
    if (cliffLevel < 0) {
        return true;  // the cell itself differs by 0, which reaches any negative level
    }
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            const int nx = x + i;
            const int ny = y + j;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) {
                continue;
            }
            // The difference truncated toward zero reaches a whole cliff level
            // exactly when the difference itself does; compared as floats, so
            // that no height a file holds overflows an integer.
            const float difference = std::fabs(cells[x][y].height - cells[nx][ny].height);
            if (difference >= static_cast<float>(cliffLevel)) {
                return true;
            }
        }
    }
    return false;
}

// Adding 0.5 before the cast rounds to the nearest whole number: offset (1, 1) is 1.41 and gives
// 1, offset (2, 2) is 2.83 and gives 3. The brushes compare this value with their radius, so a
// change here alters the shape of every brush.
int roundedDistance(int dx, int dy) {
    const float fx = static_cast<float>(dx);
    const float fy = static_cast<float>(dy);
    return static_cast<int>(Shared::Util::streflopSqrtf(fx * fx + fy * fy) + 0.5f);
}

}}  // namespace Shared::Map

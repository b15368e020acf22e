// The map editor's writer of the map file (version 2): the bytes are made in
// memory and handed to the file only as a whole, so a failed save never
// leaves a truncated map where the old one was.

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "map/map_file_header.h"
#include "map/map_preview.h"
#include "platform/common/file_utils.h"
#include "util/byte_order.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::PlatformByteOrder;

namespace Shared { namespace Map {

namespace {

// A text field of the header: its first bytes, zero-padded, the last byte
// always zero, so a reader stops inside the field.
void putText(int8_t *field, size_t width, const std::string &text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

template <typename T>
void appendValue(std::string &bytes, T value) {
    const T stored = PlatformByteOrder::toCommonEndian(value);
    bytes.append(reinterpret_cast<const char *>(&stored), sizeof(stored));
}

// Errors of the file's creation (its folder, rights) read as a failed open;
// the rest (a full disk, a size limit) as a failed write.
bool isOpenError(int error) {
    return error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM || error == EROFS ||
           error == EISDIR || error == ENAMETOOLONG;
}

}  // namespace

std::string MapPreview::mapFileBytes() const {
    MapFileHeader header;
    std::memset(&header, 0, sizeof(header));
    header.version = PlatformByteOrder::toCommonEndian<int32_t>(mapver_2);
    header.maxFactions = PlatformByteOrder::toCommonEndian<int32_t>(maxFactions);
    header.width = PlatformByteOrder::toCommonEndian<int32_t>(w);
    header.height = PlatformByteOrder::toCommonEndian<int32_t>(h);
    header.heightFactor = PlatformByteOrder::toCommonEndian<int32_t>(heightFactor);
    header.waterLevel = PlatformByteOrder::toCommonEndian<int32_t>(waterLevel);
    putText(header.title, MAP_TITLE_LENGTH, title);
    putText(header.author, MAP_AUTHOR_LENGTH, author);
    putText(header.version2.short_desc, MAP_V2_DESCRIPTION_LENGTH, desc);
    header.version2.magic = PlatformByteOrder::toCommonEndian<int32_t>(MAP_V2_MAGIC);
    header.version2.cliffLevel = PlatformByteOrder::toCommonEndian<int32_t>(cliffLevel);
    header.version2.cameraHeight = PlatformByteOrder::toCommonEndian<int32_t>(cameraHeight);

    const size_t cellCount = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::string bytes;
    bytes.reserve(sizeof(header) + 8 * static_cast<size_t>(maxFactions) + 6 * cellCount);
    bytes.append(reinterpret_cast<const char *>(&header), sizeof(header));
    for (int player = 0; player < maxFactions; ++player) {
        appendValue<int32_t>(bytes, startLocations[static_cast<size_t>(player)].x);
        appendValue<int32_t>(bytes, startLocations[static_cast<size_t>(player)].y);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            appendValue<float>(bytes, cells[x][y].height);
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bytes.push_back(static_cast<char>(cells[x][y].surface));
        }
    }
    // A resource is stored as its number + 10 in the object layer.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const MapPreviewCell &cell = cells[x][y];
            bytes.push_back(static_cast<char>(cell.resource != 0 ? cell.resource + 10 : cell.object));
        }
    }
    return bytes;
}

void MapPreview::writeMapFile(const std::string &path) {
    if (Shared::PlatformCommon::replaceFileContents(path, mapFileBytes())) {
        hasChanged = false;
        return;
    }
    const int error = errno;
    const std::string reason = error != 0 ? std::string(" (") + std::strerror(error) + ")" : std::string();
    // Said as a write: the file that could not be opened is the one being
    // written, which a reader of "opening" takes for the map being read.
    if (isOpenError(error)) {
        throw talvor_runtime_error("Could not write the map file " + path + ": it cannot be created there" + reason);
    }
    throw talvor_runtime_error("Could not write the map file " + path + reason);
}

}}  // namespace Shared::Map

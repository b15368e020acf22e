/*
 * Converts the header read from a map file, measures the file against it and raises the errors its
 * readers share. A reader converts the header first, then compares the size it promises with the
 * real one, and only then reads start locations and cells. Bad start locations and short reads end
 * in a talvor_runtime_error, while a size that cannot be measured comes back as -1.
 */
#include "map/map_file_header.h"

#include "util/byte_order.h"
#include "util/talvor_runtime_error.h"

using Shared::Util::PlatformByteOrder;

namespace Shared { namespace Map {

// Works in place, so it must run exactly once per header read, before any number in it is used.
void fromEndianMapFileHeader(MapFileHeader &header) {
    header.version = PlatformByteOrder::fromCommonEndian(header.version);
    header.maxFactions = PlatformByteOrder::fromCommonEndian(header.maxFactions);
    header.width = PlatformByteOrder::fromCommonEndian(header.width);
    header.height = PlatformByteOrder::fromCommonEndian(header.height);
    header.heightFactor = PlatformByteOrder::fromCommonEndian(header.heightFactor);
    header.waterLevel = PlatformByteOrder::fromCommonEndian(header.waterLevel);
    // The texts are single bytes: nothing to convert. The numbers inside the
    // version 2 description area are converted where they are read.
}

// A text may fill its field without a closing zero, so the width bounds the scan as well.
std::string mapHeaderText(const int8_t *field, int32_t width) {
    const char *text = reinterpret_cast<const char *>(field);
    int32_t length = 0;
    while (length < width && text[length] != '\0') {
        ++length;
    }
    return std::string(text, static_cast<size_t>(length));
}

// Each player takes two 32-bit coordinates, each cell a float height, a surface byte and an object
// byte. Four players on 128 x 128 need 32 + 98304 = 98336 bytes after the header. Widening before
// the multiplication keeps large header values from overflowing 32 bits.
int64_t mapFileSizePromised(const MapFileHeader &header) {
    const int64_t cells = static_cast<int64_t>(header.width) * static_cast<int64_t>(header.height);
    return static_cast<int64_t>(sizeof(MapFileHeader)) + 8 * static_cast<int64_t>(header.maxFactions) +
           (4 + 1 + 1) * cells;
}

int64_t mapFileSize(FILE *file) {
    const long position = std::ftell(file);
    if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const int64_t size = std::ftell(file);
    // Puts the read position back, so the caller can go on reading right after the header.
    std::fseek(file, position, SEEK_SET);
    return size;
}

void checkMapStartLocation(int player, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        throw Shared::Platform::talvor_runtime_error(
            "Start location of player " + std::to_string(player) + " at " + std::to_string(x) + "," +
            std::to_string(y) + " lies outside the map of " + std::to_string(width) + " x " + std::to_string(height));
    }
}

void raiseMapShortRead(size_t readCount, int line) {
    throw Shared::Platform::talvor_runtime_error("fread returned wrong size = " + std::to_string(readCount) +
                                                 " on line: " + std::to_string(line) + ".");
}

}}  // namespace Shared::Map
